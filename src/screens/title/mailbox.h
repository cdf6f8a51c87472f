#pragma once

// The home's mailbox: the player's read marks and mails loaded (or counted
// from the cache), the mail badge, the overlay with the operator's and the
// player's tab, an opened mail with its gift and the reply form.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/paid_chain.h"
#include "core/server_rows.h"
#include "platform/handle.h"
#include "platform/platform.h"

namespace game {

class View;

// The claim of a mail's gift: its read mark set to taken (made if missing).
ChainStep mailGiftClaim(std::int64_t aid, std::int64_t mailId);

class Mailbox {
  public:
    static constexpr double kListTop = 110;     // Ty and Dy of the scroll layer
    static constexpr double kListBottom = 420;  // Ey
    static constexpr double kBarY = 70;         // header, tabs and back buttons
    static constexpr std::int64_t kCacheSeconds = 30;
    static constexpr int kMarksLimit = 1000;
    static constexpr int kRetryMs = 500;

    // Puts the seven mailbox layers on top of `gameGroup`, bottom first:
    // newsBaseGroup, touchGroup, scrollGroup, textGroup, statusGroup,
    // newsTopGroup, newsViewGroup. Going removes them.
    Mailbox(View& view, platform::Group& gameGroup);
    ~Mailbox();
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Loads the marks and the mails when the last load is 30 s old or more
    // (true), else counts the unread mails of the cache (false); either way
    // ends by showing `message_aleart` when a list has an unread mail.
    bool messageLoadFunc();
    // Draws the list of the tab `mailsCase`, or waits for the load behind the
    // loading overlay.
    void messageFunc();
    // Opens the overlay on the operator's tab.
    void newsViewFunc();

    // The home's mail badge.
    platform::WeakObject message_aleart;
    // When set, a load of the lists that fails leaves them empty (or as they were) and calls
    // this instead of the network alert: the home shows what it has.
    std::function<void()> loadFailed;
    bool mailLoadFlag = false;
    int mailFlagAdmin = 0;
    int mailFlagUser = 0;
    // The tab shown: the operator's mails or the players'.
    enum class MailTab { admin, user };
    MailTab mailsCase = MailTab::admin;
    // Tab badges, the note and the row icons ("Unopened", "opened", "gift",
    // "giftopen", each followed by the mail's id).
    std::map<std::string, platform::WeakObject> pointa;

    std::shared_ptr<platform::Group> newsBaseGroup, touchGroup, scrollGroup, textGroup, statusGroup,
        newsTopGroup, newsViewGroup;

  private:
    void loadMarks();
    void loadMails();
    void loadNames();
    void loadEnd();
    // A load of the lists failed: the network alert, or `loadFailed` with the lists left.
    void loadBroke();
    void countCache();
    void showTab(MailTab tab);
    void drawRows();
    // The icon of what is still to do, made only while it is, and in its
    // place the one of what is done, shown once it is.
    void iconPair(const std::string& todo, const std::string& done, const char* todoPath,
                  const char* donePath, double x, double y, bool isDone);
    void openMail(const MailRecord& mail);
    void markRead(const MailRecord& mail);
    void drawMail(const MailRecord& mail);
    void closeMail();
    void takeGift(const MailRecord& mail);
    void updateBadges();
    std::string heading(const MailRecord& mail) const;
    const std::vector<MailRecord>& shownMails() const;
    void hideIcon(const std::string& name, bool hidden);
    template <class F>
    auto guarded(F fn);

    View& view_;
    std::shared_ptr<platform::Group> list_;
    double listY_ = kListTop;
    platform::CallbackGuard guard_;
};

// The tab's name, as its objects are named ("tab_admin", "message_aleart_user").
const char* to_string(Mailbox::MailTab tab);

}  // namespace game

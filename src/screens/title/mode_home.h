#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "screens/title/chara_carousel.h"
#include "screens/title/mailbox.h"

namespace game {

struct PlayState;
struct PartySlots;

// The hub: the HUD, the party in use on the carousel, five buttons with the mail and friend
// badges, the guide of the first visit (which also runs the full download) or the offer of
// diamonds for a store review, and the daily bonus with the helper report.
class ModeHome : public View {
  public:
    static constexpr const char* kName = views::mode_home;
    static constexpr const char* kGuideKey = "home_1";
    static constexpr std::int64_t kGuideLevel = 2;
    static constexpr std::int64_t kReviewReward = 200;
    static constexpr double kButtonY = 398;
    static constexpr double kBadgeOffset = 15;
    static constexpr double kSwipeTop = 200, kSwipeHeight = 150;
    static constexpr double kArrowInset = 25;

    struct Button {
        const char* name;
        const char* image;
    };
    // Left to right: score battle, news, mailbox, friends, quests.
    static const std::array<Button, 5>& buttons();
    static double buttonX(int slot);  // slot from 1

    // The party slots the carousel shows, front first.
    static constexpr std::array<int, 5> kSlotOrder = {3, 2, 1, 5, 4};
    // (character number, slot) of each slot of the party that names a unit the player holds,
    // in the carousel's order.
    static std::vector<std::pair<int, int>> carouselFigures(const PlayState& state,
                                                            const PartySlots& party);

    // True when the review offer is due: not answered yet, the build has a store address and
    // the player has progress in area 2.
    static bool storeReviewCheck(const PlayState& state, const std::string& deviceCase);

    explicit ModeHome(Game& g);
    ~ModeHome() override;

    void init(const Post& post) override;
    void final() override;

    // The mailbox: its load at the end of the entry, its list from the mail button.
    void messageLoadFunc();
    void newsViewFunc();
    Mailbox* mailbox() const { return visitOrEmpty(now).mailbox.get(); }

    // Shows the friend badge while the home stands.
    void showFriendBadge();
    // A read of what the home only shows failed: its part stays empty, with one alert a visit.
    void partNotLoaded();

    const std::shared_ptr<platform::Group>& gameGroup() const {
        return visitOrEmpty(now).gameGroup;
    }
    const std::shared_ptr<platform::Group>& frontGroup() const {
        return visitOrEmpty(now).frontGroup;
    }
    const CharaCarousel* carousel() const { return visitOrEmpty(now).carousel.get(); }
    bool firstVisit() const { return visitOrEmpty(now).firstVisit; }

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        // The mail badge, the friends button and its badge.
        std::shared_ptr<platform::Image> message_aleart, friend_button, friend_alert;
        std::shared_ptr<platform::Group> gameGroup, bgGroup, partyGroup, nameGroup, frontGroup;
        std::shared_ptr<platform::Group> newsGroup;
        std::shared_ptr<CharaCarousel> carousel;
        std::unique_ptr<Mailbox> mailbox;
        bool firstVisit = false;
        // A read of what the home only shows failed this visit (its alert is shown once).
        bool partMissed = false;
    };
    std::optional<Visit> now;

  private:
    void buildLayers();
    void buildCarousel();
    void openFrontCard();
    void buildButtons();
    void onButton(int slot);
    void showGuide();
    void afterGuide();
    void showReviewOffer();
    void acceptReview();
    void askReviewAgain();
    void declineReview();
};

}  // namespace game

/*
 * Loads the player's mails and draws them as an overlay of two tabs, with a page for one mail and
 * its gift. messageLoadFunc fetches in a fixed order, read marks, mails, then writers' names,
 * since the unread counts need the marks; a recent load is only counted again. loadEnd then raises
 * mailLoadFlag, for which the overlay's messageFunc waits. The lists, marks and names live in the
 * game's state, while the counts and the table of named pictures belong to this object. Opening a
 * mail marks it read, and only a marked mail's gift can be claimed.
 */
#include "screens/title/mailbox.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/rows/mail_row.h"
#include "core/rows/master_row.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/time_utils.h"
#include "core/view.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/gifts.h"
#include "rules/mail_send.h"

namespace game {

namespace {

using platform::Json;

constexpr platform::Color kWhite{255, 255, 255, 255};
constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRedBrown{150, 60, 30, 255};
constexpr std::size_t kListMax = 50;
constexpr double kHeadingWidth = 200, kAgeWidth = 100, kPlateWidth = 140, kTextWidth = 300;
constexpr double kRowTextX = 50;  // left edge of a row's texts
constexpr double kAdminTabX = 130, kUserTabX = 220, kBackX = 35;

std::string key(std::int64_t id) {
    return std::to_string(id);
}

// A text squeezed to `width` at most, its left edge at x.
void placeLeft(platform::DisplayObject& text, double x, double y, double width) {
    // Expects a text not yet scaled, since the scale is set and not multiplied. Objects are placed
    // by their centre: a text 250 wide with a limit of 200 gets the scale 0.8 and counts as 200,
    // so with x at 50 its centre lies at 150.
    double w = text.contentWidth();
    if (w > width) {
        text.xScale = width / w;
        w = width;
    }
    text.x = x + w / 2;
    text.y = y;
}

std::shared_ptr<platform::Image> halfImage(const DrawEnv& env, platform::Group& group,
                                           const char* path, double x, double y) {
    auto img = setImage(env, group, path);
    img->xScale = img->yScale = 0.5;
    img->x = x;
    img->y = y;
    return img;
}

// The named pictures are held weakly: one removed with its group fails to lock, and the call does
// nothing.
void tint(const platform::WeakObject& o, double c) {
    if (auto p = o.lock()) p->setFillColor(c, c, c);
}

void show(const platform::WeakObject& o, bool shown) {
    if (auto p = o.lock()) p->isVisible = shown;
}

// The header at the stage's width, taking every touch.
std::shared_ptr<platform::Image> topWindow(const DrawEnv& env, platform::Group& group) {
    auto bar = setImage(env, group, "image/home/top_window.png");
    bar->x = platform::kStageWidth / 2;
    bar->y = Mailbox::kBarY;
    bar->xScale = bar->width() > 0 ? platform::kStageWidth / bar->width() : 0.5;
    bar->yScale = 0.5;
    swallowTouches(*bar);
    return bar;
}

// Null stands for an unread mail and also for marks not loaded. The pointer leads into the map in
// the state and is good only until that entry is replaced or erased.
const MailOpenRecord* markOf(const PlayState& s, std::int64_t mailId) {
    if (!s.NEWS_OPEN) return nullptr;
    const auto it = s.NEWS_OPEN->find(key(mailId));
    return it == s.NEWS_OPEN->end() ? nullptr : &it->second;
}

}  // namespace

const char* to_string(Mailbox::MailTab tab) {
    return tab == Mailbox::MailTab::user ? "user" : "admin";
}

// Names the row by player and mail and moves its flag from 0, untaken, to 1, taken. The 0 in the
// last list is the value the claim starts from, so it belongs to a mail whose gift has not been
// claimed.
ChainStep mailGiftClaim(std::int64_t aid, std::int64_t mailId) {
    const FieldList where{{"mid", aid}, {"mailsid", mailId}};
    return ChainStep::save("newsOpen", where, {{"mid", aid}, {"mailsid", mailId}, {"flag", 1}},
                           {{"flag", 0}});
}

Mailbox::Mailbox(View& view, platform::Group& gameGroup) : view_(view) {
    auto layer = [&](const char* name) {
        auto g = gameGroup.newGroup();
        g->name = name;
        return g;
    };
    newsBaseGroup = layer("newsBaseGroup");
    touchGroup = layer("touchGroup");
    scrollGroup = layer("scrollGroup");
    textGroup = layer("textGroup");
    statusGroup = layer("statusGroup");
    newsTopGroup = layer("newsTopGroup");
    newsViewGroup = layer("newsViewGroup");
}

// Takes the layers down in the reverse of the order in which the constructor made them. A group
// may have gone already with its parent, so each is tested before it is emptied.
Mailbox::~Mailbox() {
    for (auto* g : {&newsViewGroup, &newsTopGroup, &statusGroup, &textGroup, &scrollGroup,
                    &touchGroup, &newsBaseGroup}) {
        if (*g && (*g)->exists()) allDelete(**g);
        *g = del(*g);
    }
}

// Remote replies and the retry timer capture a bare `this`, so they have to be wrapped here.
template <class F>
auto Mailbox::guarded(F fn) {
    // Nothing once the screen is left or the mailbox has gone.
    return guard_.wrap(view_.visit().guard(std::move(fn)));
}

// --- loading ----------------------------------------------------------------

bool Mailbox::messageLoadFunc() {
    // Returns true when requests were sent and false when the last load is recent enough to count
    // again. The counts start at zero because loadMails only adds to them. The load time is set
    // before the replies, so a second call meanwhile does not send the requests again.
    PlayState& s = view_.game.state;
    mailFlagAdmin = mailFlagUser = 0;
    if (s.MESSAGE_LOAD > s.TimeMaster - kCacheSeconds) {
        countCache();
        return false;
    }
    s.MESSAGE_LOAD = s.TimeMaster;
    loadMarks();
    return true;
}

void Mailbox::loadMarks() {
    const PlayState& s = view_.game.state;
    LoadParams params;
    params.condition = {{"mid", FieldValue(s.AID)}};
    // Newest first, so that the limit cuts off the oldest marks; openMail asks for such a mark
    // singly.
    params.order = "id DESC";
    params.limit = kMarksLimit;
    view_.game.remote.loadDB(
        "newsOpen", "all", params, guarded([this](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            PlayState& st = view_.game.state;
            if (reply.kind == ReplyKind::NoData) {
                // No rows is a valid answer: an empty map says that nothing has been read yet,
                // while an empty optional means that the marks are not there.
                st.NEWS_OPEN.emplace();
            } else if (reply.kind == ReplyKind::Json && reply.json.is_array()) {
                std::map<std::string, MailOpenRecord> marks;
                // emplace keeps the first entry for a key, so with two rows for one mail the newer
                // one, which comes first, counts.
                for (const MailOpenRecord& m : parseRows<MailOpenRecord>(reply.json))
                    marks.emplace(key(m.mailsid), m);
                st.NEWS_OPEN = std::move(marks);
            } else {
                // Without the marks every gift would look untaken: no mails are shown.
                platform::logWarn("mailbox: the read marks did not load");
                if (loadFailed) view_.game.state.MAILS = MailLists{};
                loadBroke();
                return;
            }
            loadMails();
        }));
}

void Mailbox::loadMails() {
    const PlayState& s = view_.game.state;
    const std::int64_t created = s.MASTERS ? s.MASTERS->created : 0;
    view_.game.remote.getDBsql("mails", mailsStatement(s.AID, created),
                               guarded([this](const HttpResult& r) {
                                   const Reply reply = classifyReply(r);
                                   if (reply.kind == ReplyKind::TransportError) {
                                       loadBroke();
                                       return;
                                   }
                                   if (reply.kind != ReplyKind::Json || !reply.json.is_array()) {
                                       loadEnd();  // the lists stay as they were
                                       return;
                                   }
                                   PlayState& st = view_.game.state;
                                   MailLists lists;
                                   for (const MailRecord& m : parseRows<MailRecord>(reply.json)) {
                                       // A mail is unread when it has no mark. Rows with the
                                       // player's own id go to the user tab and those with -1 to
                                       // the admin tab; the 51st of a kind is dropped and adds
                                       // nothing to the badge.
                                       const bool unread = markOf(st, m.id) == nullptr;
                                       if (m.mid == st.AID && lists.user.size() < kListMax) {
                                           lists.user.push_back(m);
                                           if (unread) ++mailFlagUser;
                                       } else if (m.mid == -1 && lists.admin.size() < kListMax) {
                                           lists.admin.push_back(m);
                                           if (unread) ++mailFlagAdmin;
                                       }
                                   }
                                   st.MAILS = std::move(lists);
                                   loadNames();
                               }));
}

void Mailbox::loadNames() {
    // Asks for the writers in the user list only; when that yields no statement, the load ends
    // without a third request.
    const auto statement = writerNamesStatement(view_.game.state.MAILS.user);
    if (!statement) {
        loadEnd();
        return;
    }
    view_.game.remote.getDBsql(
        "masters", *statement, guarded([this](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError) {
                loadBroke();
                return;
            }
            if (reply.kind == ReplyKind::Json && reply.json.is_array()) {
                std::map<std::string, std::string> names;
                for (const Json& row : reply.json) {
                    if (!row.is_object()) continue;
                    const auto id = row.find("id");
                    const auto name = row.find("name");
                    if (id == row.end() || name == row.end() || !name->is_string()) continue;
                    const auto n = rowWhole(*id);
                    if (n) names[key(*n)] = name->get<std::string>();
                }
                view_.game.state.MESSAGE_NAME = std::move(names);
            }
            loadEnd();
        }));
}

void Mailbox::countCache() {
    const PlayState& s = view_.game.state;
    mailLoadFlag = true;
    // Mails opened since the load are in the marks already, so counting the cached lists again
    // gives the present number.
    auto unread = [&](const MailRecord& m) { return markOf(s, m.id) == nullptr; };
    mailFlagUser =
        static_cast<int>(std::count_if(s.MAILS.user.begin(), s.MAILS.user.end(), unread));
    mailFlagAdmin =
        static_cast<int>(std::count_if(s.MAILS.admin.begin(), s.MAILS.admin.end(), unread));
    loadEnd();
}

void Mailbox::loadEnd() {
    // Only ever switches the message_aleart sign on; updateBadges is what switches it off. The
    // lookups by name may create empty entries while the overlay is closed, which `show` passes
    // over. Raising mailLoadFlag releases a waiting messageFunc.
    if (mailFlagUser > 0 || mailFlagAdmin > 0) show(message_aleart, true);
    // The overlay may have been opened before the counts were known.
    show(pointa["message_aleart_admin"], mailFlagAdmin > 0);
    show(pointa["message_aleart_user"], mailFlagUser > 0);
    mailLoadFlag = true;
}

void Mailbox::loadBroke() {
    // Two outcomes: without a loadFailed callback the network error takes over and the load stays
    // unfinished; with one, the load is ended as if complete, so the overlay does not wait, and
    // the callback runs last.
    if (!loadFailed) {
        NetworkErrorMessage(view_);
        return;
    }
    // Asked again at the next visit; the lists meanwhile show what they hold, uncounted.
    view_.game.state.MESSAGE_LOAD = 0;
    loadEnd();
    loadFailed();
}

void Mailbox::updateBadges() {
    show(pointa["message_aleart_admin"], mailFlagAdmin > 0);
    show(pointa["message_aleart_user"], mailFlagUser > 0);
    // Counts may fall below zero, for example when a mail is opened from lists shown uncounted
    // after a failed load, so the test is for zero or less.
    if (mailFlagAdmin <= 0 && mailFlagUser <= 0) show(message_aleart, false);
}

// --- the overlay ------------------------------------------------------------

void Mailbox::newsViewFunc() {
    // Builds the overlay anew each time, so it can be called again while open: the layers are
    // emptied, the old picture names forgotten and the admin tab chosen.
    Game& g = view_.game;
    const DrawEnv env = g.drawEnv();
    mailsCase = MailTab::admin;
    resetView({newsBaseGroup.get(), touchGroup.get(), scrollGroup.get(), newsTopGroup.get(),
               newsViewGroup.get()});
    list_.reset();
    pointa.clear();

    auto veil = newsBaseGroup->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                       platform::kStageWidth, platform::kStageHeight);
    veil->name = "news_veil";
    veil->setFillColor(0, 0, 0, 220);
    swallowTouches(*veil);
    topWindow(env, *newsTopGroup)->name = "news_top_window";

    scrollGroup->y = kListTop;
    setScrollLimits(*scrollGroup, kListTop, kListBottom);
    setScrollFunc(g, touchGroup, scrollGroup);

    auto note = drawText(env, view_.game.text("mailbox.upTo50"), 0, 0, 12, kWhite);
    note->name = "newsViewText";
    newsTopGroup->insert(note);
    note->x = platform::kStageWidth - 10 - note->contentWidth() / 2;
    note->y = kListBottom + 15;
    pointa["newsViewText"] = note;

    auto tab = [&](const char* path, const char* name, double x, MailTab tabCase, int count) {
        auto button = halfImage(env, *newsTopGroup, path, x, kBarY);
        button->name = name;
        auto badge =
            halfImage(env, *newsTopGroup, "image/ui/alert.png", x + button->contentWidth() / 2 - 5,
                      kBarY - button->contentHeight() / 2 + 3);
        // loadEnd and updateBadges look the badge up under this very name, so the text of
        // to_string and their keys must stay alike.
        badge->name = std::string("message_aleart_") + to_string(tabCase);
        badge->isVisible = count > 0;
        pointa[std::string("tab_") + to_string(tabCase)] = button;
        pointa[badge->name] = badge;
        Push(g, button, [this, tabCase](const platform::TapEvent&) { showTab(tabCase); });
    };
    tab("image/home/button_messe_admin.png", "tab_admin", kAdminTabX, MailTab::admin,
        mailFlagAdmin);
    tab("image/home/button_messe_friend.png", "tab_user", kUserTabX, MailTab::user, mailFlagUser);
    tint(pointa["tab_user"], 100);

    auto back = halfImage(env, *newsTopGroup, "image/ui/button_back.png", kBackX, kBarY);
    back->name = "news_back";
    // Closing empties the layers but keeps them for the next opening. The references in `pointa`
    // stay behind and simply fail to lock.
    Push(g, back, [this](const platform::TapEvent&) {
        resetView({newsBaseGroup.get(), touchGroup.get(), scrollGroup.get(), newsTopGroup.get(),
                   newsViewGroup.get()});
        list_.reset();
    });

    messageFunc();
}

void Mailbox::showTab(MailTab tab) {
    mailsCase = tab;
    tint(pointa["tab_admin"], tab == MailTab::admin ? 255 : 100);
    tint(pointa["tab_user"], tab == MailTab::user ? 255 : 100);
    // The lists differ in length, so the new one starts at the top. Going through messageFunc
    // keeps the wait for a load still under way.
    scrollGroup->y = kListTop;
    messageFunc();
}

const std::vector<MailRecord>& Mailbox::shownMails() const {
    // A reference into the state, which the next load replaces; the tap callbacks therefore keep
    // their own copy of the mail.
    const MailLists& lists = view_.game.state.MAILS;
    return mailsCase == MailTab::user ? lists.user : lists.admin;
}

std::string Mailbox::heading(const MailRecord& mail) const {
    if (!mail.title.empty()) return mail.title;
    const auto& names = view_.game.state.MESSAGE_NAME;
    const auto it = names.find(key(mail.writer));
    return it == names.end() ? "" : view_.game.text("mailbox.from", {it->second});
}

void Mailbox::messageFunc() {
    LoadingOverlay& overlay = view_.gm.nowLoadingGroup();
    // While the load is running the list cannot be drawn, so the call puts itself off by kRetryMs
    // until loadEnd has raised the flag. The timer does nothing once the group has gone.
    if (!mailLoadFlag) {
        overlay.playFunc();
        view_.visit().performWithDelay(kRetryMs, guarded([this](const platform::TimerEvent&) {
                                           if (scrollGroup->exists()) messageFunc();
                                       }));
        return;
    }
    overlay.stopFunc();
    resetViewB(*scrollGroup);
    list_ = scrollGroup->newGroup();
    list_->name = "news_list";
    drawRows();
}

void Mailbox::drawRows() {
    Game& g = view_.game;
    const DrawEnv env = g.drawEnv();
    const PlayState& s = g.state;
    const auto& mails = shownMails();
    if (mails.empty()) {
        auto none = drawText(env, view_.game.text("mailbox.none"), 0, 0, 14, kWhite);
        none->name = "news_none";
        list_->insert(none);
        none->x = platform::kStageWidth / 2;
        none->y = 40;
        return;
    }
    int k = 0;
    for (const MailRecord& mail : mails) {
        ++k;
        const std::string id = key(mail.id);
        const MailOpenRecord* mark = markOf(s, mail.id);
        auto row = setImage(env, *list_, "image/ui/friend_list.png");
        row->name = "mail_" + id;
        row->xScale = row->yScale = 0.5;
        const double h = row->contentHeight();
        row->x = platform::kStageWidth / 2;
        // With k counted from 1 and a row 60 high, the first centres lie at 35 and 100: one height
        // plus a gap of 5 apart, with the same gap above the first row.
        row->y = k * h - h / 2 + 5 * k;

        auto title = drawText(env, heading(mail), 0, 0, 12, kDarkRed, TextStyle::Plain);
        list_->insert(title);
        placeLeft(*title, kRowTextX, row->y - 9, kHeadingWidth);
        auto age = drawText(
            env,
            view_.game.text(
                "mailbox.ago",
                {makeCountDownB(static_cast<double>(s.TimeMaster - mail.created), s.LangMaster)}),
            0, 0, 12, kRedBrown, TextStyle::Plain);
        list_->insert(age);
        placeLeft(*age, kRowTextX, row->y + 11, kAgeWidth);

        iconPair("Unopened" + id, "opened" + id, "image/ui/icon_messe_a.png",
                 "image/ui/icon_messe_b.png", 28, row->y, mark != nullptr);
        // No mark or a flag of 0 leaves the gift untaken. A mail without a gift gets neither icon.
        if (!mail.gift.empty())
            iconPair("gift" + id, "giftopen" + id, "image/ui/icon_present_a.png",
                     "image/ui/icon_present_b.png", 285, row->y, mark && mark->flag != 0);
        // Taps only, so a drag from a row still scrolls the list.
        row->addTapListener([this, mail](const platform::TapEvent&) {
            view_.game.sound.play("sound/click.wav");
            openMail(mail);
            return true;
        });
    }
}

// The done icon is made in both cases, hidden while there is still something to do, so that
// hideIcon can later remove the one and reveal the other without drawing.
void Mailbox::iconPair(const std::string& todo, const std::string& done, const char* todoPath,
                       const char* donePath, double x, double y, bool isDone) {
    const DrawEnv env = view_.game.drawEnv();
    if (!isDone) {
        auto icon = halfImage(env, *list_, todoPath, x, y);
        icon->name = todo;
        pointa[todo] = icon;
    }
    auto icon = halfImage(env, *list_, donePath, x, y);
    icon->name = done;
    icon->isVisible = isDone;
    pointa[done] = icon;
}

// --- one mail ----------------------------------------------------------------

void Mailbox::hideIcon(const std::string& name, bool hidden) {
    const auto it = pointa.find(name);
    if (it == pointa.end()) return;
    if (hidden) {
        if (auto p = it->second.lock()) p->removeSelf();
        pointa.erase(it);
    } else {
        show(it->second, true);
    }
}

void Mailbox::openMail(const MailRecord& mail) {
    if (!list_) return;
    // The list is parked unseen in the base layer and its position kept, because the mail's text
    // takes its place in the scroll layer. closeMail undoes both.
    listY_ = scrollGroup->y;
    list_->isVisible = false;
    newsBaseGroup->insert(list_);
    show(pointa["newsViewText"], false);
    scrollGroup->y = kListTop;

    PlayState& s = view_.game.state;
    if (!s.NEWS_OPEN) s.NEWS_OPEN.emplace();
    if (s.NEWS_OPEN->count(key(mail.id))) {
        drawMail(mail);
        return;
    }
    // Fewer marks than the limit means that the load brought them all, so a mail without one is
    // surely unread. At the limit the server has to be asked first.
    if (static_cast<int>(s.NEWS_OPEN->size()) < kMarksLimit) {
        markRead(mail);
        drawMail(mail);
        return;
    }
    // Only the newest marks were loaded: this mail's may be among the older
    // ones, with its gift taken.
    LoadingOverlay& overlay = view_.gm.nowLoadingGroup();
    overlay.playFunc();
    LoadParams params;
    params.condition = {{"mid", FieldValue(s.AID)}, {"mailsid", FieldValue(mail.id)}};
    view_.game.remote.loadDB("newsOpen", "first", params,
                             guarded([this, mail](const HttpResult& r) {
                                 const Reply reply = classifyReply(r);
                                 PlayState& st = view_.game.state;
                                 if (reply.kind == ReplyKind::Json && reply.json.is_object()) {
                                     if (auto mark = parseRow<MailOpenRecord>(reply.json)) {
                                         (*st.NEWS_OPEN)[key(mail.id)] = *mark;
                                         int& count = mail.mid == -1 ? mailFlagAdmin : mailFlagUser;
                                         // The mail was counted as unread while its mark was out
                                         // of reach, so the count is put right here.
                                         --count;
                                         hideIcon("Unopened" + key(mail.id), true);
                                         hideIcon("opened" + key(mail.id), false);
                                         if (mark->flag != 0) {
                                             hideIcon("gift" + key(mail.id), true);
                                             hideIcon("giftopen" + key(mail.id), false);
                                         }
                                         updateBadges();
                                     }
                                 } else if (reply.kind == ReplyKind::NoData) {
                                     markRead(mail);
                                 } else {
                                     // Whether the gift was taken is unknown here, so the mail is
                                     // not drawn.
                                     NetworkErrorMessage(view_);
                                     return;
                                 }
                                 view_.gm.nowLoadingGroup().stopFunc();
                                 drawMail(mail);
                             }));
}

void Mailbox::markRead(const MailRecord& mail) {
    PlayState& s = view_.game.state;
    MailOpenRecord mark;
    mark.mid = s.AID;
    mark.mailsid = mail.id;
    (*s.NEWS_OPEN)[key(mail.id)] = mark;
    // Keyed by player and mail, so that it never fails on a mark already
    // there and never clears a taken gift's flag.
    const FieldList where{{"mid", s.AID}, {"mailsid", mail.id}};
    view_.game.remote.saveDB("newsOpen", where, where, guarded([this](const HttpResult& r) {
                                 const ReplyKind kind = classifyReply(r).kind;
                                 if (kind != ReplyKind::Insert && kind != ReplyKind::Update)
                                     NetworkErrorMessage(view_);
                             }),
                             false);
    hideIcon("Unopened" + key(mail.id), true);
    hideIcon("opened" + key(mail.id), false);
    int& count = mail.mid == -1 ? mailFlagAdmin : mailFlagUser;
    --count;
    updateBadges();
}

void Mailbox::drawMail(const MailRecord& mail) {
    Game& g = view_.game;
    const DrawEnv env = g.drawEnv();
    const PlayState& s = g.state;
    resetViewB(*newsViewGroup);

    topWindow(env, *newsViewGroup)->name = "mail_top_window";

    const std::string title = heading(mail);
    if (!title.empty()) {
        halfImage(env, *newsViewGroup, "image/home/title.png", platform::kStageWidth / 2, kBarY)
            ->name = "mail_plate";
        auto text = drawText(env, title, 0, 0, 12, kWhite);
        text->name = "mail_title";
        newsViewGroup->insert(text);
        if (text->contentWidth() > kPlateWidth) text->xScale = kPlateWidth / text->contentWidth();
        text->x = platform::kStageWidth / 2;
        text->y = kBarY;
    }
    if (!mail.gift.empty()) {
        // The mark was put in place by openMail before this page is drawn, so it tells whether the
        // gift is still to be had. The listener is added only for an untaken gift.
        const MailOpenRecord* mark = markOf(s, mail.id);
        const bool taken = mark && mark->flag != 0;
        auto gift = halfImage(env, *newsViewGroup, "image/home/button_gift_get.png", 270, kBarY);
        gift->name = "button_gift_get";
        gift->isVisible = !taken;
        if (!taken) Push(g, gift, [this, mail](const platform::TapEvent&) { takeGift(mail); });
    }

    auto text = drawText(env, mail.data, kTextWidth, 0, 14, kWhite);
    text->name = "mail_text";
    scrollGroup->insert(text);
    text->x = platform::kStageWidth / 2;
    // The text hangs from 5 below the scroll layer's top: 200 high, its centre is at 105 and its
    // end at 205, and the reply button's centre at 230 leaves room between them.
    text->y = text->contentHeight() / 2 + 5;
    // A reply needs another player to go to: a writer id of zero or below, or the player's own,
    // gives no button.
    if (mail.writer > 0 && mail.writer != s.AID) {
        auto reply = makeFreeButton(env, view_.game.text("mailbox.reply"));
        reply->name = "button_reply";
        scrollGroup->insert(reply);
        reply->x = 260;
        reply->y = text->contentHeight() + 30;
        const std::int64_t writer = mail.writer;
        Push(g, reply, [this, writer](const platform::TapEvent&) {
            messageSendFunc(view_, textGroup, statusGroup, writer);
        });
    }

    auto back = halfImage(env, *newsViewGroup, "image/ui/button_back.png", kBackX, kBarY);
    back->name = "mail_back";
    Push(g, back, [this](const platform::TapEvent&) { closeMail(); });
}

void Mailbox::closeMail() {
    // The scroll layer is emptied before the list returns to it, as the other order would delete
    // the list along with the mail's text. Without a list the overlay has been closed and there is
    // nothing to restore.
    resetViewB(*newsViewGroup);
    resetViewB(*scrollGroup);
    if (!list_) return;
    scrollGroup->y = listY_;
    list_->isVisible = true;
    scrollGroup->insert(list_);
    show(pointa["newsViewText"], true);
}

void Mailbox::takeGift(const MailRecord& mail) {
    Game& g = view_.game;
    PlayState& s = g.state;
    // openMail has set a mark before the gift button is drawn, so a missing mark or one already
    // flagged means there is nothing to claim.
    if (!s.NEWS_OPEN) return;
    const auto mark = s.NEWS_OPEN->find(key(mail.id));
    if (mark == s.NEWS_OPEN->end() || mark->second.flag != 0) return;
    // Taken here at once, so a second tap cannot start a second claim; a
    // failed claim ends at the title, which loads the marks again.
    mark->second.flag = 1;
    g.gm().nowLoadingGroup().playFunc();
    const std::string id = key(mail.id);
    auto shown = guarded([this, id](const std::string& summary) {
        hideIcon("gift" + id, true);
        hideIcon("giftopen" + id, false);
        closeMail();
        MessageContent content;
        content.souce = {view_.game.text("mailbox.giftTaken", {summary})};
        makeMessage(view_, std::move(content));
        view_.gm.nowLoadingGroup().stopFunc();
    });
    // The claim goes along with the gift as a chain step, so flag and payment are handed over
    // together and not saved one by one here.
    addGiftFunc(view_, mail.gift, DiamondLogCase::MailGift,
                [shown](const std::string& summary) mutable { shown(summary); },
                {mailGiftClaim(s.AID, mail.id)});
}

}  // namespace game

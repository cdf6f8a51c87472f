/*
 * Runs the home screen for one visit at a time. Entering starts a fresh visit record, `now`, which
 * holds the layers, carousel, buttons, badges and mailbox; leaving tears them down and drops the
 * record, so handlers that can run late check it or go through the visit's guard. The layers must
 * exist before anything is drawn, and the badges before the mailbox takes its own. The player's
 * level and saved marks decide whether the guide or the review offer opens, and whether the login
 * bonus comes at once or only after the guide's downloads.
 */
#include "screens/title/mode_home.h"

#include <algorithm>

#include "core/draw_kit.h"
#include "core/file_download.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/web_page.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/friends.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"
#include "screens/title/login_bonus.h"

namespace game {

namespace {

constexpr double kBadgeScale = 0.5;
constexpr double kButtonScale = 0.5;
// The figures breathe: a start after 100-900 ms, then 850-1100 ms each way.
constexpr double kBreathRise = 8;
constexpr double kBreathScale = 1.01;
constexpr double kGuideArrowFrom = 235, kGuideArrowTo = 250, kGuideArrowMs = 400;

// The first stage of the first area holds its stars once it has been won; a loss leaves it
// without (its battle gave up, or its party fell).
bool firstStageWon(const PlayState& s) {
    // Only the first comma-separated field of the row's `data` counts: "3,0,1" gives "3" and is
    // won, "0,2" gives "0" and is not. Without a comma the whole string is the field. A missing
    // row or empty data also means not won.
    const auto q = s.QUESTS.find("1");
    if (q == s.QUESTS.end()) return false;
    const std::string& data = q->second.data;
    const std::string first = data.substr(0, data.find(','));
    return !first.empty() && first != "0";
}

MessageImage answerButton(const char* image, double x, std::function<void()> onTap) {
    MessageImage b;
    b.name = image;
    b.props = {{"x", x}};
    b.ry = 35;
    b.tapFunc = std::move(onTap);
    return b;
}

}  // namespace

// The position in this list, counted from 1, is the slot number that buttonX, onButton and the two
// badges work with. Moving an entry therefore also means changing the cases of onButton and the
// slots 3 and 4 in buildButtons.
const std::array<ModeHome::Button, 5>& ModeHome::buttons() {
    static const std::array<Button, 5> list = {{
        {"homeScore", "image/home/button_score_home.png"},
        {"homeNews", "image/home/button_news.png"},
        {"homeMessage", "image/home/button_message.png"},
        {"homeFriend", "image/home/button_friend_app.png"},
        {"homeQuest", "image/home/button_quest_home.png"},
    }};
    return list;
}

// Slots count from 1. The stage is cut into five equal columns and the button sits in the middle
// of its own: slot 1 at a tenth of the width, slot 3 at half, slot 5 at nine tenths.
double ModeHome::buttonX(int slot) {
    return platform::kStageWidth / 5 * (slot - 0.5);
}

// Gives pairs of unit number and party slot in the order of `kSlotOrder`. The slot is kept beside
// the number because openFrontCard needs it to get back from a figure to the unit held there.
std::vector<std::pair<int, int>> ModeHome::carouselFigures(const PlayState& state,
                                                           const PartySlots& party) {
    std::vector<std::pair<int, int>> out;
    for (int slot : kSlotOrder) {
        const std::string& index = party.slot(slot);
        // "0" marks an empty slot, which is normal and so skipped without a warning.
        if (index == "0") continue;
        const auto unit = state.UNITS.find(index);
        // A slot naming a unit the player no longer holds (left by a failed save) shows nothing.
        if (unit == state.UNITS.end()) {
            platform::Log::get().once(
                platform::LogLevel::Warn, "home:missing-unit:" + index,
                "home: party slot names unit " + index + ", which the player does not hold");
            continue;
        }
        out.emplace_back(static_cast<int>(unit->second.no), slot);
    }
    return out;
}

// The offer needs an unanswered `review` (0), a store address for this device and a row for quest
// "2". acceptReview writes 1 and declineReview writes 2, so either answer ends the offers. The
// address is required here because accepting opens it.
bool ModeHome::storeReviewCheck(const PlayState& state, const std::string& deviceCase) {
    if (!state.PLAYERS || state.PLAYERS->review != 0 || !state.APPMASTERS) return false;
    if (state.APPMASTERS->storeColumn("url", deviceCase).empty()) return false;
    return state.QUESTS.count("2") > 0;
}

ModeHome::ModeHome(Game& g) : View(g) {}
ModeHome::~ModeHome() = default;

void ModeHome::init(const Post&) {
    // Everything below reaches through `now`, so the visit has to begin first.
    beginVisit(now);
    buildLayers();
    game.bgm.loadPlay("sound/bgm_home.wav");
    game.ui.TOUCH_EFF = true;
    gm.nowLoadingGroup().stopFunc();
    makeMenu(*this, "set");
    const DrawEnv env = game.drawEnv();
    auto back = setImage(env, *now->bgGroup, "image/home/back.png");
    back->name = "homeBack";
    // One factor for both axes fits the picture to the stage's width and keeps its proportions. A
    // width of 0 would divide by zero, so the scale is then left alone.
    if (back->width() > 0) back->xScale = back->yScale = platform::kStageWidth / back->width();
    back->x = platform::kStageWidth / 2;
    back->y = platform::kStageHeight / 2;

    const auto seenGuide = game.files.dataLoadSys(std::string("msg_") + kGuideKey);
    // A mark that is missing and one that is empty both count as a guide not yet seen.
    now->firstVisit = !seenGuide || seenGuide->empty();
    const std::int64_t lv = game.state.MASTERS ? game.state.MASTERS->lv : 1;
    if (lv <= kGuideLevel) {
        showGuide();
    } else if (storeReviewCheck(game.state, game.setting.deviceCase)) {
        showReviewOffer();
    } else {
        // A player above the guide's level may have no mark saved. Clearing the flag lets the
        // login bonus below run for them, since no guide will lead to it.
        now->firstVisit = false;
    }

    buildCarousel();
    buildButtons();
    friendAppCount(*this, visit().guard([this] {
        if (game.state.FRIEND_APP_QTY.value_or(0) > 0) showFriendBadge();
    }),
                   visit().guard([this] { partNotLoaded(); }));
    // On a first visit the bonus waits: afterGuide starts it once the downloads are through.
    if (!now->firstVisit) loginBonus(*this);
    // Its layers on top of the home's own.
    now->mailbox = std::make_unique<Mailbox>(*this, *now->gameGroup);
    // The badge comes from buildButtons, and both it and `loadFailed` must be set before the load
    // starts. Without the handler a failed load would raise the network alert instead of
    // partNotLoaded.
    now->mailbox->message_aleart = now->message_aleart;
    now->mailbox->loadFailed = visit().guard([this] { partNotLoaded(); });
    messageLoadFunc();
}

void ModeHome::final() {
    // A window or unit card still open belongs to this visit.
    resetView(*this, {"front_message", "status_view"});
    if (!now) return;
    // The carousel and mailbox draw into layers under `gameGroup`, so they go before the group is
    // emptied and deleted. `newsGroup` hangs from the front UI instead and needs its own removal
    // below.
    now->carousel.reset();
    now->mailbox.reset();
    if (now->gameGroup) allDelete(*now->gameGroup);
    del(now->gameGroup);
    // A page still open goes with the visit.
    if (now->newsGroup && now->newsGroup->exists()) closeWebPage();
    del(now->newsGroup);
    now.reset();
}

// Groups made later lie on top: background, party, names, then buttons and badges. The mailbox
// adds its layers to the same parent afterwards and so covers them all.
void ModeHome::buildLayers() {
    now->gameGroup = gm.camera()->newGroup();
    now->gameGroup->name = "home";
    now->bgGroup = now->gameGroup->newGroup();
    now->partyGroup = now->gameGroup->newGroup();
    now->nameGroup = now->gameGroup->newGroup();
    now->frontGroup = now->gameGroup->newGroup();
    now->bgGroup->name = "bgGroup";
    now->partyGroup->name = "partyGroup";
    now->nameGroup->name = "nameGroup";
    now->frontGroup->name = "frontGroup";
}

// Leaves `now->carousel` null when there is no party or nothing to show; openFrontCard copes with
// that.
void ModeHome::buildCarousel() {
    const PlayState& s = game.state;
    if (!s.PARTY || !s.MASTERS) return;
    const PartySlots* party = s.PARTY->party(static_cast<int>(s.MASTERS->partyno));
    if (!party || getPartyCount(*party) < 1) return;
    const auto figures = carouselFigures(s, *party);
    // The party can count members while none of their units is held any more, so the count above
    // is not enough.
    if (figures.empty()) return;
    now->carousel = std::make_shared<CharaCarousel>(
        *this, now->partyGroup, now->nameGroup,
        [this](platform::Group&, const CharaCarousel::Figure&,
               const std::shared_ptr<platform::Rect>& tapArea, double) {
            // Whichever figure is tapped, the card opened is that of the figure in front.
            tapArea->addTapListener([this](const platform::TapEvent&) {
                openFrontCard();
                return true;
            });
        });
    for (const auto& [no, slot] : figures) now->carousel->addFigure(no, slot);
    now->carousel->start();
    // A single figure has nothing to turn to, so it gets neither arrows nor a swipe area. The
    // swipe area goes into the background layer, beneath the figures and buttons.
    if (figures.size() > 1) {
        now->carousel->makeArrows(*now->frontGroup, CharaCarousel::kCenterY, kArrowInset,
                                  platform::kStageWidth - kArrowInset);
        now->carousel->makeSwipeArea(*now->bgGroup, platform::kStageWidth / 2,
                                     kSwipeTop + kSwipeHeight / 2, platform::kStageWidth,
                                     kSwipeHeight);
    }

    platform::Random& rng = game.platform.random();
    for (const auto& figure : now->carousel->chara) {
        // Each figure draws its own delay and pace so that they do not move in step. Draws of 3
        // and 90 mean a start after 300 ms and 900 ms each way.
        const double start = 100.0 * static_cast<double>(rng.intIn(1, 9));
        const double each = 10.0 * static_cast<double>(rng.intIn(85, 110));
        visit().performWithDelay(figure.group, start, [this, each](const auto& g) {
            // The group may have no art in it when the delay ends.
            if (g->numChildren() < 1) return;
            // The art breathes inside its figure, which the carousel places.
            auto art = g->child(1);
            repeatMotionB(
                game.platform.tweens(), art, each,
                {{"y", art->y - kBreathRise}, {"xScale", kBreathScale}, {"yScale", kBreathScale}});
        });
    }
}

// Looks everything up afresh at the tap: front figure, its party slot, the unit index in that
// slot, then that unit's parameters. If any link is missing, no card opens.
void ModeHome::openFrontCard() {
    const PlayState& st = game.state;
    const CharaCarousel::Figure* figure = now->carousel ? now->carousel->front() : nullptr;
    if (!figure || !st.PARTY || !st.MASTERS) return;
    const PartySlots* shown = st.PARTY->party(static_cast<int>(st.MASTERS->partyno));
    if (!shown) return;
    auto params = makeParams(game.platform.random(), UnitType::player, st.UNITS,
                             shown->slot(figure->partyIndex));
    if (!params) return;
    makeStatusWindow(*this, *params, gm.status_view(), StatusMode::Simple,
                     [this] { resetView(*this, {"status_view"}); });
}

void ModeHome::buildButtons() {
    const DrawEnv env = game.drawEnv();
    int slot = 0;
    for (const Button& b : buttons()) {
        // A copy per button, since `slot` goes on counting and the tap handler needs the number
        // its button was made with.
        const int at = ++slot;
        auto image = setImage(env, *now->frontGroup, b.image);
        image->xScale = image->yScale = kButtonScale;
        image->x = buttonX(at);
        image->y = kButtonY;
        image->name = b.name;
        Push(game, image, [this, at](const platform::TapEvent&) { onButton(at); });
        if (at == 4) now->friend_button = image;
    }
    auto badge = [&](int at, const char* name) {
        auto mark = setImage(env, *now->frontGroup, "image/ui/alert.png");
        mark->xScale = mark->yScale = kBadgeScale;
        mark->x = buttonX(at) + kBadgeOffset;
        mark->y = kButtonY - kBadgeOffset;
        // Badges start hidden and are shown once a count or the mailbox finds something waiting.
        mark->isVisible = false;
        mark->name = name;
        return mark;
    };
    now->message_aleart = badge(3, "message_aleart");
    now->friend_alert = badge(4, "friend_alert");
}

void ModeHome::onButton(int slot) {
    switch (slot) {
        case 1: {
            Post post = Post::object();
            if (game.state.APPMASTERS) {
                // A raid id that is not a number is left out, and the raid view then gets an empty
                // post.
                if (auto no = platform::textToNumber(game.state.APPMASTERS->raidId)) {
                    post["no"] = *no;
                }
            }
            gm.setView(views::mode_quest_raid, post);
            break;
        }
        case 2:
            // Above the HUD's top bar, which would take the touches meant for its close button.
            now->newsGroup = del(now->newsGroup);
            now->newsGroup = gm.front_ui()->newGroup();
            now->newsGroup->name = "newsPage";
            newsFunc(*this, now->newsGroup);
            break;
        case 3:
            newsViewFunc();
            break;
        case 4:
            gm.setView(views::mode_friend_front, std::nullopt, std::string("downup"));
            break;
        case 5:
            gm.setView(views::mode_quest);
            break;
        default:
            break;
    }
}

void ModeHome::messageLoadFunc() {
    if (now && now->mailbox) now->mailbox->messageLoadFunc();
}

void ModeHome::newsViewFunc() {
    if (now && now->mailbox) now->mailbox->newsViewFunc();
}

void ModeHome::partNotLoaded() {
    // What the home only shows (the mails, their marks, the friend count) is left out rather
    // than sending the player back to the title, which would load the same and fail again.
    if (!now || now->partMissed || game.ui.ALERT.any()) return;
    // The friend count and the mailbox can both fail in one visit; this flag keeps it to one
    // alert. It is not set when another alert was already up, so a later failure can still be
    // told.
    now->partMissed = true;
    AlertHold& hold = game.ui.ALERT;
    hold.set(game.alertPresenter.showAlert(getTextData(2), game.text("home.partNotLoaded"),
                                           {getTextData(25)}, [&hold](int) { hold.clear(); }));
}

// The friend count can arrive after the player has moved on, hence the checks on the view, the
// visit and the badge.
void ModeHome::showFriendBadge() {
    if (gm.nowView() != this || !now || !platform::alive(now->friend_alert)) return;
    now->friend_alert->isVisible = true;
}

void ModeHome::showGuide() {
    MessageContent content;
    content.souce = {
        game.text("home.guide1"),
        game.text("home.guide2"),
        game.text("home.guide3"),
        game.text("home.guide4"),
    };
    content.navi = {"2", "1", "2", "1"};
    MessageImage arrow;
    arrow.name = "image/effect/arrow.png";
    arrow.props = {{"x", kGuideArrowFrom}, {"y", kButtonY}, {"rotation", 90}};
    arrow.func = [this](const std::shared_ptr<platform::Image>& image) {
        repeatMotion(game.platform.tweens(), image, kGuideArrowMs, {{"x", kGuideArrowTo}});
    };
    content.souceImage = {{}, {}, {arrow}};
    // The praise of the first battle only after it was won; the rest of the guide either way.
    if (!firstStageWon(game.state)) {
        // Texts, navi and images are matched by position, so all three lose their first entry
        // together. The arrow belongs to `home.guide3`: both move from index 2 to index 1 and stay
        // paired.
        content.souce.erase(content.souce.begin());
        content.navi.erase(content.navi.begin());
        content.souceImage.erase(content.souceImage.begin());
    }
    makeMessage(*this, std::move(content), std::string(kGuideKey), [this] { afterGuide(); });
}

void ModeHome::afterGuide() {
    if (gm.nowView() != this) return;
    // The next download compares every file of its tags.
    game.files.dataSaveSys(loadfilesTimeKey(false), "0");
    gm.nowLoadingGroup().playFunc();
    // The downloads run one after the other, tags 0 and 1 and then 2, and the bonus that init held
    // back comes last.
    networkFileDL(*this, std::vector<int>{0, 1}, visit().guard([this] {
        networkFileDL(*this, 2, visit().guard([this] { loginBonus(*this); }));
    }));
}

void ModeHome::showReviewOffer() {
    MessageContent content;
    content.souce = {
        game.text("home.review1"),
        game.text("home.review2"),
        game.text("home.review3"),
    };
    content.navi = {"4", "6", "2"};
    content.souceImage = {
        {},
        {},
        {answerButton("image/ui/ok.png", 220, [this] { acceptReview(); }),
         answerButton("image/ui/button_no.png", 100, [this] { askReviewAgain(); })},
    };
    makeMessage(*this, std::move(content));
}

void ModeHome::acceptReview() {
    PlayState& s = game.state;
    if (!s.PLAYERS) return;
    const std::string url =
        s.APPMASTERS ? s.APPMASTERS->storeColumn("url", game.setting.deviceCase) : "";
    // Both amounts are fixed before the save, so the row and the local state end up with the same
    // figure.
    const std::int64_t before = s.PLAYERS->diamond;
    const std::int64_t after = addedDiamond(before, kReviewReward).value;
    gm.nowLoadingGroup().playFunc();
    // The answer and its reward are columns of one row: one save, so neither stands alone.
    PaidChain chain;
    chain.name = "review reward";
    chain.steps = {ChainStep::save("players", {{"id", s.AID}}, {{"review", 1}, {"diamond", after}},
                                   {{"review", s.PLAYERS->review}, {"diamond", before}})};
    // Local state, header, log and store page all wait for the chain's effects; until then the
    // player's diamonds and `review` stay as they were.
    chain.effects = {[this, after, url] {
        PlayState& st = game.state;
        if (st.PLAYERS) {
            st.PLAYERS->review = 1;
            st.PLAYERS->diamond = after;
        }
        if (game.ui.TimeFnc) redrawHeader(*this, HeaderNumber::Diamond);
        diamondLog(game, DiamondLogCase::Review, kReviewReward);
        gm.nowLoadingGroup().stopFunc();
        game.platform.browser().open(url);
    }};
    game.paidChains.run(std::move(chain));
}

// OK here does nothing on purpose: `review` stays 0, so a later visit can make the offer again.
// Only the second "no" is saved as a refusal.
void ModeHome::askReviewAgain() {
    MessageContent content;
    content.souce = {game.text("home.reviewAgain")};
    content.souceImage = {{
        answerButton("image/ui/ok.png", 220, [] {}),
        answerButton("image/ui/button_no.png", 100, [this] { declineReview(); }),
    }};
    makeMessage(*this, std::move(content));
}

void ModeHome::declineReview() {
    PlayState& s = game.state;
    if (!s.PLAYERS) return;
    gm.nowLoadingGroup().playFunc();
    s.PLAYERS->review = 2;
    game.remote.saveDB(
        "players", {{"id", s.AID}}, {{"review", 2}},
        [this](const HttpResult& result) {
            if (classifyReply(result).kind != ReplyKind::Update) {
                NetworkErrorMessage(*this);
                return;
            }
            // Reloads the home, whose init stops the loading overlay started above. With `review`
            // now 2, storeReviewCheck fails and the offer does not return.
            gm.requestView(views::mode_home);
        },
        false);
}

}  // namespace game

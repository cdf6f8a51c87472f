/*
 * Runs the quest screen: a list of areas, the stages of the chosen area, a choice of helper and a
 * confirmation that pays and starts the fight. Tap handlers mostly don't draw; they set
 * now_->mode, and play() turns that request into one drawing on a later frame. The visit's fields
 * in now_ carry the choice forward: area and stageData from the area tap, stage from the stage
 * tap, helperSelect from the helper tap. The helper query starts in init, so its reply may come
 * before or after the player picks a stage, and the HelperWait step joins the two. Helper list,
 * friends, helper log and area stories are kept in game.state and outlive the visit, while final()
 * drops everything in now_.
 */
#include "screens/quest/mode_quest.h"

#include <algorithm>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/game_day.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/story_player.h"
#include "core/text_data.h"
#include "core/time_utils.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/fight_checks.h"
#include "rules/friends.h"
#include "rules/main_hud.h"
#include "rules/rule_formulas.h"
#include "rules/stamina_refill.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"
#include "screens/quest/quest_kit.h"
#include "screens/quest/quest_start.h"

namespace game {

namespace {

using platform::Json;
using quest::numberIn;
using quest::shrinkTo;
using quest::truthy;

// One quest kind's header plate and title, plus the toggle button shown while that kind is
// current. The button's picture belongs to the kind it leads to, so the normal row holds the event
// picture and `next` is event. Following `next` goes normal, event, sub and back to normal.
struct Kind {
    const char* plate;
    const char* title;  // its text's key
    const char* button;
    ModeQuest::QuestType next;
};
// By quest kind 1 to 3.
constexpr Kind kKinds[3] = {
    {"image/quest/base_title_normal.png", "quest.kindNormal", "image/quest/button_event.png",
     ModeQuest::QuestType::event},
    {"image/quest/base_title_event.png", "quest.kindEvent", "image/quest/button_sub.png",
     ModeQuest::QuestType::sub},
    {"image/quest/base_title_sub.png", "quest.kindSub", "image/quest/button_normal.png",
     ModeQuest::QuestType::normal},
};
// Kinds count from 1 and the table from 0. The clamp keeps a stray value inside the table: 0 gives
// the first row and 7 the third.
const Kind& kindOf(ModeQuest::QuestType questtype) {
    return kKinds[std::clamp(static_cast<int>(questtype), 1, 3) - 1];
}

// Below the HUD's top bar (0 to 50), which swallows touches: the header's buttons stay tappable.
constexpr double kHeaderY = 70, kHeaderBottom = 95;
// Stands in when a row picture reports no height; otherwise the rows of a list would be stacked
// almost on one spot.
constexpr double kFallbackRowHeight = 60;
constexpr double kHelperRowHeight = 60;
const platform::Color kDarkRed{120, 0, 0, 255};

// Texts are drawn at 0, 0 and placed here, so a caller can first measure or shrink them.
void putText(platform::Group& parent, const std::shared_ptr<platform::Group>& text, double x,
             double y) {
    text->x = x;
    text->y = y;
    parent.insert(text);
}

}  // namespace

ModeQuest::ModeQuest(Game& g) : View(g) {}
ModeQuest::~ModeQuest() = default;

// The key under which playStory() notes that an area's story was shown and by which
// drawStageList() asks for it. Area 12 of kind 1 gives "msg_quest_1_12". Changing the format would
// make seen stories play by themselves again.
std::string ModeQuest::storyKey(std::int64_t areaId) const {
    return "msg_quest_" + std::to_string(getQuestType(areaId)) + "_" + std::to_string(areaId);
}

// The character numbers of the party in slot order, for the area conditions. Two units of the same
// character give the number twice.
std::vector<std::int64_t> ModeQuest::partyCharas() const {
    std::vector<std::int64_t> out;
    for (const auto& u : partyUnits()) out.push_back(u.no);
    return out;
}

// Resolves the current party's slots to units with number, level and name. The result is empty
// while the party or the player's record is not loaded, or when the party number has no party.
std::vector<PartyUnit> ModeQuest::partyUnits() const {
    std::vector<PartyUnit> out;
    const PlayState& s = game.state;
    if (!s.PARTY || !s.MASTERS) return out;
    const PartySlots* party = s.PARTY->party(static_cast<int>(s.MASTERS->partyno));
    if (!party) return out;
    for (int slot = 1; slot <= 5; ++slot) {
        // A slot whose unit is not found is skipped, so the result can be shorter than five and an
        // index in it is not a slot number.
        const auto unit = s.UNITS.find(party->slot(slot));
        if (unit == s.UNITS.end()) continue;
        const int no = static_cast<int>(unit->second.no);
        out.push_back({unit->second.no, unit->second.lv, lookupCharaData(no).name});
    }
    return out;
}

// Judges an area's condition by the game's own time zone and clock and by the current party. The
// game:: prefix is needed: without it the name would find this method, which takes only a record.
AreaWindow ModeQuest::stageViewCheck(const AreaRecord& record) const {
    const platform::Calendar calendar(game.setting.gameTimeZone);
    return game::stageViewCheck(record.condition, calendar, game.state.TimeMaster, partyCharas());
}

// The order matters. beginVisit() makes now_, which all later steps write to; the layers must
// exist before pictures go in; questtype must be set before buildToggles() picks the visible
// button; and the helper log must be loaded before the helper query reads it.
void ModeQuest::init(const Post& post) {
    beginVisit(now_);
    buildLayers();
    game.bgm.loadPlay("sound/bgm_home.wav");
    gm.nowLoadingGroup().stopFunc();
    makeMenu(*this, "set");
    loadHelperLog();
    // A missing stageType means kind 1, and a number outside 1 to 3 is pulled to the nearer end
    // before the cast.
    now_->questtype =
        static_cast<QuestType>(std::clamp(static_cast<int>(numberIn(post, "stageType", 1)), 1, 3));
    const DrawEnv env = game.drawEnv();
    now_->map = placeImage(env, *now_->bgGroup, "image/quest/back_quest.png",
                           platform::kStageWidth / 2, platform::kStageHeight / 2);
    now_->map->name = "questMap";
    auto dimmer = now_->bgGroup->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                         platform::kStageWidth + 40, platform::kStageHeight + 40);
    // The fill is only partly opaque (150 of 255), so the map still shows through when the tween
    // has brought alpha to 1.
    dimmer->setFillColor(0, 0, 0, 150);
    dimmer->alpha = 0;
    now_->scrollGroup->isVisible = false;
    platform::TweenParams fade;
    fade.props = {{"alpha", 1}};
    fade.time = 500;
    // The list stays hidden for the half second of the fade and appears once the map is dimmed.
    // play() may fill it meanwhile.
    visit().to(dimmer, fade, [this](const auto&) { now_->scrollGroup->isVisible = true; });
    now_->topBase = placeImage(env, *now_->topViewGroup, "image/quest/top_base.png",
                               platform::kStageWidth / 2, kHeaderY);
    swallowTouches(*now_->topBase);
    buildToggles();
    // After a change of day the alert leads back to the title, so no helper query is sent.
    if (!dayChanged()) fetchHelpers();
}

// The groups are made from back to front: the map, the scroll's touch area, the lists, the party,
// the header layers and the toggles. All hang under gameGroup, which lets final() remove the
// screen through that one group. A new layer belongs here at its place in the stack.
void ModeQuest::buildLayers() {
    now_->gameGroup = gm.camera()->newGroup();
    now_->gameGroup->name = "quest";
    now_->bgGroup = now_->gameGroup->newGroup();
    now_->touchGroup = now_->gameGroup->newGroup();
    now_->scrollGroup = now_->gameGroup->newGroup();
    now_->partyGroup = now_->gameGroup->newGroup();
    now_->topViewGroup = now_->gameGroup->newGroup();
    now_->topViewBGroup = now_->gameGroup->newGroup();
    now_->frontGroup = now_->gameGroup->newGroup();
    now_->scrollGroup->name = "scrollGroup";
    now_->topViewBGroup->name = "topViewBGroup";
}

// Puts three buttons on the same spot and shows only the one of the current kind.
void ModeQuest::buildToggles() {
    const DrawEnv env = game.drawEnv();
    for (int k = 1; k <= 3; ++k) {
        const auto kind = static_cast<QuestType>(k);
        auto b = placeImage(env, *now_->frontGroup, kindOf(kind).button, 280, kHeaderY);
        b->name = "toggle_" + std::to_string(k);
        b->isVisible = kind == now_->questtype;
        flashing(game.platform.tweens(), b);
        // The handler keeps its own button's kind. With normal current, toggle_1 is visible; a tap
        // sets questtype to event, hides toggle_1, shows toggle_2 and asks play() for the area
        // list.
        Push(game, b, [this, kind](const platform::TapEvent&) {
            now_->questtype = kindOf(kind).next;
            for (int i = 1; i <= 3; ++i)
                now_->toggles[i - 1]->isVisible = static_cast<QuestType>(i) == now_->questtype;
            now_->mode = Mode::AreaList;
        });
        now_->toggles[k - 1] = b;
    }
}

// Returns true when the game day of the login differs from today's, with the alert already raised.
// A TITLE_LOGIN of 0 or less counts as no login to compare, so it gives false.
bool ModeQuest::dayChanged() {
    const PlayState& s = game.state;
    if (s.TITLE_LOGIN <= 0 || sameGameDay(game.setting, s.TITLE_LOGIN, s.TimeMaster)) return false;
    gm.nowLoadingGroup().playFunc();
    alertThenTitle(*this, game.text("quest.dayChangedTitle"), game.text("quest.dayChanged"),
                   {getTextData(25)});
    return true;
}

// Reads the stored log of helpers into HELPERLOG and keeps only ids with a truthy value:
// {"12":true,"13":false} leaves just 12. Missing, empty or unreadable text is replaced by an empty
// object on disk, and only the unreadable case is logged. HELPERLOG has a value afterwards in
// every case, which askHelpers() and candidateRow() rely on when they dereference it.
void ModeQuest::loadHelperLog() {
    const auto text = game.files.dataLoadSys(kHelperLogKey);
    std::map<std::string, bool> log;
    const auto decoded = text && !text->empty() ? platform::parseJson(*text) : std::nullopt;
    if (decoded && decoded->is_object()) {
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            if (truthy(it.value())) log[it.key()] = true;
    } else {
        if (text && !text->empty()) platform::logWarn("quest: helper log is not JSON, emptied");
        game.files.dataSaveSys(kHelperLogKey, "{}");
    }
    game.state.HELPERLOG = std::move(log);
}

// Takes the list cached in the game state when there is one, so coming back to the screen sends no
// query. Otherwise the friends must be known first, because the helper statement is built from
// their ids.
void ModeQuest::fetchHelpers() {
    if (game.state.HELPER) {
        now_->helper = *game.state.HELPER;
        return;
    }
    if (!game.state.FRIEND) {
        // The callback works on now_, which final() empties, so it goes through the visit's guard.
        // The same holds for the other replies and follow-ups on this screen.
        getFriend(*this, visit().guard([this] { askHelpers(); }));
        return;
    }
    askHelpers();
}

// Ends in one of three ways. A transport failure shows the network message and leaves now_->helper
// unset, so HelperWait does not move on. Another reply that is not a list gives this visit an
// empty list. A list is filtered by the helper log, cached and handed to the visit.
void ModeQuest::askHelpers() {
    PlayState& s = game.state;
    const std::vector<std::int64_t> friends = s.FRIEND.value_or(std::vector<std::int64_t>{});
    game.remote.getDBsql(
        "masters", helperStatement(s.TimeMaster, s.AID, friends, *s.HELPERLOG),
        visit().guard([this](const HttpResult& result) {
            const Reply reply = classifyReply(result);
            if (reply.kind == ReplyKind::TransportError) {
                NetworkErrorMessage(*this);
                return;
            }
            if (reply.kind != ReplyKind::Json || !reply.json.is_array()) {
                // A failed query leaves the cache empty, so the next visit asks again.
                if (reply.kind != ReplyKind::Miss && reply.kind != ReplyKind::Null)
                    platform::logWarn("quest: the helper query got an unexpected reply");
                now_->helper = Json::array();
                return;
            }
            Json list = Json::array();
            // The log's keys are ids as text, hence the conversion. Helpers found in the log are
            // left out of the list.
            const auto& helperLog = *game.state.HELPERLOG;
            for (const auto& row : reply.json)
                if (!helperLog.count(std::to_string(candidateId(row)))) list.push_back(row);
            // The cache takes its copy before the list is moved into the visit; the other order
            // would cache an emptied list. The cache gets the filtered rows even when guestOnly
            // leaves this visit without them.
            game.state.HELPER = list;
            now_->helper = now_->guestOnly ? Json::array() : std::move(list);
        }));
}

// Carries out the requested step once. The mode goes to Idle before the drawing starts, so the
// same list is not redrawn each frame and a mode set during the drawing is not overwritten.
void ModeQuest::play(const platform::FrameEvent&) {
    Mode& step = now_->mode;
    switch (step) {
        case Mode::AreaList:
            step = Mode::Idle;
            drawAreaList();
            break;
        case Mode::StageList:
            step = Mode::Idle;
            drawStageList();
            break;
        case Mode::HelperWait:
            // Checked every frame until the helper reply is in. An empty list counts as an answer;
            // only an unset helper keeps waiting.
            if (now_->helper) step = Mode::HelperList;
            break;
        case Mode::HelperList:
            step = Mode::Idle;
            drawHelperList();
            break;
        case Mode::Confirm:
            step = Mode::Idle;
            drawConfirmation();
            break;
        case Mode::Idle:
            break;
    }
}

// Empties the list, its header and the touch area, then puts the list back to its top. The scroll
// handler is set again each time because the touch area has just been emptied. partyGroup is not
// cleared here: the lists do that themselves, and the confirmation fills it.
void ModeQuest::clearLists() {
    resetView({now_->scrollGroup.get(), now_->topViewBGroup.get(), now_->touchGroup.get()});
    now_->scrollGroup->y = kListTop;
    setScrollLimits(*now_->scrollGroup, kListTop, kListBottom);
    setScrollFunc(game, now_->touchGroup, now_->scrollGroup);
}

// Adds the n-th row, counted from 1, and reports its lower edge in `bottom`. The picture is placed
// at 0 first because its height is known only afterwards. With a row height of 60, row 1 is
// centred at 30 plus one gap and row 2 at 90 plus two gaps.
std::shared_ptr<platform::Image> ModeQuest::addRow(const char* image, int n, double& bottom) {
    auto row = placeImage(game.drawEnv(), *now_->scrollGroup, image, platform::kStageWidth / 2, 0);
    double h = row->height() * 0.5;
    if (h <= 0) h = kFallbackRowHeight;
    row->y = n * h - h / 2 + kRowGap * n;
    bottom = row->y + h / 2;
    return row;
}

// Lists the areas of the current kind that the player may see, and brings back the header and the
// toggles that the later steps hide.
void ModeQuest::drawAreaList() {
    clearLists();
    resetViewB(*now_->partyGroup);
    now_->frontGroup->isVisible = true;
    now_->topBase->isVisible = true;
    const DrawEnv env = game.drawEnv();
    const Kind& kind = kindOf(now_->questtype);
    placeImage(env, *now_->topViewBGroup, kind.plate, platform::kStageWidth / 2, kHeaderY);
    putText(*now_->topViewBGroup,
            drawText(env, game.text(kind.title), 0, 0, 16, std::nullopt, TextStyle::Full),
            platform::kStageWidth / 2, kHeaderY);

    now_->stageList.clear();
    if (game.state.STAGE_MASTERS) {
        const auto k = game.state.STAGE_MASTERS->find(static_cast<int>(now_->questtype));
        // Walks the areas backwards, so the highest id stands at the top.
        if (k != game.state.STAGE_MASTERS->end())
            for (auto it = k->second.rbegin(); it != k->second.rend(); ++it)
                now_->stageList.push_back(it->second);
    }
    int n = 0;
    double bottom = 0;
    for (const AreaRecord& record : now_->stageList) {
        const auto quest = game.state.QUESTS.find(record.id);
        const QuestRecord* q = quest == game.state.QUESTS.end() ? nullptr : &quest->second;
        std::optional<std::int64_t> remaining;
        // A normal area is listed only when the player has a quest record for it; its condition is
        // not looked at. Event and sub areas need no record but must be open by their condition.
        // One without a condition is listed with no countdown.
        if (now_->questtype == QuestType::normal) {
            if (!q) continue;
        } else if (!record.condition.empty()) {
            const AreaWindow w = stageViewCheck(record);
            if (!w.open) continue;
            remaining = w.remaining;
        }
        // n grows only after the filters, so skipped areas leave no gap between the rows.
        auto row = addRow("image/quest/area_list.png", ++n, bottom);
        row->name = "area_" + record.id;
        putText(*now_->scrollGroup, drawText(env, record.view, 0, 0, 14), row->x, row->y);
        if (remaining) {
            auto left = drawText(
                env,
                game.text("quest.remaining",
                          {makeCountDownB(static_cast<double>(*remaining), game.state.LangMaster)}),
                0, 0, 10);
            left->name = "remaining_" + record.id;
            // Half the text's width is taken off so that its right edge stays 140 from the row's
            // centre. A text 60 wide is centred at 110, one 40 wide at 120.
            putText(*now_->scrollGroup, left, row->x + 140 - left->width() / 2, row->y + 12);
        }
        // Raid areas lead to a screen of their own and get no new, clear or star mark here.
        if (!record.raidId) {
            const AreaMarks marks = areaMarks(q, record.stage.size());
            auto mark = [&](const char* image, double dx, const std::string& tag) {
                placeImage(env, *now_->scrollGroup, image, row->x + dx, row->y)->name =
                    tag + "_" + record.id;
            };
            if (marks.isNew) mark("image/quest/new.png", -120, "new");
            if (marks.clear) mark("image/quest/clear.png", 120, "clear");
            if (marks.star) mark("image/quest/star.png", -145, "star");
        }
        // The record is captured by value, since stageList is cleared and refilled at the next
        // drawing and a reference would dangle.
        row->addTapListener([this, record](const platform::TapEvent&) {
            tapArea(record);
            return true;
        });
    }
    if (n == 0) {
        auto none = drawText(env, game.text("quest.noArea"), 0, 0, 14);
        none->name = "noArea";
        putText(*now_->scrollGroup, none, platform::kStageWidth / 2, 100);
    }
    if (now_->questtype == QuestType::event || now_->questtype == QuestType::sub) showGuide();
}

// Shows the guide pages of the event or sub kind. Texts and pictures are matched by position, so a
// page added to one list needs its entry in the other.
void ModeQuest::showGuide() {
    MessageContent c;
    if (now_->questtype == QuestType::event) {
        c.souce = {game.text("quest.guideEvent1"), game.text("quest.guideEvent2")};
        c.navi = {"1", "2"};
        makeMessage(*this, std::move(c), "quest_type_2");
    } else {
        c.souce = {game.text("quest.guideSub1"), game.text("quest.guideSub2"),
                   game.text("quest.guideSub3")};
        c.navi = {"1", "3", "2"};
        makeMessage(*this, std::move(c), "quest_type_3");
    }
}

// Slides and scales the map together. Its resting state is scale 0.5 at the stage's centre, which
// the stage list's back button restores; an area with a zoom point goes to 0.75.
void ModeQuest::moveMap(double scale, double x, double y, double ms) {
    if (!now_->map) return;
    platform::TweenParams tp;
    tp.props = {{"xScale", scale}, {"yScale", scale}, {"x", x}, {"y", y}};
    tp.time = ms;
    tp.easing = platform::Easing::OutInQuad;
    visit().to(now_->map, tp);
}

// The party check comes first, and the choice is stored only in its follow-up. A raid area leaves
// for the raid screen at once, without touching stageData. Any other area is copied into
// stageData, which the later steps read.
void ModeQuest::tapArea(const AreaRecord& record) {
    game.sound.play("sound/click.wav");
    partyCheckFunc(*this, visit().guard([this, record] {
        // An id that is not a number becomes 0.
        now_->area = static_cast<std::int64_t>(platform::textToNumber(record.id).value_or(0));
        if (record.raidId) {
            gm.setView(views::mode_quest_raid, Json{{"no", *record.raidId}});
            return;
        }
        now_->stageData = record;
        now_->mode = Mode::StageList;
        if (record.zoomX) moveMap(0.75, *record.zoomX, record.zoomY.value_or(0), 400);
    }));
}

// Draws the chosen area's stages with their cost, best result and gift, and starts the area's
// story on the first visit. The toggles are hidden because they belong to the area list and the
// story button takes their place in the header.
void ModeQuest::drawStageList() {
    clearLists();
    now_->frontGroup->isVisible = false;
    now_->topBase->isVisible = true;
    resetViewB(*now_->partyGroup);
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now_->topViewBGroup, kindOf(now_->questtype).plate, platform::kStageWidth / 2,
               kHeaderY);
    putText(*now_->topViewBGroup,
            drawText(env, now_->stageData.view, 0, 0, 16, std::nullopt, TextStyle::Full),
            platform::kStageWidth / 2, kHeaderY);
    auto back = placeImage(env, *now_->topViewBGroup, "image/ui/button_back.png", 30, kHeaderY);
    back->name = "questBack";
    Push(game, back, [this](const platform::TapEvent&) {
        moveMap(0.5, platform::kStageWidth / 2, platform::kStageHeight / 2, 300);
        now_->mode = Mode::AreaList;
    });

    // QUESTS is keyed by the id as text, while now_->area is a number. Without a record there are
    // no entries and no stage counts as cleared.
    const auto quest = game.state.QUESTS.find(std::to_string(now_->area));
    const auto entries =
        quest == game.state.QUESTS.end() ? std::vector<int>{} : questEntries(quest->second.data);
    const std::int64_t power = game.state.PLAYERS ? game.state.PLAYERS->power : 0;
    const std::int64_t maxPower = getPower(game.state.MASTERS ? game.state.MASTERS->lv : 1);
    int n = 0;
    // The stage numbers count from 1, so both the stage array and the entries are read at i - 1.
    for (int i : shownStages(entries.size(), now_->stageData.stage.size())) {
        const Json entry = now_->stageData.stage[static_cast<std::size_t>(i - 1)];
        auto rowGroup = now_->scrollGroup->newGroup();
        rowGroup->name = "stage_" + std::to_string(i);
        auto row = placeImage(env, *rowGroup, "image/quest/stage_list.png", 0, 0);
        row->name = "stageRow_" + std::to_string(i);
        double h = row->height() * 0.5;
        if (h <= 0) h = kFallbackRowHeight;
        ++n;
        rowGroup->y = n * h - h / 2 + kRowGap * n;
        // Rows start at the right and slide to the centre by the delayed tween at the end of this
        // loop.
        rowGroup->x = 480;
        const std::int64_t point = numberIn(entry, "point", 0);
        // The cost sits low enough in the row for the NEW badge to stand above it.
        putText(*rowGroup, drawText(env, game.text("quest.stamina"), 0, 0, 10), -120, -6);
        putText(*rowGroup, drawText(env, "-" + std::to_string(point), 0, 0, 12), -120, 10);
        placeImage(env, *rowGroup, "image/quest/icon_1.png", -85, 0);
        if (entry.contains("icon")) {
            placeImage(env, *rowGroup, "image/quest/icon_2.png", -85, 0)->rotation = -10;
            const int no = static_cast<int>(numberIn(entry, "icon", 0));
            auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
            piece->xScale = piece->yScale = 0.25;
            piece->x = -85;
            piece->rotation = -10;
            rowGroup->insert(piece);
        }
        // There is one entry per cleared stage, holding its stars. With entries {3, 1}, stage 1
        // has three stars and an open gift, stage 2 one star and a closed gift, and stage 3 is new
        // with none.
        const bool cleared = static_cast<std::size_t>(i) <= entries.size();
        const int best = cleared ? entries[static_cast<std::size_t>(i - 1)] : 0;
        if (!cleared)
            placeImage(env, *rowGroup, "image/quest/new.png", -120, -24)->name = "stageNew";
        for (int s = 1; s <= 3; ++s)
            placeImage(env, *rowGroup,
                       s <= best ? "image/quest/star.png" : "image/quest/star_b.png", 60 + 18 * s,
                       12)
                ->name = s <= best ? "starOn" : "starOff";
        if (cleared)
            placeImage(env, *rowGroup, "image/quest/clear.png", 120, -12)->name = "stageClear";
        if (entry.contains("gift"))
            placeImage(env, *rowGroup,
                       best >= 3 ? "image/quest/gift_open.png" : "image/quest/gift_close.png", 135,
                       12);
        auto name =
            drawText(env, entry.value("name", std::string()), 0, 0, 12, kDarkRed, TextStyle::Plain);
        shrinkTo(*name, 140);
        putText(*rowGroup, name, 20, -8);

        // Three cases. With 5 stamina and a maximum of 20, a stage for 4 can be tapped and starts
        // the stage check, one for 10 is grey and opens the refill menu, and one for 25 is grey
        // and does not react.
        if (power >= point) {
            row->addTapListener([this, i, entry](const platform::TapEvent&) {
                tapStage(i, entry);
                return true;
            });
        } else {
            row->setFillColor(100, 100, 100);
            // Dearer than the maximum: no refill could make it playable.
            if (maxPower >= point)
                row->addTapListener([this](const platform::TapEvent&) {
                    game.sound.play("sound/click.wav");
                    healPowerMenu(*this, now_->gameGroup,
                                  visit().guard([this] { now_->mode = Mode::StageList; }));
                    return true;
                });
        }
        // Staggers the rows: the first starts after 150 ms, the second after 200 ms, and each
        // slides for 200 ms.
        visit().delay(rowGroup, 100 + 50.0 * n, [this](const auto& g) {
            platform::TweenParams tp;
            tp.props = {{"x", platform::kStageWidth / 2}};
            tp.time = 200;
            tp.easing = platform::Easing::OutQuad;
            visit().to(g, tp);
        });
    }
    if (now_->stageData.stage.empty()) {
        auto none = drawText(env, game.text("quest.noStage"), 0, 0, 14);
        none->name = "noStage";
        putText(*now_->topViewBGroup, none, platform::kStageWidth / 2, platform::kStageHeight / 2);
    }
    // An unseen story plays by itself, and the replay button appears from the next drawing on. If
    // loading the story fails, the key is not written and the next drawing tries again.
    if (now_->stageData.advflag == 1) {
        const auto seen = game.files.dataLoadSys(storyKey(now_->area));
        if (seen && *seen == "true") {
            auto story = placeImage(env, *now_->topViewBGroup, "image/quest/button_story.png", 280,
                                    kHeaderY);
            story->name = "storyButton";
            Push(game, story, [this](const platform::TapEvent&) { playStory(); });
        } else {
            playStory();
        }
    }
}

// Plays the current area's story from the area record when it is there, otherwise loads it first
// and keeps it in the record. The id is held in a local, so a late reply still belongs to the area
// that was asked for.
void ModeQuest::playStory() {
    if (!game.state.STAGE_MASTERS) return;
    const std::int64_t id = now_->area;
    auto show = [this, id](const std::string& adv) {
        // Noted as seen before the text is parsed, so a story that is not a JSON list does not
        // start by itself at each visit.
        game.files.dataSaveSys(storyKey(id), "true");
        const auto steps = platform::parseJson(adv);
        if (!steps || !steps->is_array()) {
            platform::Log::get().once(
                platform::LogLevel::Warn, "quest:adv:" + std::to_string(id),
                "quest: the story of area " + std::to_string(id) + " is not a JSON list");
            return;
        }
        makeADV(*this, *steps);
    };
    // The index operator adds an empty kind when there is none, so the search below then simply
    // finds nothing and the story is loaded.
    auto& kind = (*game.state.STAGE_MASTERS)[getQuestType(id)];
    if (const auto it = kind.find(id); it != kind.end() && it->second.adv) {
        show(*it->second.adv);
        return;
    }
    gm.nowLoadingGroup().playFunc();
    LoadParams params;
    params.condition = {{"id", ConditionValue(id)}};
    game.remote.loadDB("stageMasters", "first", params,
                       visit().guard([this, id, show](const HttpResult& result) {
                           const Reply reply = classifyReply(result);
                           if (reply.kind != ReplyKind::Json || !reply.json.is_object()) {
                               NetworkErrorMessage(*this);
                               return;
                           }
                           const Json v = reply.json.value("adv", Json());
                           const std::string adv = v.is_string() ? v.get<std::string>() : "";
                           // Kept in the area until the title loads the areas again.
                           if (game.state.STAGE_MASTERS) {
                               // Looked up afresh, because the reply comes later and the areas may
                               // have been replaced since. A reply without a story text is kept as
                               // an empty text and is not asked for again.
                               auto& k = (*game.state.STAGE_MASTERS)[getQuestType(id)];
                               if (auto a = k.find(id); a != k.end()) a->second.adv = adv;
                           }
                           now_->stageData.adv = adv;
                           gm.nowLoadingGroup().stopFunc();
                           show(adv);
                       }));
}

// Remembers the stage and checks whether it may be played with the current party and progress. An
// empty message means yes; any other text is shown in a window and the mode stays as it was.
void ModeQuest::tapStage(int number, const Json& entry) {
    game.sound.play("sound/click.wav");
    now_->stage = number;
    // A condition that is missing or is not JSON reaches the check as a null pointer.
    const auto condition = now_->stageData.condition.empty()
                               ? std::nullopt
                               : platform::parseJson(now_->stageData.condition);
    // An empty set of areas for the check while the areas are not loaded.
    static const StageMasters kNone;
    const std::string message =
        stageCheckMessage(entry, condition ? &*condition : nullptr,
                          game.state.STAGE_MASTERS ? *game.state.STAGE_MASTERS : kNone,
                          game.state.QUESTS, partyUnits(), game.state.LangMaster);
    if (message.empty()) {
        now_->mode = Mode::HelperWait;
        // The overlay stays up through HelperWait until drawHelperList() takes it down.
        gm.nowLoadingGroup().playFunc();
        return;
    }
    MessageContent c;
    c.souce = {message};
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.ry = 30;
    ok.tapFunc = [] {};
    c.souceImage = {{ok}};
    makeMessage(*this, std::move(c), std::nullopt, nullptr, 240);
}

// Builds one helper's row for both the helper list and the confirmation. With `tappable` false the
// row itself has no tap action, but the leader's card can still be opened. The handlers copy the
// candidate because the caller's list lives only as long as the drawing.
std::shared_ptr<platform::Group> ModeQuest::candidateRow(platform::Group& parent,
                                                         const Json& candidate, bool tappable) {
    const DrawEnv env = game.drawEnv();
    auto row = parent.newGroup();
    const std::int64_t id = candidateId(candidate);
    row->name = "helper_" + std::to_string(id);
    OtherPlayerTap onRow;
    if (tappable)
        onRow = [this, candidate](const platform::TapEvent&, const OtherPlayer&) {
            now_->helperSelect = candidate;
            now_->mode = Mode::Confirm;
        };
    setOtherPlayerList(game, *row, otherPlayerOf(candidate), onRow,
                       [this, candidate](const platform::TapEvent&, const OtherPlayer&) {
                           leaderCard(candidate);
                       });
    // Id 0 is the stage's guest and is never looked up among the friends. It gets the guest mark,
    // friends get theirs, and other players get none.
    const bool isFriend = id != 0 && checkFriends(game.state, id);
    if (id == 0 || isFriend) {
        placeImage(env, *row, id == 0 ? "image/ui/mark_guest.png" : "image/ui/mark_friend.png",
                   -130, -15)
            ->name = id == 0 ? "markGuest" : "markFriend";
    }
    if (const auto points = helperPoints(candidate, isFriend, *game.state.HELPERLOG)) {
        placeImage(env, *row, "image/ui/mark_pt.png", 110, 12)->name =
            "points_" + std::to_string(*points);
        NumStyle style;
        style.prefix = "lv_";
        style.spacing = 8;
        style.scale = 0.5;
        drawNumOld(env, *row, static_cast<double>(*points), 122, 12, NumAlign::Right, style);
    }
    return row;
}

// Opens the status window of the helper's leader, built from its number and level alone. A missing
// level counts as 1; when no parameters can be made, nothing opens.
void ModeQuest::leaderCard(const Json& candidate) {
    const UnitEntry leader{static_cast<int>(numberIn(candidate, "leaderno", 0)),
                           static_cast<int>(numberIn(candidate, "leaderlv", 1)), std::nullopt};
    const auto params =
        makeParams(game.platform.random(), UnitType::player, std::vector<UnitEntry>{leader}, 1);
    if (!params) return;
    makeStatusWindow(*this, *params, gm.status_view(), StatusMode::Result,
                     [this] { allDelete(*gm.status_view()); });
}

// Swaps the quest header for the helper header, takes down the overlay and lists the guest and the
// helpers found. Choosing one, or confirming that there is none, leads to the confirmation.
void ModeQuest::drawHelperList() {
    clearLists();
    resetViewB(*now_->partyGroup);
    now_->topBase->isVisible = false;
    gm.nowLoadingGroup().stopFunc();
    const DrawEnv env = game.drawEnv();
    auto band = now_->topViewBGroup->newRect(platform::kStageWidth / 2, kHeaderBottom / 2,
                                             platform::kStageWidth, kHeaderBottom);
    band->setFillColor(100, 100, 100);
    // Takes the taps on the header band, so a row scrolled beneath it is not chosen through it.
    band->addTapListener([](const platform::TapEvent&) { return true; });
    auto window = setImage(env, *now_->topViewBGroup, "image/home/top_window.png");
    // Fits the window to the stage's width: a picture twice as wide gets scale 0.5. A picture
    // without a width keeps its scale, which avoids dividing by zero.
    if (window->width() > 0)
        window->xScale = window->yScale = platform::kStageWidth / window->width();
    window->x = platform::kStageWidth / 2;
    window->y = kHeaderY;
    swallowTouches(*window);
    placeImage(env, *now_->topViewBGroup, "image/home/title.png", platform::kStageWidth / 2,
               kHeaderY);
    placeImage(env, *now_->topViewBGroup, "image/home/title_helper_select.png",
               platform::kStageWidth / 2, kHeaderY);
    auto back = placeImage(env, *now_->topViewBGroup, "image/ui/button_back.png", 30, kHeaderY);
    back->name = "helperBack";
    Push(game, back, [this](const platform::TapEvent&) {
        now_->topBase->isVisible = true;
        now_->mode = Mode::StageList;
    });

    // A stage number outside the area's list gives an empty entry, and with it no guest.
    const bool known =
        now_->stage >= 1 && static_cast<std::size_t>(now_->stage) <= now_->stageData.stage.size();
    const Json entry =
        known ? now_->stageData.stage[static_cast<std::size_t>(now_->stage - 1)] : Json::object();
    const Json guest = entry.value("guest", Json());
    std::string guestName;
    if (guest.is_object()) {
        // Only the guest for the rest of this visit.
        if (truthy(guest.value("none", Json()))) {
            now_->guestOnly = true;
            // Only the visit's list is emptied; the cached one in the game state stays whole for
            // the next visit.
            now_->helper = Json::array();
        }
        guestName = lookupCharaData(static_cast<int>(numberIn(guest, "no", 0))).name;
    }
    const Json rows = helperRows(now_->helper.value_or(Json::array()), guest, guestName);
    int n = 0;
    for (const auto& candidate : rows) {
        auto row = candidateRow(*now_->scrollGroup, candidate, true);
        ++n;
        row->x = platform::kStageWidth / 2;
        // The rows are stacked as in addRow(), but with a fixed height, since each is a group and
        // not one picture.
        row->y = n * kHelperRowHeight - kHelperRowHeight / 2 + kRowGap * n;
    }
    if (rows.empty()) {
        auto none = drawText(env, game.text("quest.noHelper"), 0, 0, 14);
        none->name = "noHelper";
        putText(*now_->scrollGroup, none, platform::kStageWidth / 2, 80);
        auto ok =
            placeImage(env, *now_->scrollGroup, "image/ui/ok.png", platform::kStageWidth / 2, 140);
        ok->name = "noHelperOk";
        Push(game, ok, [this](const platform::TapEvent&) {
            // Drops a helper chosen earlier in the visit, so the quest does not start with one
            // that is no longer offered.
            now_->helperSelect.reset();
            now_->mode = Mode::Confirm;
        });
    }
}

// Shows the area, the stage, the party, the helper and the cost before paying. It relies on
// tapStage() having set now_->stage, which counts from 1 and is used as an index here without a
// check.
void ModeQuest::drawConfirmation() {
    clearLists();
    const DrawEnv env = game.drawEnv();
    auto back = placeImage(env, *now_->topViewBGroup, "image/ui/button_back.png", 30, kHeaderY);
    back->name = "confirmBack";
    Push(game, back, [this](const platform::TapEvent&) { now_->mode = Mode::HelperList; });
    const Json entry = now_->stageData.stage[static_cast<std::size_t>(now_->stage - 1)];
    const double cx = platform::kStageWidth / 2;
    placeImage(env, *now_->topViewBGroup, "image/battle/areaName.png", cx, 75);
    auto areaName = drawText(env, now_->stageData.view, 0, 0, 14);
    shrinkTo(*areaName, 180);
    putText(*now_->topViewBGroup, areaName, cx, 75);
    placeImage(env, *now_->topViewBGroup, "image/battle/stageName.png", cx, 100);
    auto stageName =
        drawText(env, entry.value("name", std::string()), 0, 0, 10, kDarkRed, TextStyle::Plain);
    shrinkTo(*stageName, 110);
    putText(*now_->topViewBGroup, stageName, cx, 100);
    placeImage(env, *now_->topViewBGroup, "image/quest/party.png", cx, 135);
    std::optional<std::int64_t> partyNo;
    if (game.state.MASTERS) partyNo = game.state.MASTERS->partyno;
    // The returned function is kept for final(), which runs it when the screen is left.
    now_->leaderUpdateFunc = partyView(*this, 180, now_->partyGroup, gm.status_view(), partyNo);
    placeImage(env, *now_->topViewBGroup, "image/quest/helper.png", cx, 235);
    if (now_->helperSelect) {
        auto row = candidateRow(*now_->topViewBGroup, *now_->helperSelect, false);
        row->x = cx;
        row->y = 275;
    } else {
        auto none = drawText(env, game.text("quest.noHelperChosen"), 0, 0, 14);
        none->name = "noHelperChosen";
        putText(*now_->topViewBGroup, none, cx, 275);
    }
    placeImage(env, *now_->topViewBGroup, "image/quest/heart.png", 120, 325);
    putText(*now_->topViewBGroup,
            drawText(env, game.text("quest.cost", {std::to_string(numberIn(entry, "point", 0))}), 0,
                     0, 14),
            175, 325);
    auto go = placeImage(env, *now_->topViewBGroup, "image/quest/go.png", cx, 380);
    go->name = "questGo";
    flashing(game.platform.tweens(), go);
    go->addTapListener([this](const platform::TapEvent&) {
        // Once the payment has begun, further taps are swallowed without a sound or a new party
        // check.
        if (now_->paying) return true;
        game.sound.play("sound/click.wav");
        partyCheckFunc(*this, visit().guard([this] { startQuest(); }));
        return true;
    });
}

// Pays the stamina and goes to the fight. `paying` is tested again because the party check lies
// between the tap and this call, and two taps could both have passed the first test.
void ModeQuest::startQuest() {
    PlayState& s = game.state;
    if (now_->paying || !s.PLAYERS || !s.MASTERS) return;
    now_->paying = true;
    gm.nowLoadingGroup().playFunc();
    const Json entry = now_->stageData.stage[static_cast<std::size_t>(now_->stage - 1)];
    // The questtype sent is "normal" for every area started here, whichever kind the list shows.
    // The helper field is left out when none was chosen.
    Json post = {{"questtype", "normal"}, {"area", now_->area}, {"stage", now_->stage}};
    if (now_->helperSelect) post["helper"] = *now_->helperSelect;
    PaidChain chain = questStartChain(s, numberIn(entry, "point", 0));
    // Added behind the chain's own effects, so the move to the fight comes last. The post is
    // copied in, as the effect runs after this method has returned.
    chain.effects.push_back([this, post] {
        makeMenu(*this, "del");
        // Clearing the cached helpers makes the next visit to this screen query them again.
        game.state.HELPER.reset();
        game.state.FRIEND_APP_QTY.reset();
        game.state.MESSAGE_LOAD = 0;
        gm.requestView(views::mode_game, post);
    });
    game.paidChains.run(std::move(chain));
}

// The party's pending change is committed first, while the visit and its groups still exist. It is
// empty when the confirmation was never drawn. now_ is reset last because the steps before it read
// from it.
void ModeQuest::final() {
    if (auto commit = std::move(now_->leaderUpdateFunc)) commit();
    if (now_->gameGroup) allDelete(*now_->gameGroup);
    del(now_->gameGroup);
    now_.reset();
}

}  // namespace game

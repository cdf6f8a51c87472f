/*
 * Shows the player's friends and lets the player open a friend's card, view the leader, send mail
 * or end the friendship. read() turns the pair rows into the ids of the other players, and draw()
 * builds one row for each profile found in masters. A tap on a row opens the card in the pop
 * layer, and the removal question goes into the status layer, so declining it leaves the card
 * open. After a removal the counts are corrected and Step::Draw asks for the list again. Opening
 * the list, reading rows and deleting a pair rest on FriendListScreen.
 */
#include "screens/services/mode_friend.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/friends.h"
#include "rules/mail_send.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};

NumStyle digits(const char* prefix, double spacing, double scale) {
    return NumStyle{std::string(prefix), spacing, scale, std::nullopt};
}

// Reads a whole number from a profile column, with 0 for a column that is missing or holds no
// whole number.
std::int64_t numberIn(const platform::Json& profile, const char* column) {
    const auto it = profile.find(column);
    if (it == profile.end()) return 0;
    return rowWhole(*it).value_or(0);
}

// A text whose left edge stands at x.
void leftText(const DrawEnv& env, platform::Group& group, const std::string& text, double x,
              double y) {
    // The text is made at 0, 0 first because its width is needed to place it: a text 60 points
    // wide with its left edge at 120 is centred at 150.
    auto t = drawText(env, text, 0, 0, 12, kDarkRed, TextStyle::Plain);
    group.insert(t);
    t->x = x + t->contentWidth() / 2;
    t->y = y;
}

}  // namespace

void ModeFriend::init(const Post&) {
    openList("friend", "image/home/title_friends.png");
    // The layers are opened after the list and in this order, so that the removal question in
    // status stands over the card in pop.
    beginVisit(layers_);
    layers_->pop = layer("popGroup");
    layers_->text = layer("textGroup");
    layers_->status = layer("statusGroup");
}

void ModeFriend::read() {
    const std::int64_t aid = game.state.AID;
    // No rows read: shown as a list without friends, FRIEND left as it was.
    readList(friendListStatement(aid), [this, aid](const std::vector<FriendRecord>& rows) {
        std::vector<std::int64_t> ids;
        for (const FriendRecord& f : rows) {
            // Rows in another state, such as an application still open, are neither listed nor
            // counted.
            if (f.pairCase() != FriendCase::Friends) continue;
            // A pair can hold the player on either side, and the friend is the other one. For
            // player 7, the pair 3 and 7 gives 3, and the pair 7 and 9 gives 9.
            ids.push_back(f.ida == aid ? f.idb : f.ida);
            ++now_->friendsQty;
        }
        game.state.FRIEND = ids;
        return ids;
    });
}

void ModeFriend::draw() {
    now_->step = Step::Idle;
    allDelete(*now_->scrollGroup);
    allDelete(*now_->countGroup);
    drawFriendCount(*this, *now_->countGroup, "", now_->friendsQty);

    const DrawEnv env = game.drawEnv();
    // Read before the file is overwritten at the end of this method, because the "new" marks
    // depend on which ids were stored last time.
    const platform::Json seen = loadFriendAlerts(game.files);
    // Built afresh and not added to the old set, so someone who left the list is forgotten and is
    // marked new again on coming back.
    platform::Json shown = platform::Json::object();
    std::size_t k = 0;
    for (std::size_t i = 0; i < now_->masters.size() && i < kFriendRowsDrawn; ++i) {
        // A missing profile is skipped without a gap, since k counts only the rows drawn, but it
        // still uses up one of the kFriendRowsDrawn places counted by i.
        if (!now_->masters[i]) continue;
        const platform::Json& profile = *now_->masters[i];
        const std::string id = std::to_string(profileId(profile));
        auto row = now_->scrollGroup->newGroup();
        row->name = "friend_" + id;
        auto base = setOtherPlayerList(
            game, *row, otherPlayerOf(profile),
            [this](const platform::TapEvent&, const OtherPlayer& p) { makeFriendStatus(p.data); },
            [this](const platform::TapEvent&, const OtherPlayer& p) { leaderCard(p.data); });
        // The drawn height, as the row step must follow the scaled image and not its full size.
        const double h = base->height() * base->yScale;
        row->x = platform::kStageWidth / 2;
        row->y = friendRowY(++k, h, 0);
        if (!seen.contains(id)) {
            auto mark = setImage(env, *row, "image/quest/new.png");
            mark->name = "new";
            mark->xScale = mark->yScale = 0.5;
            mark->x = 120;
        }
        shown[id] = true;
    }
    // Also reached when there are friends but none of their profiles could be drawn.
    if (k == 0) {
        auto none =
            drawText(env, game.text("friend.none"), 0, 0, 14, platform::Color{255, 255, 255, 255});
        none->name = "none";
        now_->scrollGroup->insert(none);
        none->x = platform::kStageWidth / 2;
        none->y = 140;
    }
    // Only ids drawn above are stored, so a friend past the row limit still counts as new later.
    game.files.dataSaveSys(kFriendAlertsKey, shown.dump());
    gm.nowLoadingGroup().stopFunc();
}

// Lays a dark veil and a window into the pop layer. A tap on the veil empties the layer and then
// calls onClose if one is given, and withClose adds a button that does the same.
void ModeFriend::makePopBase(bool withClose, std::function<void()> onClose) {
    const DrawEnv env = game.drawEnv();
    auto close = [this, onClose = std::move(onClose)] {
        resetViewB(*layers_->pop);
        if (onClose) onClose();
    };
    auto veil =
        layers_->pop->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2, 420, 580);
    veil->name = "veil";
    veil->setFillColor(0, 0, 0, 150);
    // Takes the touch itself, so the list under the veil can't be scrolled or tapped while the
    // window is open.
    veil->addTouchListener([](const platform::TouchEvent&) { return true; });
    veil->addTapListener([close](const platform::TapEvent&) {
        close();
        return true;
    });
    auto window = setImage(env, *layers_->pop, "image/ui/window_s.png");
    window->name = "window";
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    // Without this a tap inside the window would reach the veil behind it and close the card.
    swallowTouches(*window);
    if (withClose) {
        auto batsu = setImage(env, *layers_->pop, "image/ui/batsu.png");
        batsu->name = "batsu";
        batsu->xScale = batsu->yScale = 0.5;
        // The window is drawn at half size, so a quarter of its full width reaches its right edge.
        // For a width of 600 that is 150 from the centre, and the button sits 10 points further
        // in, at 140.
        batsu->x = window->x + window->width() * 0.25 - 10;
        batsu->y = window->y - window->height() * 0.25 + 10;
        Push(game, batsu, [close](const platform::TapEvent&) { close(); });
    }
}

void ModeFriend::makeFriendStatus(const platform::Json& profile) {
    // The card has no close button of its own: a tap on the veil beside the window closes it.
    makePopBase(false, nullptr);
    const DrawEnv env = game.drawEnv();
    auto card = layers_->pop->newGroup();
    card->name = "friendCard";
    const OtherPlayer player = otherPlayerOf(profile);
    const double left = 120;
    leftText(env, *card, game.text("friend.id", {std::to_string(profileId(profile))}), left, 195);
    leftText(env, *card, player.name, left, 213);
    // Draws an icon at x and its number centred 18 points to the right, both on the line at y 240.
    auto marked = [&](const char* path, double x, std::int64_t value, const char* font) {
        auto mark = setImage(env, *card, path);
        mark->xScale = mark->yScale = 0.5;
        mark->x = x;
        mark->y = 240;
        drawNumOld(env, *card, static_cast<double>(value), x + 18, 240, NumAlign::Center,
                   digits(font, 8, 0.4));
    };
    marked("image/home/status_lv_b.png", left + 15, numberIn(profile, "lv"), "lvb");
    marked("image/ui/mark_class.png", left + 75, numberIn(profile, "class"), "class_");

    const int leaderno = static_cast<int>(player.leaderno);
    const CharaRecord chara = getCharaData(game.platform.random(), leaderno);
    auto token = makeCharaPiece(env, UnitType::player, {leaderno, chara.atb});
    token->name = "leader";
    card->insert(token);
    token->x = kCardTokenX;
    token->y = kCardTokenY;
    // The profile is captured by value, because the tap comes long after this call and its
    // reference have ended.
    token->addTapListener([this, profile](const platform::TapEvent&) {
        game.sound.play("sound/click.wav");
        leaderCard(profile);
        return true;
    });
    // With a highest level of 50, a leader at 50 shows LvMAX and one at 49 shows Lv49. A character
    // without lvmax shows its number at any level.
    const bool atMax = chara.lvmax && player.leaderlv >= *chara.lvmax;
    drawNumOld(env, *card, atMax ? std::string("LvMAX") : "Lv" + std::to_string(player.leaderlv),
               kCardTokenX - 8, kCardTokenY + 18, NumAlign::Right, digits("lv_", 7, 0.35));

    auto mail = setImage(env, *card, "image/home/button_message_send.png");
    mail->name = "mail";
    mail->xScale = mail->yScale = 0.5;
    mail->x = kCardMailX;
    mail->y = kCardButtonY;
    const std::int64_t id = profileId(profile);
    Push(game, mail, [this, id](const platform::TapEvent&) {
        // The mail form gets the text and status layers, so the card in pop stays in place beneath
        // it.
        messageSendFunc(*this, layers_->text, layers_->status, id);
    });
    auto out = setImage(env, *card, "image/home/button_friend_out.png");
    out->name = "remove";
    out->xScale = out->yScale = 0.5;
    out->x = kCardRemoveX;
    out->y = kCardButtonY;
    Push(game, out, [this, profile](const platform::TapEvent&) { confirmRemoval(profile); });
}

// Builds the status window from a list of one unit, the leader as the profile gives it. When
// makeParams yields nothing, no window opens. The window stands in gm's status view, which closing
// it empties.
void ModeFriend::leaderCard(const platform::Json& profile) {
    const UnitEntry leader{static_cast<int>(numberIn(profile, "leaderno")),
                           static_cast<int>(numberIn(profile, "leaderlv")), std::nullopt};
    const auto params =
        makeParams(game.platform.random(), UnitType::player, std::vector<UnitEntry>{leader}, 1);
    if (!params) return;
    makeStatusWindow(*this, *params, gm.status_view(), StatusMode::Result,
                     [this] { allDelete(*gm.status_view()); });
}

void ModeFriend::confirmRemoval(const platform::Json& profile) {
    const DrawEnv env = game.drawEnv();
    // The mail form uses this layer too, so it is emptied before the question is built.
    resetViewB(*layers_->status);
    auto veil =
        layers_->status->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2, 420, 580);
    veil->setFillColor(0, 0, 0, 150);
    // Unlike the card's veil, this one has no tap that closes it: the question is left only
    // through its own two buttons.
    swallowTouches(*veil);
    auto window = setImage(env, *layers_->status, "image/ui/window_s.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    swallowTouches(*window);
    auto text = drawText(env, game.text("friend.removeSure", {otherPlayerOf(profile).name}), 0, 0,
                         12, kDarkRed, TextStyle::Plain);
    layers_->status->insert(text);
    text->x = platform::kStageWidth / 2;
    text->y = 225;
    auto ok = setImage(env, *layers_->status, "image/ui/ok.png");
    ok->name = "removeOk";
    ok->xScale = ok->yScale = 0.5;
    ok->x = platform::kStageWidth / 2;
    ok->y = kConfirmOkY;
    // Only the id is needed later, so the listener holds no copy of the profile.
    const std::int64_t other = profileId(profile);
    Push(game, ok, [this, other](const platform::TapEvent&) { remove(other); });
    auto batsu = setImage(env, *layers_->status, "image/ui/batsu.png");
    batsu->name = "removeClose";
    batsu->xScale = batsu->yScale = 0.5;
    batsu->x = window->x + window->width() * 0.25 - 10;
    batsu->y = window->y - window->height() * 0.25 + 10;
    Push(game, batsu, [this](const platform::TapEvent&) { resetViewB(*layers_->status); });
}

void ModeFriend::remove(std::int64_t other) {
    deletePair(other, [this] {
        // Left without a value, not shortened by one id: read() sets the whole list again when it
        // next gets rows.
        game.state.FRIEND.reset();
        // Lowered by hand because draw() shows this count as it stands and does not count the rows
        // again.
        --now_->friendsQty;
        now_->step = Step::Draw;
        // The card goes along with the question, since it shows someone who is no longer a friend.
        resetViewB(*layers_->pop);
        resetViewB(*layers_->status);
        MessageContent content;
        content.souce = {game.text("friend.removed")};
        makeMessage(*this, std::move(content));
    });
}

void ModeFriend::final() {
    layers_.reset();
    FriendListScreen::final();
    // The leader's window may still be open, and it stands in gm's view and not in a layer of this
    // screen.
    allDelete(*gm.status_view());
}

}  // namespace game

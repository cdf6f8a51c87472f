/*
 * Builds one unit's card as display objects in the caller's group, back to front, and supplies the
 * lock marks and description texts it shows. The mode is turned into a set of traits first, and
 * the drawing asks those traits, the unit's type and its level what to include. The character
 * record gives the fixed facts such as rarity and unlock levels, while UnitParams gives the unit's
 * current numbers. Closing runs through one shared callback. Lock marks live in game.state.LOCK,
 * which loadLock fills on first use and a tap on the key edits in memory.
 */
#include "rules/status_card.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <variant>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_art.h"
#include "rules/chara_data.h"
#include "rules/range_patterns.h"
#include "rules/range_view.h"

namespace game {

namespace {

using platform::Color;
using platform::Group;

constexpr Color kPanelColour{117, 31, 17, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kSkillText{80, 0, 0, 255};
constexpr Color kSilhouette{25, 25, 25, 255};
constexpr Color kExpStrip{50, 50, 50, 255};
constexpr Color kKeyDimmed{150, 150, 150, 100};

// The art is scaled to this size on each axis separately, so its proportions follow these two
// numbers.
constexpr double kArtWidth = 256;
constexpr double kArtHeight = 215;
constexpr double kNameMax = 135;
constexpr double kDisMax = 280;
// The experience bar runs from x 11 to 11 + 157.5 = 168.5; the numbers and the dark strip are both
// placed from that right end.
constexpr double kExpBarLength = 157.5;
constexpr double kExpBarLeft = 11;
constexpr double kExpBarY = 298;
constexpr double kRangeX = 250;
constexpr double kRangeY = 274;
constexpr double kCutinWidth = 440;
constexpr int kCutinLevel = 50;

enum class Align { Left, Center, Right };

// Draws the text at the origin to measure it, then places it by its centre, so x means the left
// edge, centre or right edge according to align. Text wider than maxWidth is squeezed
// horizontally: 350 wide with a limit of 280 gets xScale 0.8, and left-aligned at x 20 its centre
// lands at 160. A maxWidth of 0 means no limit.
std::shared_ptr<Group> addText(const DrawEnv& env, Group& parent, std::string_view text,
                               double size, const Color& colour, TextStyle style, double x,
                               double y, Align align = Align::Left, double maxWidth = 0) {
    auto t = drawText(env, text, 0, 0, size, colour, style);
    parent.insert(t);
    double w = t->width();
    if (maxWidth > 0 && w > maxWidth) {
        t->xScale = maxWidth / w;
        w = maxWidth;
    }
    t->x = align == Align::Left ? x + w / 2 : align == Align::Right ? x - w / 2 : x;
    t->y = y;
    return t;
}

// Gives the index as text whichever form it has, because UNITS and the lock marks are both looked
// up by text.
std::string indexText(const UnitIndex& index) {
    if (const auto* s = std::get_if<std::string>(&index)) return *s;
    return std::to_string(std::get<int>(index));
}

// What the drawing steps share during one makeStatusWindow call. It holds references, params among
// them, and ends with that call, so listeners must copy what they need and never capture the card.
struct Card {
    View& view;
    Game& game;
    DrawEnv env;
    const UnitParams& params;
    StatusMode mode;
    StatusModeTraits traits;
    CharaRecord chara;
    bool player;
    std::shared_ptr<Group> group;
    std::shared_ptr<std::function<void()>> close;
};

// Draws the key for the current lock state. As a switch, each tap flips the mark, deletes the
// picture and calls this function again for the new one. The group is held weakly, so the listener
// does not keep a closed card alive, and a call after the group is gone draws nothing.
void drawKey(Game& game, const std::weak_ptr<Group>& weakGroup, const std::string& index,
             bool asSwitch, double x, double y) {
    auto group = weakGroup.lock();
    if (!platform::alive(group)) return;
    const auto& lock = loadLock(game);
    // Being in the map is what means locked; the stored value is not looked at.
    const bool locked = lock.count(index) > 0;
    auto key = placeImage(game.drawEnv(), *group,
                          std::string("image/ui/key_") + (locked ? "1" : "0") + ".png", x, y);
    key->name = locked ? "lockKey1" : "lockKey0";
    // A dimmed key returns before the listener is attached, so it shows the state but cannot
    // change it.
    if (!asSwitch) {
        key->setFillColor(kKeyDimmed.r, kKeyDimmed.g, kKeyDimmed.b, kKeyDimmed.a);
        return;
    }
    std::weak_ptr<platform::Image> weakKey = key;
    Push(game, key, [&game, weakGroup, weakKey, index, x, y](const platform::TapEvent&) {
        auto& marks = loadLock(game);
        if (marks.count(index)) {
            // Unlocking has to erase the entry: one set to false would still be counted as locked.
            marks.erase(index);
        } else {
            marks[index] = true;
        }
        // The old picture goes first, or each tap would leave another key on top of the last.
        if (auto k = weakKey.lock()) del(k);
        drawKey(game, weakGroup, index, true, x, y);
    });
}

// Draws one row: n 1 and 2 are the skills, 3 the special; any other n would read outside labels.
// The name and tag sit 6 above y and the description 6 below, so the row at 360 has its lines at
// 354 and 366.
void drawSkillRow(Card& c, Group& g, int n, double y) {
    const std::array<const char*, 3> labels{"image/home/status_skill1.png",
                                            "image/home/status_skill2.png",
                                            "image/home/status_special.png"};
    placeImage(c.env, g, "image/home/status_skill_base.png", 160, y);
    placeImage(c.env, g, labels[n - 1], 30, y - 6);
    const double nameX = 52, lineY = y - 6, disY = y + 6, endX = 305;
    const auto tag = [&](std::string_view text) {
        addText(c.env, g, text, 12, kSkillText, TextStyle::Plain, endX, lineY, Align::Right)->name =
            "skillTag" + std::to_string(n);
    };
    const auto dis = [&](std::string_view text) {
        addText(c.env, g, text, 10, kSkillText, TextStyle::Plain, 20, disY, Align::Left, kDisMax)
            ->name = "skillDis" + std::to_string(n);
    };
    const auto name = [&](std::string_view text, double size) {
        addText(c.env, g, text, size, kSkillText, TextStyle::Plain, nameX, lineY)->name =
            "skillName" + std::to_string(n);
    };
    if (n <= 2) {
        const int charaSkill = n == 1 ? c.chara.skill1 : c.chara.skill2;
        const int skillLv = n == 1 ? c.chara.skill1lv : c.chara.skill2lv;
        // The character record decides whether there is a skill and from which level, with 0 for
        // none; the unit's own params decide which skill is described. With an unlock level of 10,
        // a unit at 9 gets the unknown name and the level hint, and at 10 the real texts.
        if (charaSkill == 0) {
            name("---", 14);
            return;
        }
        if (c.params.lv >= skillLv) {
            const int id = n == 1 ? c.params.skill1 : c.params.skill2;
            const SkillRecord rec = getSkillData(id).record;
            name(rec.name, 12);
            // A record without a type of its own reads "0"; it gets no tag.
            if (!rec.type.empty() && rec.type != "0") tag(rec.type);
            dis(getSkillDis(id));
            return;
        }
        name(c.game.text("card.unknown"), 14);
        dis(c.game.text("card.skillAt", {std::to_string(skillLv)}));
        return;
    }
    // Without a special the row keeps its base and label but gets no text, unlike the "---" of a
    // missing skill.
    if (c.chara.special == 0) return;
    // The unlock level rises by 5 with each rarity step: rarity 1 gives 10, rarity 3 gives 20.
    const int spLv = 5 + 5 * c.chara.rare;
    if (c.params.lv >= spLv) {
        name(getSpecialData(c.params.special).name, 12);
        tag("SP" + std::to_string(c.chara.sp));
        dis(getSpecialDis(c.params.special));
        return;
    }
    name(c.game.text("card.unknown"), 14);
    dis(c.game.text("card.specialAt", {std::to_string(spLv)}));
}

}  // namespace

// The match is exact, including case.
std::optional<StatusMode> statusModeFromName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, StatusMode>, 5> kNames{{
        {"summary", StatusMode::Summary},
        {"simple", StatusMode::Simple},
        {"battle", StatusMode::Battle},
        {"result", StatusMode::Result},
        {"evolution", StatusMode::Evolution},
    }};
    for (const auto& [n, m] : kNames) {
        if (n == name) return m;
    }
    return std::nullopt;
}

// The values follow the field order of StatusModeTraits: veil opacity, strengthen, own experience,
// lock key, silhouette. A field inserted in the middle would shift all the rows.
StatusModeTraits statusModeTraits(StatusMode mode) {
    switch (mode) {
        case StatusMode::Summary:
            // Opacity 1 of 255 leaves the screen behind practically undimmed, where the other
            // modes use 150.
            return {1, true, true, LockKeyShown::Switch, false};
        case StatusMode::Simple:
            return {150, true, true, LockKeyShown::Dimmed, false};
        case StatusMode::Battle:
            return {150, false, true, LockKeyShown::Dimmed, false};
        case StatusMode::Result:
            return {150, false, false, LockKeyShown::None, false};
        case StatusMode::Evolution:
            return {150, false, false, LockKeyShown::None, true};
    }
    // Reached only by a value outside the enum; it gives the struct's defaults.
    return {};
}

// The post always carries a number: an index held as text is converted, "12" to 12, and text that
// is not a whole number becomes 0.
platform::Json strengthenPost(const UnitParams& params) {
    int index = 0;
    if (const auto* s = std::get_if<std::string>(&params.index)) {
        index = wholeNumber(*s).value_or(0);
    } else {
        index = std::get<int>(params.index);
    }
    return platform::Json{{"index", index}};
}

// Returns the map inside game.state, so changes through the reference are seen by later callers.
// The reference is good only until LOCK is cleared or replaced.
std::map<std::string, bool>& loadLock(Game& game) {
    auto& LOCK = game.state.LOCK;
    if (LOCK) return *LOCK;
    // Set before the file is read, so every return below has a map to refer to and later calls do
    // not read the file again.
    LOCK.emplace();
    const auto text = game.files.dataLoadSys("lock");
    if (!text || trimmed(*text).empty()) {
        game.files.dataSaveSys("lock", "{}");
        return *LOCK;
    }
    const auto json = platform::parseJson(*text);
    if (!json || !json->is_object()) {
        platform::Log::get().once(platform::LogLevel::Warn, "lock:unreadable",
                                  "the lock file is not a JSON object; no unit reads as locked");
        return *LOCK;
    }
    for (const auto& [key, value] : json->items()) {
        // Keeps only entries that are exactly true, because presence alone means locked. {"3":
        // true, "4": false, "5": 1} leaves just "3".
        if (value.is_boolean() && value.get<bool>()) (*LOCK)[key] = true;
    }
    return *LOCK;
}

// An absent value leaves its placeholder word in the text. With par 20, "par up" becomes "20% up";
// the percent sign is added here, so the description should not bring its own.
std::string dis_gsub(std::optional<int> chara, std::optional<int> par, std::string_view text) {
    std::string out(text);
    if (chara) out = replaceAll(std::move(out), "name", lookupCharaData(*chara).name);
    if (par) out = replaceAll(std::move(out), "par", std::to_string(*par) + "%");
    return out;
}

std::string dis_gsub(const SkillRecord& record, std::string_view text) {
    return dis_gsub(record.chara, record.par, text);
}

std::string dis_gsub(const SpecialRecord& record, std::string_view text) {
    return dis_gsub(record.chara, record.par, text);
}

std::string getSkillDis(int skillId) {
    const SkillRecord rec = getSkillData(skillId).record;
    return dis_gsub(rec, rec.dis);
}

std::string getSpecialDis(int specialId) {
    const SpecialRecord rec = getSpecialData(specialId);
    return dis_gsub(rec, rec.dis);
}

// On an unknown mode onClose is not called either, so a caller cannot rely on it for cleaning up.
// The logged name is cut to 32 characters.
void makeStatusWindow(View& view, const UnitParams& params, const std::shared_ptr<Group>& group,
                      std::string_view mode, std::function<void()> onClose) {
    const auto m = statusModeFromName(mode);
    if (!m) {
        platform::logWarn("status card: unknown mode " + std::string(mode).substr(0, 32));
        return;
    }
    makeStatusWindow(view, params, group, *m, std::move(onClose));
}

// The group must not be null. Steps run back to front, since later objects lie over earlier ones;
// the veil and panel come first and the cut-in last. params is read only during the call.
void makeStatusWindow(View& view, const UnitParams& params, const std::shared_ptr<Group>& group,
                      StatusMode mode, std::function<void()> onClose) {
    Game& game = view.game;
    Card c{view,
           game,
           game.drawEnv(),
           params,
           mode,
           statusModeTraits(mode),
           getCharaData(game.platform.random(), params.no),
           params.type == UnitType::player,
           group,
           std::make_shared<std::function<void()>>(std::move(onClose))};
    // The panel tap and the strengthen button share this one callback. Both test it before
    // calling, so an empty onClose is allowed.
    const auto close = c.close;
    const int lvmax = c.chara.lvmax.value_or(0);
    // The unit's limit raises the character's maximum level: 40 with a limit of 5 gives 45.
    // Missing values count as 0, so without either the cap is 0 and a unit of any normal level
    // counts as being at it.
    const int cap = lvmax + params.limit.value_or(0);
    const bool atCap = params.lv >= cap;
    Group& g = *group;

    // 1-3: sound, veil, panel.
    game.sound.play("sound/click.wav");
    auto veil = g.newRect(160, 240, 420, 580);
    veil->name = "statusVeil";
    veil->setFillColor(0, 0, 0, c.traits.veilOpacity);
    auto panel = g.newRect(160, 215, 320, 430);
    panel->name = "statusPanel";
    panel->setFillColor(kPanelColour.r, kPanelColour.g, kPanelColour.b);
    panel->addTapListener([&game, close](const platform::TapEvent&) {
        game.sound.play("sound/click.wav");
        if (*close) (*close)();
        return true;
    });

    // 4-5: frame, lines, art and token.
    placeImage(c.env, g, "image/home/status_back.png", 160, 120);
    for (double y : {4.0, 232.0, 428.0}) placeImage(c.env, g, "image/home/status_line.png", 160, y);
    auto art = setCharaArt(c.env, g, static_cast<int>(params.no));
    art->name = "statusArt";
    art->x = 160;
    art->y = 120;
    art->xScale = kArtWidth / kCharaArtWidth;
    art->yScale = kArtHeight / kCharaArtHeight;
    auto piece = makeCharaPiece(c.env, UnitType::player, {params.no, c.chara.atb});
    g.insert(piece);
    piece->name = "statusPiece";
    piece->x = 32;
    piece->y = 32;
    // BOOKS is keyed by the character number as text. Both the art and the token are darkened, so
    // neither gives away an unlisted character.
    if (c.traits.silhouette && !game.state.BOOKS.count(std::to_string(params.no))) {
        tintCharaArt(*art, kSilhouette.r, kSilhouette.g, kSilhouette.b);
        if (piece->chara) piece->chara->setFillColor(kSilhouette.r, kSilhouette.g, kSilhouette.b);
        art->name = "statusSilhouette";
    }

    // 6: the shortcut to strengthening.
    if (c.player && c.traits.strengthen && params.limit && params.lv < cap) {
        auto str = placeImage(c.env, g, "image/home/button_str.png", 50, 205);
        str->name = "statusStrengthen";
        // Built now rather than on the tap, because params may no longer exist by then.
        const platform::Json post = strengthenPost(params);
        Push(game, str, [&game, close, post](const platform::TapEvent&) {
            // The card is closed before the screen is requested, so it goes even when the request
            // is refused.
            if (*close) (*close)();
            // Refused, with a log line, while no screen of that name is registered.
            game.gm().requestView(views::mode_str, post);
        });
    }

    // 7: name.
    placeImage(c.env, g, "image/home/status_name.png", 75, 248);
    addText(c.env, g, params.name, 14, kWhite, TextStyle::Shadow, 75, 248, Align::Center, kNameMax)
        ->name = "statusName";

    // 8: ranges on the mini-grid.
    placeImage(c.env, g, "image/home/status_range.png", kRangeX, kRangeY);
    SkillRangeFiles rangeFiles(game.files);
    const UnitRanges ranges = makeUnitRanges(game.scripts, rangeFiles, params.type, params.range,
                                             params.skill1, params.skill2, params.special);
    makeMiniGrid(view, g, kRangeX, kRangeY, ranges);

    // 9: rarity, right-aligned above the range spot.
    for (int i = 0; i < c.chara.rare; ++i) {
        placeImage(c.env, g, "image/home/rare.png", 305 - 15 * i, 239)->name = "statusRare";
    }

    // 10: attribute, attack type and level.
    placeImage(c.env, g, "image/home/status_atb_" + std::to_string(c.chara.atb) + ".png", 20, 270);
    placeImage(c.env, g, "image/home/attack_" + std::to_string(c.chara.attackType) + ".png", 44,
               270);
    placeImage(c.env, g, "image/home/status_lv.png", 74, 270);
    // The cap is shown only for a unit with a limit value: "12/45" against plain "12".
    const std::string level = params.limit ? std::to_string(params.lv) + "/" + std::to_string(cap)
                                           : std::to_string(params.lv);
    addText(c.env, g, level, 12, kWhite, TextStyle::Shadow, 92, 270)->name = "statusLevel";

    // 11: experience.
    placeImage(c.env, g, "image/home/status_exp.png", kExpBarLeft + kExpBarLength / 2 - 4, 294);
    // At the cap there are no numbers and no strip, so nothing covers the bar and it reads as
    // full.
    if (!atCap) {
        const int next = getExpTable(c.chara.expType.value_or(0), params.lv);
        // Stays 0 for units that are not the player's, for modes without own experience and for a
        // unit not found in UNITS.
        long long exp = 0;
        if (c.player && c.traits.ownExp) {
            const auto it = game.state.UNITS.find(indexText(params.index));
            if (it != game.state.UNITS.end()) exp = it->second.exp;
        }
        addText(c.env, g, std::to_string(exp) + "/" + std::to_string(next), 10, kWhite,
                TextStyle::Shadow, kExpBarLeft + kExpBarLength, 285, Align::Right)
            ->name = "statusExp";
        // The strip covers the part still to be earned. With 50 of 200, filled is 0.25 and the
        // strip is 157.5 × 0.75 = 118.125 wide, leaving the bar visible from 11 to 50.375. A next
        // of 0 or less counts as full, which also avoids dividing by zero.
        const double filled = next > 0 ? std::clamp(double(exp) / next, 0.0, 1.0) : 1.0;
        if (filled < 1) {
            auto strip =
                g.newRect(kExpBarLeft + kExpBarLength, kExpBarY, kExpBarLength * (1 - filled), 3);
            // Anchored by its right edge, so the strip grows leftwards from the end of the bar.
            strip->anchorX = 1;
            strip->name = "statusExpStrip";
            strip->setFillColor(kExpStrip.r, kExpStrip.g, kExpStrip.b);
        }
    }

    // 12: parameters.
    std::string attackText = std::to_string(params.attack);
    // Type 0 shows ×0 whatever the quantity. Otherwise the quantity is the multiplier, never below
    // 1: attack 120 with quantity 3 reads "120×3".
    if (c.chara.attackType == 0) {
        attackText += "×0";
    } else if (c.chara.attackQty > 1) {
        attackText += "×" + std::to_string(c.chara.attackQty);
    } else {
        attackText += "×1";
    }
    const std::array<std::tuple<const char*, std::string, double, double, const char*>, 4> plates{{
        {"image/home/status_hp.png", std::to_string(params.hp), 82, 320, "statusHp"},
        {"image/home/status_attack.png", attackText, 82, 338, "statusAttack"},
        {"image/home/status_cost.png", std::to_string(params.cost), 240, 320, "statusCost"},
        {"image/home/status_speed.png", std::to_string(params.speed), 240, 338, "statusSpeed"},
    }};
    // x is the centre of a plate: for 82 the label is centred at 27 and the value ends at 153.
    for (const auto& [label, value, x, y, name] : plates) {
        placeImage(c.env, g, "image/home/status_params_base.png", x, y);
        placeImage(c.env, g, label, x - 55, y);
        addText(c.env, g, value, 12, kWhite, TextStyle::Shadow, x + 71, y, Align::Right)->name =
            name;
    }

    // 13: skills and special, the last row ending above the card's lower edge (430), which
    // the HUD's bottom bar meets.
    drawSkillRow(c, g, 1, 360);
    drawSkillRow(c, g, 2, 384);
    drawSkillRow(c, g, 3, 408);

    // 14: lock key.
    if (c.player && c.traits.lockKey != LockKeyShown::None) {
        drawKey(game, group, indexText(params.index), c.traits.lockKey == LockKeyShown::Switch, 295,
                25);
    }

    // 15: the cut-in art, shown by a tap on the token.
    if (params.lv >= kCutinLevel) {
        auto cutVeil = g.newRect(160, 240, 320, 480);
        cutVeil->name = "statusCutinVeil";
        cutVeil->setFillColor(0, 0, 0, 200);
        cutVeil->isVisible = false;
        auto cutin =
            setImage(c.env, g, "image/document/chara_catin/" + std::to_string(params.no) + ".png");
        cutin->name = "statusCutin";
        cutin->x = 160;
        cutin->y = 215;
        // Scales the picture evenly to a width of 440, so one 880 wide gets 0.5. A width of 0 is
        // left unscaled, as there is nothing to divide by.
        if (cutin->width() > 0) cutin->xScale = cutin->yScale = kCutinWidth / cutin->width();
        cutin->isVisible = false;
        // Weak pointers, so that the listeners, one of them on the veil itself, do not keep these
        // objects alive after the group is emptied.
        std::weak_ptr<platform::Rect> wv = cutVeil;
        std::weak_ptr<platform::Image> wc = cutin;
        const auto showCutin = [wv, wc](bool on) {
            if (auto v = wv.lock()) v->isVisible = on;
            if (auto i = wc.lock()) i->isVisible = on;
        };
        cutVeil->addTouchListener([](const platform::TouchEvent&) { return true; });
        // This listener hides the cut-in and leaves the card open; it does not call close.
        cutVeil->addTapListener([showCutin](const platform::TapEvent&) {
            showCutin(false);
            return true;
        });
        piece->addTapListener([showCutin](const platform::TapEvent&) {
            showCutin(true);
            return true;
        });
    }
}

}  // namespace game

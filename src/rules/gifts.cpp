/*
 * Turns a gift list's JSON text into changes of the play state and the server steps that save
 * them. parseGiftList reads the entries, and addGiftFunc applies them to the loaded player in
 * memory, collecting summary lines, log steps and units on the way. It then orders the steps into
 * one paid chain: claim, units, player row. Header redraws, new books and the callback wait in the
 * chain's effects, except when there is nothing to send, where the callback runs directly.
 */
#include "rules/gifts.h"

#include <utility>

#include "core/enum_names.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/diamond_log.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/unit_collection.h"

namespace game {

namespace {

std::int64_t wholeOf(const platform::Json& entry, const char* field) {
    const auto it = entry.find(field);
    if (it == entry.end()) return 0;
    // A number no 64-bit whole can hold reads as none, like a missing one.
    return rowWhole(*it).value_or(0);
}

// Read in both directions, by giftTypeOf and to_string, so a new type needs its row here to be
// parsed or named.
constexpr EnumNames<GiftType, 5> kGiftNames = {{
    {GiftType::diamond, "diamond"},
    {GiftType::pt, "pt"},
    {GiftType::gold, "gold"},
    {GiftType::unit, "unit"},
    {GiftType::other, "other"},
}};

std::string qtyText(std::int64_t qty) {
    return std::to_string(qty);
}

}  // namespace

GiftType giftTypeOf(std::string_view name) {
    return enumOfName(kGiftNames, name).value_or(GiftType::other);
}

std::string_view to_string(GiftType type) {
    return enumName(kGiftNames, type, "other");
}

std::optional<std::vector<GiftItem>> parseGiftList(const std::string& giftJson) {
    std::vector<GiftItem> out;
    // An empty text gives an empty list, while text that is not a JSON list gives nullopt;
    // addGiftFunc logs an error for the second only.
    if (giftJson.empty()) return out;
    const platform::Json list = platform::parseJsonValue(giftJson);
    if (!list.is_array()) return std::nullopt;
    for (const auto& entry : list) {
        // One malformed entry is passed over without failing the list, so the entries around it
        // still count.
        if (!entry.is_object()) continue;
        GiftItem item;
        const auto type = entry.find("type");
        if (type != entry.end() && type->is_string())
            item.type = giftTypeOf(type->get<std::string>());
        item.qty = wholeOf(entry, "qty");
        item.no = wholeOf(entry, "no");
        out.push_back(std::move(item));
    }
    return out;
}

void addGiftFunc(View& view, const std::string& giftJson, DiamondLogCase logCase, GiftDone callback,
                 std::vector<ChainStep> claim, std::function<void()> claimRefused) {
    Game& g = view.game;
    PlayState& s = g.state;
    g.gm().nowLoadingGroup().playFunc();
    auto items = parseGiftList(giftJson);
    if (!items) {
        platform::logError("a gift list that is not a JSON list: nothing applied");
        // An empty list stands in, so the code below can dereference items and a claim is still
        // sent.
        items.emplace();
    }
    if (!s.PLAYERS) {
        platform::logError("a gift with no player loaded: nothing applied");
        // With the list empty the loop never runs, which keeps its dereference of PLAYERS from
        // meeting an unloaded player.
        items->clear();
    }

    std::string summary;
    std::vector<ChainStep> logs;
    std::vector<UnitRecord> units;
    // Must be read before the loop changes the player: the save step below gets these earlier
    // values next to the new ones.
    const FieldList found =
        s.PLAYERS ? rowValues(*s.PLAYERS, {"gold", "diamond", "pt", "unitindex"}) : FieldList{};
    bool paid = false, gold = false, diamond = false;
    for (const GiftItem& item : *items) {
        if (item.type == GiftType::unit) {
            if (item.no <= 0) continue;
            const CharaRecord chara = getCharaData(g.platform.random(), static_cast<int>(item.no));
            summary += "\n" + chara.name;
            UnitRecord u;
            u.no = item.no;
            u.lv = 1;
            units.push_back(u);
            continue;
        }
        // A quantity of 0 or less pays nothing and takes nothing away.
        if (item.qty <= 0) continue;
        PlayerRecord& p = *s.PLAYERS;
        // The summary and the log row carry the entry's full quantity, while the balance takes the
        // value the adder returns.
        if (item.type == GiftType::diamond) {
            summary += g.text("gift.summaryDiamonds", {qtyText(item.qty)});
            p.diamond = addedDiamond(p.diamond, item.qty).value;
            logs.push_back(diamondLogStep(diamondLogRecord(g, logCase, item.qty)));
            paid = diamond = true;
        } else if (item.type == GiftType::pt) {
            summary += g.text("gift.summaryPt", {qtyText(item.qty)});
            p.pt = addedPt(p.pt, item.qty).value;
            paid = true;
        } else if (item.type == GiftType::gold) {
            summary += "\nGold " + qtyText(item.qty);
            p.gold = addedGold(p.gold, item.qty).value;
            paid = gold = true;
        }
    }
    // Called once for all units and before the row values are read for the save, so that the
    // unitindex sent there already covers them.
    const TakenUnits taken = units.empty() ? TakenUnits{} : takeUnits(s, units);

    // No chain runs here, and the loading overlay raised at the top is still up when the callback
    // gets its summary.
    if (claim.empty() && !paid && taken.units.empty()) {
        if (callback) callback(summary);
        return;
    }
    // The claim is marked before anything is paid, so a gift is never paid twice.
    PaidChain chain{"addGiftFunc"};
    // Tested before the next line moves claim away. Without a claim the first step would be a
    // payment, so claimRefused must not be tied to it.
    if (!claim.empty()) chain.firstRefused = std::move(claimRefused);
    chain.steps = std::move(claim);
    if (!taken.units.empty()) chain.steps.push_back(unitsInsertStep(s.AID, taken.units));
    if (paid || !taken.units.empty()) {
        // The serial is saved with the currencies, after its units stand.
        chain.steps.push_back(
            ChainStep::save("players", {{"id", s.AID}},
                            rowValues(*s.PLAYERS, {"gold", "diamond", "pt", "unitindex"}), found));
    }
    chain.bestEffort = std::move(logs);
    chain.effects.push_back(
        [&view, gold, diamond, books = taken.newBooks, summary, callback = std::move(callback)] {
            if (gold) redrawHeader(view, HeaderNumber::Gold);
            // Diamonds are in the header only while the HUD timer runs, the same condition
            // drawDiamond checks.
            if (diamond && view.game.ui.TimeFnc) redrawHeader(view, HeaderNumber::Diamond);
            addBooks(view.game, books);
            if (callback) callback(summary);
        });
    g.paidChains.run(std::move(chain));
}

}  // namespace game

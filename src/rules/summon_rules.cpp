/*
 * Carries a summon from its lineup text to the chain that pays for the pull. parseLineup reads the
 * entries, drawUnits picks among them by weight with a roll the caller supplies, and pullChain
 * turns the drawn units into save steps once the caller has given them serials. sortLineup and
 * carouselEntries only shape what is displayed; the draw works in the order of the lineup it is
 * handed. The functions keep no state of their own between calls.
 */
#include "rules/summon_rules.h"

#include <algorithm>

#include "platform/json.h"
#include "rules/chara_data.h"
#include "rules/rule_formulas.h"
#include "rules/unit_collection.h"

#include "core/text_data.h"

namespace game {

namespace {

// A missing key or a value that is neither number nor text gives 0. Fractions are cut toward zero,
// so "12.7" gives 12.
int wholeOf(const platform::Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return 0;
    if (it->is_number()) return it->get<int>();
    if (it->is_string()) {
        return static_cast<int>(platform::textToNumber(it->get<std::string>()).value_or(0));
    }
    return 0;
}

}  // namespace

int gachaCaseOfId(int id) {
    if (id == 2) return 1;
    if (id == 1) return 3;
    return 2;
}

std::int64_t summonPrice(int gachaCase) {
    return paidInDiamonds(gachaCase) ? 300 : 100;
}

std::int64_t summonLevel(int gachaCase) {
    return paidInDiamonds(gachaCase) ? 10 : 5;
}

// Text that is not a JSON array gives an empty lineup, from which drawUnits draws nothing.
std::vector<GachaLineupEntry> parseLineup(const std::string& data) {
    std::vector<GachaLineupEntry> out;
    const auto json = platform::parseJson(data);
    if (!json || !json->is_array()) return out;
    for (const auto& e : *json) {
        if (!e.is_object()) continue;
        out.push_back({wholeOf(e, "i"), wholeOf(e, "no"), wholeOf(e, "par"), wholeOf(e, "ev")});
    }
    return out;
}

// Multiplied in 64 bits, so a large par cannot overflow an int. Par 30 with ev 2 weighs 60, with
// ev 1 or 0 it weighs 30; a negative par weighs 0 and is never drawn.
std::int64_t drawWeight(const GachaLineupEntry& entry) {
    const std::int64_t w = entry.ev > 1 ? std::int64_t{entry.par} * entry.ev : entry.par;
    return std::max<std::int64_t>(0, w);
}

std::int64_t totalWeight(const std::vector<GachaLineupEntry>& lineup) {
    std::int64_t total = 0;
    for (const auto& e : lineup) total += drawWeight(e);
    return total;
}

// Weights 10, 0 and 30 give rolls 1 to 10 to the first entry and 11 to 40 to the third; the middle
// one covers no roll. The pointer leads into `lineup`.
const GachaLineupEntry* entryForRoll(const std::vector<GachaLineupEntry>& lineup, std::int64_t r) {
    if (r < 1) return nullptr;
    std::int64_t sum = 0;
    for (const auto& e : lineup) {
        sum += drawWeight(e);
        if (drawWeight(e) > 0 && sum >= r) return &e;
    }
    return nullptr;
}

// Draws are independent, so a character can come up more than once. A roll outside 1 to the total
// is skipped, which leaves fewer units than qty. Only the number and level are set here; pullChain
// also needs the serials.
std::vector<UnitRecord> drawUnits(const std::vector<GachaLineupEntry>& lineup, int qty,
                                  std::int64_t level,
                                  const std::function<std::int64_t(std::int64_t)>& roll) {
    std::vector<UnitRecord> out;
    const std::int64_t total = totalWeight(lineup);
    if (total <= 0) return out;
    for (int i = 0; i < qty; ++i) {
        const GachaLineupEntry* e = entryForRoll(lineup, roll(total));
        if (!e) continue;
        UnitRecord u;
        u.no = e->no;
        u.lv = level;
        out.push_back(u);
    }
    return out;
}

// Entries of the same character keep their stored order, as the sort is stable.
std::vector<GachaLineupEntry> sortLineup(std::vector<GachaLineupEntry> lineup) {
    std::stable_sort(lineup.begin(), lineup.end(),
                     [](const GachaLineupEntry& a, const GachaLineupEntry& b) {
                         const int ra = lookupCharaData(a.no).rare;
                         const int rb = lookupCharaData(b.no).rare;
                         return ra != rb ? ra > rb : a.no > b.no;
                     });
    return lineup;
}

std::string rateLabel(const GachaLineupEntry& entry, std::string_view lang) {
    return entry.ev > 1 ? getTextData("summon.rate", lang, {std::to_string(entry.ev)})
                        : std::string();
}

std::string rarityHeading(int rare, std::string_view lang) {
    std::string stars;
    for (int i = 1; i <= 5; ++i) stars += i <= rare ? "★" : "☆";
    if (rare >= 5) return stars + getTextData("summon.rare5", lang);
    if (rare == 4) return stars + getTextData("summon.rare4", lang);
    if (rare == 3) return stars + getTextData("summon.rare3", lang);
    return stars;
}

std::vector<std::string> lineupNotes(const std::string& summonName, std::string_view lang) {
    return {getTextData("summon.note1", lang, {summonName}),
            getTextData("summon.note2", lang),
            getTextData("summon.note3", lang),
            getTextData("summon.note4", lang),
            getTextData("summon.note5", lang),
            getTextData("summon.note6", lang)};
}

// Expects sorted input: the limit of ten keeps the plain entries that come first. An ev of 1
// counts as featured here, although drawWeight raises the weight only above 1.
std::vector<GachaLineupEntry> carouselEntries(const std::vector<GachaLineupEntry>& sorted,
                                              int gachaCase) {
    std::vector<GachaLineupEntry> out;
    int plain = 0;
    for (const auto& e : sorted) {
        // Dropped before the count, so these characters do not use up any of the ten plain places.
        if (gachaCase != 2 && e.no >= 212 && e.no <= 247) continue;
        if (e.ev == 0 && plain < 10) {
            ++plain;
            out.push_back(e);
        } else if (e.ev > 0) {
            out.push_back(e);
        }
    }
    return out;
}

// Versions compare as decimal numbers, not part by part: "1.10" equals "1.1" and ranks below
// "1.9". Text that is not a number counts as 0.
bool versionAllows(const std::string& ver, const std::string& appVersion) {
    const double v = platform::textToNumber(ver).value_or(0);
    const double app = platform::textToNumber(appVersion).value_or(0);
    return v <= app;
}

std::string drawnNumbers(const std::vector<UnitRecord>& units) {
    std::string out;
    for (const auto& u : units) out += (out.empty() ? "" : ",") + std::to_string(u.no);
    return out;
}

// The cost follows the units actually drawn, not the number asked for: three units in case 3 take
// 300 from pt. The balance is not checked here, so the caller must make sure it covers the cost.
PaidChain pullChain(std::int64_t aid, std::int64_t now, int gachaCase, const PlayerRecord& player,
                    const std::vector<UnitRecord>& units) {
    const std::int64_t cost = summonPrice(gachaCase) * static_cast<std::int64_t>(units.size());
    const bool diamonds = paidInDiamonds(gachaCase);
    const char* column = diamonds ? "diamond" : "pt";
    const std::int64_t before = diamonds ? player.diamond : player.pt;
    const std::int64_t after = diamonds ? addedDiamond(before, -cost).value : before - cost;
    std::int64_t lastIndex = player.unitindex;
    // The saved unitindex is one past the highest serial used and never falls below the player's
    // own: serials 7 and 8 give 9.
    for (const auto& u : units) lastIndex = std::max(lastIndex, u.index + 1);

    PaidChain chain{"summon"};
    chain.steps.push_back(
        ChainStep::save("players", {{"id", aid}}, {{column, after}}, {{column, before}}));
    chain.steps.push_back(unitsInsertStep(aid, units));
    chain.steps.push_back(ChainStep::save("players", {{"id", aid}}, {{"unitindex", lastIndex}},
                                          {{"unitindex", player.unitindex}}));
    chain.bestEffort.push_back(ChainStep::bestEffortSave(
        "gachaLogs", {{"id", ""}},
        {{"mid", aid}, {"case", gachaCase}, {"data", drawnNumbers(units)}, {"created", now}}));
    return chain;
}

}  // namespace game

/*
 * Builds the fixed lineup of one of three summons from number and weight tables, and turns it into
 * JSON text. getGachaData picks the table by summon number and passes the filled list once through
 * numberedList; its text overload parses and forwards to it. gachaLineupJson starts from the same
 * record and takes a missing name as the sign that there is no such summon. Nothing is cached, so
 * callers share no state.
 */
#include "rules/gacha_data.h"

#include <initializer_list>
#include <utility>

#include "core/text_utils.h"
#include "rules/master_list.h"

namespace game {

namespace {

using Lineup = std::vector<GachaLineupEntry>;

GachaLineupEntry entry(int no, int par) {
    GachaLineupEntry e;
    e.no = no;
    e.par = par;
    return e;
}

// Appends the numbers in the order given, all with one weight; later calls continue the same list,
// so the order of calls is the order of the entries.
void add(Lineup& lineup, std::initializer_list<int> numbers, int par) {
    for (int no : numbers) lineup.push_back(entry(no, par));
}

void addWeighted(Lineup& lineup, std::initializer_list<std::pair<int, int>> entries) {
    for (auto [no, par] : entries) lineup.push_back(entry(no, par));
}

Lineup normalLineup() {
    Lineup l;
    add(l, {13, 15, 17, 19}, 50);
    add(l, {21, 23, 33, 35, 37, 39}, 30);
    add(l, {74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 86, 98, 101}, 50);
    add(l, {116}, 30);
    add(l, {122, 125}, 50);
    add(l, {128, 140}, 30);
    add(l, {146, 149}, 50);
    add(l, {152}, 30);
    add(l, {161}, 50);
    add(l, {171}, 30);
    add(l, {178, 184, 190, 191, 192, 193, 194}, 50);
    add(l, {212, 215, 218, 221, 224, 227}, 100);
    // The weights of this lineup sum to 2386: each of these six holds 1 part of it, against 100
    // for each number in the group before.
    add(l, {213, 216, 219, 222, 225, 228}, 1);
    return l;
}

Lineup diaLineup() {
    Lineup l;
    addWeighted(
        l, {{47, 50},  {53, 50},  {60, 30},  {66, 5},   {67, 5},   {70, 5},   {71, 5},   {94, 50},
            {106, 50}, {109, 5},  {118, 50}, {120, 30}, {130, 50}, {142, 50}, {145, 10}, {169, 30},
            {195, 50}, {196, 50}, {197, 50}, {198, 50}, {199, 50}, {208, 10}, {211, 10}});
    return l;
}

Lineup eventLineup() {
    Lineup l;
    // Weights belong to a lineup, not to a character: 213 weighs 1 in the normal lineup and 50
    // here, like the rest.
    add(l, {213, 214, 216, 217, 219, 220, 222, 223, 225, 226, 228,
            229, 231, 232, 234, 235, 237, 238, 240, 241, 243, 244},
        50);
    return l;
}

}  // namespace

GachaData getGachaData(int n) {
    GachaData d;
    d.no = n;
    switch (n) {
        case 1:
            d.name = "normal";
            d.lineup = normalLineup();
            break;
        case 2:
            d.name = "dia";
            d.lineup = diaLineup();
            break;
        case 3:
            d.name = "event";
            d.lineup = eventLineup();
            break;
        default:
            // Leaves before the numbering and with no name set, which is what gachaLineupJson
            // tests.
            return d;
    }
    d.lineup = numberedList(std::move(d.lineup));
    return d;
}

GachaData getGachaData(std::string_view n) {
    return getGachaData(static_cast<int>(wholeNumber(n).value_or(0)));
}

platform::Json toJson(const GachaLineupEntry& entry) {
    return {{"i", entry.i}, {"no", entry.no}, {"par", entry.par}, {"ev", entry.ev}};
}

std::optional<std::string> gachaLineupJson(int n) {
    const GachaData d = getGachaData(n);
    if (!d.name) return std::nullopt;
    platform::Json list = platform::Json::array();
    for (const GachaLineupEntry& entry : d.lineup) list.push_back(toJson(entry));
    return platform::dumpJson(list);
}

}  // namespace game

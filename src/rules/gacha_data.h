#pragma once

// The sample summon lineups, written by the developer export into
// `gachaMasters`.`data`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace game {

struct GachaLineupEntry {
    int i = 0;    // place in the lineup, from 1
    int no = 0;   // character number
    int par = 0;  // draw weight
    int ev = 0;   // event mark; 0 in every sample entry, so the weight is `par`

    bool operator==(const GachaLineupEntry&) const = default;
};

struct GachaData {
    int no = 0;
    std::optional<std::string> name;  // "normal", "dia", "event"; none past the three
    std::vector<GachaLineupEntry> lineup;

    bool operator==(const GachaData&) const = default;
};

// Summon n, 1 to 3; any other n gives an empty lineup without a name. A new
// record on every call.
GachaData getGachaData(int n);
// The same for n as decimal text; other text reads as 0.
GachaData getGachaData(std::string_view n);

// {no, par, ev, i}.
platform::Json toJson(const GachaLineupEntry& entry);

// The lineup's JSON text, the content of the export's "gacha_" + name; nothing
// for a summon without a name, which the export skips.
std::optional<std::string> gachaLineupJson(int n);

}  // namespace game

#pragma once

// The sample score battle, whose boss and gift lists the developer export
// writes into `raidMasters`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace game {

struct RaidBossEntry {
    int i = 0;  // order key, from 1
    int no = 0;
    int special = 0;
    int lv = 0;  // replaced by the level of the moment before a fight
    int speed = 0;
    int hp = 0;      // at level 1
    int range = 0;   // boss-attack script number
    int attack = 0;  // at level 1
    std::optional<int> skill1, skill2, skill3, skill4;
    int addhp = 0;  // per level above 1
    int addattack = 0;
    int score = 0;  // at level 1

    bool operator==(const RaidBossEntry&) const = default;
};

struct ScoreGiftTier {
    int i = 0;
    int score = 0;        // total score that earns the tier
    platform::Json gift;  // one gift item: {type, qty} or {type "unit", no}

    bool operator==(const ScoreGiftTier&) const = default;
};

struct RankGiftTier {
    int i = 0;
    int rankqty = 0;  // consecutive ranks covered, after the previous tier's
    platform::Json gift = platform::Json::array();  // list of gift items

    bool operator==(const RankGiftTier&) const = default;
};

struct RaidData {
    std::string name;
    std::int64_t starttime = 0;  // Unix seconds, both ends included
    std::int64_t endtime = 0;
    int power = 0;  // stamina per fight
    int turn = 0;   // turn limit of a fight
    int scorebase = 0;
    // The field of the fight: map rows of six cells, the far end first, with the boss's "B"; the
    // floor art "image/document/map/" + img and the block picture number.
    std::vector<std::string> map;
    std::string img;
    int block = 0;
    std::vector<RaidBossEntry> boss;
    std::vector<ScoreGiftTier> scoregift;
    std::vector<RankGiftTier> rankgift;

    bool operator==(const RaidData&) const = default;
};

// The score battle of 24 hours with 9 bosses, 25 score tiers and 5 rank
// tiers; a new record on every call.
RaidData getRaidData();

platform::Json toJson(const RaidBossEntry& entry);
platform::Json toJson(const ScoreGiftTier& tier);
platform::Json toJson(const RankGiftTier& tier);

// The JSON texts of the three lists, the contents of the export's
// "data_raid_boss", "data_raid_scoregift" and "data_raid_rankgift".
std::string raidBossJson();
std::string raidScoreGiftJson();
std::string raidRankGiftJson();

}  // namespace game

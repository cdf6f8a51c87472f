/*
 * Builds a fixed score battle in code and turns its boss and gift lists into JSON text. Local
 * builders make the lists, `getRaidData` passes them through `numberedList` and sets the remaining
 * fields, and the text functions each take one list from a fresh record. `listJson` then picks the
 * `toJson` overload by element type. No state is kept between calls.
 */
#include "rules/raid_data.h"

#include <string_view>
#include <utility>

#include "rules/gifts.h"
#include "rules/master_list.h"

namespace game {

namespace {

using platform::Json;

// Boss scores, tier thresholds and `scorebase` all derive from this, so changing it scales them
// together.
constexpr int kScoreBase = 100;

// What the bosses share: level 1, skills 28 and 54 first, attack growth 50.
RaidBossEntry boss(int no, int special, int speed, int hp, int range, int attack, int skill3,
                   int skill4, int addhp, double scoreFactor) {
    // `i` stays 0 here; the entry has no order key until the list goes through `numberedList`.
    RaidBossEntry e;
    e.no = no;
    e.special = special;
    e.lv = 1;
    e.speed = speed;
    e.hp = hp;
    e.range = range;
    e.attack = attack;
    e.skill1 = 28;
    e.skill2 = 54;
    e.skill3 = skill3;
    e.skill4 = skill4;
    e.addhp = addhp;
    e.addattack = 50;
    // The cast drops any fraction. The factors in use come out whole: 0.5 gives 50, 0.75 gives 75
    // and 2 gives 200.
    e.score = static_cast<int>(kScoreBase * scoreFactor);
    return e;
}

// Repeated bosses are separate entries, so each can have its own order key: 4 + 1 + 2 + 2 makes
// nine.
std::vector<RaidBossEntry> bosses() {
    std::vector<RaidBossEntry> list;
    for (int k = 0; k < 4; ++k) list.push_back(boss(92, 8, 34, 1000, 1012, 50, 36, 30, 500, 1));
    list.push_back(boss(93, 9, 28, 2000, 1012, 100, 37, 31, 1000, 2));
    for (int k = 0; k < 2; ++k) list.push_back(boss(185, 34, 83, 500, 2, 40, 37, 31, 400, 0.5));
    for (int k = 0; k < 2; ++k) list.push_back(boss(87, 9, 70, 700, 3, 60, 68, 31, 500, 0.75));
    return list;
}

// The type is written as the text from `to_string`, not as the enum's number.
Json amount(GiftType type, int qty) {
    return {{"type", to_string(type)}, {"qty", qty}};
}
// A unit gift names the unit and has no `qty` key, so code that reads gifts has to look at `type`
// first.
Json unit(int no) {
    return {{"type", to_string(GiftType::unit)}, {"no", no}};
}

// The first number of each pair is a factor of `kScoreBase`, not a score. The factors rise from
// tier to tier, and a new tier belongs at its place in that order.
std::vector<ScoreGiftTier> scoreGifts() {
    const std::vector<std::pair<int, Json>> tiers{{1, amount(GiftType::pt, 50)},
                                                  {5, amount(GiftType::gold, 200)},
                                                  {10, unit(230)},
                                                  {15, amount(GiftType::gold, 300)},
                                                  {20, amount(GiftType::diamond, 10)},
                                                  {25, amount(GiftType::pt, 100)},
                                                  {30, unit(215)},
                                                  {40, unit(92)},
                                                  {50, unit(231)},
                                                  {60, amount(GiftType::pt, 200)},
                                                  {80, amount(GiftType::diamond, 20)},
                                                  {100, unit(231)},
                                                  {130, unit(216)},
                                                  {160, unit(231)},
                                                  {190, unit(92)},
                                                  {240, amount(GiftType::pt, 300)},
                                                  {290, amount(GiftType::gold, 500)},
                                                  {360, amount(GiftType::diamond, 30)},
                                                  {430, unit(92)},
                                                  {500, amount(GiftType::diamond, 40)},
                                                  {600, amount(GiftType::gold, 1000)},
                                                  {800, unit(216)},
                                                  {1200, amount(GiftType::diamond, 50)},
                                                  {1600, unit(232)},
                                                  {2000, unit(217)}};
    std::vector<ScoreGiftTier> list;
    for (const auto& [factor, gift] : tiers) {
        ScoreGiftTier t;
        // Factor 1 becomes 100 points, factor 15 becomes 1500 and the last, 2000, becomes 200000.
        t.score = kScoreBase * factor;
        t.gift = gift;
        list.push_back(t);
    }
    return list;
}

RankGiftTier rankTier(int rankqty, Json gift) {
    RankGiftTier t;
    t.rankqty = rankqty;
    t.gift = std::move(gift);
    return t;
}

// The first argument is how many ranks a tier covers, not the rank it ends at. Counted on from
// each other, 1, 9, 30, 60 and 100 give rank 1, ranks 2 to 10, 11 to 40, 41 to 100 and 101 to 200.
// Widening one tier therefore shifts all tiers after it. The gift is an array even when it holds a
// single item, as in the last tier.
std::vector<RankGiftTier> rankGifts() {
    return {rankTier(1, Json::array({unit(217), amount(GiftType::gold, 20000)})),
            rankTier(9, Json::array({unit(216), amount(GiftType::gold, 10000)})),
            rankTier(30, Json::array({unit(215), amount(GiftType::gold, 5000)})),
            rankTier(60, Json::array({unit(215), amount(GiftType::gold, 3000)})),
            rankTier(100, Json::array({amount(GiftType::gold, 2000)}))};
}

template <class T>
std::string listJson(const std::vector<T>& list) {
    // Starting from an explicit array makes an empty list come out as an empty array rather than
    // as null.
    Json out = Json::array();
    for (const T& element : list) out.push_back(toJson(element));
    return platform::dumpJson(out);
}

}  // namespace

RaidData getRaidData() {
    RaidData r;
    r.name = "オーガ襲来";
    r.starttime = 1418694312;
    // 86400 seconds after `starttime`; move both together to keep the length of the battle.
    r.endtime = 1418780712;
    r.power = 10;
    r.turn = 10;
    r.scorebase = kScoreBase;
    // The boss stands on rows 3 and 4 in the middle, in reach of the party lined up on row 7.
    r.map = {"000000", "0b00b0", "000000", "00B000", "000000", "000000",
             "000000", "000000", "b0000b", "000000", "000000"};
    r.img = "5";
    r.block = 2;
    r.boss = numberedList(bosses());
    r.scoregift = numberedList(scoreGifts());
    r.rankgift = numberedList(rankGifts());
    return r;
}

Json toJson(const RaidBossEntry& e) {
    Json j = {{"i", e.i},
              {"no", e.no},
              {"special", e.special},
              {"lv", e.lv},
              {"speed", e.speed},
              {"hp", e.hp},
              {"range", e.range},
              {"attack", e.attack},
              {"addhp", e.addhp},
              {"addattack", e.addattack},
              {"score", e.score}};
    // The pointers refer to fields of `e` and are used only within this call.
    const std::pair<const char*, const std::optional<int>*> skills[] = {
        {"skill1", &e.skill1}, {"skill2", &e.skill2}, {"skill3", &e.skill3}, {"skill4", &e.skill4}};
    for (const auto& [key, skill] : skills) {
        // The test asks whether the skill is set, not whether it is nonzero: an unset skill leaves
        // its key out, while a skill set to 0 would be written as 0.
        if (*skill) j[key] = **skill;
    }
    return j;
}

Json toJson(const ScoreGiftTier& tier) {
    return {{"i", tier.i}, {"score", tier.score}, {"gift", tier.gift}};
}

Json toJson(const RankGiftTier& tier) {
    return {{"i", tier.i}, {"rankqty", tier.rankqty}, {"gift", tier.gift}};
}

// Each of these text functions builds the whole record and keeps one list of it, so the text
// matches what `getRaidData` gives.
std::string raidBossJson() {
    return listJson(getRaidData().boss);
}
std::string raidScoreGiftJson() {
    return listJson(getRaidData().scoregift);
}
std::string raidRankGiftJson() {
    return listJson(getRaidData().rankgift);
}

}  // namespace game

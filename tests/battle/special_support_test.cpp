/*
 * Runs the specials that heal, support, afflict, exchange or revive on a small field of named
 * units and compares what they deal with a table of expected entries. Field places the units and
 * turns the ops of a run into sorted text such as "heal user 50"; members() gives, per file, that
 * text for both sides, the time window of the ops and the time of done. Every run gets a fresh
 * Field, because effects change hp and a record belongs to one run. Separate tests cover an empty
 * field, a removed user, seeds, and the boss and revive cases that need a state of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "battle/special_harness.h"
#include "data/special/special_run.h"

namespace game::testing {
namespace {

// The user's side and the other, laid out alike for both users: the opponents two rows ahead
// (near), three rows behind (behind) and far off (far); the allies beside (ally, hp 40) and two
// cells away (farAlly); a downed party unit (fallen).
struct Field {
    SpecialHarness h;
    UnitPtr user;
    // Keyed by the unit's address; a unit placed without name(), such as the boss of the exchange
    // test, is not in it and reads "?".
    std::map<const BattleUnit*, std::string> names;

    // With alone set, the field holds nobody but the user.
    explicit Field(bool partyUser, bool alone = false) {
        const UnitType own = partyUser ? UnitType::player : UnitType::enemy;
        const UnitType other = partyUser ? UnitType::enemy : UnitType::player;
        // The rows mirror each other as 11 minus the row: a party user at 7 has near at 5 and
        // behind at 10, an enemy user at 4 has them at 6 and 1. The columns stay the same for both
        // sides.
        const int row = partyUser ? 7 : 4;
        const int ahead = partyUser ? -1 : 1;
        user = name("user", h.unit(own, 1, 3, row));
        if (alone) return;
        // The 40 left here is also what file 23 is expected to heal the ally by, while the user
        // and farAlly get 100, so a change here changes that row of the table.
        name("ally", h.unit(own, 2, 4, row, 100))->hp = 40;
        name("farAlly", h.unit(own, 3, 5, row));
        name("near", h.unit(other, 4, 3, row + 2 * ahead));
        name("behind", h.unit(other, 5, 3, row - 3 * ahead));
        name("far", h.unit(other, 6, 6, partyUser ? 1 : 10));
        // A party unit for both users: the one a party user's revive brings back, and for an enemy
        // user an opponent with no hp, which must not turn up in the lists of struck opponents.
        name("fallen", h.party(7, 1, 9))->hp = 0;
    }
    // Hands the unit back so that a placement can be named and adjusted in one expression.
    UnitPtr name(const std::string& n, UnitPtr u) {
        names[u.get()] = n;
        return u;
    }
    std::string who(const UnitPtr& u) const {
        // An op without a target reads "-", as in "enemyRevive - 0.5".
        if (!u) return "-";
        const auto it = names.find(u.get());
        return it == names.end() ? "?" : it->second;
    }
    // "kind who amount" (+ " x" turns for the timed effects), sorted; a drawn status effect
    // reads "status who".
    std::vector<std::string> dealt(const SpecialRunRecord& r, bool drawnStatus) const {
        std::vector<std::string> out;
        for (const SpecialOp& o : r.ops) {
            const bool status =
                std::ranges::find(kAbnormalityList, o.kind) != std::end(kAbnormalityList);
            // The kind is drawn at random, so it is left out of the text, and the amount with it;
            // target and turns must still match, as in "status near x3".
            if (drawnStatus && status) {
                out.push_back("status " + who(o.target) + " x" + std::to_string(o.turns));
                continue;
            }
            char amount[32];
            // %g drops trailing zeros, so the table can say 50 and 0.15 where std::to_string would
            // give 50.000000 and 0.150000.
            std::snprintf(amount, sizeof amount, "%g", o.amount);
            std::string s = o.kind + " " + who(o.target);
            if (!o.kind.starts_with("cue")) s += std::string(" ") + amount;
            if (status || o.kind == "AttackSupport") s += " x" + std::to_string(o.turns);
            out.push_back(s);
        }
        // The order in which a script deals its ops is not compared, but their number is: an entry
        // dealt twice stays in the list twice and fails the comparison.
        std::ranges::sort(out);
        return out;
    }
};

// Expected lists must be in the same byte order as dealt() produces, with capitals before small
// letters. A list in the table that does not go through this has to be written in that order by
// hand.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::ranges::sort(v);
    return v;
}

struct Member {
    int file;
    double dealFrom, dealTo;  // every op lands in this window (ms from the call)
    // The two differ for the revives, files 6 and 7: an enemy user with an empty kill list is done
    // after 500 ms, while the party user's revive takes 700 or 2000.
    double doneParty, doneEnemy;
    std::vector<std::string> party, enemy;  // what the party user's / the enemy user's deals
    // Set for file 15, whose status effect is a random one.
    bool drawnStatus = false;
};

// Builds one entry for near, behind and far; rest carries the amount and the turns, so "Confine"
// with "0 x5" gives "Confine behind 0 x5", "Confine far 0 x5" and "Confine near 0 x5".
const std::vector<std::string> kAllOpponents3(const char* kind, const char* rest) {
    return sorted({std::string(kind) + " near " + rest, std::string(kind) + " behind " + rest,
                   std::string(kind) + " far " + rest});
}

// The numbers of a row are the file, the window of its ops and the two done times. File 26 reads
// 1050, 1500, 2000, 2000: with kSlack its ops may land from 1010 to 1540 ms and done must come
// between 1960 and 2040.
std::vector<Member> members() {
    const auto same = [](std::vector<std::string> v) { return v; };
    return {
        {0, 0, 0, 0, 0, {}, {}},
        {1, 0, 0, 500, 500, same({"heal ally 30", "heal farAlly 30", "heal user 30"}),
         same({"heal ally 30", "heal farAlly 30", "heal user 30"})},
        {2, 1000, 1000, 2000, 2000, {"heal user 50"}, {"heal user 50"}},
        {3,
         0,
         0,
         500,
         500,
         {"AttackSupport ally 15 x3", "AttackSupport farAlly 15 x3", "AttackSupport user 15 x3"},
         {"AttackSupport ally 15 x3", "AttackSupport farAlly 15 x3", "AttackSupport user 15 x3"}},
        {4, 0, 0, 500, 500, {"AttackSupport user 25 x3"}, {"AttackSupport user 25 x3"}},
        {5,
         0,
         0,
         500,
         500,
         {"AllRecover ally 0", "AllRecover farAlly 0", "AllRecover user 0"},
         {"AllRecover ally 0", "AllRecover farAlly 0", "AllRecover user 0"}},
        {6, 0, 0, 700, 500, {"revive fallen 0.5"}, {"enemyRevive - 0.5"}},
        {7, 0, 0, 2000, 500, {"revive fallen 0.3"}, {"enemyRevive - 0.3"}},
        {15,
         550,
         550,
         550,
         550,
         {"status behind x3", "status far x3", "status near x3"},
         {"status behind x3", "status far x3", "status near x3"},
         true},
        {17, 800, 800, 2000, 2000, kAllOpponents3("Confine", "0 x5"),
         kAllOpponents3("Confine", "0 x5")},
        {18, 0, 0, 500, 500, {"heal user 20"}, {"heal user 20"}},
        {20,
         2500,
         2500,
         2500,
         2500,
         {"cue support ally", "sp ally 10"},
         {"cue support ally", "sp ally 10"}},
        {22, 867, 867, 867, 867, {"Poison near 0.15 x3"}, {"Poison near 0.15 x3"}},
        {23, 1700, 1700, 2500, 2500,
         sorted({"damage near 50", "damage behind 50", "damage far 50", "heal user 100",
                 "heal ally 40", "heal farAlly 100"}),
         sorted({"damage near 50", "damage behind 50", "damage far 50", "heal user 100",
                 "heal ally 40", "heal farAlly 100"})},
        {25, 600, 600, 1000, 1000, {"Paralysis near 0 x2"}, {"Paralysis near 0 x2"}},
        {26, 1050, 1500, 2000, 2000, kAllOpponents3("Stranded", "0 x2"),
         kAllOpponents3("Stranded", "0 x2")},
        {28, 1000, 1000, 2000, 2000,
         sorted({"AttackSupport user 15 x2", "sp user 10", "cue support user",
                 "AttackSupport ally 15 x2", "sp ally 10", "cue support ally",
                 "AttackSupport farAlly 15 x2", "sp farAlly 10", "cue support farAlly"}),
         sorted({"AttackSupport user 15 x2", "sp user 10", "cue support user",
                 "AttackSupport ally 15 x2", "sp ally 10", "cue support ally",
                 "AttackSupport farAlly 15 x2", "sp farAlly 10", "cue support farAlly"})},
        {32, 1500, 1500, 3000, 3000,
         sorted({"Poison near 0.1 x3", "Poison behind 0.1 x3", "Poison far 0.1 x3",
                 "cue skill near", "cue skill behind", "cue skill far"}),
         sorted({"Poison near 0.1 x3", "Poison behind 0.1 x3", "Poison far 0.1 x3",
                 "cue skill near", "cue skill behind", "cue skill far"})},
        {34, 300, 300, 800, 800, {"Poison near 0.1 x3"}, {"Poison near 0.1 x3"}},
        {35, 1100, 1100, 3000, 3000, kAllOpponents3("Confine", "0 x2"),
         kAllOpponents3("Confine", "0 x2")},
    };
}

constexpr double kSlack = 40;  // a frame or two of the virtual clock

TEST(SupportSpecials, EachMemberDealsItsTargetsAtItsTimeAndIsDoneOnceOnBothSides) {
    for (const Member& m : members()) {
        for (const bool party : {true, false}) {
            const std::string what =
                "file " + std::to_string(m.file) + (party ? " party" : " enemy");
            Field field(party);
            const SpecialRunRecord r = field.h.run(specialWithFile(m.file), *field.user);
            ASSERT_TRUE(r.found) << what;
            EXPECT_TRUE(r.returned) << what;
            // Compares the whole list, so a missing target, an extra one or a wrong amount fails
            // here; the loop below looks at times alone.
            EXPECT_EQ(field.dealt(r, m.drawnStatus), party ? m.party : m.enemy) << what;
            for (const SpecialOp& o : r.ops) {
                if (o.kind == "damage" && o.target == field.user) continue;
                EXPECT_GE(o.atMs, m.dealFrom - kSlack) << what << " " << o.kind;
                EXPECT_LE(o.atMs, m.dealTo + kSlack) << what << " " << o.kind;
            }
            EXPECT_EQ(r.doneCalls, 1) << what;
            // Ends the test when done never came, since the optional is dereferenced next.
            ASSERT_TRUE(r.doneAtMs) << what;
            EXPECT_NEAR(*r.doneAtMs, party ? m.doneParty : m.doneEnemy, kSlack) << what;
        }
    }
}

// Checks done and its time but not the ops, since a lone user can still be a target of its own
// effects, as the heal of file 2 shows.
TEST(SupportSpecials, WithNoTargetEveryMemberStillPlaysAndIsDoneOnceOnTime) {
    for (const Member& m : members()) {
        for (const bool party : {true, false}) {
            const std::string what =
                "file " + std::to_string(m.file) + (party ? " party" : " enemy");
            Field field(party, true);
            field.user->hp = 100;
            const SpecialRunRecord r = field.h.run(specialWithFile(m.file), *field.user);
            EXPECT_EQ(r.doneCalls, 1) << what;
            ASSERT_TRUE(r.doneAtMs) << what;
            // Revives with nobody to bring back wait half a second; the rest keep their time.
            const double expected =
                (m.file == 6 || m.file == 7) ? 500 : (party ? m.doneParty : m.doneEnemy);
            EXPECT_NEAR(*r.doneAtMs, expected, kSlack) << what;
        }
    }
}

TEST(SupportSpecials, AnEnemyRemovedMidEffectDealsNothingMoreAndIsDoneOnceAtTheNextFrame) {
    for (const Member& m : members()) {
        // File 0 deals nothing and is done at 0 ms, so a removal at 100 ms could not fall within
        // it.
        if (m.file == 0) continue;
        Field field(false);
        std::optional<double> removedAt;
        const SpecialRunRecord r =
            field.h.run(specialWithFile(m.file), *field.user, 8000, 1000, [&](double t) {
                // The hook runs again on later frames; removedAt doubles as the flag that lets the
                // removal happen once, on the first frame at or after 100 ms.
                if (removedAt || t < 100) return;
                removedAt = t;
                field.h.view->removeFromField(field.user, "killed in the test");
            });
        const std::string what = "file " + std::to_string(m.file);
        ASSERT_TRUE(removedAt) << what;
        EXPECT_EQ(r.doneCalls, 1) << what;
        ASSERT_TRUE(r.doneAtMs) << what;
        // The bound is the later of the removal and the member's usual done time: for file 17,
        // removed near 100 ms, it is 2040 ms.
        EXPECT_LE(*r.doneAtMs, std::max(*removedAt, m.doneEnemy) + kSlack) << what;
        // Ops dealt at 0 ms, as in file 1, come before the removal and are allowed; members that
        // deal later must leave the record empty.
        for (const SpecialOp& o : r.ops) EXPECT_LT(o.atMs, *removedAt) << what << " " << o.kind;
    }
}

TEST(SupportSpecials, AnEnemysReviveAllReportsOnceForThreeBroughtBack) {
    Field field(false, true);
    field.h.view->state().enemyChara[1] = UnitParams{};
    field.h.view->state().enemyChara[1].hp = 100;
    // Entries take the indices 1 to 3, so the list index set below is 4, the next one free.
    for (int i = 1; i <= 3; ++i) field.h.view->state().enemyKillList[i] = {i, 2, 1};
    field.h.view->state().enemyKillListIndex = 4;
    const SpecialRunRecord r = field.h.run(specialWithFile(7), *field.user);
    EXPECT_TRUE(field.h.view->state().enemyKillList.empty());
    EXPECT_EQ(r.doneCalls, 1);
    ASSERT_TRUE(r.doneAtMs);
    // 700 ms give or take 100 keeps this apart from the 500 ms of a revive with nobody to bring
    // back.
    EXPECT_NEAR(*r.doneAtMs, 700, 100);
}

// The boss covers four cells and is listed once for each, so it is hit four times. Halving 1000
// gives hits of 500, 250, 125 and 62.5; the falling amounts show that a hit is taken from the hp
// left and not from the hp at the start.
TEST(SupportSpecials, TheExchangeHalvesABossOncePerListedCellOnWhatIsLeft) {
    Field field(true, true);
    UnitPtr boss = field.h.boss(3, 2);
    const SpecialRunRecord r = field.h.run(specialWithFile(23), *field.user);
    const std::vector<SpecialOp> hits = r.of("damage");
    ASSERT_EQ(hits.size(), 4u);
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i].amount, hits[i - 1].amount);
    EXPECT_EQ(hits[0].amount, 500);
    // The limit is 185: two halvings would leave 250 and fail, while four leave about 62.
    EXPECT_LT(boss->hp, 1000 / 8.0 + 60);
}

TEST(SupportSpecials, TheSameSeedGivesTheSameRecordAndAnotherChangesOnlyTheDraws) {
    const auto record = [](int file, std::uint64_t seed) {
        Field field(true);
        // The seed has to be set before the run, which makes the draws.
        field.h.seed(seed);
        const SpecialRunRecord r = field.h.run(specialWithFile(file), *field.user);
        std::vector<std::string> out;
        for (const SpecialOp& o : r.ops)
            out.push_back(o.kind + " " + field.who(o.target) + " " + std::to_string(o.amount));
        // Sprites are part of the record because a draw may show in the scale or rotation of the
        // effect and not in any op.
        for (const platform::ObjectPtr& s : r.sprites)
            out.push_back("sprite " + std::to_string(s->xScale) + " " +
                          std::to_string(s->rotation));
        return out;
    };
    for (const int file : {2, 6, 15, 26, 32}) {
        EXPECT_EQ(record(file, 7), record(file, 7)) << file;
        EXPECT_EQ(record(file, 7).size(), record(file, 8).size()) << file;
    }
    // Five opponents' draws out of five effects: seeds 7 and 8 differ somewhere.
    bool anyDiffers = false;
    // One differing file is enough, as two seeds may happen to draw alike in a single one; after
    // the first difference the short circuit skips the remaining runs.
    for (const int file : {2, 15, 32})
        anyDiffers = anyDiffers || record(file, 7) != record(file, 8);
    EXPECT_TRUE(anyDiffers);
}

}  // namespace
}  // namespace game::testing

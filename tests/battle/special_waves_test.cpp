// The specials that strike every opponent at once: the waves each deals and when, its done, the
// opponent list taken once at the start, and the tables of timed animations placed row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/framereel.h"
#include "data/action_scripts.h"
#include "platform/display.h"
#include "platform/files.h"
#include "rules/special_data.h"
#include "support/script_harness.h"

namespace game {
namespace {

using testing::ScriptHarness;
using testing::ScriptRun;

constexpr double kFrame = 1000.0 / 60;
// The power of a strike is expected to be this times the power of the special's record, so 100
// reads as a percentage.
constexpr double kAttack = 100;
// Given to the user so that strikes with its own atb can be told from strikes with the atb of the
// special's record.
constexpr int kOwnAtb = 3;

// A field with the user and two opponents, far enough apart for every member.
struct Field {
    // Sets special on the user because run() finds the script through it. A party user stands at
    // row 9 with opponents at rows 3 and 5, an enemy user at row 3 with opponents at rows 8 and 9.
    // The 1e6 hp outlasts all waves, so a unit falls when a test says so and not by damage.
    explicit Field(UnitType side, int special) {
        installActionScripts(h.scripts);
        const bool party = side == UnitType::player;
        user = h.put(side, 1, 3, party ? 9 : 3, 1e6);
        user->attack = kAttack;
        user->atb = kOwnAtb;
        user->special = special;
        const UnitType other = party ? UnitType::enemy : UnitType::player;
        first = h.put(other, 2, 2, party ? 3 : 8, 1e6);
        second = h.put(other, 3, 5, party ? 5 : 9, 1e6);
    }
    // Plays the script named by the record of the user's special; atFrame is called with the
    // current time while it runs, which lets a test change the field midway.
    ScriptRun run(const std::function<void(double)>& atFrame = nullptr, double settle = 1000) {
        return h.run(h.scripts, specialModuleName(getSpecialData(user->special).file), *user, 8000,
                     settle, atFrame);
    }
    // Strikes recorded so far on the unit.
    int strikesOn(const UnitPtr& u) const {
        // Reads the list that the view fills during the run, so an atFrame hook can ask for the
        // count before the ScriptRun exists.
        return static_cast<int>(std::count_if(h.view.recordedStrikes.begin(),
                                              h.view.recordedStrikes.end(),
                                              [&](const StrikeCall& s) { return s.target == u; }));
    }

    ScriptHarness h;
    UnitPtr user, first, second;
};

// The frames a once-animation (or one of `loops` passes) of n frames at fps ticks plays before
// it ends: the ticker's first tick comes at once.
double animMs(int frames, int fps, int loops = 1) {
    // For 10 frames at 3 ticks this is (11 x 3 - 1) = 32 display frames, about 533 ms; for two
    // passes of one frame it is (3 x 3 - 1) = 8, about 133 ms.
    return ((loops * frames + 1) * fps - 1) * kFrame;
}

struct Member {
    const char* file;
    // The id need not equal the file number: file 41 runs for id 77 and file 54 for id 52.
    int special;                 // an id whose record runs the file
    int waves;                   // passes over the list (1 for a strike per opponent)
    std::vector<double> waveMs;  // fixed wave times; empty: within [fromMs, toMs]
    double fromMs, toMs;
    double doneMs;  // < 0: with the last strike
    // True when strikes carry the user's atb, kOwnAtb, instead of the record's; the power is
    // scaled by the record in both cases.
    bool ownAtb;
};

// For the tables the numbers follow from the rows further down. File 69 starts at 2000 ms, its
// last row comes 1500 ms later and plays 4 frames of 2 ticks, (5 x 2 - 1) = 9 display frames or
// 150 ms: wave and done at 3650. A change to a row, a start or a tick count has to be carried over
// here.
const std::vector<Member>& members() {
    static const std::vector<Member> rows = {
        {"8", 8, 1, {animMs(10, 3)}, 0, 0, animMs(10, 3), false},
        {"_13", 13, 1, {animMs(12, 3)}, 0, 0, animMs(12, 3), false},
        {"24", 24, 1, {}, 1050, 1500, 2000, false},
        {"38", 38, 1, {1200}, 0, 0, 2000, false},
        {"41", 77, 1, {2000}, 0, 0, 2000, false},
        {"45", 44, 1, {}, 1410, 1810, -1, false},
        {"47", 45, 1, {}, 4000, 5000, 5000, false},
        {"50", 48, 1, {2000}, 0, 0, 2000, false},
        {"52", 50, 5, {}, 1710, 3000, 3000, false},
        {"53", 51, 4, {800, 1400, 2000, 4000}, 0, 0, 4000, false},
        {"54", 52, 1, {}, 1410, 1810, -1, false},
        {"78", 65, 4, {1600, 2100, 2600, 3100}, 0, 0, 3900, true},
        // The tables: every wave at a row's end, done at the last row's.
        {"67", 54, 5, {}, 1200, 2490, 2480, false},
        {"69", 57, 1, {3650}, 0, 0, 3650, false},
        {"71", 71, 1, {2730}, 0, 0, 2730, false},
        {"73", 61, 10, {}, 0, 2440, 2430, true},
        {"75", 62, 10, {}, 0, 1640, 1630, true},
        {"77", 78, 8, {}, 0, 2260, 2250, true},
    };
    return rows;
}

TEST(StrikeOnAllSpecials, EachMemberStrikesEveryOpponentInItsWavesAndCallsDoneOnce) {
    for (const Member& m : members()) {
        // Makes sure the id really leads to the file named in the row, or another script would be
        // tested under its name. A leading underscore marks a file known by a string, as "_13";
        // the others are compared as numbers.
        ASSERT_EQ(getSpecialData(m.special).file, m.file[0] == '_'
                                                      ? SpecialFile(std::string(m.file))
                                                      : SpecialFile(std::stoi(m.file)))
            << m.file;
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            const std::string what = std::string(m.file) + " " + to_string(side);
            Field f(side, m.special);
            const ScriptRun r = f.run();
            ASSERT_TRUE(r.found) << what;
            EXPECT_TRUE(r.returned) << what;
            EXPECT_EQ(r.doneCalls, 1) << what;
            // Two opponents stand on the field, so file 73 with its 10 waves must give 20 strikes.
            // The assertion also guarantees that the indexing and back() below have something to
            // read.
            ASSERT_EQ(r.strikes.size(), static_cast<std::size_t>(2 * m.waves)) << what;
            const SpecialRecord rec = getSpecialData(m.special);
            for (std::size_t i = 0; i < r.strikes.size(); ++i) {
                const StrikeCall& s = r.strikes[i];
                EXPECT_TRUE(s.target == f.first || s.target == f.second) << what;
                EXPECT_EQ(s.attacker, f.user) << what;
                // Both are optional in the call; a strike without them ends the test before they
                // are dereferenced.
                ASSERT_TRUE(s.power && s.atb) << what;
                EXPECT_DOUBLE_EQ(*s.power, kAttack * rec.power) << what;
                EXPECT_EQ(*s.atb, m.ownAtb ? kOwnAtb : rec.atb) << what;
                EXPECT_EQ(s.mode, "avoid") << what;
                const double t = r.strikeAtMs[i];
                if (!m.waveMs.empty()) {
                    // Strikes 2k and 2k + 1 belong to wave k, since a wave strikes both opponents
                    // before the next begins. For file 53 strike 5 is in wave 2 and must land at
                    // 2000 ms.
                    EXPECT_NEAR(t, m.waveMs[i / 2], 2 * kFrame) << what << " wave " << i / 2;
                } else {
                    EXPECT_GE(t, m.fromMs - kFrame) << what;
                    EXPECT_LE(t, m.toMs + kFrame) << what;
                }
            }
            ASSERT_TRUE(r.doneAtMs) << what;
            // A negative time means that the member ends with its last landing, which varies with
            // the drawn delays, so it is taken from the run itself.
            const double doneMs = m.doneMs >= 0 ? m.doneMs : r.strikeAtMs.back();
            EXPECT_NEAR(*r.doneAtMs, doneMs, 2 * kFrame) << what;
            EXPECT_GE(*r.doneAtMs, r.strikeAtMs.back()) << what << ": done after the last strike";
        }
    }
}

// Four enemies tell the rules apart: one down when the list is taken and up again later, one who
// arrives later, one who falls to its first strike, and one who stands throughout and must get the
// full number of waves.
TEST(StrikeOnAllSpecials, TheListIsTakenOnceAFallenOrLateUnitIsNotStruck) {
    for (const Member& m : members()) {
        Field f(UnitType::player, m.special);
        // Down at the start and up again at 100 ms; a newcomer placed at 100 ms.
        UnitPtr revived = f.h.put(UnitType::enemy, 4, 4, 2, 1e6);
        revived->hp = 0;
        UnitPtr late;
        // The first opponent falls to its first strike.
        const ScriptRun r = f.run([&](double t) {
            // 100 ms comes before any wave, the earliest being file 77's at about 127 ms, so both
            // units are standing when the strikes begin and can be missed just because the list is
            // older. A null late doubles as the flag for doing this once.
            if (t >= 100 && !late) {
                revived->hp = 1e6;
                late = f.h.put(UnitType::enemy, 5, 6, 2, 1e6);
            }
            // The unit is on the list already, so later waves have to look at its hp again at the
            // moment they strike.
            if (f.strikesOn(f.first) > 0) f.first->hp = 0;
        });
        EXPECT_EQ(r.doneCalls, 1) << m.file;
        EXPECT_EQ(f.strikesOn(revived), 0) << m.file;
        EXPECT_EQ(f.strikesOn(late), 0) << m.file;
        EXPECT_EQ(f.strikesOn(f.first), 1) << m.file << ": struck once, then fallen";
        EXPECT_EQ(f.strikesOn(f.second), m.waves) << m.file;
    }
}

// The list names a boss once for each of its four cells, and the strikes are not merged: one wave
// gives 4 and the 10 waves of file 73 give 40. Field is not used here, as its two opponents would
// add strikes of their own.
TEST(StrikeOnAllSpecials, ABossIsStruckOncePerListedCellInEveryWave) {
    for (const Member& m : members()) {
        ScriptHarness h;
        installActionScripts(h.scripts);
        UnitPtr user = h.put(UnitType::player, 1, 3, 9, 1e6);
        user->special = m.special;
        UnitPtr boss = h.putBoss(1, 3, 4, 1e6);
        const ScriptRun r =
            h.run(h.scripts, specialModuleName(getSpecialData(m.special).file), *user);
        EXPECT_EQ(r.strikes.size(), static_cast<std::size_t>(4 * m.waves)) << m.file;
        EXPECT_EQ(r.doneCalls, 1) << m.file;
    }
}

// These members count their projectiles and call done at zero, so the two dangerous cases are a
// count that starts at zero and a projectile that disappears before it lands.
TEST(StrikeOnAllSpecials, HomingProjectilesCountDownWithoutTargetsOrWhenRemoved) {
    for (const int special : {44, 52}) {  // files 45 and 54
        {
            ScriptHarness h;
            installActionScripts(h.scripts);
            UnitPtr user = h.put(UnitType::player, 1, 3, 9, 1e6);
            user->special = special;
            const ScriptRun r =
                h.run(h.scripts, specialModuleName(getSpecialData(special).file), *user);
            EXPECT_EQ(r.doneCalls, 1) << special << ": nobody to launch at";
            ASSERT_TRUE(r.doneAtMs);
            // With no projectile to wait for, done has to come at the very start of the run and
            // not after a flight time.
            EXPECT_EQ(*r.doneAtMs, 0) << special;
        }
        Field f(UnitType::player, special);
        bool removed = false;
        const ScriptRun r = f.run([&](double t) {
            // 1000 ms lies between the latest launch, 10 + 5 x 100 = 510 ms, and the earliest
            // landing at 1410, so all projectiles are in the air when the layer is emptied.
            if (removed || t < 1000) return;
            removed = true;
            f.h.view.layers().effectGroup->removeAll();
        });
        EXPECT_EQ(r.doneCalls, 1) << special;
        EXPECT_TRUE(r.strikes.empty()) << special << ": a removed projectile strikes nothing";
        ASSERT_TRUE(r.doneAtMs) << special;
        // A removed projectile still counts down at its landing time, so done stays within the
        // window of the landings, widened by a frame at both ends, and does not come at the
        // removal.
        EXPECT_GE(*r.doneAtMs, 1410 - kFrame) << special;
        EXPECT_LE(*r.doneAtMs, 1810 + kFrame) << special;
    }
}

// Done must come even though the user is gone, or whoever waits for it would wait forever. Some
// members have struck by 300 ms, such as file 77 at about 127 ms, so strikes before the removal
// are accepted.
TEST(StrikeOnAllSpecials, DoneComesOnceWhenTheUserFallsMidSpecial) {
    for (const Member& m : members()) {
        Field f(UnitType::enemy, m.special);
        bool killed = false;
        const ScriptRun r = f.run([&](double t) {
            if (killed || t < 300) return;
            killed = true;
            f.h.view.removeFromField(f.user, "killed in the test");
        });
        EXPECT_EQ(r.doneCalls, 1) << m.file;
        // The removal happens on the first frame at or after 300 ms, hence the one frame of
        // tolerance.
        for (double t : r.strikeAtMs) EXPECT_LT(t, 300 + kFrame) << m.file;
    }
}

TEST(StrikeOnAllSpecials, TheSameSeedDrawsTheSameDelays) {
    for (const int special : {24, 44}) {  // files 24 and 45
        std::vector<std::vector<double>> times;
        // Runs 0 and 1 share a seed and must match exactly. Run 2 is compared by its number of
        // strikes alone, since another seed is allowed to draw the same delays.
        for (const std::uint64_t seed : {7u, 7u, 8u}) {
            Field f(UnitType::player, special);
            // Seeding comes before the run, because the script draws its delays while it plays.
            f.h.view.rng().seed(seed);
            times.push_back(f.run().strikeAtMs);
        }
        EXPECT_EQ(times[0], times[1]) << special;
        EXPECT_EQ(times[2].size(), times[0].size()) << special << ": the counts stay";
    }
    // The draws set the delays: 24 strikes 1000 ms after its wait of k x 50, 45 lands
    // 1300 ms after its 10 + k x 100.
    struct Case {
        // k1 and k2 are the draws for the first and the second opponent, at1 and at2 their strike
        // times. For id 24, 1000 + 2 x 50 = 1100 and 1000 + 10 x 50 = 1500; for id 44, 1300 + 10 +
        // 5 x 100 = 1810 and 1300 + 10 + 1 x 100 = 1410.
        int special;
        long long k1, k2;
        double at1, at2;
    };
    for (const Case& c : {Case{24, 2, 10, 1100, 1500}, Case{44, 5, 1, 1810, 1410}}) {
        Field f(UnitType::player, c.special);
        std::vector<long long> draws = {c.k1, c.k2};
        // Hands out the prepared values in order and then the lower bound, so that further draws
        // do not stop the run. The lambda holds draws by reference, which is why the vector lives
        // in the same scope as the run.
        f.h.view.services().scriptDraw = [&](long long lo, long long) {
            if (draws.empty()) return lo;
            const long long v = draws.front();
            draws.erase(draws.begin());
            return v;
        };
        const ScriptRun r = f.run();
        ASSERT_EQ(r.strikes.size(), 2u) << c.special;
        for (std::size_t i = 0; i < 2; ++i) {
            // The expected time is chosen by target and not by index: with id 44 the second
            // opponent is struck first, at 1410 ms, and so comes first in the record.
            const double want = r.strikes[i].target == f.first ? c.at1 : c.at2;
            EXPECT_NEAR(r.strikeAtMs[i], want, kFrame) << c.special;
        }
    }
}

TEST(StrikeOnAllSpecials, TheArrowRainBendsItsBowByTheCornersBeforeTheRain) {
    Field f(UnitType::player, 65);  // file 78
    std::optional<platform::Distortion> bent;
    f.run([&](double t) {
        // Takes a copy on the first frame from 520 ms that shows an image; while there is none,
        // bent stays empty and the next frame looks again. Without the early return, images of the
        // rain could overwrite it.
        if (bent || t < 520) return;
        // The bow is the one sprite before the rain.
        for (const platform::ObjectPtr& c : f.h.view.layers().effectGroup->children())
            if (auto* img = dynamic_cast<const platform::Image*>(c.get())) bent = img->distortion;
    });
    ASSERT_TRUE(bent);
    EXPECT_TRUE(bent->enabled);
    // Top corners 30 px outward, bottom corners 5 px inward.
    EXPECT_DOUBLE_EQ(bent->x1, -30);
    // The corners are numbered from the top left downwards and round: 1 and 4 are the top left and
    // right, 2 and 3 the bottom left and right. Outward is therefore negative for 1 and positive
    // for 4, and inward the reverse for 2 and 3.
    EXPECT_DOUBLE_EQ(bent->x4, 30);
    EXPECT_DOUBLE_EQ(bent->x2, 5);
    EXPECT_DOUBLE_EQ(bent->x3, -5);
}

// --- the tables of timed animations ---

struct Row {
    // The number of the script file, not the id of the special; TableMember links the two.
    int member;
    double time;  // from the table's start
    double x, y;  // stage offsets from the centre (67: stage points)
    const char* set;
    // Set and name form the path of the first picture, so "wind2" and 4 mean wind2/4.png. A loop
    // of 0 repeats without end, other values are the number of passes.
    int name, frames, loop;
    double xs, ys, rotation;
    // Whether the end of this animation strikes all opponents; a row with loop 0 never ends and so
    // has no wave.
    bool wave;
};

// The rows as the design gives them, transcribed apart from the game's own tables.
const std::vector<Row>& designRows() {
    // Rows of one member may stand out of time order, as those of 75 do, because the test sorts
    // them. Rows with equal times must keep the order in which they are placed, like the seven of
    // 71 at 400 ms.
    static const std::vector<Row> rows = {
        {67, 10, 120, 140, "wind2", 1, 3, 1, -1, 1, 0, true},
        {67, 200, 190, 200, "wind2", 1, 3, 1, 1.2, 1.2, 0, true},
        {67, 500, 160, 240, "wind2", 4, 3, 1, 1.2, 1.2, 0, true},
        {67, 1000, 140, 220, "wind2", 1, 3, 1, -1.1, 1.1, 0, true},
        {67, 1100, 180, 260, "wind2", 1, 3, 1, 1.1, 1.1, 0, true},
        {69, 100, 0, -50, "light1", 5, 7, 0, 1.5, 1.5, 0, false},
        {69, 1500, 0, 0, "light1", 12, 4, 1, 1.5, 1.5, 0, true},
        {71, 10, 0, -50, "dark3", 1, 5, 1, 1.2, 1.2, 0, false},
        {71, 300, 0, -200, "dark3", 10, 2, 0, 0.7, 0.7, 0, false},
        {71, 400, -150, 100, "dark3", 30, 1, 0, 0.5, 0.5, 0, false},
        {71, 400, -90, 100, "dark3", 31, 1, 0, 0.7, 0.7, 0, false},
        {71, 400, -10, 100, "dark3", 32, 1, 0, 0.8, 0.8, 0, false},
        {71, 400, 20, 100, "dark3", 30, 1, 0, 0.6, 0.6, 0, false},
        {71, 400, 60, 100, "dark3", 31, 1, 0, 0.5, 0.5, 0, false},
        {71, 400, 100, 100, "dark3", 32, 1, 0, 0.5, 0.5, 0, false},
        {71, 400, 140, 100, "dark3", 30, 1, 0, 0.6, 0.6, 0, false},
        {71, 2400, 0, -20, "dark3", 20, 6, 1, 2, 2, 0, true},
        {73, 10, 60, 60, "knife1", 1, 2, 1, 0.75, 0.75, 0, true},
        {73, 200, -70, 60, "knife1", 1, 2, 1, -0.75, 0.75, 0, true},
        {73, 400, 40, 20, "knife1", 10, 2, 1, -0.5, 0.5, 0, true},
        {73, 600, -40, 0, "knife1", 10, 2, 1, 0.5, 0.5, 0, true},
        {73, 800, 20, -20, "knife1", 10, 2, 1, -0.5, 0.5, 0, true},
        {73, 1000, -10, -40, "knife1", 10, 2, 1, 0.5, 0.5, 0, true},
        {73, 1200, 0, -60, "knife1", 10, 2, 1, -0.5, 0.5, 0, true},
        {73, 2100, 50, 0, "knife1", 1, 2, 1, -1, 1, -45, true},
        {73, 2100, -50, 0, "knife1", 1, 2, 1, 1, 1, 45, true},
        {73, 2200, 0, 0, "knife1", 20, 4, 1, 1, 1, 0, true},
        {75, 10, 0, 150, "thrust1", 1, 6, 1, 0.75, 0.75, 0, true},
        {75, 400, 50, 50, "thrust2", 1, 1, 2, 0.5, 0.5, 0, true},
        {75, 600, 15, 50, "thrust2", 1, 1, 2, 0.6, 0.6, 0, true},
        {75, 800, -15, 50, "thrust2", 1, 1, 2, 0.7, 0.7, 0, true},
        {75, 1000, -50, 50, "thrust2", 1, 1, 2, 0.8, 0.8, 0, true},
        {75, 500, -70, 50, "thrust2", 1, 1, 2, 0.5, 0.5, 0, true},
        {75, 700, -35, 50, "thrust2", 1, 1, 2, 0.6, 0.6, 0, true},
        {75, 900, 35, 50, "thrust2", 1, 1, 2, 0.7, 0.7, 0, true},
        {75, 1100, 70, 50, "thrust2", 1, 1, 2, 0.8, 0.8, 0, true},
        {75, 1400, 0, 50, "thrust2", 2, 4, 1, 1, 1, 0, true},
        {77, 10, 0, 20, "slash2", 20, 3, 1, 1.5, 1.5, 220, true},
        {77, 200, 0, 0, "slash2", 20, 3, 1, 1, -1, 220, false},
        {77, 600, 0, -50, "slash2", 1, 2, 1, 1, 1, 120, false},
        {77, 700, 50, -20, "slash2", 1, 2, 1, 1, 1, 220, false},
        {77, 800, -50, 0, "slash2", 10, 2, 1, 1, 1, 90, true},
        {77, 900, -50, 50, "slash2", 1, 2, 1, 1, 1, 30, false},
        {77, 1000, 0, -50, "slash2", 10, 2, 1, 1, 1, 150, false},
        {77, 1100, 50, -20, "slash2", 1, 2, 1, 1, 1, 270, true},
        {77, 1200, -50, 0, "slash2", 1, 2, 1, 1, 1, 140, false},
        {77, 1300, -50, 50, "slash2", 10, 2, 1, 1, 1, 120, false},
        {77, 1350, 0, -25, "slash2", 10, 2, 1, 1, 1, 120, true},
        {77, 1400, 25, -10, "slash2", 1, 2, 1, 1, 1, 220, false},
        {77, 1450, -25, 0, "slash2", 1, 2, 1, 1, 1, 90, false},
        {77, 1500, -25, 25, "slash2", 10, 2, 1, 1, 1, 30, true},
        {77, 1550, 0, 0, "slash2", 10, 2, 1, 1, 1, 0, false},
        {77, 1600, 0, 0, "slash2", 1, 2, 1, 1, 1, 80, false},
        {77, 1650, 0, 0, "slash2", 1, 2, 1, 1, 1, 160, true},
        {77, 1700, 0, 0, "slash2", 10, 2, 1, 1, 1, 240, false},
        {77, 1750, 0, 0, "slash2", 10, 2, 1, 2.5, 2.5, 180, true},
        {77, 2000, 0, 0, "slash2", 30, 7, 1, 1, 1, 0, true},
    };
    return rows;
}

struct TableMember {
    int member;
    int special;
    // Added to the time of a row: the row at 10 ms of member 67 appears at 1210 ms.
    double startMs;
    // Display frames per picture, as animMs takes them, not pictures per second; a smaller number
    // plays faster.
    int fps;
    bool mirrored;  // rows turned for a user that is not a party unit
};

constexpr TableMember kTables[] = {
    {67, 54, 1200, 3, false}, {69, 57, 2000, 2, false}, {71, 71, 0, 3, false},
    {73, 61, 0, 3, true},     {75, 62, 0, 3, true},     {77, 78, 0, 2, false},
};

// An animation as it was first seen in the effect layer.
struct Seen {
    double atMs;
    // Stays empty when the first child is not an image, which then fails the path check.
    std::string firstPath;
    int frames;
    int loop;
    double x, y, xs, ys, rotation;
};

TEST(TimedEventSpecials, EveryRowPlacesItsAnimationAtItsTimeAndItsEndDealsItsWave) {
    // Catches a row lost or added by accident; the count has to be changed along with the rows.
    ASSERT_EQ(designRows().size(), 57u);
    for (const TableMember& t : kTables) {
        for (const UnitType side : {UnitType::player, UnitType::enemy}) {
            const std::string what = std::to_string(t.member) + " " + to_string(side);
            Field f(side, t.special);
            // The frame sets as the download leaves them, so that every frame loads.
            const std::filesystem::path sets =
                f.h.fixture.p().files().root(platform::BaseDir::Documents) /
                "image/document/special";
            std::filesystem::create_directories(sets);
            // The copy has no overwrite option and throws if a target file exists, so it depends
            // on each Field starting with a documents folder that lacks these sets.
            std::filesystem::copy(
                std::filesystem::path(TEST_BINARY_DIR) / "assets/image/document/special", sets,
                std::filesystem::copy_options::recursive);
            std::vector<Seen> seen;
            std::set<const platform::DisplayObject*> known;
            // Layer positions are relative to the map group, so its offset is subtracted from the
            // expected stage heights below.
            const double mapY = f.h.view.layers().mapBaseGroup->y;
            const auto look = [&](double now) {
                for (const platform::ObjectPtr& c : f.h.view.layers().effectGroup->children()) {
                    auto* a = dynamic_cast<FrameAnim*>(c.get());
                    // An animation stays in the layer for many frames; known lets it through on
                    // the first one alone, so seen holds its starting values before any movement
                    // and lists the animations in order of appearance.
                    if (!a || !known.insert(a).second) continue;
                    const auto* img = dynamic_cast<const platform::Image*>(a->child(1).get());
                    seen.push_back({now, img ? img->path() : "", a->frameCount(), a->loop, a->x,
                                    a->y, a->xScale, a->yScale, a->rotation});
                }
            };
            const ScriptRun r = f.run(look);
            std::vector<Row> rows;
            for (const Row& row : designRows())
                if (row.member == t.member) rows.push_back(row);
            // The loop below pairs seen[i] with rows[i], which needs equal counts.
            ASSERT_EQ(seen.size(), rows.size()) << what;
            // Rows are placed in time order (equal times in table order).
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Row& a, const Row& b) { return a.time < b.time; });
            // For a mirrored member with an enemy user, d turns offsets and scales by 180 degrees.
            // The row of 73 at 10 ms, offset 60, 60, lies at x = 220 for a party user and at x =
            // 100 for an enemy. The rotation is not changed, as two negative scales already make
            // the half turn.
            const double d = (side == UnitType::player || !t.mirrored) ? 1 : -1;
            std::vector<double> waves;
            double lastEnd = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Row& w = rows[i];
                const Seen& s = seen[i];
                const std::string at = what + " row at " + std::to_string(w.time);
                EXPECT_NEAR(s.atMs, t.startMs + w.time, kFrame) << at;
                EXPECT_EQ(s.firstPath, "image/document/special/" + std::string(w.set) + "/" +
                                           std::to_string(w.name) + ".png")
                    << at;
                EXPECT_EQ(s.frames, w.frames) << at;
                EXPECT_EQ(s.loop, w.loop) << at;
                // 160, 240 is the centre of the stage, from which the offsets count; member 67
                // gives stage points, which are used as they are.
                const double x = t.member == 67 ? w.x : 160 + d * w.x;
                double y = (t.member == 67 ? w.y : 240 + d * w.y) - mapY;
                // 75's middle rows come in from 150 px further down.
                if (t.member == 75 && w.time != 10 && w.time != 1400) y += 150 * d;
                EXPECT_DOUBLE_EQ(s.x, x) << at;
                EXPECT_DOUBLE_EQ(s.y, y) << at;
                EXPECT_DOUBLE_EQ(s.xs, d * w.xs) << at;
                EXPECT_DOUBLE_EQ(s.ys, d * w.ys) << at;
                EXPECT_DOUBLE_EQ(s.rotation, w.rotation) << at;
                if (w.loop == 0) continue;  // never ends, never waves
                // Counts from the time the animation was seen, not from the table, so the rounding
                // of the start to a frame does not enter and the checks below can be as tight as
                // half a frame.
                const double end = s.atMs + animMs(w.frames, t.fps, w.loop);
                // Takes rows without a wave into account as well, since done waits for the last
                // animation to end and not for the last strike.
                lastEnd = std::max(lastEnd, end);
                if (w.wave) waves.push_back(end);
            }
            // Strikes are recorded in the order of the ends, which need not be the order of the
            // starts when animations differ in length.
            std::sort(waves.begin(), waves.end());
            ASSERT_EQ(r.strikes.size(), 2 * waves.size()) << what;
            for (std::size_t i = 0; i < r.strikes.size(); ++i)
                EXPECT_NEAR(r.strikeAtMs[i], waves[i / 2], kFrame / 2) << what << " wave " << i / 2;
            EXPECT_EQ(r.doneCalls, 1) << what;
            ASSERT_TRUE(r.doneAtMs) << what;
            EXPECT_NEAR(*r.doneAtMs, lastEnd, kFrame / 2) << what << ": the last row's end";
        }
    }
}

}  // namespace
}  // namespace game

// The unit chains (sale, party save, strengthening, limit break, evolution) against the
// reference server, broken at every step: after the next start's resume the rows equal those
// of a chain that went through.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "../hud/hud_world.h"
#include "../integration/direct_http.h"
#include "../integration/live_chain.h"
#include "core/paid_chain.h"
#include "core/settings.h"
#include "live_server.h"
#include "screens/units/mode_evolution.h"
#include "screens/units/mode_org.h"
#include "screens/units/mode_over_limits.h"
#include "screens/units/mode_sale.h"
#include "screens/units/mode_str.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::DirectHttp;
using testing::Fault;
using testing::faultName;
using testing::FaultyHttpClient;
using testing::HudWorld;

// Seeds a throwaway account both as server rows and as a game's memory, runs a chain over a client
// that can break a chosen write, and reads the rows back as text. For a case, an unbroken run
// gives the expected text; then a new world is built for each pair of step and fault, and the
// broken and resumed result is compared with that text. A chain has to be made from the Game of
// the world that runs it. ChainWorld deletes its rows on destruction, so one run leaves nothing
// for the next.
constexpr std::int64_t kGold = 9'999'000;

// One player on the server and the same player in a game's memory; the chains run through a
// runner over a layer that breaks a chosen write.
class ChainWorld {
  public:
    // The rows written here and the PlayState filled below describe the same player and must be
    // changed together: chains are built from the game, while the outcome is read from the rows.
    explicit ChainWorld(LiveServer& live) : live_(live), aid(freshAccount()) {
        const Param me = Param::ofInteger(aid);
        live_.db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`partyno`,`leaderno`,`leaderlv`) "
                 "VALUES (?,?,1,1,13,1)",
                 {me, Param::ofText("売却" + std::to_string(aid))});
        live_.db(kMain, "INSERT INTO `players` (`id`,`gold`,`unit`,`unitindex`) VALUES (?,?,50,4)",
                 {me, Param::ofInteger(kGold)});
        // Units 1 and 2 are number 13 at levels 2 and 4, and unit 3 is number 247 at level 6. The
        // loop that fills UNITS repeats these formulas.
        for (int index = 1; index <= 3; ++index)
            live_.db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,?,?,?)",
                     {me, Param::ofInteger(index), Param::ofInteger(index == 3 ? 247 : 13),
                      Param::ofInteger(index * 2)});
        // An evolving unit: 19 at its lvmax 10, with two limit breaks.
        live_.db(kMain,
                 "INSERT INTO `units` (`mid`,`index`,`no`,`lv`,`limit`) VALUES (?,4,19,10,2)",
                 {me});
        live_.db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,0,1,0,0')", {me});

        PlayState& s = w.state();
        s.AID = aid;
        // The client under the faulty layer and the game's own client get the same device, derived
        // from aid, so both stand for this player.
        direct.device = tableserver::testing::deviceOf(aid);
        w.game().httpClient.setDevice(direct.device);
        MasterRecord m;
        m.lv = 1;
        m.partyno = 1;
        m.leaderno = 13;
        m.leaderlv = 1;
        s.MASTERS = m;
        PlayerRecord p;
        p.gold = kGold;
        p.unit = 50;
        s.PLAYERS = p;
        for (int index = 1; index <= 3; ++index) {
            UnitRecord u;
            u.index = index;
            u.no = index == 3 ? 247 : 13;
            u.lv = index * 2;
            s.UNITS[std::to_string(index)] = u;
        }
        UnitRecord evolving;
        evolving.index = 4;
        evolving.no = 19;
        evolving.lv = 10;
        evolving.limit = 2;
        s.UNITS["4"] = evolving;
        s.PARTY = PartyList({PartySlots::fromText("0,0,1,0,0")});
    }
    ~ChainWorld() {
        const std::vector<Param> me = {Param::ofInteger(aid)};
        // A placeholder can bind a value but not a table name, so the name is joined into the text
        // from this fixed list. The units are keyed by `mid` and need their own statement.
        for (const char* t : {"masters", "players", "parties"})
            live_.db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live_.db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
    }
    // A copy would delete the account's rows a second time, and its runner's callback would still
    // point at the first object.
    ChainWorld(const ChainWorld&) = delete;
    ChainWorld& operator=(const ChainWorld&) = delete;

    // Leaves out the account id and the name, which differ between worlds, so texts from two
    // accounts can be compared directly. The ORDER BY keeps the unit rows in a fixed order.
    std::string snapshot() {
        const std::vector<Param> me = {Param::ofInteger(aid)};
        std::string out;
        for (const char* sql :
             {"SELECT `gold` FROM `players` WHERE `id`=?",
              "SELECT `leaderno`,`leaderlv` FROM `masters` WHERE `id`=?",
              "SELECT `data1` FROM `parties` WHERE `id`=?",
              "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=? ORDER BY `index`"})
            out += testing::rowsText(live_.db(kMain, sql, me));
        return out;
    }

    LiveServer& live_;
    std::int64_t aid;
    HudWorld w;
    DirectHttp direct;
    FaultyHttpClient http{direct};
    int failures = 0;

  private:
    // Members are initialised in declaration order, so this has to stand above the runner, which
    // takes a reference to it; that is why the private section sits in the middle.
    PlayState protocolState_;

  public:
    testing::LiveRunner runner{live_, protocolState_, http, w.game().files, [this] { ++failures; }};
};

struct Case {
    const char* name;
    std::function<PaidChain(Game&)> make;
    // Fields are in the order snapshot selects them. Strengthening costs 200, so 9,999,000 becomes
    // 9998800; "1 13 2 0 1" is index, number, level, exp and limit, with the limit raised from 0
    // to 1.
    const char* leaves;  // a piece of the rows after a chain that went through
};

const std::vector<Case>& cases() {
    static const std::vector<Case> list{
        {"sale of units 1 and 3",
         [](Game& g) {
             // 9,999,000 plus 9,620 would be 10,008,620, so the expected 9999999 also covers the
             // ceiling on gold.
             return ModeSale::saleChain(g, {1, 3}, 120 + 9500);
         },
         "9999999 \n"},
        {"party save with a new leader",
         [](Game& g) {
             // The leader is the third slot. It passes from unit 1 to unit 2, which is number 13
             // at level 4, hence "13 4" in the masters row.
             return ModeOrg::commitChain(g, PartySlots::fromText("0,0,1,0,0"),
                                         PartySlots::fromText("1,0,2,0,0"));
         },
         "13 4 \n"},
        {"strengthening unit 1 with unit 2",
         [](Game& g) { return ModeStr::strengthenChain(g, 1, {2}, 200); }, "9998800 \n"},
        {"limit break of unit 1 with unit 2",
         [](Game& g) { return ModeOverLimits::limitBreakChain(g, 1, {2}, 100); }, "1 13 2 0 1 \n"},
        {"evolution of unit 4 using units 2 and 3",
         [](Game& g) {
             // Unit 4 goes from number 19 at level 10 to number 20 at level 1 and keeps its two
             // limit breaks.
             return ModeEvolution::evolutionChain(g, 4, {2, 3});
         },
         "4 20 1 0 2 \n"},
    };
    return list;
}

TEST(UnitChainsServer, ABrokenUnitChainIsFinishedOnceAtTheNextStart) {
    REQUIRE_LIVE_SERVER(live);
    for (const Case& c : cases()) {
        std::string expected;
        {
            ChainWorld clean(*live);
            ASSERT_TRUE(testing::runToEnd(*clean.runner, clean.http, c.make(clean.w.game())));
            expected = clean.snapshot();
            // Without this check, a chain that reported success but changed nothing would give a
            // baseline that later runs could match just as wrongly.
            EXPECT_NE(expected.find(c.leaves), std::string::npos) << c.name << "\n" << expected;
        }
        // The chain is made here only to count its steps and is not run.
        const std::size_t steps = [&] {
            ChainWorld probe(*live);
            return c.make(probe.w.game()).steps.size();
        }();
        for (std::size_t step = 0; step < steps; ++step) {
            for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
                SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1) + ", " +
                             faultName(fault));
                ChainWorld w(*live);
                const PaidChain chain = c.make(w.w.game());
                testing::expectBrokenThenResumed(
                    *w.runner, w.http, chain, step, fault, [&w] { return w.snapshot(); }, expected);
            }
        }
    }
}

}  // namespace
}  // namespace game

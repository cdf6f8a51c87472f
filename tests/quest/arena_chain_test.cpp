// The arena's paid changes against the reference server, broken at each write: the next
// start's resume leaves the rows an unbroken run leaves, so nothing is paid or granted twice
// and nothing paid is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/faulty_http_client.h"
#include "../core/paid_chain_cases.h"
#include "../integration/chain_account.h"
#include "core/paid_chain.h"
#include "live_server.h"
#include "screens/quest/arena_rules.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::LiveServer;
using testing::Fault;
using testing::faultName;

// Starting amounts that cover every price below: 50 or 9 of the 60 diamonds, 700 or 200 of the 700
// points. The gold trade spends the points down to exactly 0. A change here must be carried into
// the `after` texts of the test.
constexpr std::int64_t kDiamond = 60, kGold = 500, kUnitIndex = 4, kWinpt = 700, kInterval = 99;

// A player's rows before a change.
class ArenaPayer : public testing::ChainAccount {
  public:
    explicit ArenaPayer(LiveServer& live)
        : ChainAccount(
              live, "arena_chain",
              {{kMain, "players", "id"}, {kMain, "units", "mid"}, {kSub, "battles", "id"}}) {
        const Param me = Param::ofInteger(id());
        live_.db(kMain,
                 "INSERT INTO `players` (`id`,`diamond`,`gold`,`unitindex`) VALUES (?,?,?,?)",
                 {me, Param::ofInteger(kDiamond), Param::ofInteger(kGold),
                  Param::ofInteger(kUnitIndex)});
        live_.db(kSub,
                 "INSERT INTO `battles` (`id`,`win`,`winpt`,`affirmation`,`interval`) "
                 "VALUES (?,3,?,0,?)",
                 {me, Param::ofInteger(kWinpt), Param::ofInteger(kInterval)});
        // Repeats in memory the values just inserted. The chains take these records as their
        // before state, so the two must agree.
        player = {.id = std::to_string(id()),
                  .gold = kGold,
                  .diamond = kDiamond,
                  .unitindex = kUnitIndex};
        arena.id = player.id;
        arena.win = 3;
        arena.winpt = kWinpt;
        arena.interval = kInterval;
    }

    // The state the test compares: diamond, gold, unitindex, then winpt, affirmation, interval,
    // then the number of units. An untouched account reads "60 500 4 | 700 0 99 | 0". CONCAT_WS
    // skips NULL, so a NULL column would shorten the text and fail the comparison.
    std::string rows() {
        return value(kMain,
                     "SELECT CONCAT_WS(' ',`diamond`,`gold`,`unitindex`) FROM `players` WHERE "
                     "`id`=?") +
               " | " +
               value(kSub,
                     "SELECT CONCAT_WS(' ',`winpt`,`affirmation`,`interval`) FROM `battles` "
                     "WHERE `id`=?") +
               " | " +
               live_.value(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?", me()).value_or("?");
    }

    PlayerRecord player;
    ArenaRecord arena;
};

struct Change {
    const char* name;
    // Takes the account because the chain carries that account's id and records; each new account
    // needs its own chain.
    PaidChain (*make)(ArenaPayer&);
    const char* after;  // players | battles | units, once done
};

// The diamonds, then one column of the record.
PaidChain diamondChange(ArenaPayer& p, std::int64_t price, const char* column,
                        std::int64_t ArenaRecord::*field, std::int64_t value) {
    // Works on copies, so p.player and p.arena stay as the before state passed beside the changed
    // records.
    PlayerRecord paid = p.player;
    paid.diamond -= price;
    ArenaRecord changed = p.arena;
    changed.*field = value;
    // `column` is both the chain's first argument and the one arena column listed for saving, so
    // it must name the same column that `field` points to.
    return arena::diamondChain(column, p.id(), p.player, paid, p.arena, changed, {column},
                               DiamondLogRecord{});
}

PaidChain skip(ArenaPayer& p) {
    return diamondChange(p, 50, "interval", &ArenaRecord::interval, 0);
}

PaidChain insure(ArenaPayer& p) {
    return diamondChange(p, 9, "affirmation", &ArenaRecord::affirmation, 3);
}

// Pays 700 points for 1000 gold. No unit is granted, so the last list is empty.
PaidChain tradeGold(ArenaPayer& p) {
    ArenaRecord spent = p.arena;
    spent.winpt -= 700;
    PlayerRecord got = p.player;
    got.gold += 1000;
    const TradeOffer offer{1, "gold", std::nullopt, 1000, 700, std::nullopt};
    return arena::tradeChain(p.id(), p.arena, spent, p.player, got, offer, {});
}

PaidChain tradeUnit(ArenaPayer& p) {
    ArenaRecord spent = p.arena;
    spent.winpt -= 200;
    PlayerRecord got = p.player;
    // The unit takes index 4, the counter's present value, and the counter moves on to 5, so the
    // next unit gets an index of its own.
    got.unitindex += 1;
    UnitRecord u;
    u.mid = p.id();
    u.index = kUnitIndex;
    u.no = 13;
    u.lv = 1;
    const TradeOffer offer{2, "units", 13, std::nullopt, 200, std::nullopt};
    return arena::tradeChain(p.id(), p.arena, spent, p.player, got, offer, {u});
}

TEST(ArenaChains, ABrokenChangeIsFinishedOnceByTheResume) {
    REQUIRE_LIVE_SERVER(live);
    const Change changes[] = {
        {"skip", skip, "10 500 4 | 700 0 0 | 0"},
        {"insurance", insure, "51 500 4 | 700 3 99 | 0"},
        {"gold trade", tradeGold, "60 1500 4 | 0 0 99 | 0"},
        {"unit trade", tradeUnit, "60 500 5 | 500 0 99 | 1"},
    };
    for (const Change& c : changes) {
        {
            ArenaPayer clean(*live);
            EXPECT_TRUE(testing::runToEnd(*clean.runner, clean.http, c.make(clean))) << c.name;
            EXPECT_EQ(clean.rows(), c.after) << c.name;
        }
        ArenaPayer probe(*live);
        // This chain is built just to count its writes, so a step added to a chain is broken here
        // too. Log writes sit in bestEffort and are not among them.
        const std::size_t steps = c.make(probe).steps.size();
        for (std::size_t step = 0; step < steps; ++step) {
            for (Fault fault : {Fault::Transport, Fault::Refused, Fault::LostReply}) {
                SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(step + 1) + ", " +
                             faultName(fault));
                // A new account for each fault, since the last one has already been paid from.
                ArenaPayer p(*live);
                // The expected rows are those of the clean run. Gold granted twice, for example,
                // would read 2500 instead of 1500.
                testing::expectBrokenThenResumed(
                    *p.runner, p.http, c.make(p), step, fault, [&p] { return p.rows(); },
                    std::string(c.after));
            }
        }
    }
}

}  // namespace
}  // namespace game

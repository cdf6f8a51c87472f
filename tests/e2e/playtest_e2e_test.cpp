// Area 1's first stages played by touches with each starter party, on the stage rows the
// reference server is seeded with. The short form plays two seeds; PLAYTEST_SEEDS=20 plays the
// long form and prints the table of wins.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "live_game.h"
#include "live_server.h"
#include "playtest_bot.h"

namespace e2e {
namespace {

using tableserver::testing::LiveServer;

struct Game1 {
    int stage;
    Starter starter;
    int seed;
};

PlayOutcome playOnce(LiveServer& live, const Game1& one) {
    TempDir docs;
    std::vector<std::string> args = liveGameArgs(live, docs.path());
    args.push_back("--seed");
    args.push_back(std::to_string(one.seed));
    GameProcess g(args);
    if (!g.send("battle " + stageFixture(one.stage, one.starter).dump()))
        return {PlayOutcome::Broken, 0, "the battle did not open"};
    // The stage row comes in real time; the battle's frames start with it.
    g.settle([&] {
        const auto a = g.send("battle-state");
        return a && (*a)["ok"].get<bool>() && (*a)["battle"]["rows"] != 0;
    });
    PlaytestBot bot(g);
    PlayOutcome out = bot.play();
    if (out.kind == PlayOutcome::Broken) out.note += "\n" + g.log().substr(0, 3000);
    return out;
}

// Plays every game, four at a time.
std::vector<PlayOutcome> playAll(LiveServer& live, const std::vector<Game1>& games) {
    std::vector<PlayOutcome> out(games.size());
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t from = 0; from < games.size(); from += kAtOnce) {
        std::vector<std::future<PlayOutcome>> running;
        for (std::size_t i = from; i < std::min(games.size(), from + kAtOnce); ++i)
            running.push_back(std::async(std::launch::async,
                                         [&live, g = games[i]] { return playOnce(live, g); }));
        for (std::size_t i = 0; i < running.size(); ++i) out[from + i] = running[i].get();
    }
    return out;
}

int seedsFromEnvironment(int fallback) {
    const char* v = std::getenv("PLAYTEST_SEEDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

TEST(Playtest, AreaOneIsWonByEachStarter) {
    std::string reason;
    LiveServer* live = LiveServer::get(reason);
    if (!live) GTEST_SKIP() << reason;
    // PLAYTEST_ONE="STAGE PICK SEED" plays that game alone (with PLAYTEST_TRACE, move by move).
    if (const char* one = std::getenv("PLAYTEST_ONE")) {
        std::istringstream in(one);
        Game1 g{1, {1}, 1};
        in >> g.stage >> g.starter.pick >> g.seed;
        const PlayOutcome out = playOnce(*live, g);
        std::cout << (out.won() ? "won" : "not won") << " at turn " << out.turns << " " << out.note
                  << "\n";
        return;
    }
    const int seeds = seedsFromEnvironment(2);
    std::vector<Game1> games;
    for (int stage = 1; stage <= 5; ++stage)
        for (const Starter& s : starters())
            for (int seed = 1; seed <= seeds; ++seed) games.push_back({stage, s, seed});
    const std::vector<PlayOutcome> outcomes = playAll(*live, games);

    // wins[stage][starter]
    std::map<int, std::map<int, int>> wins;
    std::ostringstream table, losses;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const Game1& g = games[i];
        if (outcomes[i].won()) {
            ++wins[g.stage][g.starter.pick];
        } else {
            losses << "stage " << g.stage << " starter " << g.starter.pick << " seed " << g.seed
                   << ": " << (outcomes[i].kind == PlayOutcome::Lost ? "lost" : "not won")
                   << " at turn " << outcomes[i].turns << " (" << outcomes[i].note << ")\n";
        }
    }
    table << "wins of " << seeds << " seeds   starter";
    for (const Starter& s : starters()) table << " " << s.pick;
    table << "\n";
    for (int stage = 1; stage <= 5; ++stage) {
        table << "area 1 stage " << stage << "          ";
        for (const Starter& s : starters()) table << " " << wins[stage][s.pick];
        table << "\n";
    }
    std::cout << table.str() << losses.str();
    // Stage 1 in 19 of 20, stages 2 to 5 in 14 of 20, with each starter; a short run of a few
    // seeds holds each stage to the share over all starters.
    for (int stage = 1; stage <= 5; ++stage) {
        const double need = stage == 1 ? 0.95 : 0.7;
        if (seeds >= 10) {
            for (const Starter& s : starters())
                EXPECT_GE(wins[stage][s.pick], static_cast<int>(std::ceil(need * seeds)))
                    << "stage " << stage << ", starter " << s.pick << "\n"
                    << table.str() << losses.str();
            continue;
        }
        int all = 0;
        for (const Starter& s : starters()) all += wins[stage][s.pick];
        const auto played = static_cast<double>(seeds * starters().size());
        EXPECT_GE(all, static_cast<int>(std::ceil(need * played))) << "stage " << stage << "\n"
                                                                   << table.str() << losses.str();
    }
}

}  // namespace
}  // namespace e2e

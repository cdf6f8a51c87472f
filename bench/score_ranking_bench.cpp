// The score ranking's pages through the reference server on MariaDB: a page from the top and
// the page around a player, on a score table of 100,000 players (ms per page). Needs the
// database of scripts/db.sh; the table is the benchmark's own and is emptied afterwards.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text_utils.h"
#include "live_server.h"
#include "core/rows/raid_score_row.h"

namespace {

using tableserver::testing::kMain;
using tableserver::testing::LiveServer;

constexpr const char* kTable = "raidScoreBench";
constexpr int kRows = 100000;

LiveServer* filled(benchmark::State& state) {
    static LiveServer* live = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string reason;
        live = LiveServer::get(reason);
        if (live) {
            live->db(kMain, std::string("DELETE FROM `") + kTable + "`");
            // Scores with ties: 100,000 players over 60,000 distinct totals.
            for (int from = 1; from <= kRows; from += 1000) {
                std::string sql = std::string("INSERT INTO `") + kTable + "` (`id`,`score`) VALUES ";
                for (int id = from; id < from + 1000; ++id)
                    sql += (id > from ? "," : "") + std::string("(") + std::to_string(id) + "," +
                           std::to_string((id * 7919) % 60000 + 1) + ")";
                live->db(kMain, sql);
            }
        }
    }
    if (!live) state.SkipWithError("database not running (start it with scripts/db.sh start)");
    return live;
}

void runPage(benchmark::State& state, const std::string& statement) {
    LiveServer* live = filled(state);
    if (!live) return;
    const std::string body = game::escape(statement);
    for (auto _ : state) {
        const std::string reply = live->sql(kMain, body);
        if (reply.find("MISS") != std::string::npos) {
            state.SkipWithError(reply.c_str());
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}

void BM_RankingTop(benchmark::State& state) {
    runPage(state, game::rankingTopStatement(kTable, state.range(0)));
}
BENCHMARK(BM_RankingTop)->Arg(0)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RankingAround(benchmark::State& state) {
    runPage(state, game::rankingAroundStatement(kTable, state.range(0)));
}
// A score near the top, in the middle and near the bottom.
BENCHMARK(BM_RankingAround)->Arg(59000)->Arg(30000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// A boss whose attack moves it, through the driver against the reference server: a score
// battle entered with the driver's battle command, turns passed until the boss has slid to
// its new cells, then struck down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player_e2e.h"

namespace e2e {
namespace {

class BossRelocatingE2E : public PlayerE2E {
  protected:
    void TearDown() override {
        if (live) {
            const std::vector<Param> me = {Param::ofInteger(aid)};
            live->db(kMain, "DELETE FROM `raidScore1` WHERE `id`=?", me);
            live->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", me);
        }
        PlayerE2E::TearDown();
    }

    // Event 1 with one boss of attack 4 (to column 3, rows 3 to 7, then four shots) standing
    // at the left edge, the field open.
    Json fixture() const {
        const Json boss = {{"no", 251}, {"lv", 1}, {"hp", 90000}, {"range", 4}, {"score", 100}};
        const Json post = {
            {"questtype", "raid"},
            {"stage", 0},
            {"raidData",
             {{"id", 1},
              {"turn", "30"},
              {"starttime", "0"},
              {"endtime", "4000000000"},
              {"tablename", "raidScore1"},
              {"map",
               "000000\n000000\n000000\nB00000\n000000\n000000\n000000\n000000\n000000\n"
               "000000"},
              {"img", "1"},
              {"block", "1"},
              {"boss", Json::array({boss}).dump()},
              {"scoregift", "[]"}}},
            {"boss", boss}};
        return {{"post", post},
                {"player",
                 {{"aid", aid},
                  {"lv", 12},
                  {"units", Json::array({{{"no", 13}, {"lv", 30}}, {{"no", 13}, {"lv", 30}}})}}}};
    }

    // The boss's cells, sorted; its anchor is the lower-left one.
    std::vector<std::pair<int, int>> bossCells() {
        std::vector<std::pair<int, int>> out;
        const Json b = battle();
        for (const auto& c : b["cells"])
            if (c["type"] == "boss") out.emplace_back(c["col"].get<int>(), c["row"].get<int>());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::pair<int, int>> body(int col, int row) {
        return {{col, row - 1}, {col, row}, {col + 1, row - 1}, {col + 1, row}};
    }
    // One turn: the party stays where it stands; frames until the next input phase.
    void passTurn() {
        const int before = battle()["turn"].get<int>();
        game->send("step 70");
        game->send("touch began 200 455");
        game->send("touch ended 200 455");
        for (int i = 0; i < 200; ++i) {
            game->send("step 10");
            const Json b = battle();
            if (b["phase"] == "stay" && b["turn"].get<int>() > before) break;
        }
    }
};

TEST_F(BossRelocatingE2E, TheBossSlidesToItsNewCellsEachTurnAndFalls) {
    ASSERT_TRUE(game->send("battle " + fixture().dump()));
    settle([&] { return battle()["phase"] == "stay"; });
    ASSERT_EQ(battle()["phase"], "stay") << battle().dump() << game->log();
    ASSERT_EQ(bossCells(), body(1, 4)) << battle().dump();

    for (int t = 1; t <= 3; ++t) {
        ASSERT_NO_FATAL_FAILURE(passTurn());
        const Json b = battle();
        ASSERT_EQ(b["phase"], "stay") << b.dump() << game->log();
        const auto cells = bossCells();
        ASSERT_EQ(cells.size(), 4u) << b.dump();
        // Column 3, a row from 3 to 7; nobody else on the body.
        const int row = cells.back().second;
        EXPECT_EQ(cells, body(3, row)) << "turn " << t << ": " << b.dump();
        EXPECT_GE(row, 3);
        EXPECT_LE(row, 7);
        for (const auto& c : b["cells"]) {
            if (c["type"] != "player") continue;
            const std::pair<int, int> at{c["col"].get<int>(), c["row"].get<int>()};
            EXPECT_EQ(std::count(cells.begin(), cells.end(), at), 0) << c.dump();
        }
    }

    // Struck down from a party cell: the boss falls and the battle is cleared.
    Json from;
    const Json field = battle();
    for (const auto& c : field["cells"])
        if (c["type"] == "player" && from.is_null()) from = c;
    ASSERT_FALSE(from.is_null()) << battle().dump();
    const auto cells = bossCells();
    ASSERT_FALSE(cells.empty());
    const std::string strike = "battle-strike " + from["col"].dump() + " " + from["row"].dump() +
                               " " + std::to_string(cells.front().first) + " " +
                               std::to_string(cells.front().second) + " 9999999";
    for (int i = 0; i < 10 && !bossCells().empty(); ++i) {
        ASSERT_TRUE(game->send(strike)) << strike;
        game->send("step 10");
    }
    settle([&] { return battle()["phase"] == "clear"; });
    EXPECT_EQ(battle()["phase"], "clear") << battle().dump() << game->log();
    EXPECT_TRUE(bossCells().empty());
}

}  // namespace
}  // namespace e2e

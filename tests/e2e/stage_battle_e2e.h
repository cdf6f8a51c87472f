#pragma once

// A quest stage of an account's own, its row on the reference server, played by touches in
// game processes started with a seed: the same seed and touches must play the same battle.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_cells.h"
#include "player_e2e.h"

namespace e2e {

class StageBattleE2E : public PlayerE2E {
  protected:
    void TearDown() override {
        if (live) {
            const std::vector<Param> me = {Param::ofInteger(aid)};
            live->db(kSub, "DELETE FROM `stageDatas` WHERE `area`=? AND `stage`=1",
                     {Param::ofInteger(area())});
            live->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", me);
            live->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", me);
        }
        PlayerE2E::TearDown();
    }
    // An area of this account's own, apart from the areas other battle checks write.
    virtual std::int64_t area() const { return 700 + aid % 90; }

    // A field of `count` rows of 6 empty cells, the far end first, with the rows given by their
    // number from 1.
    static std::vector<std::string> fieldRows(std::size_t count,
                                              const std::map<std::size_t, std::string>& rows) {
        std::vector<std::string> out(count, "000000");
        for (const auto& [number, cells] : rows) out.at(number - 1) = cells;
        return out;
    }
    // A stage row's enemy kind: its character and level.
    struct EnemyKind {
        int no, lv;
    };
    // The enemy kinds as the stage row holds them, numbered from 1 in the order given.
    static Json enemyKinds(const std::vector<EnemyKind>& kinds) {
        Json out = Json::object();
        for (std::size_t i = 0; i < kinds.size(); ++i)
            out[std::to_string(i + 1)] = {{"lv", kinds[i].lv}, {"no", kinds[i].no}, {"par", 0}};
        return out;
    }
    // The stage row every test of the fixture plays (see putStage), put once the player is
    // loaded; none without rows.
    struct Stage {
        std::vector<std::string> rows;
        Json enemy = Json::object();
        std::string boss{};
    };
    virtual Stage stage() const { return {}; }
    void prepare() override {
        PlayerE2E::prepare();
        const Stage s = stage();
        if (!s.rows.empty()) putStage(s.rows, s.enemy, s.boss);
    }

    // The stage row: 14 rows of 6 cells, the far end first, and its enemy kinds.
    void putStage(const std::vector<std::string>& rows, const Json& enemy,
                  const std::string& boss = "") {
        std::string map;
        for (const std::string& r : rows) map += (map.empty() ? "" : "\n") + r;
        live->db(kSub,
                 "INSERT INTO `stageDatas` (`area`,`stage`,`map`,`enemy`,`boss`,`adv`,`advend`) "
                 "VALUES (?,1,?,?,?,'','')",
                 {Param::ofInteger(area()), Param::ofText(map), Param::ofText(enemy.dump()),
                  Param::ofText(boss)});
    }
    // The battle post and player for the party of these character numbers (slots 1 to 5).
    Json fixture(const std::vector<int>& party) const {
        Json units = Json::array();
        for (int no : party) units.push_back({{"no", no}, {"lv", 30}});
        return {{"post", {{"questtype", "normal"}, {"area", area()}, {"stage", 1}}},
                {"player",
                 {{"aid", aid},
                  {"lv", 12},
                  {"gold", 500},
                  {"units", units},
                  {"area",
                   {{"img", "1"}, {"block", "1"}, {"stage", Json::array({{{"name", "e2e"}}})}}}}}};
    }

    // A game of its own with the seed, in the fixture's battle once the input phase opens.
    std::unique_ptr<GameProcess> play(const Json& battle, const std::string& seed,
                                      const std::filesystem::path& documents) {
        std::vector<std::string> args = liveGameArgs(*live, documents);
        args.push_back("--seed");
        args.push_back(seed);
        auto g = std::make_unique<GameProcess>(args);
        // The account's rows first: the app master names the server of each table.
        g->send("player " + std::to_string(aid) + " " + tableserver::testing::deviceOf(aid));
        g->settle([&] {
            const auto a = g->send("player");
            return a && (*a)["player"]["loading"] == 0 && (*a)["player"]["appMasters"] == true;
        });
        EXPECT_TRUE(g->send("battle " + battle.dump()));
        // The stage row comes in real time; from then on frame by frame, so every process
        // opens the input phase at the same frame after the row.
        g->settle([&] {
            const Json s = state(*g);
            return s.is_object() && s["rows"].is_number() && s["rows"] != 0;
        });
        for (int i = 0; i < 2000 && state(*g)["phase"] != "stay"; ++i) g->send("step 1");
        EXPECT_EQ(state(*g)["phase"], "stay") << g->log();
        g->send("step 60");
        return g;
    }
    static Json state(GameProcess& g) {
        const auto s = g.send("battle-state");
        return s && (*s)["ok"].get<bool>() ? (*s)["battle"] : Json();
    }
    // One button of the move bar touched; frames run until the next input phase opens.
    // `during` runs once the attack phase has played the given frames.
    static Json turn(GameProcess& g, double buttonX, int framesIntoAttack = -1,
                     const std::function<void()>& during = nullptr) {
        const int before = state(g)["turn"].get<int>();
        const std::string at = std::to_string(buttonX) + " 455";
        g.send("touch began " + at);
        g.send("touch ended " + at);
        bool seen = false;
        for (int i = 0; i < 600; ++i) {
            g.send("step 5");
            const Json s = state(g);
            if (!seen && during && s["phase"] == "attackplayer") {
                seen = true;
                g.send("step " + std::to_string(framesIntoAttack));
                during();
            }
            if (s["phase"] == "stay" && s["turn"].get<int>() > before) break;
        }
        g.send("step 60");  // the move bar settles and takes touches again
        return state(g);
    }
    // The skill entries of the call log.
    static std::vector<std::string> skills(const Json& s) {
        std::vector<std::string> out;
        for (const auto& c : s["calls"])
            if (c.get<std::string>().rfind("skill ", 0) == 0) out.push_back(c.get<std::string>());
        return out;
    }
};

}  // namespace e2e

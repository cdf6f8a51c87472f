#pragma once

// A player of quest stages by touches only, as the tutorial teaches: the front button, a drag of
// one unit to a cell from which it reaches an enemy, the stay button while someone is in reach,
// and taps on the gold piles. It reads the battle through the driver's dump and acts through
// touches; a game started with the same seed plays the same battle.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_process.h"

namespace e2e {

// The starters of a new player: the pick, 15 and the third unit (17, or 13 after 4 or 10), in the
// party's slots 3, 2 and 4, at the levels the opening gives them.
struct Starter {
    int pick;
    int third() const { return pick == 4 || pick == 10 ? 13 : 17; }
    Json units() const {
        return Json::array({nullptr,
                            {{"no", 15}, {"lv", 10}},
                            {{"no", pick}, {"lv", 5}},
                            {{"no", third()}, {"lv", 10}},
                            nullptr});
    }
};
inline const std::vector<Starter>& starters() {
    static const std::vector<Starter> list = {{1}, {10}, {7}, {4}};
    return list;
}

// What a played stage came to.
struct PlayOutcome {
    enum Kind { Won, Lost, Stuck, Broken } kind = Stuck;
    int turns = 0;
    std::string note;  // why it stopped, for the report
    bool won() const { return kind == Won; }
};

// The battle fixture of a quest stage of area 1 for the party, the area's names from the stage
// content (the battle's row comes from the server).
inline Json stageFixture(int stage, const Starter& starter) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/res/data/stages/1.json");
    const Json area = Json::parse(in, nullptr, false);
    Json names = Json::array();
    if (area.is_object())
        for (const auto& s : area["stages"]) names.push_back({{"name", s["entry"]["name"]}});
    return {
        {"post", {{"questtype", "normal"}, {"area", 1}, {"stage", stage}}},
        {"player",
         {{"lv", 1},
          {"name", "newcomer"},
          {"units", starter.units()},
          {"server", {{"stageDatas", "sub"}}},
          {"area",
           {{"view", area.value("view", "")}, {"img", "1"}, {"block", "1"}, {"stage", names}}}}}};
}

class PlaytestBot {
  public:
    explicit PlaytestBot(GameProcess& game) : g_(game), trace_(std::getenv("PLAYTEST_TRACE")) {}

    // Plays the battle on screen to its end or to the turn limit.
    PlayOutcome play(int maxTurns = 90) {
        int idle = 0;
        bool messageSeen = false;
        for (int round = 0; round < 30000; ++round) {
            const Json b = battle();
            if (!b.is_object()) return {PlayOutcome::Broken, turn_, "the battle left the screen"};
            turn_ = b["turn"].get<int>();
            const std::string phase = b["phase"].get<std::string>();
            if (phase == "clear") return {PlayOutcome::Won, turn_, ""};
            if (phase == "gameover") return {PlayOutcome::Lost, turn_, "the party fell"};
            if (turn_ > maxTurns) return {PlayOutcome::Stuck, turn_, stuckNote(b)};
            const Json s = g_.state();
            if (s.value("ALERT", false))
                return {PlayOutcome::Broken, turn_, "an alert: " + s["alerts"].dump()};
            if (s.value("Message", false)) {
                touch(300, 90);  // the guide's window: the next page, or closed
                g_.send("step 15");
                messageSeen = true;
                continue;
            }
            if (messageSeen) {
                messageSeen = false;
                g_.send("step 30");  // the closing veil still takes touches while it fades
                continue;
            }
            // After the boss the stage clears with its last pile: only taps remain.
            if (phase == "bossbrake" && tapGold(b)) continue;
            if (phase != "stay") {
                // An opening scene takes touches on its veil until it is over.
                if (++idle > 30 && sceneShown()) {
                    touch(160, 300);
                    g_.send("step 12");
                } else {
                    g_.send("step 10");
                }
                continue;
            }
            idle = 0;
            if (tapGold(b)) continue;
            act(b);
        }
        return {PlayOutcome::Stuck, turn_, "the driver's rounds ran out"};
    }

  private:
    struct Unit {
        int col = 0, row = 0, index = 0;
        std::string type;
        double hp = 0, maxhp = 1;
        std::vector<std::pair<int, int>> range;
        bool immobile = false;
    };
    struct Field {
        int bottomLine = 0, rows = 0;
        double mapY = 0;
        std::vector<Unit> party, foes;
        std::set<std::pair<int, int>> taken;
        bool free(int c, int r) const { return !taken.count({c, r}); }
        bool onGrid(int c, int r) const {
            return c >= 1 && c <= 6 && r >= 1 && r <= std::min(rows, bottomLine);
        }
    };

    Json battle() {
        const auto a = g_.send("battle-state");
        return a && (*a)["ok"].get<bool>() ? (*a)["battle"] : Json();
    }
    bool sceneShown() { return find(g_.scene(), "advScene").has_value(); }
    void touch(double x, double y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        g_.send("touch began " + at);
        g_.send("touch ended " + at);
    }

    static Field fieldOf(const Json& b) {
        Field f;
        f.bottomLine = b["bottomLine"].get<int>();
        f.rows = b["rows"].get<int>();
        f.mapY = b["mapY"].get<double>();
        std::set<std::pair<std::string, int>> seen;
        for (const auto& c : b["cells"]) {
            Unit u;
            u.col = c["col"].get<int>();
            u.row = c["row"].get<int>();
            u.type = c["type"].get<std::string>();
            u.index = c["index"].get<int>();
            u.hp = c["hp"].get<double>();
            u.maxhp = std::max(1.0, c["maxhp"].get<double>());
            f.taken.insert({u.col, u.row});
            if (u.hp <= 0) continue;
            for (const auto& r : c["range"]) u.range.push_back({r[0].get<int>(), r[1].get<int>()});
            const auto& st = c["states"];
            u.immobile = st["Confine"][0].get<double>() > 0 || st["Stranded"][0].get<double>() > 0;
            if (u.type == "player") f.party.push_back(u);
            // A boss fills four cells: each is a place to be reached.
            if (u.type == "enemy" || u.type == "boss") f.foes.push_back(u);
        }
        return f;
    }
    // Whether the unit standing on (c, r) reaches a foe.
    static bool reaches(const Field& f, const Unit& u, int c, int r) {
        for (const auto& [dx, dy] : u.range) {
            if (!f.onGrid(c + dx, r + dy)) continue;
            for (const Unit& e : f.foes)
                if (e.col == c + dx && e.row == r + dy) return true;
        }
        return false;
    }
    // How many foes reach the cell.
    static int danger(const Field& f, int c, int r) {
        int n = 0;
        for (const Unit& e : f.foes)
            for (const auto& [dx, dy] : e.range)
                if (e.col + dx == c && e.row + dy == r) ++n;
        return n;
    }
    static int nearestFoe(const Field& f, int c, int r) {
        int best = INT_MAX;
        for (const Unit& e : f.foes)
            best = std::min(best, std::max(std::abs(e.col - c), std::abs(e.row - r)));
        return best;
    }
    std::string cellPoint(const Field& f, int c, int r) const {
        return std::to_string(7 + (c - 1) * 51 + 25.5) + " " +
               std::to_string((r - 1) * 51 + 25.5 + f.mapY);
    }

    // Gold piles on free cells on the screen, each touched once.
    bool tapGold(const Json& b) {
        const Field f = fieldOf(b);
        bool tapped = false;
        for (const auto& p : b["gold"]) {
            if (!p.value("shown", false) || p["gold"].get<double>() <= 0) continue;
            const int index = p["index"].get<int>();
            if (goldTapped_[index] >= 3) continue;
            const double x = p["x"].get<double>(), y = p["y"].get<double>();
            const int c = std::clamp(static_cast<int>(std::ceil((x - 7) / 51)), 1, 6);
            const int r = std::max(1, static_cast<int>(std::ceil(y / 51)));
            const double sy = y + f.mapY;
            if (!f.free(c, r) || sy < 45 || sy > 425) continue;
            ++goldTapped_[index];
            touch(x, sy);
            g_.send("step 2");
            tapped = true;
        }
        if (tapped) g_.send("step 20");
        return tapped;
    }

    // One move of the input phase.
    void act(const Json& b) {
        const Field f = fieldOf(b);
        if (trace_) {
            std::string line = "bottom " + std::to_string(f.bottomLine) + " party";
            for (const Unit& u : f.party)
                line += " " + std::to_string(u.col) + "," + std::to_string(u.row) + ":" +
                        std::to_string(static_cast<int>(u.hp));
            line += " foes";
            for (const Unit& u : f.foes)
                line += " " + std::to_string(u.col) + "," + std::to_string(u.row) + ":" +
                        std::to_string(static_cast<int>(u.hp));
            note(line);
        }
        int hitters = 0;
        for (const Unit& u : f.party) hitters += reaches(f, u, u.col, u.row);

        // The best single drag: the most units in reach afterwards, then the safest cell.
        struct Drag {
            const Unit* unit = nullptr;
            int c = 0, r = 0, score = -1, danger = INT_MAX, distance = INT_MAX;
        } best;
        const int top = std::max(1, f.bottomLine - 4);
        for (const Unit& u : f.party) {
            if (u.immobile) continue;
            const int before = reaches(f, u, u.col, u.row);
            for (int r = top; r <= f.bottomLine - 1; ++r) {
                for (int c = 1; c <= 6; ++c) {
                    if (!f.free(c, r) || !reaches(f, u, c, r)) continue;
                    const int score = hitters - before + 1;
                    const int d = danger(f, c, r);
                    // A worn unit is not sent where foes reach it.
                    if (d > 0 && u.hp < 0.35 * u.maxhp) continue;
                    const int dist = std::abs(c - u.col) + std::abs(r - u.row);
                    if (score > best.score || (score == best.score && d < best.danger) ||
                        (score == best.score && d == best.danger && dist < best.distance))
                        best = {&u, c, r, score, d, dist};
                }
            }
        }
        if (best.unit && best.score > hitters) {
            if (drag(f, *best.unit, best.c, best.r)) return;
        }
        if (hitters > 0) {
            move("foot");
            return;
        }
        if (!frontRefused_ && move("front")) return;
        frontRefused_ = false;
        if (unblock(f)) return;
        // Nothing in reach and no way ahead: the unit that can come nearest a foe goes there.
        Drag closer;
        for (const Unit& u : f.party) {
            if (u.immobile) continue;
            const int now = nearestFoe(f, u.col, u.row);
            for (int r = top; r <= f.bottomLine - 1; ++r)
                for (int c = 1; c <= 6; ++c) {
                    if (!f.free(c, r)) continue;
                    const int near = nearestFoe(f, c, r);
                    if (near < now && near < closer.distance) closer = {&u, c, r, 0, 0, near};
                }
        }
        if (closer.unit && drag(f, *closer.unit, closer.c, closer.r)) return;
        move("foot");
    }

    // The front was refused: a unit with no way ahead (a block, a foe or a fallen unit before
    // it), or one held in the two bottom rows, which keeps the field from scrolling, goes to the
    // nearest cell with a way ahead; the lowest first.
    bool unblock(const Field& f) {
        const auto wayAhead = [&f](int c, int r) {
            if (r - 1 < 1 || f.free(c, r - 1)) return true;
            for (const Unit& u : f.party)
                if (u.col == c && u.row == r - 1) return true;  // it moves on too
            return false;
        };
        const Unit* stuck = nullptr;
        for (const Unit& u : f.party) {
            if (u.immobile) continue;
            if (u.row < f.bottomLine - 1 && wayAhead(u.col, u.row)) continue;
            if (!stuck || u.row > stuck->row) stuck = &u;
        }
        if (!stuck) return false;
        int bestC = 0, bestR = 0, bestD = INT_MAX;
        for (int r = std::max(1, f.bottomLine - 4); r <= f.bottomLine - 2; ++r)
            for (int c = 1; c <= 6; ++c) {
                if (!f.free(c, r) || !wayAhead(c, r) || danger(f, c, r) > 0) continue;
                const int d = std::abs(c - stuck->col) + std::abs(r - stuck->row);
                if (d < bestD) bestC = c, bestR = r, bestD = d;
            }
        return bestD != INT_MAX && drag(f, *stuck, bestC, bestR);
    }

    // A button of the move bar; false when the move was refused (no turn passed).
    bool move(const std::string& which) {
        note(which);
        static const std::map<std::string, int> x = {
            {"left", 40}, {"front", 120}, {"foot", 200}, {"right", 280}};
        const int before = turn_;
        touch(x.at(which), 455);
        for (int i = 0; i < 6; ++i) {
            g_.send("step 5");
            const Json b = battle();
            if (!b.is_object() || b["turn"].get<int>() != before || b["phase"] != "stay") {
                settleTurn();
                return true;
            }
        }
        if (which == "front") frontRefused_ = true;
        return false;
    }
    // Held past the quick-tap time, carried and dropped on the cell.
    bool drag(const Field& f, const Unit& u, int c, int r) {
        note("drag " + std::to_string(u.index) + " from " + std::to_string(u.col) + "," +
             std::to_string(u.row) + " to " + std::to_string(c) + "," + std::to_string(r));
        const int before = turn_;
        g_.send("touch began " + cellPoint(f, u.col, u.row));
        g_.send("step 8");
        g_.send("touch moved " + cellPoint(f, (u.col + c) / 2, (u.row + r) / 2));
        g_.send("step 2");
        g_.send("touch moved " + cellPoint(f, c, r));
        g_.send("step 2");
        g_.send("touch ended " + cellPoint(f, c, r));
        for (int i = 0; i < 6; ++i) {
            g_.send("step 5");
            const Json b = battle();
            if (!b.is_object() || b["turn"].get<int>() != before) {
                settleTurn();
                return true;
            }
        }
        return false;
    }
    // Frames until the next input phase or an end.
    void settleTurn() {
        for (int i = 0; i < 400; ++i) {
            const Json b = battle();
            if (!b.is_object()) return;
            const std::string phase = b["phase"].get<std::string>();
            if (phase == "stay" || phase == "clear" || phase == "gameover" || phase == "bossbrake")
                break;
            g_.send("step 10");
        }
        g_.send("step 30");  // the move bar slides back and takes touches
    }

    static std::string stuckNote(const Json& b) {
        int foes = 0, piles = 0;
        for (const auto& c : b["cells"])
            if ((c["type"] == "enemy" || c["type"] == "boss") && c["hp"].get<double>() > 0) ++foes;
        for (const auto& p : b["gold"])
            if (p["gold"].get<double>() > 0) ++piles;
        return std::to_string(foes) + " foes and " + std::to_string(piles) +
               " gold piles left, bottom line " + std::to_string(b["bottomLine"].get<int>());
    }

    void note(const std::string& what) {
        if (trace_) std::cerr << "turn " << turn_ << ": " << what << "\n";
    }

    GameProcess& g_;
    bool trace_ = false;
    int turn_ = 0;
    bool frontRefused_ = false;
    std::map<int, int> goldTapped_;  // touches on each pile so far
};

}  // namespace e2e

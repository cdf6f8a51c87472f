#pragma once

// What one battle is at any moment: what the post asked for, the stage, the phase and the
// window on the map, the units and objects on the field with their counters, and what the player
// holds. It lives for one visit of the screen; the suspend record writes it and reads it back.

#include <array>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/json.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_unit.h"

namespace game {

struct GoldPile;
struct FieldItem;

// Where the battle stands: the input phase (stay), the party's attacks (attackplayer), the
// enemies' move (enemyMove), a window over the field (event, pause), the boss's fall
// (bossbrake) and the two ends (clear, gameover).
enum class BattlePhase { event, stay, attackplayer, enemyMove, pause, gameover, clear, bossbrake };
// The phase's name as the driver's dump shows it.
const char* to_string(BattlePhase phase);
std::optional<BattlePhase> parseBattlePhase(std::string_view text);
std::ostream& operator<<(std::ostream& out, BattlePhase phase);
void to_json(platform::Json& out, BattlePhase phase);

// What kind of battle it is: a quest stage (normal), an arena match (battle) or the score
// battle (raid). The post, the suspend record and the driver's dump carry it as its name.
enum class QuestType { normal, battle, raid };
const char* to_string(QuestType type);
// The kind of its name; nothing for any other text.
std::optional<QuestType> parseQuestType(std::string_view text);
std::ostream& operator<<(std::ostream& out, QuestType type);
void to_json(platform::Json& out, QuestType type);

// What the stage gives the grid (filled by the stage loading).
struct StageParams {
    std::string map;    // map text; empty for a random map
    std::string enemy;  // enemy list as JSON text
    std::string boss;   // boss list as JSON text
    std::string img;    // floor tile set
    std::string block;  // block picture
};

// The stage description with the fields only the screen reads.
struct StageExtras {
    std::string adv;
    std::string advend;
};

// An enemy killed, kept for the revive and the suspend record.
struct KillEntry {
    int x = 0;
    int y = 0;
    int dataNo = 0;
    bool operator==(const KillEntry&) const = default;
};

struct BattleState {
    // --- what the post names ---
    platform::Json post = platform::Json::object();
    QuestType questtype = QuestType::normal;
    int area = 0;
    int stage = 0;
    int stageType = 0;
    platform::Json raidData = platform::Json::object();
    platform::Json enemyUnits = platform::Json::object();
    std::optional<platform::Json> breaksData;
    std::optional<std::string> breaksMap;
    std::optional<platform::Json> helper;

    // --- the stage and who fights on it ---
    StageParams stageParams;
    StageExtras stageExtras;
    std::string mapMasterData;
    std::array<std::optional<UnitParams>, 7> playerChara{};  // slots 1..6
    std::map<int, UnitParams> enemyChara;                    // by map digit
    platform::Json bossChara = platform::Json::array();
    std::map<int, int> dropPar;  // enemy kind -> drop chance in percent

    // --- the phase and the window on the map ---
    BattlePhase phase = BattlePhase::event;
    int turn = 0;
    bool breaksFlag = false;  // this input phase was saved already
    int bottomLine = 0;
    int loadedLine = 0;
    bool bossSetFlag = false;
    // A delayed changeTurn has not run yet.
    bool turnPending = false;
    // Whether the enemies' last move planned nothing but stops.
    bool lastEnemyPlanStop = false;

    // --- what stands and lies on the field ---
    std::map<int, UnitPtr> playerData;
    std::map<int, UnitPtr> enemyData;
    int enemyDataIndex = 1;
    std::map<int, UnitPtr> blockData;
    int blockDataIndex = 1;
    std::map<int, std::shared_ptr<GoldPile>> goldData;
    int goldDataIndex = 1;
    std::map<int, std::shared_ptr<FieldItem>> itemData;
    int itemDataIndex = 1;
    std::map<int, KillEntry> enemyKillList;
    int enemyKillListIndex = 1;

    // --- the counters ---
    int enemyQty = 0;
    int enemyMax = 0;
    int enemyBuster = 0;
    int deadCount = 0;
    int getPiece = 0;
    int gold = 0;
    std::vector<int> getUnit;

    // --- what the player holds or selected ---
    UnitPtr selectObj;
    UnitPtr touchChara;
    std::shared_ptr<FieldItem> touchItem;  // a held portion
    bool touchMove = false;
    int touchCharaDefX = 0, touchCharaDefY = 0;
    double touchCharaBegan = 0;
    bool holding() const { return touchChara || touchItem; }

    // --- the end of the battle ---
    // What the victory's rewards leave for the result screen.
    platform::Json resultPost = platform::Json::object();
    std::optional<int> loseSeChannel;
    std::shared_ptr<platform::DisplayObject> continueText;
};

}  // namespace game

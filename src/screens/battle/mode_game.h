#pragma once

// The battle screen as a view: its set-up and this visit's layers above the map. The rest of the
// battle is its parts (battle_parts.h).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"
#include "platform/timer.h"
#include "platform/tween.h"

#include "core/view_names.h"
#include "platform/json.h"
#include "rules/range_patterns.h"
#include "screens/battle/battle_parts.h"
#include "screens/battle/battle_screen.h"
#include "screens/battle/field_items.h"

namespace game {

// The layers above the map, bottom to top, and the controls on them.
struct ScreenLayers {
    std::shared_ptr<platform::Group> frontLineGroup, screenEffectGroup, wordGroup, catinGroup,
        catinNameGroup, bottomButtonGroup, bottomSpButtonGroup, screenGroup, popGroup, popBGroup;
    std::shared_ptr<platform::DisplayObject> frontLine;
    std::map<std::string, platform::ObjectPtr> buttons;  // "button_step_front", ..., "button_pause"
    std::map<std::string, std::shared_ptr<platform::Group>> counters;  // unit, turn, gold, enemy
    std::shared_ptr<platform::Group> selectCursor;
};

// What this visit has shown: the counters as last drawn (they count up to the battle state's)
// and the story scenes already played.
struct ScreenScratch {
    std::set<std::string> storyShown;
    int enemyQtyTmp = 0;
    long long goldTmp = 0;
    int turnTmp = -1;
    int getUnitTmp = -1;
};

// One visit of the screen beside the battle state.
struct ModeGameVisit {
    ScreenLayers ui;
    ScreenScratch scratch;
};

// The skill range files, made before the field that reads them.
struct ModeGameFiles {
    explicit ModeGameFiles(LocalFiles& files) : rangeFiles(files) {}
    SkillRangeFiles rangeFiles;
};

class ModeGame : private ModeGameFiles, public BattleScreen {
  public:
    static constexpr const char* kName = views::mode_game;
    static constexpr int kGoldMax = 9999999;

    explicit ModeGame(Game& g);
    // The screen with parts of the caller's making (a test's fakes, the driver's watch).
    ModeGame(Game& g, const PartsMaker& makeParts);
    ~ModeGame() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void touch(const platform::TouchEvent& e) override;
    void final() override;
    bool hasOnSystem() const override { return true; }
    void onSystem(platform::SystemEventType type) override;

    // --- the screen's collaborators ---
    FieldItems& items() { return *parts_.items; }
    StatusEffects& states() { return *parts_.states; }
    SkillEngine& skills() { return *parts_.skills; }
    AttackPhase& attackPhase() { return *parts_.attack; }
    SuspendRecord& suspendRecord() { return *parts_.suspend; }
    BattleOutcome& outcome() { return *parts_.outcome; }
    BossEntry& bossEntry() { return *parts_.boss; }
    SpecialMoves& specials() { return *parts_.specials; }
    BattlePanels& panels() { return *parts_.panels; }
    PartyMovement& party() { return *parts_.party; }
    const PartyMovement& party() const { return *parts_.party; }
    Damage& damage() { return *parts_.damage; }
    EffectCues& cues() { return *parts_.cues; }
    BattleControls& controls() { return *parts_.controls; }
    StageLoading& stageLoading() { return *parts_.stage; }
    TurnCycle& turns() { return *parts_.turns; }
    Deaths& deaths() { return *parts_.deaths; }
    EnemyMoves& enemies() { return *parts_.enemies; }

    // --- this visit's layers above the map and what they show: made by init, dropped by final ---
    ScreenLayers& ui() { return screen_.value().ui; }
    const ScreenLayers& ui() const { return screen_.value().ui; }
    ScreenScratch& scratch() { return screen_.value().scratch; }
    const ScreenScratch& scratch() const { return screen_.value().scratch; }

    // --- damage ---
    void damageFunc(UnitPtr target, UnitPtr attacker, double power, int atb,
                    std::string_view strikeMode) override {
        damage().damageFunc(std::move(target), std::move(attacker), power, atb, strikeMode);
    }
    void damageSendFunc(UnitPtr attacker, UnitPtr target, std::string_view strikeMode) override {
        damage().damageSendFunc(std::move(attacker), std::move(target), strikeMode);
    }

    // The move bar's resting y, and how far below it the bar waits while it is hidden.
    static constexpr double kBarY = 455;
    static constexpr double kBarDrop = 55;

  private:
    BattleParts parts_;
    std::optional<ModeGameVisit> screen_;
};

}  // namespace game

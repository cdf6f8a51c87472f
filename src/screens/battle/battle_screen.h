#pragma once

// The battle screen's model: the grid and its map, the units on it, the counters the field
// keeps, and the operations that the turn cycle, the skill engine and the action scripts use
// to find, strike and move units.
//
// Names kept from the game's own terms, though they read oddly (laodObject: field_map.h):
//   pointa...         "pointer": works on the units a cell points at (pointaDelete clears a
//                     unit's cells, pointaAttackFunc strikes every unit of a list)
//   phase "bossbrake" "boss break": the boss is downed and flies off before the field goes on

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_registry.h"
#include "core/view.h"
#include "platform/json.h"
#include "rules/range_patterns.h"
#include "rules/script_catalogue.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_state.h"
#include "screens/battle/battle_unit.h"
#include "screens/battle/displacement.h"
#include "screens/battle/field_map.h"
#include "screens/battle/field_units.h"
#include "screens/battle/projectiles.h"
#include "screens/battle/script_services.h"
#include "screens/battle/targeting.h"

namespace platform {
class Random;
}

namespace game {

struct GoldPile;
struct FieldItem;

// One cell of the grid.
struct MapCell {
    char dataNo = '0';  // the map text's character; never changes once the grid is built
    UnitPtr obj;        // the occupant; empty when free
    double x = 0;       // centre in map space
    double y = 0;
};

// A strike handed to damage resolution.
struct StrikeCall {
    UnitPtr target;
    UnitPtr attacker;
    std::optional<double> power;  // absent for damageSendFunc, which takes the attacker's own
    std::optional<int> atb;
    std::string mode;
    bool operator==(const StrikeCall&) const = default;
};

// The layers of the map, bottom to top, inside gameGroup.
struct FieldLayers {
    std::shared_ptr<platform::Group> gameGroup;
    std::shared_ptr<platform::Group> mapBaseGroup;
    std::shared_ptr<platform::Group> tileGroup;
    std::shared_ptr<platform::Group> gridGroup;
    std::shared_ptr<platform::Group> itemGroup;
    std::shared_ptr<platform::Group> tileBlackGroup;
    std::shared_ptr<platform::Group> charaGroup;
    std::shared_ptr<platform::Group> effectGroup;
    std::shared_ptr<platform::Group> grabbingGroup;
    std::shared_ptr<platform::Group> frontEffectGroup;
};

// One visit's field: the battle state, the map's layers and the grid.
struct BattleField {
    BattleState state;
    FieldLayers layers;
    // Column-major: cells[(col - 1) * rows + (row - 1)].
    std::vector<MapCell> cells;
    std::size_t rowCount = 0;
    std::set<MapTextFix> loggedFixes;
};

class BattleScreen : public View {
  public:
    BattleScreen(Game& g, const ScriptRegistry& scripts, SkillRangeFiles& rangeFiles);
    ~BattleScreen() override;

    // Builds gameGroup with its layers (into the view's camera layer) and a fresh battle state.
    void buildField();

    // --- geometry and grid ---
    int rows() const { return field_ ? static_cast<int>(field_->rowCount) : 0; }
    // The one way to a cell: nullptr outside the grid.
    MapCell* cell(int col, int row);
    const MapCell* cell(int col, int row) const;
    MapCell* cell(CellPos p) { return cell(p.col, p.row); }
    CellPos posXY(double x, double y) const;
    CellPos calcXY(double x, double y) const;
    bool gridCheck(int col, int row) const;
    // The cell of a unit's point; for the boss the upper-left cell of its body.
    CellPos cellOf(const BattleUnit& unit) const;

    // --- the map: the grid built from the stage, and its lines spawned as they come into view ---
    FieldMap& map() { return map_; }

    // --- units: built by units(), put on and taken off their cells here ---
    FieldUnits& units() { return units_; }
    // "set" fills the four body cells of the boss whose lower-left cell is (col, row),
    // moving every other occupant out first; any other mode empties them.
    void bossMapFunc(std::string_view how, int col, int row, const UnitPtr& boss);
    // Puts the unit on the cell: an occupant is pushed aside first (one that finds no place
    // leaves the field); a cell of a boss's body is never entered, the nearest allowed free
    // cell is taken instead. The unit holds no cell yet (a new unit, or one whose move gave its
    // cell up). Gives the cell taken, nothing when none could be.
    std::optional<CellPos> placeUnit(const UnitPtr& unit, int col, int row);
    // Takes the unit off the field: its cells emptied, its entry dropped, its display removed;
    // an enemy or boss no longer counts as one to defeat.
    void removeFromField(const UnitPtr& unit, std::string_view why);

    // --- range scans, targeting and the strikes on what they find ---
    Targeting& targets() { return targets_; }
    using Offset = TargetOffset;

    // --- damage entries (the battle screen resolves them; the bare field records them) ---
    // The units come by value: a caller may pass a cell's own pointer, which a dodge or a
    // kill empties while the strike resolves.
    virtual void damageFunc(UnitPtr target, UnitPtr attacker, double power, int atb,
                            std::string_view strikeMode);
    virtual void damageSendFunc(UnitPtr attacker, UnitPtr target, std::string_view strikeMode);
    std::vector<StrikeCall> recordedStrikes;

    // --- moving a unit out of a cell another must take ---
    Displacement& displacement() { return displacement_; }

    // --- music ---
    void bgmFunc();

    // --- shots, trails and particles ---
    Projectiles& shots() { return shots_; }
    using ShotEnd = Projectiles::ShotEnd;

    // --- this visit's field: made by buildField, dropped by dropField ---
    bool hasField() const { return field_.has_value(); }
    BattleState& state() { return field_.value().state; }
    const BattleState& state() const { return field_.value().state; }
    FieldLayers& layers() { return field_.value().layers; }
    const FieldLayers& layers() const { return field_.value().layers; }
    // Removes the field's layers and forgets the visit's state.
    void dropField();

    const int grid = static_cast<int>(kGrid);

    platform::Random& rng();

    // --- what boss scripts and specials call on the screen they are given: the bare field's
    // answers unless the screen was given others ---
    ScriptServices& services() { return *services_; }
    const ScriptServices& services() const { return *services_; }

    // Runs fn after ms of virtual time; every step of the field that must happen waits here.
    void after(double ms, std::function<void()> fn);

  protected:
    DrawEnv env();
    // Puts the screen's own services in place of the bare field's; they outlive its calls.
    void useServices(ScriptServices& services) { services_ = &services; }

  private:
    std::optional<BattleField> field_;
    FieldUnits units_;
    Targeting targets_{*this};
    Projectiles shots_{*this};
    Displacement displacement_{*this};
    // The map builds the grid and its cells.
    friend class FieldMap;
    FieldMap map_{*this};
    BareScriptServices bareServices_{rng()};
    ScriptServices* services_ = &bareServices_;
};

}  // namespace game

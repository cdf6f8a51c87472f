#pragma once
// The unit grid the unit screens share: the variants table, piece layout, sort files, the
// multi-pick with its cap and refusal shake, and the building of the pieces and header.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/server_rows.h"
#include "core/view.h"
#include "platform/platform.h"

namespace game {

class Game;
class LocalFiles;
class View;

enum class GridScreen {
    Org,
    StrTarget,
    StrMaterial,
    OverTarget,
    OverMaterial,
    Evolution,
    Sale,
    Summary
};

struct GridVariant {
    const char* sortFile;
    double top;         // Ty
    int cap;            // 0: no multi-pick
    bool reloadOnSort;  // false: only rebuild after a new sort
    bool hold;          // pieces open their card by a hold
};
const GridVariant& gridVariant(GridScreen screen);

inline constexpr double kGridPiece = 51;
inline constexpr double kGridGap = 65.0 / 6;
inline constexpr double kGridBottom = 410;  // Ey
inline constexpr int kSortKinds = 18;

// Centre of grid position i (from 1) in the grid layer.
platform::Point gridPieceCentre(int position);

// What the veil rule of a screen looks at.
struct GridUnitFacts {
    bool inAnyParty = false;
    bool inEditedParty = false;  // the party editor's working copy
    bool locked = false;
    bool atLevelCap = false;
    bool atLimitCap = false;  // lvmax + limit >= 99
    bool otherChara = false;  // not the target's character
    bool canEvolve = true;
    bool isTarget = false;
};
struct PieceState {
    bool listed = true;
    bool veiled = false;
    bool partyMark = false;
};
PieceState pieceState(GridScreen screen, const GridUnitFacts& facts);

// The screen's sort position; a missing, unreadable or out-of-range file gives 1, written back.
int readSortCase(LocalFiles& files, const std::string& file);

// The chosen units of a picking screen.
struct Picks {
    enum class Toggle { Added, Removed, Refused };
    std::map<std::string, std::int64_t> selectList;  // unit index as text -> price
    int qty = 0;
    std::int64_t sum = 0;
    std::vector<std::int64_t> indexList;
    Toggle toggle(std::int64_t index, std::int64_t price, int cap);
    void selectCalc();
    void clear();
    bool chosen(std::int64_t index) const { return selectList.contains(std::to_string(index)); }
};

// The refusal shake: x offsets from the grid x and their durations.
struct ShakeMove {
    double dx;
    double ms;
};
inline constexpr std::array<ShakeMove, 5> kShakeMoves{
    {{2, 35}, {-2, 70}, {2, 70}, {-2, 70}, {0, 70}}};
void shakePiece(platform::Tweens& tweens, const platform::ObjectPtr& piece, double gridX);

// Centre of chosen unit i (from 0) of a confirmation popup whose rows start at `top`.
platform::Point popupPieceCentre(int i, double top);

// A copy of UNITS with `index` set, sorted by the key; `keep` filters.
std::vector<UnitRecord> gridUnitList(const std::map<std::string, UnitRecord>& units,
                                     const std::string& sortKey,
                                     const std::map<std::string, bool>& lock,
                                     const std::function<bool(const UnitRecord&)>& keep = nullptr);

// LOCK read afresh from its file, and written back.
const std::map<std::string, bool>& reloadLock(View& view);
void writeLock(Game& game);

struct GridPiece {
    std::shared_ptr<platform::DisplayObject> piece;
    int position = 0;
    std::int64_t index = 0;
    double x = 0;
    double y = 0;
    bool veiled = false;
};

struct GridBuild {
    GridScreen screen = GridScreen::Summary;
    std::string sortKey = "get";
    std::shared_ptr<platform::Group> layer;
    std::shared_ptr<platform::Group> statusLayer;
    std::function<GridUnitFacts(const UnitRecord&)> facts;
    std::function<std::string(const UnitRecord&)> levelText;  // default "Lv" and the level
    bool costLabel = false;
    std::function<void(const GridPiece&)> onTap;  // choosable pieces only
};

// Builds the pieces of `list` into the layer (emptied first).
std::vector<GridPiece> buildGrid(View& view, const std::vector<UnitRecord>& list,
                                 const GridBuild& setup);

// Draws a unit's level, cost, lock key and the like around a piece centred at (x, y).
void drawLevelLabel(View& view, platform::Group& group, const std::string& text, double x,
                    double y);
void drawCostLabel(View& view, platform::Group& group, int cost, double x, double y);
platform::ObjectPtr drawLockKey(View& view, platform::Group& group, double x, double y);

// Veil and check mark of a chosen piece, kept in `group` under the unit index.
void markChosen(View& view, platform::Group& group, const GridPiece& piece);
void unmarkChosen(platform::Group& group, std::int64_t index);

struct GridHeader {
    std::shared_ptr<platform::DisplayObject> topWindow;
    std::shared_ptr<platform::DisplayObject> sortLabel;
};
// Top window at y, back button, title plate and the sort tile; a tap on the tile opens the
// sort dialog in `popup`, whose OK calls onSort with the position after writing the file.
GridHeader buildGridHeader(View& view, platform::Group& group, double windowY,
                           const std::string& titleImage, std::function<void()> onBack,
                           const std::shared_ptr<platform::Group>& popup, GridScreen screen,
                           std::function<int()> sortCase, std::function<void(int)> onSort);
// Redraws the sort tile's label for the position.
void sortChange(View& view, GridHeader& header, int sortCase);

// "n/cap" in white, right-aligned at x 315, y 420.
void drawUnitCount(View& view, platform::Group& group, std::size_t count);

// The sort key of a position (1-18).
std::string sortKeyAt(int sortCase);

// What the grid screens share: their layers, sort position, the working list and the header.
class GridView : public View {
  public:
    using View::View;
    // What play() does, one step a frame, each acting once: Load reads the units, Build lays
    // the grid, Header draws the header; a sort or a change asks for Load or Build again.
    enum class GridStep { Idle, Load, Build, Header };
    // This visit's layers and list: made by enterGrid (from init), dropped by leaveGrid (from
    // final).
    struct GridVisit {
        std::shared_ptr<platform::Group> bg, catcher, layer, header, headerTexts, slots, popup;
        GridHeader sortTile{};
        double dy = 0;
        int sortCase = 1;
        std::vector<UnitRecord> unitList;
        GridStep step = GridStep::Load;
    };
    std::optional<GridVisit> grid;

    void play(const platform::FrameEvent& e) override;

  protected:
    // The header's back button: to the unit menu with the "downup" slide.
    virtual void back();
    // The steps of play(); by default Load is loadUnits().
    virtual void loadStep() { loadUnits(); }
    virtual void build() {}
    virtual void drawHeader() {}
    // Builds the layers in the camera layer, reads the sort file, puts the grid at its top with
    // its scroller and draws the header; a new sort calls afterSort, then reloads or rebuilds.
    void enterGrid(GridScreen screen, double windowY, const std::string& titleImage,
                   std::function<void()> afterSort = nullptr);
    // The load step: the loading overlay, LOCK from its file, the sorted copy of UNITS.
    void loadUnits(const std::function<bool(const UnitRecord&)>& keep = nullptr);
    // Deletes every layer.
    void leaveGrid();
};

}  // namespace game

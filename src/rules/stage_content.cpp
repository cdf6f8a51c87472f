/*
 * Reads areas and their stages from JSON files and refuses those that break a rule for the map,
 * the boss or the enemies. loadStageContent passes each file's text to parseAreaContent, which has
 * parseStage run the checks on each stage. The checks only append messages to a list, and content
 * is accepted when that list has not grown, so a rule counts only if it reports something. One bad
 * stage costs the whole area. The remaining functions turn accepted content back into JSON.
 */
#include "rules/stage_content.h"

#include <cmath>
#include <utility>

#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

// The party lines up on this row for a boss fight, whose window is rows 1 to 9.
constexpr std::size_t kBossFightPartyRow = 7;
// The party starts on the third row from the end and marches in from below
// the last, which is never spawned: nothing may stand on these rows.
constexpr std::size_t kEntryRows = 3;
// The map must go on for at least this many rows after the boss's own: a boss on row 4 needs 15
// rows.
constexpr std::size_t kWindowRows = 11;

bool isWhole(const Json& v, double least) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d && d >= least;
}

bool isEnemyDigit(char c) {
    return c >= '1' && c <= '9';
}

// Line breaks separate rows and do not end them: text that ends in one gives a last, empty row,
// which checkStageMap reports as having 0 cells.
std::vector<std::string> splitRows(std::string_view map) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = map.find('\n', start);
        rows.emplace_back(map.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return rows;
}

std::string at(std::size_t row, std::size_t col) {
    return "row " + std::to_string(row) + " column " + std::to_string(col);
}

// Problems are collected with the place they belong to in front.
class Problems {
  public:
    Problems(std::vector<std::string>& out, std::string where)
        : out_(out), where_(std::move(where)) {}
    void add(const std::string& what) { out_.push_back(where_ + ": " + what); }
    void addAll(const std::vector<std::string>& whats) {
        for (const auto& w : whats) add(w);
    }
    // Counts the whole shared list, including problems of other places, so only the difference
    // between two counts tells something about one stage.
    std::size_t count() const { return out_.size(); }

  private:
    std::vector<std::string>& out_;
    std::string where_;
};

// Expects what checkStageMap has settled before the call: rows of six known characters and exactly
// one boss, its row and column counted from 1. No rule returns early, so one boss can give several
// problems.
void checkBossPlace(const std::vector<std::string>& rows, std::size_t bossRow, std::size_t bossCol,
                    std::vector<std::string>& out) {
    const std::size_t n = rows.size();
    if (bossCol > 5)
        out.push_back("the boss at " + at(bossRow, bossCol) + " reaches past column 6");
    if (bossRow < 2 || bossRow >= kBossFightPartyRow) {
        out.push_back("the boss at " + at(bossRow, bossCol) +
                      " must stand on rows 2 to 6, above the party's line of the boss fight");
    }
    if (n < bossRow + kWindowRows) {
        out.push_back("the boss on row " + std::to_string(bossRow) + " needs at least " +
                      std::to_string(bossRow + kWindowRows) + " rows to come into view by a move");
    }
    // The body is two by two with B as its lower left cell: B on row 4, column 3 takes rows 3 and
    // 4, columns 3 and 4. For a boss on row 1, r starts at 0 and the loop ends before r - 1 can
    // wrap; the limit on c likewise stops a boss in column 6 from reading past the row. Both cases
    // are reported above.
    for (std::size_t r = bossRow - 1; r <= bossRow && r >= 1; ++r) {
        for (std::size_t c = bossCol; c <= bossCol + 1 && c <= 6; ++c) {
            if ((r != bossRow || c != bossCol) && rows[r - 1][c - 1] != '0') {
                out.push_back("the boss's body covers " + at(r, c) + ", which is not empty");
            }
        }
    }
    // Only enemies count here; blocks above the boss pass. An enemy under the body's upper row is
    // reported both here and by the loop before.
    for (std::size_t r = 1; r < bossRow; ++r) {
        for (std::size_t c = 1; c <= 6; ++c) {
            if (isEnemyDigit(rows[r - 1][c - 1])) {
                out.push_back("the enemy at " + at(r, c) +
                              " lies beyond the boss and would never be spawned");
            }
        }
    }
    if (kBossFightPartyRow <= n && rows[kBossFightPartyRow - 1].find('b') != std::string::npos) {
        out.push_back("row 7, where the party lines up for the boss, holds a block");
    }
}

// An empty object passes. Keys are single digits because checkStageMap looks up each enemy cell of
// the map by its character.
void checkEnemyList(const Json& enemy, std::vector<std::string>& out) {
    if (!enemy.is_object()) {
        out.push_back("the enemy list is not an object");
        return;
    }
    for (const auto& [key, kind] : enemy.items()) {
        const std::string name = "enemy kind \"" + key + "\"";
        if (key.size() != 1 || !isEnemyDigit(key[0]))
            out.push_back(name + " is not a digit 1 to 9");
        if (!kind.is_object() || !isWhole(kind.value("no", Json()), 1) ||
            !isWhole(kind.value("lv", Json()), 1)) {
            out.push_back(name + " needs a character number and a level of 1 or more");
            continue;
        }
        // par and app may be absent, so contains() comes before [], which cannot add a missing key
        // to a const value.
        if (kind.contains("par") &&
            !(isWhole(kind["par"], 0) && kind["par"].get<double>() <= 100)) {
            out.push_back(name + " has a drop chance outside 0 to 100");
        }
        if (kind.contains("app") && !isWhole(kind["app"], 0)) {
            out.push_back(name + " has a weight below 0");
        }
    }
}

void checkBossList(const Json& boss, std::vector<std::string>& out) {
    if (!boss.is_array()) {
        out.push_back("the boss list is not a list");
        return;
    }
    // An empty list is a stage without a boss and passes.
    if (boss.empty()) return;
    const Json& first = boss[0];
    if (!first.is_object()) {
        out.push_back("the boss entry is not an object");
        return;
    }
    // These keys must be present and at least 1, the next group must be present but may be 0, and
    // the skills may be left out. An hp of 0 is refused, an attack of 0 passes.
    for (const char* key : {"no", "hp", "lv"}) {
        if (!isWhole(first.value(key, Json()), 1)) {
            out.push_back(std::string("the boss needs a whole ") + key + " of 1 or more");
        }
    }
    for (const char* key : {"attack", "speed", "range", "special"}) {
        if (!isWhole(first.value(key, Json()), 0)) {
            out.push_back(std::string("the boss needs a whole ") + key);
        }
    }
    for (const char* key : {"skill1", "skill2", "skill3", "skill4"}) {
        if (first.contains(key) && !isWhole(first[key], 0)) {
            out.push_back(std::string("the boss's ") + key + " is not a skill number");
        }
    }
}

// An absent unit passes. A present one needs its number, while its level may be left out but not
// be below 1.
void checkUnitObject(const Json& entry, const char* key, std::vector<std::string>& out) {
    if (!entry.contains(key)) return;
    const Json& v = entry[key];
    if (!v.is_object() || !isWhole(v.value("no", Json()), 1) ||
        (v.contains("lv") && !isWhole(v["lv"], 1))) {
        out.push_back(std::string("the stage's ") + key + " needs a character number");
    }
}

void checkStageEntry(const Json& entry, std::vector<std::string>& out) {
    if (!entry.is_object()) {
        out.push_back("the stage entry is not an object");
        return;
    }
    const Json name = entry.value("name", Json());
    if (!name.is_string() || name.get<std::string>().empty())
        out.push_back("the stage has no name");
    if (!isWhole(entry.value("point", Json()), 1)) {
        out.push_back("the stage needs a stamina cost of 1 or more");
    }
    for (const char* key : {"icon", "lock", "lv"}) {
        if (entry.contains(key) && !isWhole(entry[key], 1)) {
            out.push_back(std::string("the stage's ") + key + " is not a number of 1 or more");
        }
    }
    checkUnitObject(entry, "gift", out);
    checkUnitObject(entry, "guest", out);
    if (entry.contains("map") && !entry["map"].is_object()) {
        out.push_back("the stage's map override is not an object");
    }
}

// Joins the rows with line breaks into the single text that splitRows later takes apart. An absent
// map arrives as null and gives nothing; an empty list gives empty text, which checkStageMap
// reports.
std::optional<std::string> mapText(const Json& rows) {
    if (!rows.is_array()) return std::nullopt;
    std::string text;
    for (const Json& row : rows) {
        if (!row.is_string()) return std::nullopt;
        if (!text.empty()) text += '\n';
        text += row.get<std::string>();
    }
    return text;
}

// The number is the stage's place in the area's list, from 1. Once the stage is known to be an
// object, a failed check does not stop the others, so one load shows many problems at once.
std::optional<StageContent> parseStage(const Json& j, int number, Problems problems) {
    const std::size_t before = problems.count();
    if (!j.is_object()) {
        problems.add("the stage is not an object");
        return std::nullopt;
    }
    StageContent s;
    s.stage = number;
    // The defaults decide what may be left out: without an enemy or boss key the stage has an
    // empty list, but a missing entry becomes null, which checkStageEntry refuses.
    s.entry = j.value("entry", Json());
    s.enemy = j.value("enemy", Json::object());
    s.boss = j.value("boss", Json::array());
    std::vector<std::string> found;
    checkStageEntry(s.entry, found);
    checkEnemyList(s.enemy, found);
    checkBossList(s.boss, found);
    const auto text = mapText(j.value("map", Json()));
    if (!text) {
        found.push_back("the map is not a list of rows");
    } else {
        s.map = *text;
        // The map is checked against both lists, so it is skipped when either has the wrong form,
        // which has been reported by then.
        if (s.enemy.is_object() && s.boss.is_array()) {
            const auto mapProblems = checkStageMap(s.map, s.enemy, s.hasBoss());
            found.insert(found.end(), mapProblems.begin(), mapProblems.end());
        }
    }
    problems.addAll(found);
    if (problems.count() != before) return std::nullopt;
    return s;
}

// A value of another type reads as absent and is not reported here.
std::optional<double> optionalNumber(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

// Carries only the entry of each stage; enemies, boss and map stay out. As parseAreaContent
// accepts no area with a refused stage, stage n of its areas stands at index n - 1.
platform::Json stageDataEntry(const AreaContent& area) {
    Json stage = Json::array();
    for (const StageContent& s : area.stages) stage.push_back(s.entry);
    Json j = {{"view", area.view}, {"stage", stage}, {"img", area.img}, {"block", area.block}};
    if (area.zoomX) j["zoomX"] = *area.zoomX;
    if (area.zoomY) j["zoomY"] = *area.zoomY;
    if (area.condition) j["condition"] = *area.condition;
    if (area.raidId) j["raidId"] = *area.raidId;
    return j;
}

std::string stageEnemyText(const StageContent& stage) {
    return platform::dumpJson(stage.enemy);
}

// Without a boss the text is empty, not an empty JSON list.
std::string stageBossText(const StageContent& stage) {
    return stage.hasBoss() ? platform::dumpJson(stage.boss) : std::string();
}

// Each step relies on the one before: cells are interpreted only when every row has six known
// characters, and the boss's place is checked only when there is exactly one boss. A map that
// fails early returns with the problems found so far.
std::vector<std::string> checkStageMap(std::string_view map, const platform::Json& enemy,
                                       bool hasBoss) {
    std::vector<std::string> out;
    if (map.empty()) {
        out.push_back("the map is empty");
        return out;
    }
    const std::vector<std::string> rows = splitRows(map);
    bool cellsSound = true;
    for (std::size_t r = 1; r <= rows.size(); ++r) {
        const std::string& row = rows[r - 1];
        if (row.size() != 6) {
            out.push_back("row " + std::to_string(r) + " has " + std::to_string(row.size()) +
                          " cells, not 6");
            cellsSound = false;
            continue;
        }
        for (std::size_t c = 1; c <= 6; ++c) {
            const char ch = row[c - 1];
            if (ch != '0' && ch != 'b' && ch != 'B' && !isEnemyDigit(ch)) {
                out.push_back(at(r, c) + " holds '" + std::string(1, ch) +
                              "', which is no map character");
                cellsSound = false;
            }
        }
    }
    if (!cellsSound) return out;
    if (rows.size() < kStageMapMinRows) {
        out.push_back("the map has " + std::to_string(rows.size()) + " rows, fewer than " +
                      std::to_string(kStageMapMinRows));
        return out;
    }

    std::size_t bosses = 0, bossRow = 0, bossCol = 0;
    for (std::size_t r = 1; r <= rows.size(); ++r) {
        for (std::size_t c = 1; c <= 6; ++c) {
            const char ch = rows[r - 1][c - 1];
            // Written as a sum because subtracting from the unsigned row count could wrap. With 20
            // rows it holds for rows 18, 19 and 20.
            if (r + kEntryRows > rows.size() && ch != '0') {
                out.push_back(at(r, c) + " lies where the party enters and must be empty");
            }
            if (isEnemyDigit(ch) && !enemy.contains(std::string(1, ch))) {
                out.push_back(at(r, c) + " names enemy kind " + std::string(1, ch) +
                              ", which the enemy list lacks");
            }
            if (ch == 'B') {
                ++bosses;
                bossRow = r;
                bossCol = c;
            }
        }
    }
    if (!hasBoss && bosses > 0) out.push_back("the map has a boss but the stage no boss list");
    if (hasBoss && bosses == 0) out.push_back("the stage has a boss list but the map no boss");
    if (bosses > 1) out.push_back("the map has " + std::to_string(bosses) + " bosses, not one");
    if (hasBoss && bosses == 1) checkBossPlace(rows, bossRow, bossCol, out);
    return out;
}

// Text that is no object or has no id returns at once, since later messages start with the id.
// From there on problems are collected, and the area is given up at the end if there were any.
std::optional<AreaContent> parseAreaContent(std::string_view text,
                                            std::vector<std::string>& problems) {
    const auto j = platform::parseJson(text);
    if (!j || !j->is_object()) {
        problems.push_back("an area file is not a JSON object");
        return std::nullopt;
    }
    if (!isWhole(j->value("id", Json()), 1)) {
        problems.push_back("an area file has no area id");
        return std::nullopt;
    }
    AreaContent a;
    a.id = j->at("id").get<std::int64_t>();
    const std::string where = "area " + std::to_string(a.id);
    Problems areaProblems(problems, where);
    const std::size_t before = problems.size();

    const Json view = j->value("view", Json());
    if (view.is_string() && !view.get<std::string>().empty()) {
        a.view = view.get<std::string>();
    } else {
        areaProblems.add("the area has no name");
    }
    // Read before the picture and the block, because an area with a raidId may lack both.
    if (j->contains("raidId")) {
        if (isWhole(j->at("raidId"), 1)) {
            a.raidId = j->at("raidId").get<std::int64_t>();
        } else {
            areaProblems.add("the raidId is not a number");
        }
    }
    const Json img = j->value("img", Json());
    if (img.is_string()) {
        a.img = img.get<std::string>();
    } else if (!a.raidId) {
        areaProblems.add("the area has no floor art");
    }
    const Json block = j->value("block", Json());
    if (isWhole(block, 0)) {
        a.block = block.get<std::int64_t>();
    } else if (!a.raidId) {
        areaProblems.add("the area has no block picture");
    }
    a.zoomX = optionalNumber(*j, "zoomX");
    a.zoomY = optionalNumber(*j, "zoomY");
    // A zoomX of 1.5 beside a zoomY that is text is refused too, since the text reads as absent.
    if (a.zoomX.has_value() != a.zoomY.has_value()) {
        areaProblems.add("the area has one of zoomX and zoomY");
    }
    if (j->contains("condition")) {
        if (j->at("condition").is_object()) {
            a.condition = j->at("condition");
        } else {
            areaProblems.add("the condition is not an object");
        }
    }
    const Json stages = j->value("stages", Json::array());
    if (!stages.is_array()) {
        areaProblems.add("the stages are not a list");
    } else {
        for (std::size_t k = 0; k < stages.size(); ++k) {
            const int number = static_cast<int>(k + 1);
            // Stage problems go into the same list as the area's, so the comparison at the end
            // sees them. A refused stage is missing from a.stages, but then the area is refused as
            // well.
            auto stage = parseStage(stages[k], number,
                                    Problems(problems, where + " stage " + std::to_string(number)));
            if (stage) a.stages.push_back(std::move(*stage));
        }
    }
    if (a.raidId && !a.stages.empty()) areaProblems.add("a score battle's entry has no stages");
    // Compares with the count taken before the area's checks, so entries already in the caller's
    // list do not matter.
    if (problems.size() != before) return std::nullopt;
    return a;
}

StageContentLoad loadStageContent(const platform::Files& files) {
    StageContentLoad load;
    const std::string dir(kStageContentDir);
    const auto names = files.list(dir, platform::BaseDir::Resource);
    if (!names) {
        load.problems.push_back("the folder " + dir + " is missing");
    }
    // A missing folder gives an empty list here, so the loop does nothing and the problem is still
    // logged below.
    for (const std::string& name : names.value_or(std::vector<std::string>())) {
        constexpr std::string_view kSuffix = ".json";
        // The test for length also passes over a file named just ".json", which would leave no id
        // to compare.
        if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) continue;
        const std::string path = dir + "/" + name;
        const auto text = files.read(path, platform::BaseDir::Resource);
        std::vector<std::string> problems;
        auto area = text ? parseAreaContent(*text, problems) : std::nullopt;
        if (!text) problems.push_back("it cannot be read");
        const std::string stem = name.substr(0, name.size() - kSuffix.size());
        // The name must be the id in plain decimal: area 12 belongs in 12.json, and 012.json is
        // refused. This keeps two files from claiming the same area.
        if (area && std::to_string(area->id) != stem) {
            problems.push_back("it holds area " + std::to_string(area->id));
            area.reset();
        }
        if (area) load.areas.emplace(area->id, std::move(*area));
        for (const std::string& p : problems) load.problems.push_back(path + ": " + p);
    }
    for (const std::string& p : load.problems) {
        platform::Log::get().once(platform::LogLevel::Warn, "stage-content:" + p,
                                  "stage content left out: " + p);
    }
    return load;
}

}  // namespace game

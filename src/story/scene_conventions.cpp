/*
 * Checks an authored scene against the house rules for backdrop, pictures, motions and text, and
 * returns the faults as lines of text instead of stopping at the first. A ConventionChecker walks
 * the steps in order and remembers which slots hold a picture, so whether a step is right depends
 * on the steps before it. The text rules stand apart in checkSceneText, which the walk calls for
 * steps that are not silent and which can also be used alone.
 */
#include "story/scene_conventions.h"

#include <cmath>
#include <regex>
#include <set>

#include "core/text_utils.h"
#include "story/scene_script.h"

namespace game {

namespace {

using platform::Json;

constexpr int kTiles = 7;
constexpr std::size_t kMaxLine = 49;
constexpr std::size_t kMaxLines = 4;
constexpr std::string_view kNameWord = "mastersname";

// An absent parameter reaches this as null and so counts as not near. The tolerance absorbs
// floating-point rounding.
bool near(const Json& v, double want) {
    return v.is_number() && std::abs(v.get<double>() - want) < 1e-9;
}

// Accepts exactly bg_1 to bg_7: the length test shuts out bg_10, and '1' + 7 is '8', the first
// digit refused.
bool isTile(const std::string& name) {
    return name.size() == 4 && name.rfind("bg_", 0) == 0 && name[3] >= '1' &&
           name[3] < '1' + kTiles;
}

bool allowedImage(const std::string& file) {
    static const std::regex allowed(
        "document/map/([1-9]|1[0-4])/tile_1|document/chara_b/[0-9]+|document/mob/[1-3]|"
        "document/weapon/[0-9]+_[0-9]+|document/map/block/[0-9]+|navi/[1-6]|battle/deepest|"
        "home/atb");
    return std::regex_match(file, allowed);
}

bool isFigure(const std::string& file) {
    return file.rfind("navi/", 0) == 0 || file.rfind("document/chara_b/", 0) == 0;
}

const Json* paramsOf(const Json& entry) {
    if (entry.contains("params")) return &entry["params"];
    if (entry.contains("p")) return &entry["p"];
    return nullptr;
}

// A missing or non-array field yields the shared empty array, so callers can loop without a test.
// Both branches are lvalues of one type, so the reference binds without a copy.
const Json& listOf(const Json& step, const char* field) {
    static const Json empty = Json::array();
    return step.contains(field) && step[field].is_array() ? step[field] : empty;
}

class ConventionChecker {
  public:
    ConventionChecker(std::string_view key, const ArtPaths& art) : art_(art) {
        area_ = sceneKeyArea(key);
        if (area_ < 0) problems_.push_back("the key " + std::string(key) + " names no area");
        // Areas from 2000 up follow the looser key rules. A key without an area is reported, yet
        // the scene is still checked.
        sub_ = area_ >= 2000;
    }

    std::vector<std::string> run(const Json& steps) {
        const auto formFaults = checkAdvSteps(steps, art_);
        problems_.insert(problems_.end(), formFaults.begin(), formFaults.end());
        if (!steps.is_array()) return problems_;
        if (steps.empty()) problems_.push_back("the scene has no steps");
        for (const Json& step : steps) {
            // Counted before the object test, so the number in a fault is the step's place in the
            // list, from 1, even after an entry that is no object.
            ++step_;
            if (step.is_object()) checkStep(step);
        }
        return problems_;
    }

  private:
    void fault(const std::string& what) {
        problems_.push_back("step " + std::to_string(step_) + ": " + what);
    }

    void checkBackdrop(const Json& newimg) {
        // The checks below read entries 0 to 6, so a shorter list has to leave here.
        if (newimg.size() < kTiles) {
            fault("the first step does not lay the seven backdrop tiles");
            return;
        }
        const std::string file = newimg[0].value("file", "");
        static const std::regex tileFile("document/map/([0-9]+)/tile_1");
        std::smatch m;
        if (!std::regex_match(file, m, tileFile)) {
            fault("the backdrop is not a map tile: " + file);
            return;
        }
        const int map = std::stoi(m[1]);
        // An area below 1000 must show its own map, so area 3 needs map 3; area 10 may also use
        // map 11. Other areas may use any map from 1 to 10.
        const bool mapFits =
            area_ < 1000 ? (map == area_ || (area_ == 10 && map == 11)) : (map >= 1 && map <= 10);
        if (!mapFits)
            fault("the backdrop's map " + std::to_string(map) + " does not suit the area");
        // Tiles are stacked 76.5 apart: tile 1 at y 0, tile 2 at 76.5, tile 7 at 459. A size of 5
        // together with the five value tests means no further parameter is allowed.
        for (int k = 1; k <= kTiles; ++k) {
            const Json& e = newimg[k - 1];
            const Json* p = paramsOf(e);
            const bool laid =
                e.value("name", "") == "bg_" + std::to_string(k) && e.value("file", "") == file &&
                p && p->size() == 5 && near(p->value("x", Json()), 160) &&
                near(p->value("y", Json()), 76.5 * (k - 1)) &&
                near(p->value("xScale", Json()), 0.625) &&
                near(p->value("yScale", Json()), 0.625) && near(p->value("alpha", Json()), 1);
            if (!laid) fault("backdrop tile " + std::to_string(k) + " is not laid as the others");
        }
    }

    void checkKeyForms(const Json& step) {
        // Ordinary scenes must write out all five fields and use long keys. The others may leave
        // fields out and must use short keys in transition, while newimg takes either form.
        if (!sub_) {
            for (const char* field : {"del", "newimg", "transition", "pos", "text"}) {
                if (!step.contains(field)) fault(std::string("the step leaves out ") + field);
            }
        }
        for (const char* field : {"newimg", "transition"}) {
            for (const Json& e : listOf(step, field)) {
                const bool shortKeys = e.contains("p") || e.contains("m");
                const bool longKeys = e.contains("params") || e.contains("macro");
                if (!sub_ && shortKeys) fault(std::string(field) + " uses a short key");
                if (sub_ && std::string(field) == "transition" && longKeys) {
                    fault("transition uses a long key");
                }
            }
        }
    }

    void checkPicture(const Json& e) {
        const std::string name = e.value("name", ""), file = e.value("file", "");
        if (!allowedImage(file)) fault("the picture " + file + " is not one of the scene images");
        const Json* p = paramsOf(e);
        if (isTile(name) && step_ > 1) fault("the tile " + name + " is replaced");
        // Without params an entry can only swap the picture of a filled slot. The name is recorded
        // even after a fault, so later transitions on it are not reported as well.
        if (!p) {
            if (!slots_.count(name))
                fault("newimg \"" + name + "\" without params on an empty slot");
            slots_.insert(name);
            return;
        }
        if (sub_ && name == "navi" && slots_.count(name)) {
            fault("the guide's picture changes with params");
        }
        if (isFigure(file)) {
            if (!p->contains("xScale") ||
                !(near((*p)["xScale"], 0.75) || near((*p)["xScale"], -0.75))) {
                fault("the figure " + name + " does not stand at xScale 0.75 or -0.75");
            }
            if (p->contains("yScale")) fault("the figure " + name + " sets yScale");
        }
        // A figure new to its slot after step 1 must start out of sight: x -70 passes, x -69 needs
        // alpha 0. Left-out values count as x 160, y 280 and alpha 1, which is on stage and
        // visible.
        if (step_ > 1 && !slots_.count(name)) {
            const double x = p->value("x", 160.0), y = p->value("y", 280.0);
            const bool off = x <= -70 || x >= 370 || y <= -200;
            if (!off && !near(p->value("alpha", Json(1)), 0)) {
                fault("the figure " + name + " enters on the stage, not from off it or alpha 0");
            }
        }
        slots_.insert(name);
    }

    void checkMotion(const Json& e, bool silentAuto) {
        const std::string name = e.value("name", "");
        if (!slots_.count(name))
            fault("transition names the slot \"" + name + "\", which holds no picture");
        if (!isTile(name)) return;
        const Json* p = paramsOf(e);
        // A tile's transition may hold alpha and time alone; one without params is reported as
        // moved too.
        bool alphaOnly = p && p->is_object();
        if (alphaOnly) {
            for (const auto& [k, v] : p->items())
                alphaOnly = alphaOnly && (k == "alpha" || k == "time");
        }
        if (!alphaOnly) fault("the tile " + name + " is moved");
        // Tiles fade only in a blackout or the closing fade, both silent stagings.
        if (!silentAuto) fault("the tile " + name + " fades in a step with a line");
    }

    void checkStep(const Json& step) {
        checkKeyForms(step);
        // Removal, new pictures, then motions: a slot emptied and refilled in one step counts as a
        // fresh entrance, and a transition may name a picture this same step brings in.
        for (const Json& e : listOf(step, "del")) {
            const std::string name = e.value("name", "");
            if (isTile(name)) fault("the tile " + name + " is removed");
            slots_.erase(name);
        }
        const Json& newimg = listOf(step, "newimg");
        if (step_ == 1) checkBackdrop(newimg);
        for (const Json& e : newimg) checkPicture(e);
        const std::string text = step.contains("text") && step["text"].is_string()
                                     ? step["text"].get<std::string>()
                                     : std::string();
        if (!step.contains("text")) fault("the step has no text");
        const bool autoGo = step.value("auto", false);
        for (const Json& e : listOf(step, "transition")) checkMotion(e, autoGo && text == " ");
        // A single space marks a silent step, which must advance by itself and have no pos
        // entries. Other text, including a missing one taken as empty, goes to the text rules.
        if (text == " ") {
            if (!autoGo) fault("a silent step does not go on by itself");
            if (!listOf(step, "pos").empty()) fault("a silent step has a tail");
        } else {
            for (const std::string& p : checkSceneText(text)) fault(p);
        }
    }

    const ArtPaths& art_;
    int area_ = -1;
    bool sub_ = false;
    int step_ = 0;
    // Names of the slots holding a picture at this point of the walk.
    std::set<std::string> slots_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> checkSceneText(std::string_view text) {
    std::vector<std::string> problems;
    const auto speeches = split(text, "\n\n");
    if (speeches.size() > 2) problems.push_back("the text holds more than two speeches");
    for (const std::string& speech : speeches) {
        auto lines = split(speech, "\n");
        const std::string& first = lines.front();
        // Each full-width bracket takes three bytes in UTF-8, so more than 6 bytes means the label
        // has something between them.
        const bool labelled = first.rfind("［", 0) == 0 && first.size() > 6 &&
                              first.compare(first.size() - 3, 3, "］") == 0;
        if (labelled) {
            if (first.find(kNameWord) != std::string::npos) {
                problems.push_back("the name placeholder stands in the label " + first);
            }
            // The label does not count towards the limit: a label with four lines under it passes,
            // with five it fails.
            lines.erase(lines.begin());
        } else if (speeches.size() > 1) {
            problems.push_back("a speech of two has no label line");
        } else if (first.find_first_of("[]") != std::string::npos) {
            problems.push_back("a label line is not written ［label］: " + first);
        }
        if (lines.empty() || lines.size() > kMaxLines) {
            problems.push_back("a speech of " + std::to_string(lines.size()) + " lines");
        }
        for (const std::string& line : lines) {
            if (line.empty()) problems.push_back("an empty line inside a speech");
            if (utf8len(line) > kMaxLine) problems.push_back("the line is too long: " + line);
            // The placeholder is accepted only in the lines under a label, not in the label or in
            // unlabelled text.
            if (!labelled && line.find(kNameWord) != std::string::npos) {
                problems.push_back("the name placeholder stands outside a speech: " + line);
            }
        }
    }
    return problems;
}

std::vector<std::string> checkSceneConventions(std::string_view key, const Json& steps,
                                               const ArtPaths& art) {
    // A new checker for each scene, so slots and step numbers never carry over from another.
    return ConventionChecker(key, art).run(steps);
}

}  // namespace game

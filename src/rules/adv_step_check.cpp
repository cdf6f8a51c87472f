/*
 * Walks a scene's steps in order and gathers a line for each fault, so one run can report many.
 * Each field's form is checked on its own, but the names that hold a picture are carried from step
 * to step, which lets a later step be judged by what earlier ones put up or took down. A checker
 * therefore serves a single run. The set of picture paths it compares against is read from the
 * manifest text by a separate function.
 */
#include "rules/adv_step_check.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <sstream>

namespace game {

namespace {

using platform::Json;

constexpr std::array kPictureProperties{"x", "y", "xScale", "yScale", "alpha", "rotation"};
constexpr std::array kMacros{"jump", "turn", "shake", "rev"};

template <typename List>
bool isOneOf(const std::string& key, const List& list) {
    // The lists hold C strings, but comparing them with a std::string compares the text, not the
    // pointers.
    return std::find(list.begin(), list.end(), key) != list.end();
}

class SceneChecker {
  public:
    explicit SceneChecker(const ArtPaths& art) : art_(art) {}

    std::vector<std::string> run(const Json& steps) {
        if (!steps.is_array()) {
            problems_.push_back("the scene is not a list of steps");
            return problems_;
        }
        for (const Json& step : steps) {
            // Counted before the check, so faults of the first step say "step 1".
            ++step_;
            checkStep(step);
        }
        return problems_;
    }

  private:
    void fault(const std::string& what) {
        problems_.push_back("step " + std::to_string(step_) + ": " + what);
    }

    // Reports the fields outside the allowed set; false when the value is no record at all.
    bool fieldsOf(const Json& record, std::initializer_list<const char*> allowed,
                  const std::string& where) {
        // Only a value that is no record stops the caller. An unknown field is reported and still
        // gives true, so the known fields of the same record are checked too.
        if (!record.is_object()) {
            fault(where + " is not a record");
            return false;
        }
        for (const auto& [key, value] : record.items()) {
            if (!isOneOf(key, allowed)) fault(where + " has the unknown field \"" + key + "\"");
        }
        return true;
    }

    const Json* list(const Json& step, const char* field) {
        // A missing list is allowed and gives nullptr silently; one of the wrong form is reported
        // first. Callers skip the field in both cases.
        if (!step.contains(field)) return nullptr;
        const Json& value = step[field];
        if (!value.is_array()) {
            fault(std::string(field) + " is not a list");
            return nullptr;
        }
        return &value;
    }

    // The entry's name, or empty (reported) when it has none.
    std::string nameOf(const Json& entry, const std::string& where) {
        if (entry.contains("name") && entry["name"].is_string()) return entry["name"];
        fault(where + " has no name");
        return {};
    }

    void checkProperties(const Json& params, bool withTime, const std::string& where) {
        if (!params.is_object()) {
            fault(where + " params is not a record");
            return;
        }
        for (const auto& [key, value] : params.items()) {
            // "time" is accepted only where the caller asks for it: a transition may carry it,
            // while in a newimg entry it counts as an unknown field.
            if (!isOneOf(key, kPictureProperties) && !(withTime && key == "time")) {
                fault(where + " params has the unknown field \"" + key + "\"");
            } else if (!value.is_number()) {
                fault(where + " params " + key + " is not a number");
            }
        }
    }

    // The short form p stands for params (and m for macro); an entry gives one or the other.
    const Json* either(const Json& entry, const char* longKey, const char* shortKey,
                       const std::string& where) {
        // When both forms are present the fault is reported once and the long one is checked
        // further. The result points into the entry, so it is valid only as long as the entry is.
        const bool hasLong = entry.contains(longKey), hasShort = entry.contains(shortKey);
        if (hasLong && hasShort) fault(where + " has both " + longKey + " and " + shortKey);
        if (hasLong) return &entry[longKey];
        if (hasShort) return &entry[shortKey];
        return nullptr;
    }

    void checkStep(const Json& step) {
        if (!fieldsOf(step, {"del", "newimg", "color", "transition", "pos", "text", "auto"},
                      "the step")) {
            return;
        }
        if (step.contains("text") && !step["text"].is_string()) fault("text is not a text");
        if (step.contains("auto") && !step["auto"].is_boolean()) fault("auto is not true or false");

        // The order of these blocks matters: del empties slots before newimg fills them, and pos
        // comes last. A tail may thus name a picture put up in its own step, but not one deleted
        // there unless newimg sets it again.
        if (const Json* del = list(step, "del")) {
            for (const Json& entry : *del) {
                if (!fieldsOf(entry, {"name"}, "a del entry")) continue;
                // Deleting a name that holds nothing is no fault. An entry without a name gives an
                // empty string, which is never in the set, so the erase does nothing.
                slots_.erase(nameOf(entry, "a del entry"));
            }
        }
        if (const Json* newimg = list(step, "newimg")) {
            for (const Json& entry : *newimg) checkPicture(entry);
        }
        if (const Json* color = list(step, "color")) {
            for (const Json& entry : *color) checkTint(entry);
        }
        if (const Json* transition = list(step, "transition")) {
            for (const Json& entry : *transition) checkMotion(entry);
        }
        if (const Json* pos = list(step, "pos")) {
            for (const Json& entry : *pos) checkTail(entry);
        }
    }

    void checkPicture(const Json& entry) {
        if (!fieldsOf(entry, {"name", "file", "params", "p"}, "a newimg entry")) return;
        const std::string name = nameOf(entry, "a newimg entry");
        if (!entry.contains("file") || !entry["file"].is_string()) {
            fault("newimg \"" + name + "\" has no file");
        } else {
            // The file "navi/1" becomes "image/navi/1.png", the form in which the manifest's paths
            // are compared.
            const std::string path = "image/" + entry["file"].get<std::string>() + ".png";
            if (!art_.count(path)) {
                fault("newimg \"" + name + "\" shows " + path +
                      ", which the art manifest does not make");
            }
        }
        if (const Json* params = either(entry, "params", "p", "newimg \"" + name + "\"")) {
            checkProperties(*params, false, "newimg \"" + name + "\"");
        }
        // The slot counts as filled even when its file was faulted above, so one bad picture does
        // not also raise a fault for every tail that names it.
        if (!name.empty()) slots_.insert(name);
    }

    void checkTint(const Json& entry) {
        if (!fieldsOf(entry, {"name", "params"}, "a color entry")) return;
        const std::string name = nameOf(entry, "a color entry");
        const Json* params = entry.contains("params") ? &entry["params"] : nullptr;
        // The tests run left to right: presence, list, length, then the values. Missing params
        // therefore end in the same fault as a wrong count, and both 0 and 255 are accepted.
        const bool fourValues =
            params && params->is_array() && params->size() == 4 &&
            std::all_of(params->begin(), params->end(), [](const Json& v) {
                return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 255;
            });
        if (!fourValues) fault("color \"" + name + "\" params is not four values from 0 to 255");
    }

    void checkMotion(const Json& entry) {
        if (!fieldsOf(entry, {"name", "params", "p", "macro", "m"}, "a transition entry")) return;
        // The name is looked up once and kept in the prefix, so a nameless entry is reported once
        // and its further faults read transition "".
        const std::string where = "transition \"" + nameOf(entry, "a transition entry") + "\"";
        const Json* params = either(entry, "params", "p", where);
        const Json* macro = either(entry, "macro", "m", where);
        if (params) checkProperties(*params, true, where);
        if (macro && !(macro->is_string() && isOneOf(macro->get<std::string>(), kMacros))) {
            fault(where + " has the unknown macro " + macro->dump());
        }
        // Either one is enough, and an entry may have both.
        if (!params && !macro) fault(where + " has neither params nor a macro");
    }

    void checkTail(const Json& entry) {
        if (!fieldsOf(entry, {"name", "x"}, "a pos entry")) return;
        // With an x the entry is judged by that alone: it needs no name, and a name given beside
        // it is not looked up.
        if (entry.contains("x")) {
            if (!entry["x"].is_number()) fault("a pos entry's x is not a number");
            return;
        }
        const std::string name = nameOf(entry, "a pos entry");
        // An empty name was already reported by nameOf, so it gets no second fault.
        if (!name.empty() && !slots_.count(name)) {
            fault("pos names the slot \"" + name + "\", which holds no picture");
        }
    }

    // Held by reference, so the caller's set must outlive the checker; checkAdvSteps runs it
    // within one call.
    const ArtPaths& art_;
    std::set<std::string> slots_;  // the names holding a picture
    std::vector<std::string> problems_;
    int step_ = 0;
};

}  // namespace

ArtPaths artManifestPaths(std::string_view manifest) {
    ArtPaths paths;
    std::istringstream in{std::string(manifest)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, path;
        fields >> kind >> path;
        if (kind != "digits") {
            paths.insert(path);
            continue;
        }
        // A digit set names one file per character: prefix + character + ".png".
        std::string width, height, colour, chars;
        // Width, height and colour are read only to reach the characters. Those must stand
        // together, as reading stops at white space: prefix "image/n" with "01" gives
        // "image/n0.png" and "image/n1.png".
        fields >> width >> height >> colour >> chars;
        for (char c : chars) paths.insert(path + c + ".png");
    }
    return paths;
}

std::vector<std::string> checkAdvSteps(const Json& steps, const ArtPaths& art) {
    return SceneChecker(art).run(steps);
}

}  // namespace game

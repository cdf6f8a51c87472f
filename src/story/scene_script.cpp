/*
 * Turns the compact line form of the authored scenes into the JSON steps that the story player
 * takes. readSceneScript hands the text to a fresh Reader, which goes through it line by line: a
 * scene head resets the slots, a name line sets a label, and a step line inside a scene becomes
 * one JSON step. The operations of a step run before its text is built, because the labels come
 * from the tails they set. The slots remember where the pictures stand from step to step, so the
 * order of lines matters. A fault is recorded with its line number and reading goes on.
 */
#include "story/scene_script.h"

#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "core/text_utils.h"

namespace game {

namespace {

using platform::Json;

// Seven tiles 76.5 apart give y values from 0 to 459.
constexpr int kTiles = 7;
constexpr double kTileStep = 76.5;
constexpr double kTileScale = 0.625;
constexpr double kFigureScale = 0.75;
constexpr int kStagingTime = 500;

std::string trim(std::string_view s) {
    return std::string(trimmed(s));
}

// The whole text has to be a number: "12" gives 12, while "12px" and an empty text give nothing.
std::optional<double> number(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Whole values are stored as integers, so the third tile's y is written 153 and the second's stays
// 76.5.
Json num(double v) {
    if (v == static_cast<int>(v)) return static_cast<int>(v);
    return v;
}

// A shorthand counts only when nothing but digits and underscores follow its prefix. So "w12_3"
// becomes "document/weapon/12_3", while "navi/3" does not match "n" and passes through unchanged.
std::string expandFile(const std::string& f) {
    auto digitsAfter = [&](std::string_view prefix) {
        return f.size() > prefix.size() && f.compare(0, prefix.size(), prefix) == 0 &&
               f.find_first_not_of("0123456789_", prefix.size()) == std::string::npos;
    };
    if (digitsAfter("mob")) return "document/mob/" + f.substr(3);
    if (digitsAfter("blk")) return "document/map/block/" + f.substr(3);
    if (digitsAfter("n")) return "navi/" + f.substr(1);
    if (digitsAfter("c")) return "document/chara_b/" + f.substr(1);
    if (digitsAfter("w")) return "document/weapon/" + f.substr(1);
    if (f == "deep") return "battle/deepest";
    return f;
}

struct Slot {
    Json params = Json::object();  // where the picture stands now
};

// Good for one run: run() moves the result out, and the line count and labels are not reset.
class Reader {
  public:
    SceneScript run(std::string_view text) {
        std::istringstream in{std::string(text)};
        std::string line;
        while (std::getline(in, line)) {
            // Counted before blanks and comments are skipped, so that problems name the line as an
            // editor shows it.
            ++line_;
            const std::string t = trim(line);
            // A line that starts with # is dropped here as a comment, so a tint cannot be the
            // first operation of a step.
            if (t.empty() || t[0] == '#') continue;
            if (t.rfind("== ", 0) == 0) {
                startScene(t.substr(3));
            } else if (t.rfind("name ", 0) == 0) {
                std::istringstream f(t.substr(5));
                std::string slot, label;
                f >> slot >> label;
                if (label.empty()) fault("a name line needs a slot and a label");
                labels_[slot] = label;
            } else if (!scene_) {
                fault("a step before the first scene");
            } else {
                step(t);
            }
        }
        return std::move(out_);
    }

  private:
    void fault(const std::string& what) {
        out_.problems.push_back("line " + std::to_string(line_) + ": " + what);
    }

    // A faulty head is reported but still opens its scene, so the steps below it are not reported
    // as well for having no scene. The slots start empty, while the labels carry over from scene
    // to scene.
    void startScene(const std::string& head) {
        std::istringstream f(head);
        std::string key, map;
        f >> key >> map;
        if (key.empty() || !number(map)) fault("a scene needs a key and a map number");
        out_.scenes.push_back({key, Json::array()});
        // Adding a scene can move the vector's elements, so the pointer is taken again after each
        // push.
        scene_ = &out_.scenes.back();
        // A key without a readable area id gives -1 and so takes the long form of the main areas.
        sub_ = sceneKeyArea(key) >= 2000;
        map_ = map;
        slots_.clear();
        order_.clear();
    }

    Json& slotParams(const std::string& name) { return slots_[name].params; }

    // A slot filled again keeps its old place in order_; only a new name goes to the end.
    void hold(const std::string& name, Json params) {
        if (!slots_.count(name)) order_.push_back(name);
        slots_[name].params = std::move(params);
    }

    // Both containers have to lose the name together, or allTo would go on fading a slot that
    // holds nothing.
    void drop(const std::string& name) {
        slots_.erase(name);
        std::erase(order_, name);
    }

    // Merges the target values into the slot before params is moved away, so that a later change
    // of picture starts from where the motion ended. The time belongs to the motion alone and is
    // not remembered.
    Json motion(const std::string& name, Json params) {
        for (const auto& [k, v] : params.items()) {
            if (k != "time") slotParams(name)[k] = v;
        }
        return Json{{"name", name}, {sub_ ? "p" : "params", std::move(params)}};
    }

    // "rev" also flips the sign of the remembered xScale, 0.75 to -0.75, so a later change of
    // picture in a main area keeps the new facing. The other movements leave the slot as it was.
    Json macro(const std::string& name, const std::string& m) {
        if (m == "rev" && slots_.count(name) && slotParams(name).contains("xScale")) {
            slotParams(name)["xScale"] = -slotParams(name)["xScale"].get<double>();
        }
        return Json{{"name", name}, {sub_ ? "m" : "macro", m}};
    }

    // What the operations of one line gather before step() writes the JSON. The speakers are kept
    // in the order of their tails, since the first speech takes the first tail's label and the
    // second speech the second's.
    struct Step {
        Json del = Json::array(), newimg = Json::array(), color = Json::array(),
             transition = Json::array(), pos = Json::array();
        std::vector<std::string> speakers;
        bool autoGo = false;
    };

    // The tiles are held like any other slot, which is why blackout, return and fadeout reach them
    // too.
    void backdrop(Step& s) {
        for (int k = 1; k <= kTiles; ++k) {
            Json p{{"x", 160},
                   {"y", num(kTileStep * (k - 1))},
                   {"xScale", kTileScale},
                   {"yScale", kTileScale},
                   {"alpha", 1}};
            const std::string name = "bg_" + std::to_string(k);
            s.newimg.push_back(
                {{"name", name}, {"file", "document/map/" + map_ + "/tile_1"}, {"params", p}});
            hold(name, p);
        }
    }

    // Every slot, the tiles included, to one alpha.
    void allTo(Step& s, double alpha, int time) {
        for (const std::string& name : order_) {
            s.transition.push_back(motion(name, Json{{"alpha", num(alpha)}, {"time", time}}));
        }
    }

    // Decides by the first word, so the caller must pass at least one. A false result means that
    // nothing was added and the words are to be read as single operations.
    bool staging(Step& s, const std::vector<std::string>& words) {
        const std::string& w = words[0];
        if (w == "dim" || w == "undim") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                s.transition.push_back(motion(
                    words[i], Json{{"alpha", w == "dim" ? 0.25 : 1.0}, {"time", kStagingTime}}));
            }
        } else if (w == "blackout" || w == "return") {
            allTo(s, w == "blackout" ? 0 : 1, kStagingTime);
        } else if (w == "fadeout") {
            int time = kStagingTime;
            // A time that is no number falls back to 500 ms without a fault.
            if (words.size() > 1) time = static_cast<int>(number(words[1]).value_or(kStagingTime));
            allTo(s, 0, time);
        } else {
            return false;
        }
        s.autoGo = true;
        return true;
    }

    // Cuts the operation at "=" and "@": "+a=c12@80,200,-" puts "document/chara_b/12" into slot a
    // at x 80, y 200 with xScale -0.75. Without a readable x and y no picture is added, but an
    // unknown option is only reported and the picture still goes in.
    void picture(Step& s, const std::string& op) {
        const auto eq = op.find('='), at = op.find('@');
        if (eq == std::string::npos || at == std::string::npos || at < eq) {
            fault("cannot read the picture " + op);
            return;
        }
        const std::string name = op.substr(1, eq - 1);
        const std::string file = expandFile(op.substr(eq + 1, at - eq - 1));
        const auto fields = split(op.substr(at + 1), ",");
        Json p = Json::object();
        if (fields.size() < 2 || !number(fields[0]) || !number(fields[1])) {
            fault("the picture " + op + " needs x,y");
            return;
        }
        p["x"] = num(*number(fields[0]));
        p["y"] = num(*number(fields[1]));
        p["xScale"] = kFigureScale;
        for (std::size_t i = 2; i < fields.size(); ++i) {
            const std::string& f = fields[i];
            if (f == "-") {
                p["xScale"] = -kFigureScale;
            } else if (f.size() > 1 && (f[0] == 'a' || f[0] == 'r') && number(f.substr(1))) {
                p[f[0] == 'a' ? "alpha" : "rotation"] = num(*number(f.substr(1)));
            } else {
                fault("unknown picture option " + f + " in " + op);
            }
        }
        s.newimg.push_back({{"name", name}, {"file", file}, {"params", p}});
        hold(name, p);
    }

    // The slot's params stay as they are. A main area repeats them in full from what hold, motion
    // and macro have remembered; a sub area sends only the name and the file.
    void change(Step& s, const std::string& op) {
        const auto eq = op.find('=');
        if (eq == std::string::npos) {
            fault("cannot read the change " + op);
            return;
        }
        const std::string name = op.substr(1, eq - 1);
        const std::string file = expandFile(op.substr(eq + 1));
        if (!slots_.count(name)) fault("the change " + op + " names an empty slot");
        Json entry{{"name", name}, {"file", file}};
        if (!sub_) entry["params"] = slotParams(name);
        s.newimg.push_back(std::move(entry));
    }

    // Reads the fields after the colon one by one: ">a:40,t300" moves slot a to x 40 in 300 ms. An
    // unknown field is reported and the others still apply.
    void move(Step& s, const std::string& op) {
        const auto colon = op.find(':');
        if (colon == std::string::npos) {
            fault("cannot read the motion " + op);
            return;
        }
        const std::string name = op.substr(1, colon - 1);
        Json p = Json::object();
        for (const std::string& f : split(op.substr(colon + 1), ",")) {
            static const std::map<char, const char*> keys{
                {'x', "x"}, {'y', "y"}, {'a', "alpha"}, {'t', "time"}, {'r', "rotation"}};
            // Tried before the letter keys, so a bare "-20" is an x as well.
            if (number(f)) {
                p["x"] = num(*number(f));
            } else if (f.size() > 1 && keys.count(f[0]) && number(f.substr(1))) {
                p[keys.at(f[0])] = num(*number(f.substr(1)));
            } else {
                fault("unknown motion field " + f + " in " + op);
            }
        }
        s.transition.push_back(motion(name, p));
    }

    void operation(Step& s, const std::string& op) {
        static const std::map<char, const char*> accents{
            {'^', "jump"}, {'!', "shake"}, {'~', "turn"}};
        switch (op[0]) {
            case '+':
                picture(s, op);
                return;
            case '%':
                change(s, op);
                return;
            case '>':
                move(s, op);
                return;
            case '-':
                s.del.push_back({{"name", op.substr(1)}});
                // Forgetting the slot keeps later fades off it, and a picture put there again
                // joins the end of the order.
                drop(op.substr(1));
                return;
            case '#':
                s.color.push_back({{"name", op.substr(1)}, {"params", {50, 50, 50, 255}}});
                return;
            case '&':
                s.autoGo = true;
                return;
            case '@': {
                std::string name = op.substr(1);
                // A lone "@" leaves an empty name, on which back() must not be called.
                const char last = name.empty() ? 0 : name.back();
                // The accent has to come off before the name is used: "@a^" gives a tail at slot a
                // and a jump of a.
                if (accents.count(last)) name.pop_back();
                s.pos.push_back({{"name", name}});
                s.speakers.push_back(name);
                if (accents.count(last)) s.transition.push_back(macro(name, accents.at(last)));
                return;
            }
            default:
                break;
        }
        const auto dot = op.find('.');
        if (dot != std::string::npos) {
            s.transition.push_back(macro(op.substr(0, dot), op.substr(dot + 1)));
            return;
        }
        fault("unknown operation " + op);
    }

    // The label comes from the brackets if there are any, otherwise from the tail with the same
    // index. A speech without a matching tail has no label, and a slot without a name line is
    // reported and its text kept.
    std::string speech(const std::string& raw, const std::vector<std::string>& speakers,
                       std::size_t index) {
        std::string body = trim(raw);
        std::string label;
        if (!body.empty() && body[0] == '[') {
            const auto close = body.find(']');
            label = body.substr(1, close - 1);
            body = trim(body.substr(close + 1));
            // The label already ends with a line break, so one "/" right behind the bracket is
            // dropped to avoid an empty line.
            if (!body.empty() && body[0] == '/') body.erase(0, 1);
            if (label.empty()) return replaceSlashes(body);
        } else if (index < speakers.size()) {
            const auto found = labels_.find(speakers[index]);
            if (found == labels_.end()) {
                fault("no label for the slot " + speakers[index]);
            } else {
                label = found->second;
            }
        }
        if (label.empty()) return replaceSlashes(body);
        return "［" + label + "］\n" + replaceSlashes(body);
    }

    static std::string replaceSlashes(std::string s) {
        for (auto& c : s) {
            if (c == '/') c = '\n';
        }
        return s;
    }

    void step(const std::string& line) {
        const auto bar = line.find('|');
        const std::string ops = trim(line.substr(0, bar));
        Step s;
        // Has to come before the operations: the tiles then lead newimg and the slot order, and a
        // fade in the very first step finds them.
        if (scene_->steps.empty()) backdrop(s);
        std::istringstream f(ops);
        std::vector<std::string> words;
        for (std::string w; f >> w;) words.push_back(w);
        if (words.empty() || !staging(s, words)) {
            for (const auto& w : words) operation(s, w);
        }
        // A silent step carries one blank as its text.
        std::string text = " ";
        if (bar != std::string::npos && !trim(line.substr(bar + 1)).empty()) {
            // Splits the text into speeches: with "@a @b | Hi || Oh" the first takes the label of
            // a and the second that of b, with an empty line between them.
            const auto parts = split(line.substr(bar + 1), "||");
            text.clear();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i) text += "\n\n";
                text += speech(parts[i], s.speakers, i);
            }
        } else {
            s.autoGo = true;  // a silent step goes on by itself
        }
        Json out = Json::object();
        // Only a sub area may leave out an empty del or newimg. Transition, pos and text are
        // written for both kinds, color and auto only when they are set.
        if (!sub_ || !s.del.empty()) out["del"] = std::move(s.del);
        if (!sub_ || !s.newimg.empty()) out["newimg"] = std::move(s.newimg);
        if (!s.color.empty()) out["color"] = std::move(s.color);
        out["transition"] = std::move(s.transition);
        out["pos"] = std::move(s.pos);
        out["text"] = text;
        if (s.autoGo) out["auto"] = true;
        scene_->steps.push_back(std::move(out));
    }

    SceneScript out_;
    AuthoredScene* scene_ = nullptr;
    bool sub_ = false;
    std::string map_;
    // The map sorts by name, so order_ is kept beside it to give fades the order of first filling.
    std::map<std::string, Slot> slots_;
    std::vector<std::string> order_;  // held slots in the order they were first filled
    std::map<std::string, std::string> labels_;
    int line_ = 0;
};

}  // namespace

// A new Reader for each text keeps labels and line numbers from leaking between files.
SceneScript readSceneScript(std::string_view text) {
    return Reader().run(text);
}

// The whole id part must be a number: "stage_7_2" is cut at the underscore and gives 7, whereas
// "area_7_2" is not cut and gives -1.
int sceneKeyArea(std::string_view key) {
    std::string_view rest;
    if (key.rfind("area_", 0) == 0) {
        rest = key.substr(5);
    } else if (key.rfind("stage_", 0) == 0) {
        rest = key.substr(6);
        rest = rest.substr(0, rest.find('_'));
    } else {
        return -1;
    }
    int id = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (ec != std::errc() || end != rest.data() + rest.size()) return -1;
    return id;
}

}  // namespace game

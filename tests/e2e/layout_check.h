#pragma once

// What a player would call drawn wrongly, read from the driver's scene dump:
// - a text off the stage, across the edge of the top-most panel under it, or outside the message
// window
//   or popup window of its sheet with no panel under it;
// - a text under the HUD's bars while they take touches, or a text or picture-font number
//   covered by a picture (or a text over a picture-font number) of another group;
// - a picture of a message window away from its frame (but for an arrow pointing out of it);
// - two buttons on one spot, or a tap area over a button;
// - a picture that did not load.
// A sheet is what lies above a window frame or a full-stage veil: what is below it belongs to
// the screen underneath. Rows of a scrolling list may lie off the stage or under a header, and
// a line wider than the stage is a ticker running across it.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e::layout {

using Json = nlohmann::json;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static Box of(const Json& a) {
        if (!a.is_array() || a.size() != 4) return {};
        return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>()};
    }
    double w() const { return x1 - x0; }
    double h() const { return y1 - y0; }
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
    bool holds(double x, double y, double margin = 0) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
    bool within(const Box& o, double tolerance) const {
        return x0 >= o.x0 - tolerance && y0 >= o.y0 - tolerance && x1 <= o.x1 + tolerance &&
               y1 <= o.y1 + tolerance;
    }
    // The overlap is wider and taller than the margin.
    bool meets(const Box& o, double margin) const {
        return std::min(x1, o.x1) - std::max(x0, o.x0) > margin &&
               std::min(y1, o.y1) - std::max(y0, o.y0) > margin;
    }
    bool fullStage() const { return w() >= 300 && h() >= 400; }
};

// One object of the dump in drawing order (z), with what its parents decide of it.
struct Node {
    std::size_t z = 0, sheet = 0;
    std::string kind, name, text, image, layer, parent;
    std::optional<std::string> scroll;  // the scrolling list it lies in
    Box box, ink;                       // ink: the glyphs of a text
    bool shown = true, loaded = true, taps = false, hitTestable = false, popup = false;
    double alpha = 1;  // with the parents' alphas
    std::string describe() const {
        std::ostringstream o;
        std::string what = !text.empty() ? text : !image.empty() ? image : name;
        std::replace(what.begin(), what.end(), '\n', '/');
        o << kind << " \"" << what << "\" (" << ink.x0 << "," << ink.y0 << ")-(" << ink.x1 << ","
          << ink.y1 << ") in " << parent;
        return o.str();
    }
};

inline bool matches(const std::string& path, const char* pattern) {
    return std::regex_search(path, std::regex(pattern));
}
inline bool isWindow(const Node& n) {
    return n.kind == "image" && matches(n.image, R"(image/ui/window_[sml]\.png$)");
}
inline bool isHudBar(const Node& n) {
    return n.kind == "image" && matches(n.image, R"(image/home/(top|bottom)_base\.png$)");
}
// What a text sits on: a plate, base, window or title picture, or an opaque rectangle taller
// than a gauge.
inline bool isPanel(const Node& n) {
    if (n.box.fullStage()) return false;
    if (n.kind == "image")
        return !isHudBar(n) &&
               matches(n.image, "(_base|base_|plate|panel|areaName|stageName|window|title)");
    return (n.kind == "rect" || n.kind == "roundedrect") && n.alpha >= 0.5 && n.box.h() > 12;
}

inline void flatten(const Json& j, bool shown, double alpha, const std::string& layer,
                    const std::string& path, std::optional<std::string> scroll,
                    std::vector<Node>& out) {
    Node n;
    n.kind = j.value("kind", "");
    n.name = j.value("name", "");
    n.text = j.value("text", "");
    n.image = j.value("image", "");
    n.layer = layer;
    n.parent = path;
    n.box = Box::of(j.value("bounds", Json()));
    n.ink = j.contains("ink") ? Box::of(j["ink"]) : n.box;
    n.shown = shown && j.value("visible", true) && j.value("alpha", 1.0) > 0;
    n.alpha = alpha * j.value("alpha", 1.0);
    n.loaded = j.value("loaded", true);
    n.taps = j.value("taps", false);
    n.hitTestable = j.value("hitTestable", false);
    const std::string here = path + "/" + (n.name.empty() ? n.kind : n.name);
    if (j.value("scrolls", false)) scroll = here;
    n.scroll = scroll;
    out.push_back(n);
    if (j.contains("children"))
        for (const auto& c : j["children"]) flatten(c, n.shown, n.alpha, layer, here, scroll, out);
}

inline std::vector<Node> nodesOf(const Json& scene) {
    std::vector<Node> out;
    if (!scene.contains("children")) return out;
    for (const auto& layer : scene["children"]) {
        const std::string name = layer.value("name", "");
        // The letterbox around the stage is not the game's drawing.
        if (name == "gameFrontFrame") continue;
        flatten(layer, true, 1, name, name, std::nullopt, out);
    }
    std::size_t sheet = 0;
    std::set<std::string> veiled;  // layers with a veil drawn so far
    for (std::size_t i = 0; i < out.size(); ++i) {
        Node& n = out[i];
        n.z = i;
        const bool veil =
            (n.kind == "rect" || n.kind == "roundedrect") && n.box.fullStage() && n.alpha >= 0.3;
        if (n.shown && (isWindow(n) || veil)) ++sheet;
        n.sheet = sheet;
        if (n.shown && veil) veiled.insert(n.layer);
        // A message window, or a popup's over a veil: what is drawn over it is its content.
        n.popup = isWindow(n) && (n.layer == "front_message" || veiled.count(n.layer));
    }
    return out;
}

inline std::vector<std::string> faults(const Json& scene) {
    const std::vector<Node> nodes = nodesOf(scene);
    std::vector<const Node*> shown, texts, numbers, panels, windows, bars;
    // A text drawn with an outline is several copies of one text in one group: one counts.
    std::set<std::pair<std::string, std::string>> seen;
    for (const Node& n : nodes) {
        if (!n.shown) continue;
        shown.push_back(&n);
        if (n.kind == "text" && n.text.find_first_not_of(" \n") != std::string::npos &&
            seen.insert({n.text, n.parent}).second)
            texts.push_back(&n);
        if (n.kind == "image" && n.image.rfind("image/font/", 0) == 0) numbers.push_back(&n);
        if (isPanel(n)) panels.push_back(&n);
        if (isWindow(n)) windows.push_back(&n);
        if (isHudBar(n) && n.taps) bars.push_back(&n);
    }
    std::vector<std::string> out;
    const Box stage{0, 0, 320, 480};
    for (const Node* t : texts) {
        const Box& ink = t->ink;
        // A ticker's line runs across the stage from its right edge: its place changes by
        // design (and a line wider than the stage can only be one).
        const bool ticker = t->parent.find("/ticker") != std::string::npos;
        if (ticker || ink.w() > stage.w()) continue;
        if (!t->scroll && !ink.within(stage, 1)) out.push_back("off the stage: " + t->describe());
        // Its panel: the top-most one under it (a plate on a window hides the window's edge).
        const Node* onPanel = nullptr;
        for (const Node* p : panels)
            if (p->z < t->z && p->layer == t->layer && p->sheet == t->sheet && ink.meets(p->box, 0))
                onPanel = p;
        if (onPanel && ink.meets(onPanel->box, 2) && !ink.within(onPanel->box, 2))
            out.push_back("across its panel's edge: " + t->describe() + ", panel " +
                          onPanel->describe());
        if (!onPanel) {
            const Node* frame = nullptr;
            for (const Node* w : windows)
                if (w->popup && w->z < t->z && w->layer == t->layer && w->sheet == t->sheet)
                    frame = w;
            if (frame)
                out.push_back("outside its window: " + t->describe() + ", window " +
                              frame->describe());
        }
        for (const Node* b : bars)
            if (!t->scroll && b->z > t->z && ink.meets(b->box, 0.5))
                out.push_back("under the HUD: " + t->describe());
    }
    // Covered: a text or a picture-font number with something of another group drawn over it
    // on the same sheet (a text over a text is a label on its own plate).
    std::vector<const Node*> glyphs = texts;
    glyphs.insert(glyphs.end(), numbers.begin(), numbers.end());
    for (const Node* t : glyphs)
        for (const Node* c : shown) {
            if (c->z <= t->z || c->layer != t->layer || c->sheet != t->sheet ||
                c->parent == t->parent || c->scroll != t->scroll || c->alpha <= 0.5 || isHudBar(*c))
                continue;
            const bool picture = c->kind == "image";
            const bool textOverNumber = c->kind == "text" && t->kind == "image";
            if ((picture || textOverNumber) && t->ink.meets(c->ink, 1))
                out.push_back("covered: " + t->describe() + ", by " + c->describe());
        }
    // The pictures of a message window stand on its frame.
    for (const Node* w : windows) {
        if (w->layer != "front_message") continue;
        for (const Node* n : shown)
            if (n->z > w->z && n->layer == w->layer && n->kind == "image" &&
                n->image != "image/effect/arrow.png" && !w->box.holds(n->box.cx(), n->box.cy(), 10))
                out.push_back("off its window: " + n->describe() + ", window " + w->describe());
    }
    // Taps: only what lies above the last full-stage catcher (a popup's veil) can be reached.
    std::size_t veil = 0;
    std::vector<const Node*> taps;
    for (const Node& n : nodes)
        if (n.taps && (n.shown || n.hitTestable)) {
            taps.push_back(&n);
            if (n.box.fullStage()) veil = n.z;
        }
    std::vector<const Node*> buttons, areas;
    for (const Node* n : taps) {
        if (n->z < veil || n->box.fullStage()) continue;
        // A button shows; a tap area is (nearly) transparent, or a bar across the stage.
        (n->shown && n->alpha > 0.1 && n->box.w() < 300 ? buttons : areas).push_back(n);
    }
    // A row of a scrolling list may pass under what stands still over it.
    const auto apart = [](const Node* a, const Node* b) { return a->scroll != b->scroll; };
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t k = i + 1; k < buttons.size(); ++k)
            if (!apart(buttons[i], buttons[k]) && buttons[i]->box.meets(buttons[k]->box, 1))
                out.push_back("buttons overlap: " + buttons[i]->describe() + " and " +
                              buttons[k]->describe());
    for (const Node* a : areas)
        for (const Node* b : buttons)
            if (!apart(a, b) && a->z > b->z && a->box.meets(b->box, 1))
                out.push_back("tap area over a button: " + a->describe() + " over " +
                              b->describe());
    for (const Node& n : nodes)
        if (n.kind == "image" && !n.loaded) out.push_back("not loaded: " + n.image);
    return out;
}

// The log's lines about pictures that could not be read.
inline std::vector<std::string> imagesNotLoaded(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("image not loaded") != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace e2e::layout

/*
 * Lets a program or a person play the game through lines of text, answering each line with one
 * line of JSON. Driver::run reads until the input ends or quit sets done_, and Driver::handle
 * splits a line into words and tries the first against the commands in turn. Input commands hand
 * touches, text and events to the platform, and step runs the frames. dumpScene and dumpState turn
 * the display tree and the game's state into JSON. The constructor registers a battle view whose
 * parts report into battle_, which battle-state reads.
 */
#include "app/driver.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/built_in_scene.h"
#include "app/driver_player.h"
#include "app/mailbox_window.h"
#include "app/scene_row.h"
#include "core/fade.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "platform/fonts.h"
#include "screens/battle/battle_entry.h"
#include "screens/battle/mode_game.h"

namespace game::app {

namespace {

using platform::Json;

Json ok() {
    return Json{{"ok", true}};
}
// Texts from the scene or the command may hold broken UTF-8: it is replaced,
// never a reason to fail.
std::string answer(const Json& j) {
    // An indent of -1 puts the JSON on one line, with line breaks inside texts escaped; a reader
    // can thus take one line as one answer.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
Json error(const std::string& message) {
    return Json{{"ok", false}, {"error", message}};
}

// Splits on any white space, so a trailing carriage return vanishes too, and a blank line gives an
// empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole text must be a number: "12px" stops at the p and gives nothing. from_chars also reads
// "inf" and "nan", which the last test turns away.
std::optional<double> number(const std::string& text) {
    double v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "3.0" stops at the dot and gives nothing, as does a number too large for long long.
std::optional<long long> whole(const std::string& text) {
    long long v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// The text after the command word, as typed (spaces inside kept).
std::string rest(const std::string& line, const std::string& command) {
    // The command must be the line's first word: then the find cannot fail, and its first match is
    // the command itself, even if the word comes again later.
    const auto at = line.find(command);
    std::string r = line.substr(at + command.size());
    // One separator goes and further ones belong to the text: after "type", two spaces and "a",
    // the result is " a".
    if (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.erase(0, 1);
    while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.pop_back();
    return r;
}

Json viewName(const View* v) {
    return v ? Json(v->viewName()) : Json(nullptr);
}

// Keeps the dumps short and steady: 12.34 becomes 12.3.
double tenth(double v) {
    return std::round(v * 10) / 10;
}

// The box the glyphs cover on the stage: the lines' own widths (a wrapped or fixed-width
// box is wider than its text) and the font size of each line (its line skip is taller).
std::optional<platform::Bounds> inkBounds(const platform::Text& t) {
    const platform::TextLayout& l = t.layout();
    if (l.lines.empty()) return std::nullopt;
    const platform::Bounds box = t.localBounds();
    // Half of the spare height lies above the glyphs and half below. A line height of 30 with a
    // font size of 24 gives 3, so the ink runs from 3 to 27. A font taller than its line gets no
    // padding rather than a negative one.
    const double pad = std::max(0.0, (l.lineHeight - l.fontSize) / 2);
    std::optional<platform::Bounds> ink;
    for (const auto& line : l.lines) {
        // A blank line shows nothing, and counting it would stretch the box.
        if (line.width <= 0) continue;
        const platform::Bounds b{box.xMin + line.x, box.yMin + line.y + pad,
                                 box.xMin + line.x + line.width,
                                 box.yMin + line.y + pad + l.fontSize};
        // Starting from the first line with ink, not from zero, keeps the origin out of the box.
        if (!ink) ink = b;
        ink->xMin = std::min(ink->xMin, b.xMin);
        ink->yMin = std::min(ink->yMin, b.yMin);
        ink->xMax = std::max(ink->xMax, b.xMax);
        ink->yMax = std::max(ink->yMax, b.yMax);
    }
    if (!ink) return std::nullopt;
    const platform::Affine m = t.stageTransform();
    std::optional<platform::Bounds> out;
    // All four corners are mapped, since under a rotation any of them may become the outermost;
    // two opposite corners would give too small a box.
    for (const platform::Point c : {platform::Point{ink->xMin, ink->yMin},
                                    {ink->xMax, ink->yMin},
                                    {ink->xMin, ink->yMax},
                                    {ink->xMax, ink->yMax}}) {
        const platform::Point p = m.apply(c);
        if (!out) out = platform::Bounds{p.x, p.y, p.x, p.y};
        out->xMin = std::min(out->xMin, p.x);
        out->yMin = std::min(out->yMin, p.y);
        out->xMax = std::max(out->xMax, p.x);
        out->yMax = std::max(out->yMax, p.y);
    }
    return out;
}

}  // namespace

// Calls itself for the children of a group, so the JSON nests as the display tree does. An
// object's kind is tested before each cast to Image, Text or Group, because static_cast checks
// nothing at run time.
Json dumpScene(const platform::DisplayObject& o) {
    Json j{{"kind", o.kindName()},
           {"name", o.name},
           {"x", o.x},
           {"y", o.y},
           {"xScale", o.xScale},
           {"yScale", o.yScale},
           {"rotation", o.rotation},
           {"alpha", o.alpha},
           {"visible", o.isVisible}};
    // Where it lands on the stage and whether it takes a finger: what a layout check reads.
    const platform::Bounds b = o.stageBounds();
    j["bounds"] = {tenth(b.xMin), tenth(b.yMin), tenth(b.xMax), tenth(b.yMax)};
    // This flag and the ones below are written only when true; a reader must take a missing key as
    // no.
    if (o.hasTapListeners()) j["taps"] = true;
    if (o.hasTouchListeners()) j["touches"] = true;
    if (o.isHitTestable) j["hitTestable"] = true;
    // A list that scrolls carries its limits (setScrollLimits): its rows may lie off the stage.
    if (o.vars.contains("Ey")) j["scrolls"] = true;
    if (o.kind() == platform::DisplayKind::Image) {
        const auto& img = static_cast<const platform::Image&>(o);
        j["image"] = img.path();
        j["loaded"] = img.loaded();
    }
    if (o.kind() == platform::DisplayKind::Text) {
        const auto& t = static_cast<const platform::Text&>(o);
        j["text"] = t.text();
        if (const auto ink = inkBounds(t))
            j["ink"] = {tenth(ink->xMin), tenth(ink->yMin), tenth(ink->xMax), tenth(ink->yMax)};
    }
    if (o.kind() == platform::DisplayKind::Group) {
        // Written for an empty group as well, so "children" tells a group from other kinds.
        Json children = Json::array();
        for (const auto& c : static_cast<const platform::Group&>(o).children()) {
            children.push_back(dumpScene(*c));
        }
        j["children"] = std::move(children);
    }
    return j;
}

namespace {

// The last switch asked for, with its post, refused or not.
Json dumpAsked(const SceneManager& gm) {
    // Null before a switch has been asked for. In the answer, a null "refused" means the request
    // was not turned down.
    const auto& asked = gm.lastAsked();
    if (!asked) return nullptr;
    return {{"view", asked->view},
            {"post", asked->post},
            {"refused", asked->refused.empty() ? Json(nullptr) : Json(asked->refused)}};
}

Json dumpAlerts(platform::Platform& p) {
    Json alerts = Json::array();
    for (const auto& a : p.alerts().open()) {
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    }
    return alerts;
}

}  // namespace

// Gathers the state of the frame first, then merges in the play state. That update replaces a key
// already present, so a play state member must not share a name with one of the keys set here.
Json dumpState(Game& game) {
    platform::Platform& p = game.platform;
    SceneManager& gm = game.gm();
    Json fields = Json::array();
    for (const auto& f : p.textFields().fields()) {
        fields.push_back(
            {{"text", p.textFields().text(f)}, {"focused", p.textFields().focused() == f}});
    }
    Json out{
        {"frame", p.clock().frame()},
        {"time", p.clock().nowMs()},
        {"view", viewName(gm.nowView())},
        {"nextView", viewName(gm.nextView())},
        {"asked", dumpAsked(gm)},
        {"fadeCase", gm.fadeCase() ? Json(*gm.fadeCase()) : Json(nullptr)},
        {"fade", fadeCaseName(gm.fade().cased())},
        {"white", gm.fade().alpha()},
        {"busy", gm.busy()},
        {"loading",
         {{"shown", gm.nowLoadingGroup().shown()}, {"count", gm.nowLoadingGroup().count()}}},
        {"alerts", dumpAlerts(p)},
        {"textFields", fields},
        {"TOUCH_EFF", game.ui.TOUCH_EFF},
        {"ALERT", game.ui.ALERT.any()},
        {"Message", game.ui.Message},
    };
    // The play state beside the frame's, each member under its own name.
    out.update(playStateToJson(game.state));
    return out;
}

// The view's factory keeps a parts maker that points at battle_, so this driver must stay in place
// and outlive the battle screens made through it. Each new screen gets fresh wrappers, all writing
// to the same battle_.
Driver::Driver(Game& game, std::shared_ptr<const SentRequests> sent)
    : game_(game), sent_(std::move(sent)) {
    game_.registerView(views::mode_game, [parts = battle_.parts()](Game& g) {
        return std::make_unique<ModeGame>(g, parts);
    });
}

// Each command has a branch that returns its own answer, so reaching the end means that no command
// matched. A new one needs its branch before that last line and an entry in the help list.
std::string Driver::handle(const std::string& line) {
    platform::Platform& p = game_.platform;
    const auto w = words(line);
    if (w.empty()) return answer(error("empty command; send \"help\" for the list"));
    const std::string& c = w[0];

    // Reads X at word `at` and Y at the next. It checks the length itself, so a branch may call it
    // before counting its words: touch passes 2 and gets nothing from fewer than four words.
    auto point = [&w](std::size_t at) -> std::optional<platform::Point> {
        if (w.size() <= at + 1) return std::nullopt;
        auto x = number(w[at]);
        auto y = number(w[at + 1]);
        if (!x || !y) return std::nullopt;
        return platform::Point{*x, *y};
    };

    if (c == "step") {
        long long n = 1;
        if (w.size() > 2) return answer(error("usage: step [N]"));
        if (w.size() == 2) {
            auto v = whole(w[1]);
            // The upper limit also keeps the later cast to int in range. "step 0" is allowed and
            // asks for no frames, just the current frame and time.
            if (!v || *v < 0 || *v > 10000000)
                return answer(error("step takes 0 to 10000000 frames"));
            n = *v;
        }
        p.stepFrames(static_cast<int>(n));
        Json j = ok();
        j["frame"] = p.clock().frame();
        j["time"] = p.clock().nowMs();
        return answer(j);
    }
    if (c == "touch") {
        auto pt = point(2);
        if (w.size() < 4 || w.size() > 5 || !pt) {
            return answer(error("usage: touch began|moved|ended|cancelled X Y [FINGER]"));
        }
        int finger = 0;
        if (w.size() == 5) {
            auto v = whole(w[4]);
            if (!v || *v < 0 || *v > 9) return answer(error("a finger is 0 to 9"));
            finger = static_cast<int>(*v);
        }
        const std::string& phase = w[1];
        if (phase == "began") {
            p.injectFingerDown(finger, pt->x, pt->y);
        } else if (phase == "moved") {
            p.injectFingerMove(finger, pt->x, pt->y);
        } else if (phase == "ended") {
            p.injectFingerUp(finger, pt->x, pt->y);
        } else if (phase == "cancelled") {
            // X and Y are required for this phase as well, though a cancel does not use them.
            p.injectFingerCancel(finger);
        } else {
            return answer(error("a touch phase is began, moved, ended or cancelled"));
        }
        return answer(ok());
    }
    if (c == "tap") {
        auto pt = point(1);
        if (w.size() != 3 || !pt) return answer(error("usage: tap X Y"));
        p.injectTap(pt->x, pt->y);
        return answer(ok());
    }
    if (c == "alert") {
        if (w.size() != 2) return answer(error("usage: alert N"));
        auto n = whole(w[1]);
        if (!n) return answer(error("a button is a number from 1"));
        if (p.alerts().open().empty()) return answer(error("no alert is open"));
        // The range is tested before the cast, so a huge number cannot wrap round to a valid
        // button. An alert with one button can still refuse 2 through answer().
        if (*n < 1 || *n > 2 || !p.alerts().answer(static_cast<int>(*n))) {
            return answer(error("the alert has no button " + w[1]));
        }
        return answer(ok());
    }
    if (c == "alerts") {
        Json j = ok();
        j["alerts"] = dumpAlerts(p);
        return answer(j);
    }
    if (c == "type") {
        if (w.size() < 2) return answer(error("usage: type TEXT"));
        // Takes the text from the line rather than from the words, so "type a  b" keeps both
        // spaces.
        if (!p.textFields().type(rest(line, "type"))) {
            return answer(error("no text field has the focus"));
        }
        return answer(ok());
    }
    if (c == "submit") {
        if (!p.textFields().submit()) return answer(error("no text field has the focus"));
        return answer(ok());
    }
    if (c == "scene") {
        Json j = ok();
        j["scene"] = dumpScene(*p.stage().root());
        return answer(j);
    }
    if (c == "state") {
        Json j = ok();
        j["state"] = dumpState(game_);
        // The record of sent requests is optional: without one the state has no "sent" key.
        if (sent_) j["state"]["sent"] = sent_->toJson();
        return answer(j);
    }
    if (c == "png") {
        if (w.size() < 2) return answer(error("usage: png PATH"));
        // Taken from the line as typed, so a path may contain spaces.
        const std::string path = rest(line, "png");
        if (!p.renderToPng(path)) return answer(error("cannot save the picture to " + path));
        Json j = ok();
        j["path"] = path;
        return answer(j);
    }
    if (c == "story") {
        if (w.size() != 2) return answer(error("usage: story KEY"));
        std::string why;
        if (!playBuiltInScene(game_, w[1], why)) return answer(error(why));
        return answer(ok());
    }
    if (c == "scene-row") {
        const auto row = sceneRowOf({w.begin() + 1, w.end()});
        if (!row) return answer(error(std::string("usage: scene-row ") + kSceneRowUsage));
        if (!game_.gm().nowView()) return answer(error("no view is current yet"));
        // The answer waits for the rows: the server's replies are taken in
        // without running frames, so the scene starts at the current frame.
        auto why = std::make_shared<std::optional<std::string>>();
        // The shared value has three states: nothing while waiting, an empty text for success, and
        // otherwise the reason for failure. The callback holds its own reference, so a reply that
        // comes after the wait has ended still writes to live memory.
        playSceneRow(game_, *row, [why](const std::string& reason) { *why = reason; });
        // The steady clock is used because a change of the system time must not shorten or
        // lengthen the wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!*why && std::chrono::steady_clock::now() < giveUp) {
            // Replies are taken in on this thread, so the loop must pump as well as wait. The
            // short sleep keeps it from using a whole processor, and is skipped once the answer is
            // there.
            p.http().pump();
            if (!*why) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!*why) return answer(error("the server did not answer for the scene row"));
        if (!(*why)->empty()) return answer(error(**why));
        return answer(ok());
    }
    if (c == "system") {
        static const std::pair<const char*, platform::SystemEventType> kEvents[] = {
            {"suspend", platform::SystemEventType::Suspend},
            {"resume", platform::SystemEventType::Resume},
            {"exit", platform::SystemEventType::Exit}};
        for (const auto& [name, type] : kEvents) {
            if (w.size() == 2 && w[1] == name) {
                p.injectSystem(type);
                return answer(ok());
            }
        }
        // Reached for an unknown event and for a wrong number of words alike, as the loop accepts
        // neither.
        return answer(error("usage: system suspend|resume|exit"));
    }
    if (c == "loading") {
        LoadingOverlay& overlay = game_.gm().nowLoadingGroup();
        if (w.size() == 2 && w[1] == "show") {
            overlay.playFunc();
        } else if (w.size() == 2 && w[1] == "hide") {
            overlay.stopFunc();
        } else {
            return answer(error("usage: loading show|hide"));
        }
        return answer(ok());
    }
    if (c == "view") {
        if (w.size() < 2) return answer(error("usage: view NAME [POST-JSON]"));
        // The search starts after the command word, so that "view view" finds the name at position
        // 5 and not the command at 0. What follows the name is the post, taken from the line
        // because JSON may contain spaces.
        const std::size_t name = line.find(w[1], line.find(c) + c.size());
        const std::string postText = line.substr(name + w[1].size());
        Json post = postText.find_first_not_of(" \t\r\n") == std::string::npos
                        ? Json::object()
                        : platform::parseJsonValue(postText);
        // A missing post has become an empty object by now, so this turns away broken JSON and
        // values such as 3 or [1].
        if (post.is_discarded() || !post.is_object()) {
            return answer(error("a post is a JSON object, as {\"stage\": 3}"));
        }
        // Queued while a fade or slide runs, so a check need not time it.
        if (!game_.gm().requestView(w[1], std::move(post))) {
            return answer(error("switch to " + w[1] + " refused: not a registered view"));
        }
        Json j = ok();
        // True while the switch still waits for its turn; false when no request is left in the
        // queue.
        j["queued"] = game_.gm().queuedView().has_value();
        return answer(j);
    }
    if (c == "mailbox") {
        if (w.size() != 1) return answer(error("usage: mailbox"));
        std::string why;
        if (!openMailboxWindow(game_, mailbox_, why)) return answer(error(why));
        return answer(ok());
    }
    if (c == "battle") {
        const Json fixture = platform::parseJsonValue(rest(line, "battle"));
        std::string why;
        if (fixture.is_discarded()) return answer(error("usage: battle FIXTURE-JSON"));
        if (!enterBattle(game_, fixture, why)) return answer(error(why));
        return answer(ok());
    }
    if (c == "battle-strike") {
        // A strike by hand: the unit on one cell hits the unit on another.
        auto* battle = dynamic_cast<ModeGame*>(game_.gm().nowView());
        if (!battle || !battle->hasField()) return answer(error("no battle is on screen"));
        std::vector<double> n;
        // Stops at the first word that is not a number. The count test below notices the words
        // left over: "1 2 3 4 x" gives 4 numbers from 6 words, and 4 + 1 is not 6.
        for (std::size_t i = 1; i < w.size(); ++i) {
            double v = 0;
            const auto [ptr, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), v);
            if (ec != std::errc() || ptr != w[i].data() + w[i].size()) break;
            n.push_back(v);
        }
        std::string why;
        if ((n.size() != 4 && n.size() != 5) || n.size() + 1 != w.size())
            return answer(error("usage: battle-strike COL ROW TARGET-COL TARGET-ROW [POWER]"));
        // Cells lose any fraction in the cast, so 2.7 means column 2. Without a fifth number the
        // power is passed as nothing, not as 0.
        if (!battleStrike(*battle, {static_cast<int>(n[0]), static_cast<int>(n[1])},
                          {static_cast<int>(n[2]), static_cast<int>(n[3])},
                          n.size() == 5 ? std::optional<double>(n[4]) : std::nullopt, why))
            return answer(error(why));
        return answer(ok());
    }
    if (c == "battle-state") {
        const auto* battle = dynamic_cast<const ModeGame*>(game_.gm().nowView());
        if (!battle || !battle->hasField()) return answer(error("no battle is on screen"));
        Json j = ok();
        j["battle"] = battleState(*battle);
        // Adds the lines the watch has gathered during this visit to the battle's own state.
        j["battle"]["calls"] = battle_.calls();
        return answer(j);
    }
    if (c == "player") {
        // Without the title's road: load an account's rows, as its device when one is named
        // (the server lets only the account's own device write its rows), or report what is
        // loaded.
        if (w.size() == 2 || w.size() == 3) {
            std::int64_t aid = 0;
            // The end of the parse must be the end of the word, so "12a" is refused, as are 0 and
            // negative ids.
            const auto [ptr, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), aid);
            if (ec != std::errc() || ptr != w[1].data() + w[1].size() || aid <= 0)
                return answer(error("usage: player [AID [DEVICE]]"));
            // Set before the load, so that its requests go out under the named device. With an id
            // alone, the device in use stays.
            if (w.size() == 3) game_.httpClient.setDevice(w[2]);
            loadPlayerRows(game_, aid);
            return answer(ok());
        }
        Json j = ok();
        j["player"] = playerSummary(game_);
        return answer(j);
    }
    if (c == "help") {
        Json j = ok();
        j["commands"] = {"step [N]",
                         "touch began|moved|ended|cancelled X Y [FINGER]",
                         "tap X Y",
                         "alert N",
                         "alerts",
                         "type TEXT",
                         "submit",
                         "scene",
                         "state",
                         "png PATH",
                         "story KEY",
                         "scene-row AREA [STAGE [e]]",
                         "system suspend|resume|exit",
                         "loading show|hide",
                         "view NAME [POST-JSON]",
                         "mailbox",
                         "battle FIXTURE-JSON",
                         "battle-state",
                         "battle-strike COL ROW TARGET-COL TARGET-ROW [POWER]",
                         "player [AID [DEVICE]]",
                         "help",
                         "quit"};
        return answer(j);
    }
    if (c == "quit") {
        // This answer is still written, as run looks at the flag before it reads another line.
        done_ = true;
        return answer(ok());
    }
    return answer(error("unknown command \"" + c + "\"; send \"help\" for the list"));
}

int Driver::run(std::istream& in, std::ostream& out) {
    // The flag is tested before getline, so after a quit no further line is taken from the input.
    for (std::string line; !done_ && std::getline(in, line);) {
        out << handle(line) << '\n';
        // Flushed after each answer: a program at the other end of a pipe may wait for it before
        // sending its next command, and both sides would hang on a buffered line.
        out.flush();
    }
    return 0;
}

}  // namespace game::app

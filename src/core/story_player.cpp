/*
 * Plays a list of story steps as a small state machine driven by the frame event: fade in, play,
 * fade out, remove. makeADV builds the scene, and start lays out its layers and registers
 * messageLoop, which acts on the current mode. While playing, drawStep applies a step's fields
 * once and typeLine then types its line. A step is left through goOn, which needs both textFlag
 * (line typed) and transedFlag (motions over), in whichever order they come. Past the last step,
 * or on a confirmed skip, endScene clears the stage and leaves the rest to the fade and to finish.
 */
#include "core/story_player.h"

#include <algorithm>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

constexpr double kFadeMs = 500;
constexpr double kVeilStartAlpha = 0.01;
constexpr double kPictureScale = 0.75;
constexpr double kDefaultMotionMs = 1000;
constexpr double kWindowX = 160, kWindowY = 435;
// 10 points below the window's centre. The window spans 375 to 495 (435 plus or minus 60), so a
// tail's foot lies behind it.
constexpr double kTailY = 445;
constexpr platform::Color kVeilColor{0, 0, 0, 200};
constexpr platform::Color kWindowFill{255, 250, 238, 255};
constexpr platform::Color kWindowBorder{92, 52, 28, 255};
constexpr platform::Color kTextColor{80, 0, 0, 255};

void setColor(platform::DisplayObject& o, const platform::Color& c) {
    o.setFillColor(c.r, c.g, c.b, c.a);
}

// A missing key, a null or a string counts as false: "auto": 1 is true, while "auto": 0 and
// "auto": "1" are false.
bool truthy(const Json& step, const char* key) {
    if (!step.is_object() || !step.contains(key)) return false;
    const Json& v = step[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return false;
}

// Numbers become text, so a picture named by a number in one field is found under the same key
// from another. Other kinds of value give an empty text.
std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return platform::numberToText(v.get<double>());
    return {};
}

// The pointer leads into the step itself, so it must not be kept once the step is changed. Null
// means there is nothing to go through.
const Json* listOf(const Json& step, const char* key) {
    if (!step.is_object() || !step.contains(key) || !step[key].is_array()) return nullptr;
    return &step[key];
}

// Copies a short field name into its long one, as the steps are rewritten in place.
void takeShortForm(Json& entry, const char* shortName, const char* longName) {
    // The short form wins when an entry has both, and the short field stays in place beside the
    // long one.
    if (entry.contains(shortName)) entry[longName] = entry[shortName];
}

// One leg of a macro: a tween on the picture itself, so that a removed
// picture starts no further leg.
void macroLeg(platform::Tweens& tweens, const std::shared_ptr<platform::Image>& pic,
              DisplayProps props, double ms, std::function<void()> next) {
    platform::TweenParams t;
    t.props = std::move(props);
    t.time = ms;
    t.easing = platform::Easing::Linear;
    t.onComplete = std::move(next);
    tweens.to(pic, std::move(t));
}

// x to start - 10 and back, four times, 50 ms a leg.
void shakeLeg(platform::Tweens& tweens, const std::weak_ptr<platform::Image>& weak, double x0,
              int n) {
    // Even legs go to x0 - 10 and odd legs return to x0. Leg 7 is the last, so the picture ends
    // where it began: from x0 = 160 it moves 150, 160, 150, 160 and so on.
    auto pic = weak.lock();
    if (n >= 8 || !platform::alive(pic)) return;
    macroLeg(tweens, pic, {{"x", n % 2 == 0 ? x0 - 10 : x0}}, 50,
             [&tweens, weak, x0, n] { shakeLeg(tweens, weak, x0, n + 1); });
}

}  // namespace

void makeADV(View& view, Json steps, std::function<void()> onShown, std::function<void()> onEnded) {
    if (!steps.is_array()) return;
    auto scene =
        std::make_shared<AdvScene>(view, std::move(steps), std::move(onShown), std::move(onEnded));
    // start calls shared_from_this, so the scene must already be owned by a shared_ptr here. The
    // local pointer goes away on return; from then on the frame listener keeps the scene alive.
    scene->start();
}

AdvScene::AdvScene(View& view, Json steps, std::function<void()> onShown,
                   std::function<void()> onEnded)
    : game_(view.game),
      view_(view),
      steps_(std::move(steps)),
      onShown_(std::move(onShown)),
      onEnded_(std::move(onEnded)) {}

// The map can still hold a picture that was removed from the display by other means, so a dead
// entry is treated like a missing one.
std::shared_ptr<platform::Image> AdvScene::picture(const std::string& name) const {
    auto it = pictures.find(name);
    if (it == pictures.end() || !platform::alive(it->second)) return nullptr;
    return it->second;
}

void AdvScene::start() {
    const DrawEnv env = game_.drawEnv();
    group_ = view_.gm.front_adv()->newGroup();
    group_->name = "advScene";
    // Weak because the scene owns the group; a strong handle here would make the two keep each
    // other alive.
    group_->attached["scene"] = std::weak_ptr<AdvScene>(shared_from_this());

    veil_ = group_->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                            platform::kStageWidth, platform::kStageHeight);
    veil_->name = "advVeil";
    setColor(*veil_, kVeilColor);
    veil_->alpha = kVeilStartAlpha;  // touchable from the first frame
    // ... and to the last, while the whole scene fades to nothing.
    veil_->isHitTestable = true;
    group_->isHitTestable = true;
    std::weak_ptr<AdvScene> weak = shared_from_this();
    veil_->addTouchListener([weak](const platform::TouchEvent& e) {
        auto s = weak.lock();
        // The sound plays only if goOn really moved on. A touch during typing, a motion or either
        // fade changes nothing, as goOn or the mode check refuses it.
        if (s && e.phase == platform::TouchPhase::Ended && s->mode == 2 && s->goOn())
            s->game_.sound.play("sound/cancel.wav");
        return true;
    });
    veil_->addTapListener([](const platform::TapEvent&) { return true; });

    imgGroup_ = group_->newGroup();
    imgGroup_->name = "advPictures";
    // The layers are made from back to front: pictures, border, tails, window, skip button. The
    // tails must come between border and window, so that they cross the border's edge while the
    // window hides their foot. The border is 4 points larger each way, which leaves a 2-point rim.
    // Both stay at alpha 0 until drawStep shows the first step.
    auto border = group_->newRoundedRect(kWindowX, kWindowY, 324, 124, 4);
    border->name = "advWindowBorder";
    setColor(*border, kWindowBorder);
    border->alpha = 0;
    pointa["messageWindowB"] = border;
    tailGroup_ = group_->newGroup();
    tailGroup_->name = "advTails";
    auto window = group_->newRoundedRect(kWindowX, kWindowY, 320, 120, 4);
    window->name = "advWindow";
    setColor(*window, kWindowFill);
    window->alpha = 0;
    pointa["messageWindow"] = window;

    auto skip = setImage(env, *group_, "image/home/button_skip.png");
    skip->name = "advSkip";
    skip->xScale = skip->yScale = 0.5;
    skip->x = 290;
    skip->y = 20;
    skip->alpha = 0;
    std::weak_ptr<platform::Image> weakSkip = skip;
    skip->addTouchListener([weak, weakSkip](const platform::TouchEvent& e) {
        auto s = weak.lock();
        if (s && e.phase == platform::TouchPhase::Began) {
            // The rest of this touch stays with the button: it never counts
            // as a touch of the stage.
            s->game_.platform.stage().setFocus(weakSkip.lock(), e.id);
            // The question is asked only while playing; during the fades the touch is taken but
            // has no effect.
            if (s->mode == 2) s->askSkip();
        }
        return true;
    });
    skip->addTapListener([](const platform::TapEvent&) { return true; });
    pointa["skip"] = skip;

    if (platform::alive(game_.gameFrontFrame)) game_.gameFrontFrame->toFront();
    auto self = shared_from_this();
    // The one strong handle to the scene outside its own calls: the other callbacks hold weak
    // ones. Removing this listener in stop is therefore what lets the scene go.
    listener_ = game_.platform.addFrameListener(
        [self](const platform::FrameEvent& e) { self->messageLoop(e); });
}

Json* AdvScene::currentStep() {
    if (index < 1 || index > stepCount()) return nullptr;
    return &steps_[static_cast<std::size_t>(index - 1)];
}

// Modes 0 and 3 each start a fade and step on at once to 1 or 4, so that the next frame does not
// start it again. Modes 1 and 4 fall to the default branch and wait for the tween's onComplete to
// set 2 or 5.
void AdvScene::messageLoop(const platform::FrameEvent& event) {
    (void)event;
    if (!platform::alive(group_)) {
        // Removed with its layer by something else: the scene is gone.
        stop();
        return;
    }
    auto& tweens = game_.platform.tweens();
    std::weak_ptr<AdvScene> weak = shared_from_this();
    switch (mode) {
        case 0: {
            platform::TweenParams in;
            in.props = {{"alpha", 1}};
            in.time = kFadeMs;
            in.onComplete = [weak] {
                auto s = weak.lock();
                // The mode check keeps a late fade-in from putting a scene back to playing once it
                // has moved on.
                if (!s || s->mode != 1) return;
                s->game_.gm().nowLoadingGroup().stopFunc();
                s->pointa["skip"]->alpha = 1;
                s->mode = 2;
                if (s->onShown_) s->onShown_();
            };
            tweens.to(veil_, std::move(in));
            mode = 1;
            break;
        }
        case 2:
            if (index > stepCount()) {
                endScene();  // a scene without steps
                break;
            }
            if (drawFlag) {
                drawFlag = false;
                drawStep();
            }
            // Runs in the same frame as drawStep, so a new step shows its first character without
            // a frame's delay.
            if (mode == 2) typeLine();
            break;
        case 3: {
            pointa["skip"]->isVisible = false;
            platform::TweenParams out;
            out.props = {{"alpha", 0}};
            out.time = kFadeMs;
            out.onComplete = [weak] {
                // Only marks the scene as done; the next frame's messageLoop removes it through
                // finish, outside the tween's own callback.
                if (auto s = weak.lock(); s && s->mode == 4) s->mode = 5;
            };
            // Fades the whole group, so the veil, the window and its border go together.
            tweens.to(group_, std::move(out));
            mode = 4;
            break;
        }
        case 5:
            finish();
            break;
        default:
            break;
    }
}

// Applies the fields in a fixed order: del, newimg, color, transition, pos, text. Later fields
// rely on earlier ones: color, transition and pos can name a picture that newimg has just made,
// and a name deleted and made again in one step does not take over the old picture's place.
void AdvScene::drawStep() {
    ++stepSerial_;
    const DrawEnv env = game_.drawEnv();
    Json* stepPtr = currentStep();
    // A step without text types this single blank, which also replaces the previous step's line on
    // screen.
    line_ = " ";
    if (!stepPtr || !stepPtr->is_object()) {
        // A step that is not a record has no motions to wait for; without this goOn would refuse
        // for good and the scene would stop here.
        transedFlag = true;
    } else {
        Json& step = *stepPtr;
        if (const Json* list = listOf(step, "del")) {
            for (const auto& e : *list) {
                if (!e.is_object() || !e.contains("name")) continue;
                const std::string name = textOf(e["name"]);
                if (auto pic = picture(name)) pic->removeSelf();
                pictures.erase(name);
            }
        }
        // Not read through listOf, because takeShortForm writes into the entries.
        if (step.contains("newimg") && step["newimg"].is_array()) {
            for (auto& e : step["newimg"]) {
                if (!e.is_object()) continue;
                takeShortForm(e, "p", "params");
                const std::string name = e.contains("name") ? textOf(e["name"]) : std::string();
                const std::string file = e.contains("file") ? textOf(e["file"]) : std::string();
                auto pic = setImage(env, *imgGroup_, "image/" + file + ".png");
                pic->name = name;
                // Set before the params, so a step can give its own xScale or yScale in place of
                // 0.75.
                pic->xScale = pic->yScale = kPictureScale;
                const bool hasParams = e.contains("params") && e["params"].is_object();
                if (hasParams) {
                    for (const auto& [k, v] : e["params"].items())
                        if (v.is_number()) pic->setProperty(k, v.get<double>());
                }
                if (auto old = picture(name)) {
                    // The new picture takes over from the one it replaces.
                    if (!hasParams) {
                        pic->x = old->x;
                        pic->y = old->y;
                        pic->xScale = old->xScale;
                        pic->yScale = old->yScale;
                        pic->alpha = old->alpha;
                    } else {
                        if (!e["params"].contains("x")) pic->x = old->x;
                        if (!e["params"].contains("y")) pic->y = old->y;
                    }
                    old->removeSelf();
                }
                pictures[name] = pic;
                pic->toFront();
            }
        }
        if (const Json* list = listOf(step, "color")) {
            for (const auto& e : *list) {
                if (!e.is_object() || !e.contains("name")) continue;
                auto pic = picture(textOf(e["name"]));
                if (!pic || !e.contains("params") || !e["params"].is_array()) continue;
                const Json& c = e["params"];
                // Missing or non-numeric parts count as 255, so [128, 128] fills with 128, 128,
                // 255, 255.
                auto part = [&c](std::size_t i, double def) {
                    return i < c.size() && c[i].is_number() ? c[i].get<double>() : def;
                };
                pic->setFillColor(part(0, 255), part(1, 255), part(2, 255), part(3, 255));
            }
        }
        if (step.contains("transition") && step["transition"].is_array())
            applyTransitions(step["transition"]);
        else
            transedFlag = true;
        // Drawn after newimg, as a tail that names a picture not on show is left out.
        drawTails(step.contains("pos") ? step["pos"] : Json());

        if (step.contains("text") && !step["text"].is_null()) line_ = textOf(step["text"]);
        const std::string name = game_.state.MASTERS ? game_.state.MASTERS->name : std::string();
        // The line break mark is replaced before the name goes in, so a name containing that mark
        // is shown as it is. Without MASTERS the name's place is left empty.
        line_ = replaceAll(replaceAll(line_, "￥ｎ", "\n"), "mastersname", name);
        step["text"] = line_;
    }
    pointa["messageWindow"]->alpha = 1;
    pointa["messageWindowB"]->alpha = 1;
}

// Starts the motions of a step side by side and sets one timer for the longest. With one entry of
// 300 ms and one without a time (1000 ms), the step's motions count as over after 1000 ms. An
// entry with a params record ignores its macro.
void AdvScene::applyTransitions(Json& list) {
    auto& tweens = game_.platform.tweens();
    double motion = 0;
    for (auto& e : list) {
        if (!e.is_object() || !e.contains("name")) continue;
        auto pic = picture(textOf(e["name"]));
        if (!pic) continue;
        takeShortForm(e, "m", "macro");
        takeShortForm(e, "p", "params");
        if (e.contains("params") && e["params"].is_object()) {
            Json& params = e["params"];
            if (!params.contains("time") || !params["time"].is_number())
                params["time"] = kDefaultMotionMs;
            platform::TweenParams tween;
            tween.time = params["time"].get<double>();
            tween.easing = platform::Easing::Linear;
            for (const auto& [k, v] : params.items())
                if (k != "time" && v.is_number()) tween.props[k] = v.get<double>();
            tweens.to(pic, std::move(tween));
            motion = std::max(motion, params["time"].get<double>());
        } else if (e.contains("macro")) {
            motion = std::max(motion, runMacro(pic, textOf(e["macro"])));
        }
    }
    // Nothing to wait for: no entry named a shown picture, or the motions take no time, as with
    // rev alone.
    if (motion <= 0) {
        transedFlag = true;
        return;
    }
    std::weak_ptr<AdvScene> weak = shared_from_this();
    const int serial = stepSerial_;
    tweens.delay(motion, [weak, serial] {
        auto s = weak.lock();
        // A late end after the scene began to end, or of another step, changes nothing.
        if (!s || s->mode != 2 || s->stepSerial_ != serial) return;
        s->transedFlag = true;
        // Covers an auto step whose line was typed before its motions ended. In the opposite case
        // goOn refuses here and typeLine calls it again when the line is done.
        if (const Json* step = s->currentStep(); step && truthy(*step, "auto")) s->goOn();
    });
}

// Starts a named motion and returns its length in ms, which applyTransitions waits for. The
// returned number must match the sum of the legs, or the step could be left in mid-motion. An
// unknown name does nothing and returns 0.
double AdvScene::runMacro(const std::shared_ptr<platform::Image>& pic, const std::string& macro) {
    auto& tweens = game_.platform.tweens();
    std::weak_ptr<platform::Image> weak = pic;
    if (macro == "jump") {
        const double y0 = pic->y;
        macroLeg(tweens, pic, {{"y", y0 - 20}}, 100, [&tweens, weak, y0] {
            if (auto p = weak.lock(); platform::alive(p))
                macroLeg(tweens, p, {{"y", y0}}, 100, nullptr);
        });
        return 200;
    }
    if (macro == "turn") {
        const double x0 = pic->xScale;
        // With no props this leg moves nothing and serves as a 300 ms wait tied to the picture.
        // The picture is mirrored after the first wait and restored after the second, 600 ms in
        // all.
        macroLeg(tweens, pic, {}, 300, [&tweens, weak, x0] {
            auto p = weak.lock();
            if (!platform::alive(p)) return;
            p->xScale = -x0;
            macroLeg(tweens, p, {}, 300, [weak, x0] {
                if (auto q = weak.lock(); platform::alive(q)) q->xScale = x0;
            });
        });
        return 600;
    }
    if (macro == "shake") {
        shakeLeg(tweens, weak, pic->x, 0);
        return 400;
    }
    if (macro == "rev") {
        // Mirrors the picture for good, unlike turn; a second rev turns it back.
        pic->xScale = -pic->xScale;
        return 0;
    }
    return 0;
}

void AdvScene::drawTails(const Json& list) {
    for (auto& t : tailList)
        if (t.shape->exists()) t.shape->removeSelf();
    tailList.clear();
    if (!list.is_array()) return;
    for (const auto& e : list) {
        if (!e.is_object()) continue;
        double x = 0;
        std::string follows;
        // A numeric x wins over a name and gives a tail that stays put, since follows remains
        // empty. A tail with a name starts at the picture's x and is moved along by moveTails.
        if (e.contains("x") && e["x"].is_number()) {
            x = e["x"].get<double>();
        } else if (e.contains("name")) {
            auto pic = picture(textOf(e["name"]));
            if (!pic) continue;
            follows = textOf(e["name"]);
            x = pic->x;
        } else {
            continue;
        }
        // A spike in the window's colour over the same spike 8 points higher
        // in the border colour; the window covers its foot.
        auto shape = tailGroup_->newGroup();
        shape->x = x;
        shape->y = kTailY;
        for (int layer = 0; layer < 2; ++layer) {
            const double dy = layer == 0 ? -8 : 0;
            auto spike = shape->newLine(0, dy, 15, dy - 50);
            spike->append(30, dy);
            spike->strokeWidth = 20;
            const auto& c = layer == 0 ? kWindowBorder : kWindowFill;
            spike->setStrokeColor(c.r, c.g, c.b, c.a);
        }
        tailList.push_back({shape, follows});
    }
}

void AdvScene::moveTails() {
    for (auto& t : tailList) {
        if (t.follows.empty()) continue;
        if (auto pic = picture(t.follows)) t.shape->x = pic->x;
    }
}

void AdvScene::typeLine() {
    // Comes before the textFlag check, so the tails keep following pictures that still move after
    // the line is typed.
    moveTails();
    if (textFlag) return;
    const bool autoStep = currentStep() && truthy(*currentStep(), "auto");
    // A text given as empty has nothing to type, so the old line is taken away and the step counts
    // as typed at once.
    if (line_.empty()) {
        pointa["mGText"] = del(pointa["mGText"]);
        textFlag = true;
        if (autoStep) goOn();
        return;
    }
    const auto n = static_cast<int>(utf8len(line_));
    // The text object is made anew for each character. For "abc" three frames show "a", "ab" and
    // "abc", and the fourth sets textFlag. Lengths are counted in UTF-8 characters, so a
    // multi-byte one is never cut.
    if (textPoint < n) {
        ++textPoint;
        pointa["mGText"] = del(pointa["mGText"]);
        auto text =
            drawText(game_.drawEnv(), utf8sub(line_, 1, textPoint), 300, 100, 12, kTextColor);
        text->x = 160;
        text->y = 430;
        text->name = "advText";
        group_->insert(text);
        pointa["mGText"] = text;
        return;
    }
    textFlag = true;
    if (autoStep) goOn();
}

// Returns true when the step was left, also when that ended the scene. The next step is only
// marked here through drawFlag; the next playing frame in messageLoop draws it.
bool AdvScene::goOn() {
    if (mode != 2 || !textFlag || !transedFlag) return false;
    if (++index > stepCount()) {
        endScene();
        return true;
    }
    textPoint = 0;
    drawFlag = true;
    textFlag = false;
    transedFlag = false;
    return true;
}

void AdvScene::endScene() {
    // The last step and a confirmed skip can both arrive here; the second call must not set mode
    // back to 3 and start the fade again.
    if (ended_ || mode >= 3) return;
    ended_ = true;
    // goOn has already counted past the end: with 5 steps index is 6 and goes back to 5. With no
    // steps it stays 1, for which currentStep gives null.
    index = std::max(1, stepCount());
    for (auto& t : tailList)
        if (t.shape->exists()) t.shape->removeSelf();
    tailList.clear();
    // Pictures, tails and text vanish at once, and only the veil and the window are left to fade
    // with the group.
    for (auto& [name, pic] : pictures)
        if (platform::alive(pic)) pic->alpha = 0;
    pointa["mGText"] = del(pointa["mGText"]);
    mode = 3;
}

// Does not change mode, so the scene itself is not paused by the question. A yes may then come
// after the scene has ended, which the weak handle and endScene's own check allow for.
void AdvScene::askSkip() {
    std::weak_ptr<AdvScene> weak = shared_from_this();
    MessageContent question;
    question.souce = {view_.game.text("story.skipSure")};
    MessageImage yes;
    yes.name = "image/ui/button_yes.png";
    yes.props = {{"x", 220}, {"y", 320}};
    yes.tapFunc = [weak] {
        if (auto s = weak.lock()) s->endScene();
    };
    MessageImage no;
    no.name = "image/ui/button_no.png";
    no.props = {{"x", 100}, {"y", 320}};
    no.tapFunc = [] {};
    question.souceImage = {{yes, no}};
    makeMessage(view_, std::move(question));
}

void AdvScene::stop() {
    if (listener_) game_.platform.removeFrameListener(listener_);
    // Zero marks the listener as removed, so a second stop does nothing and finish refuses to run
    // again.
    listener_ = 0;
}

void AdvScene::finish() {
    if (mode != 5 || !listener_) return;
    stop();
    if (platform::alive(group_)) group_->removeSelf();
    // Called last, with the listener and the group already gone, so the callback finds the scene
    // removed from the screen.
    if (onEnded_) onEnded_();
}

}  // namespace game

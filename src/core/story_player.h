#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace game {

class Game;
class View;

// Plays a story scene over the current screen, in the view's front_adv
// layer: the stage dims, pictures enter, move, change and leave, and the
// speech window types each line one character per frame. A touch released
// once a step's line is typed and its motions are over goes on to the next
// step (an `auto` step goes on by itself); the skip button asks whether to
// end the scene.
//
// `steps` is a list of step records (fields `del`, `newimg`, `color`,
// `transition`, `pos`, `text`, `auto`); the player changes them in place,
// so each play takes its own copy. Anything but a list shows nothing and
// calls nothing. onShown runs once the dimming has faded in, onEnded once
// the scene has faded out and been removed. A scene whose group something
// else removes stops at once without calling onEnded (its screen was left).
void makeADV(View& view, platform::Json steps, std::function<void()> onShown = nullptr,
             std::function<void()> onEnded = nullptr);

// One playing scene. makeADV makes it and drives it with messageLoop on the
// per-frame event; it is public so that its state can be looked at: the
// scene's group ("advScene" in front_adv) keeps a weak handle to it under
// attached["scene"].
class AdvScene : public std::enable_shared_from_this<AdvScene> {
  public:
    AdvScene(View& view, platform::Json steps, std::function<void()> onShown,
             std::function<void()> onEnded);

    // 0 built, 1 fading in, 2 playing, 3 ending, 4 fading out, 5 done.
    int mode = 0;
    int index = 1;  // the current step, from 1
    bool drawFlag = true;
    int textPoint = 0;
    bool textFlag = false;
    bool transedFlag = false;

    // The scene's named objects: "messageWindow", "messageWindowB", "skip"
    // and, while a line shows, "mGText".
    std::map<std::string, platform::ObjectPtr> pointa;
    // The pictures by their step names.
    std::map<std::string, std::shared_ptr<platform::Image>> pictures;
    struct Tail {
        std::shared_ptr<platform::Group> shape;
        std::string follows;  // a picture's name; empty for a tail at a fixed x
    };
    std::vector<Tail> tailList;

    const std::shared_ptr<platform::Group>& group() const { return group_; }
    const std::shared_ptr<platform::Group>& imgGroup() const { return imgGroup_; }
    const std::shared_ptr<platform::Group>& tailGroup() const { return tailGroup_; }
    const platform::Json& steps() const { return steps_; }
    // The picture under a step name, while it is shown (else empty).
    std::shared_ptr<platform::Image> picture(const std::string& name) const;
    // The line of the current step as it is typed out in full.
    const std::string& line() const { return line_; }

    // Builds the scene's layers in front_adv and starts the per-frame driver.
    void start();
    // The per-frame driver.
    void messageLoop(const platform::FrameEvent& event);
    // Goes on to the next step when the line is typed and the motions are over.
    bool goOn();
    // Ends the scene (after the last step, or on a confirmed skip).
    void endScene();

  private:
    int stepCount() const { return static_cast<int>(steps_.size()); }
    platform::Json* currentStep();
    void drawStep();
    void typeLine();
    void moveTails();
    void applyTransitions(platform::Json& list);
    double runMacro(const std::shared_ptr<platform::Image>& pic, const std::string& macro);
    void drawTails(const platform::Json& list);
    void askSkip();
    void finish();
    void stop();

    Game& game_;
    View& view_;
    platform::Json steps_;
    std::function<void()> onShown_, onEnded_;
    std::shared_ptr<platform::Group> group_, imgGroup_, tailGroup_;
    std::shared_ptr<platform::Rect> veil_;
    std::string line_;  // the current step's line, substituted
    int listener_ = 0;
    int stepSerial_ = 0;  // tells a late motion end which step it belongs to
    bool ended_ = false;
};

}  // namespace game

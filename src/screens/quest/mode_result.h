#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "platform/display.h"

namespace game {

// The result of a cleared quest stage, shown as a timed reveal: the three criteria with their
// stars, the gold and its bonus badge, the experience counting up through level-ups, the
// diamonds of a first three-star clear and the units obtained. It ends with a friend offer to a
// helper who is no friend yet and leads back to the quest screen (or home after the opening
// stage).
class ModeResult : public View {
  public:
    static constexpr const char* kName = views::mode_result;
    static constexpr double kRowStepMs = 500, kFirstRowMs = 1000, kGoldMs = 2500,
                            kGoldDelayMs = 300, kExpDelayMs = 500, kRollMs = 16.7;

    explicit ModeResult(Game& g);
    ~ModeResult() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    void lvDraw();
    void expDraw(double value, double max);
    void lvup();
    void getDiaFunc(std::function<void()> onClosed);
    void homeFunc();

    // What play() does next: start the reveal, count the experience, show the drops, lay the
    // OK prompt, wait for its tap, offer the friendship; Idle waits for a timer or a window.
    enum class Mode { Idle, Reveal, CountExp, Drops, Prompt, WaitTap, Offer };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Mode mode = Mode::Reveal;
        // Copied from the post.
        std::int64_t area = 0, stage = 0, enemyBuster = 0, turn = 0, deadCount = 0, bonus = 0;
        std::int64_t goldPlus = 0, lvBefore = 1, expBefore = 0, exp = 0, getDia = 0;
        bool starA = false, starB = false, starC = false;
        std::vector<int> unit, newUnits;
        platform::Json helper;  // null when none
        std::string stageImage;
        int stageType = 1;
        bool lvupFlag = true;
        int levelUps = 0;
        bool goldShown = false;

        std::shared_ptr<platform::Group> group, bgGroup, buttonGroup, popupGroup;
        std::shared_ptr<platform::Group> lvText, expText;
        std::array<std::shared_ptr<platform::Group>, 3> rolling;
        std::array<double, 3> rowY{};
        std::vector<std::shared_ptr<platform::DisplayObject>> tokens;
        std::optional<Gauge> gauge;
        bool last = false;
    };
    std::optional<Visit> now;

  private:
    void drawStatic();
    void startReveal();
    void roll(int row);
    void stopRow(int row, std::int64_t value, bool star);
    void goldStep();
    void expStep();
    void countStep();
    void drawDrops();
    void revealNext(std::shared_ptr<int> k);
    void openCard(int no, std::function<void()> onClose);
    void drawPrompt();
    void drawOffer();
};

}  // namespace game

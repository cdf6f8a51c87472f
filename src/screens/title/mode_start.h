#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/paid_chain.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "screens/title/chara_carousel.h"

namespace game {

// A new player's way from the title to the first battle: the first scene,
// the choice of one starter on the carousel, the starter units and the
// default party on the server, the pick as leader, the second scene, then
// the battle of stage 1 of area 1.
class ModeStart : public View {
  public:
    static constexpr const char* kName = views::mode_start;
    static constexpr std::array<std::int64_t, 4> kStarters = {1, 10, 7, 4};
    static constexpr double kOpeningDelayMs = 500;
    static constexpr int kMusicFadeFrames = 25;
    // The carousel and its plate stand this much higher than the rest.
    static constexpr double kLift = 80;

    explicit ModeStart(Game& g);
    ~ModeStart() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // How a starter fights, its strength, its weakness and its attribute,
    // one line each; empty for any other number.
    static std::string starterDescription(std::int64_t no, std::string_view lang = "ja");

    const std::shared_ptr<CharaCarousel>& carousel() const { return visitOrEmpty(now_).carousel; }
    std::int64_t pick() const { return visitOrEmpty(now_).pick; }
    const std::shared_ptr<platform::Group>& screenGroup() const {
        return visitOrEmpty(now_).screen;
    }
    const std::shared_ptr<platform::Group>& backGroup() const { return visitOrEmpty(now_).back; }
    const std::shared_ptr<platform::Group>& charaGroup() const {
        return visitOrEmpty(now_).charaGroup;
    }
    const std::shared_ptr<platform::Group>& nameGroup() const {
        return visitOrEmpty(now_).nameGroup;
    }
    const std::shared_ptr<platform::Group>& frontGroup() const { return visitOrEmpty(now_).front; }

  private:
    void buildChoice();
    void confirm();
    void grantStarters();
    void afterGrant();
    void leaderAndBattle();

  public:
    // What play() does next: the opening scene, the choice, the starters' grant, the leader
    // and the first battle; Idle waits for a timer, a scene or an answer.
    enum class Step { Idle, Opening, Choice, Grant, Battle };
    Step step() const { return visitOrEmpty(now_).step; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Idle;
        std::shared_ptr<platform::Group> screen, back, charaGroup, nameGroup, front;
        std::shared_ptr<CharaCarousel> carousel;
        std::int64_t pick = 0;
    };
    std::optional<Visit> now_;
};

}  // namespace game

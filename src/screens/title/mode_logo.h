#pragma once

#include <memory>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"

namespace game {

// The logo, the first screen of every launch: shown for about two seconds
// or until a touch ends, then the notice page.
class ModeLogo : public View {
  public:
    static constexpr const char* kName = views::mode_logo;
    static constexpr int kWait = 120;

    explicit ModeLogo(Game& g) : View(g) {}

    void init(const Post& post) override;
    void touch(const platform::TouchEvent& e) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    int wait() const { return wait_; }
    const std::shared_ptr<platform::Group>& group() const { return group_; }

  private:
    int wait_ = kWait;
    std::shared_ptr<platform::Group> group_;
};

}  // namespace game

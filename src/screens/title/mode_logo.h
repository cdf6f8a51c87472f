#pragma once

#include <memory>
#include <optional>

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

    int wait() const { return visitOrEmpty(now_).wait; }
    const std::shared_ptr<platform::Group>& group() const { return visitOrEmpty(now_).group; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        int wait = kWait;
        std::shared_ptr<platform::Group> group;
    };
    std::optional<Visit> now_;
};

}  // namespace game

#pragma once

#include <memory>
#include <optional>

#include "core/sound_options.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"

namespace game {

// The sound options: the other menu's frame over the panel of effect and music switches.
class ModeEtcOption : public View {
  public:
    static constexpr const char* kName = views::mode_etc_option;
    static constexpr double kPanelY = 230;

    explicit ModeEtcOption(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::shared_ptr<SoundOptions>& options() const { return now_->options; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::shared_ptr<platform::Group> group, buttonGroup;
        std::shared_ptr<SoundOptions> options;
    };
    std::optional<Visit> now_;
};

}  // namespace game

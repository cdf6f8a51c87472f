#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"

namespace game {

class LocalFiles;

// The other menu: seven rows to the player's services and back to the title.
class ModeEtc : public View {
  public:
    static constexpr const char* kName = views::mode_etc;
    static constexpr int kRows = 7;
    static constexpr double kRowTop = 135;
    static constexpr double kRowStep = 40;

    struct Row {
        std::string label;
        const char* view;
        bool slide;  // "downup" slide, else the white fade
    };

    explicit ModeEtc(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    // The rows in order; row 1's label follows the shard exchange's opening-story key.
    static std::array<Row, kRows> rows(LocalFiles& files, std::string_view lang = "ja");
    // The centre y of row i, counted from 1.
    static double rowY(int i) { return kRowTop + (i - 1) * kRowStep; }

    const std::shared_ptr<platform::Group>& group() const { return now_->group; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::shared_ptr<platform::Group> group;
    };
    std::optional<Visit> now_;
};

}  // namespace game

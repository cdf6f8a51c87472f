#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"

namespace game {

// The notice page before the title: 13 lines, up until a touch ends.
class ModeTitleMessage : public View {
  public:
    static constexpr const char* kName = views::mode_title_message;
    static constexpr int kLines = 13;
    static constexpr double kSize = 15;

    explicit ModeTitleMessage(Game& g) : View(g) {}

    void init(const Post& post) override;
    void touch(const platform::TouchEvent& e) override;
    void final() override;

    // The page's lines, in order ("" for an empty line).
    static std::vector<std::string> lines();
    // The centre y of line i, counted from 1.
    static double lineY(int i);

    const std::shared_ptr<platform::Group>& group() const { return visitOrEmpty(now_).group; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::shared_ptr<platform::Group> group;
    };
    std::optional<Visit> now_;
};

}  // namespace game

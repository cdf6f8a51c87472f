#pragma once

#include <array>
#include <memory>
#include <optional>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"

namespace game {

// The friends menu: the friend list, the search and the two application lists, two of them
// with a badge.
class ModeFriendFront : public View {
  public:
    static constexpr const char* kName = views::mode_friend_front;
    static constexpr int kEntries = 4;
    static constexpr double kEntryTop = 135;
    static constexpr double kEntryStep = 50;
    static constexpr double kBadgeX = 110;  // from the entry's centre

    struct Entry {
        const char* label;  // a key of the texts
        const char* view;
    };
    static const std::array<Entry, kEntries>& entries();
    static double entryY(int i) { return kEntryTop + (i - 1) * kEntryStep; }

    explicit ModeFriendFront(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    // The entry groups, from 1; a badge is the image named "alert" in one.
    std::shared_ptr<platform::Group> entry(int i) const;

  private:
    void badge(int i);

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::shared_ptr<platform::Group> group;
        std::array<std::shared_ptr<platform::Group>, kEntries> entries{};
    };
    std::optional<Visit> now_;
};

}  // namespace game

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/friend_row.h"
#include "core/view.h"
#include "platform/platform.h"
#include "screens/services/friend_lists.h"

namespace game {

// The form the friend list and the application lists share: a scrolling list under the
// header, read once a visit (Read: the pair rows, then the profiles) and drawn again after
// each change (Draw).
class FriendListScreen : public View {
  public:
    using View::View;

    void play(const platform::FrameEvent& e) override;
    void final() override;

    const std::vector<FriendRecord>& friends() const { return visitOrEmpty(now_).friends; }
    const ProfileList& masters() const { return visitOrEmpty(now_).masters; }
    std::int64_t friendsQty() const { return visitOrEmpty(now_).friendsQty; }
    const std::shared_ptr<platform::Group>& scrollGroup() const {
        return visitOrEmpty(now_).scrollGroup;
    }

  protected:
    // The pair rows of the read: the numbers whose profiles are drawn.
    using PickRows = std::function<std::vector<std::int64_t>(const std::vector<FriendRecord>&)>;

    // A fresh visit: the layers (touch area, list, header, count line), the list at its top.
    void openList(const char* rootName, const char* titleImage);
    // A layer above the ones openList made.
    std::shared_ptr<platform::Group> layer(const char* name);
    // Reads the rows with the statement, then the profiles of the numbers `pick` gives. A
    // reply of no rows ("MISS", "null", anything else) leaves the list empty and picks nothing.
    void readList(const std::string& statement, PickRows pick);
    // Takes the pair's row and the other player's profile out of the lists, deletes the row
    // under the loading overlay and, on the server's write-done answer, hides the overlay and
    // calls `done`; no such row or any other answer ends in the network alert.
    void deletePair(std::int64_t other, std::function<void()> done);
    virtual void read() = 0;
    virtual void draw() = 0;

    // What play() does next: read the rows, draw the list, or nothing.
    enum class Step { Idle, Read, Draw };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Idle;
        std::vector<FriendRecord> friends;
        ProfileList masters;
        std::int64_t friendsQty = 0;
        std::shared_ptr<platform::Group> root, touchGroup, scrollGroup, headerGroup, countGroup;
    };
    std::optional<Visit> now_;
};

}  // namespace game

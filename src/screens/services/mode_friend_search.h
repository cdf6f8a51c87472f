#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/native_ui.h"
#include "platform/platform.h"
#include "screens/services/text_form.h"

namespace game {

// The friend search: the player's own number, and a form that sends an application to the
// player of a typed number.
class ModeFriendSearch : public View {
  public:
    static constexpr const char* kName = views::mode_friend_search;
    static constexpr std::size_t kMaxChars = 10;
    static constexpr double kFieldY = 210;
    static constexpr double kOkY = 260;
    // Near the bottom, between the window and the HUD's bottom bar (from y 430).
    static constexpr double kOwnY = 395;
    static constexpr double kOutOfView = 1000;

    explicit ModeFriendSearch(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::string& typed() const { return visitOrEmpty(now_).typed; }
    bool confirmEnabled() const { return !visitOrEmpty(now_).typed.empty(); }
    platform::TextFieldHandle field() const { return visitOrEmpty(now_).form.field; }
    const std::shared_ptr<platform::Group>& textGroup() const {
        return visitOrEmpty(now_).textGroup;
    }

  private:
    void addFriend(const std::string& prefill = "");
    void setTyped(const std::string& text);
    void confirm();

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::string typed;
        TextForm form;
        std::shared_ptr<platform::Group> root, textGroup;
    };
    std::optional<Visit> now_;
};

}  // namespace game

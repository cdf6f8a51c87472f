#pragma once

#include <cstddef>
#include <memory>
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
    static constexpr const char* kTooLong = "10文字以内でお願いします";
    static constexpr double kFieldY = 210;
    static constexpr double kOkY = 260;
    // Near the bottom, between the window and the HUD's bottom bar (from y 430).
    static constexpr double kOwnY = 395;
    static constexpr double kOutOfView = 1000;

    explicit ModeFriendSearch(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::string& typed() const { return typed_; }
    bool confirmEnabled() const { return !typed_.empty(); }
    platform::TextFieldHandle field() const { return form_.field; }
    const std::shared_ptr<platform::Group>& textGroup() const { return textGroup_; }

  private:
    void addFriend(const std::string& prefill = "");
    void setTyped(const std::string& text);
    void confirm();

    std::string typed_;
    TextForm form_;
    std::shared_ptr<platform::Group> root_, textGroup_;
};

}  // namespace game

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace game {

// The name change: a name no other player holds, at most 10 characters.
class ModeEtcName : public View {
  public:
    static constexpr const char* kName = views::mode_etc_name;
    static constexpr std::size_t kMaxChars = 10;
    static constexpr double kFieldY = 215;
    static constexpr double kOkY = 265;
    static constexpr double kOutOfView = 1000;
    // The server's answer to a save that would give a unique column a value another row holds.
    static constexpr std::string_view kUniqueRefusal = "ERROR: a row with that unique value exists";

    explicit ModeEtcName(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::string& typed() const { return visitOrEmpty(now_).typed; }
    bool confirmEnabled() const { return visitOrEmpty(now_).enabled; }
    platform::TextFieldHandle field() const { return visitOrEmpty(now_).field; }
    const std::shared_ptr<platform::Group>& form() const { return visitOrEmpty(now_).form; }

  private:
    void addFriend();
    void setTyped(const std::string& text);
    void confirm();
    void check();
    void save();
    void showForm();
    void taken();
    void failed();
    void toMenu();

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::string typed;
        bool enabled = false;
        platform::TextFieldHandle field;
        std::shared_ptr<platform::Group> group;
        std::shared_ptr<platform::Group> form;
        std::shared_ptr<platform::Image> okbutton;
    };
    std::optional<Visit> now_;
};

}  // namespace game

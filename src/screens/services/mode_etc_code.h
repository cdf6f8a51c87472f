#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/json.h"
#include "platform/native_ui.h"
#include "platform/platform.h"
#include "screens/services/text_form.h"

namespace game {

// What a code's row and the player's use list decide.
enum class CodeDecision { Invalid, Claim, Mark };
// `codeRow` as the server sends it (values as text); `uses` the decoded use list.
CodeDecision decideCode(const platform::Json& codeRow, const platform::Json& uses,
                        std::int64_t now);

// The serial code: a typed code, checked against its row and the player's use list, then
// its gifts through one paid chain whose first step records the use.
class ModeEtcCode : public View {
  public:
    static constexpr const char* kName = views::mode_etc_code;
    // The field and OK high enough that the four notes under their window clear the HUD.
    static constexpr double kFieldY = 170;
    static constexpr double kOkY = 220;
    static constexpr double kNoticeGap = 3;
    static constexpr double kOutOfView = 1000;
    // The keys of the four notes.
    static const std::array<const char*, 4>& notice();

    explicit ModeEtcCode(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::string& typed() const { return visitOrEmpty(now_).typed; }
    bool confirmEnabled() const;
    platform::TextFieldHandle field() const { return visitOrEmpty(now_).textForm.field; }
    const std::shared_ptr<platform::Group>& form() const { return visitOrEmpty(now_).form; }

  private:
    void addCode();
    void setTyped(const std::string& text);
    void confirm();
    void redeemCode(const std::string& code);
    void readUses(const std::string& code, bool made);
    void readCode(const std::string& code, const platform::Json& uses, const std::string& stored);
    void grant(const std::string& code, const platform::Json& row, CodeDecision decision,
               const platform::Json& uses, const std::string& stored);
    void alert(const std::string& title, const std::string& message);
    void toMenu();

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::string typed;
        TextForm textForm;
        std::shared_ptr<platform::Group> group, form;
        double noticeTop = 0;  // under the window
    };
    std::optional<Visit> now_;
};

}  // namespace game

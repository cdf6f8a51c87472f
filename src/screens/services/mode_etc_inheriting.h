#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/rows/account_row.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"

namespace game {

// Five decimal digits, each drawn uniformly from the system's secure random source.
std::string drawTransferPassword();

// The transfer password setting: the player's number, the current password on a touch, and a
// new password on each tap of the set button.
class ModeEtcInheriting : public View {
  public:
    static constexpr const char* kName = views::mode_etc_inheriting;
    static constexpr double kAidY = 125;
    static constexpr double kCurrentY = 160;
    static constexpr double kNoticeY = 205;
    static constexpr double kSetY = 345;

    explicit ModeEtcInheriting(Game& g) : View(g) {}

    void init(const Post& post) override;
    void final() override;

    // The keys of the seven notice lines.
    static const std::array<const char*, 7>& notice();
    // Where new passwords come from; tests script it.
    std::function<std::string()> drawPassword = drawTransferPassword;

    const std::optional<AccountRecord>& account() const { return visitOrEmpty(now_).account; }

  private:
    void readAccount(std::function<void()> then);
    void showCurrent();
    void setPassword();
    // The key and condition of this device's own row: its number and its identity.
    std::string identity();

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        std::optional<AccountRecord> account;
        std::shared_ptr<platform::Group> group;
    };
    std::optional<Visit> now_;
};

}  // namespace game

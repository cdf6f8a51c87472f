#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/remote_table.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "platform/native_ui.h"

namespace game {

// The title: the one place where the player's state is loaded. Each entry
// clears the play state, makes sure the device has an identity and runs the
// login chain; a device without a profile gets the name form. When the chain
// is done the title is ready, and a tap runs the start checks (update,
// maintenance, downloads, a suspended battle) and enters the game. The
// takeover button binds an account of another device to this one.
class ModeTitle : public View {
  public:
    static constexpr const char* kName = views::mode_title;
    static constexpr std::size_t kNameMax = 10;
    static constexpr double kClockWaitMs = 1000;
    static constexpr std::int64_t kProfileRefreshAge = 3600;

    explicit ModeTitle(Game& g);
    ~ModeTitle() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // The identity kept in the local file "uuid".
    const std::string& uuid() const { return shown().uuid; }
    // The groups, bottom first.
    const std::shared_ptr<platform::Group>& backGroup() const { return shown().back; }
    const std::shared_ptr<platform::Group>& buttonGroup() const { return shown().buttons; }
    const std::shared_ptr<platform::Group>& frontGroup() const { return shown().front; }
    const std::shared_ptr<platform::Group>& takeoverGroup() const { return shown().takeover; }
    // The fields of the open form (name, or player number and password).
    const std::vector<platform::TextFieldHandle>& fields() const { return shown().fields; }
    bool ready() const { return shown().ready; }

    // "1.1" is above "1.04", "1.040" equals "1.04"; a text that is not a
    // decimal number gives nothing.
    static std::optional<double> readVersion(const std::string& text);

    // Draws the takeover button into the group.
    void setDataTakeover(const std::shared_ptr<platform::Group>& group);

  private:
    // Login chain, in its order.
    void loadIds();
    void loadAppMasters();
    void loadMasters();
    void loadPlayers();
    void loadBattles();
    void loadUnits();
    void loadParties();
    void loadBooks();
    void loadQuests();
    void loadStageMasters();
    void resumeChains();
    void refreshProfile();
    void syncDevice();
    void showTitleReady();
    void failed();
    // A new identity for the device, saved (a damaged one's text kept aside); false, with the
    // alert that says so, when it cannot be saved.
    bool takeNewIdentity(const std::string& damaged);

    // Name registration.
    void showNameForm();
    void submitName();
    void checkNameFree(const std::string& name);
    void createMaster(const std::string& name);
    void nameMaster(const std::string& name);
    void reloadNewMaster();
    void showFormAgain();

    // Ready screen and start checks.
    void layReady();
    void startChecks();
    void downloadAssets();
    void checkBreaks();
    void askDiscardBreak();
    void resumeBattle(const platform::Json& row);
    void enterGame();
    void askRedownload();

    // Account transfer.
    void askTakeover();
    void showTakeoverForm();
    void submitTakeover();
    void onTakeoverReply(const HttpResult& r, const std::string& newUuid);

    // Saves a missing row with a save that never changes a row standing; on "INSERT" `made`
    // runs (by default the step again from its load), on "UPDATE" (the row stood) the load.
    void createRow(const std::string& table, const FieldList& key, const FieldList& values,
                   void (ModeTitle::*again)(), std::function<void()> made = {});
    // The new player's values, into a row made with none.
    void setUpPlayer();

    // Forms.
    void addOkButton(double y, std::function<void()> onTap);
    platform::TextFieldHandle addField(double x, double y, platform::KeyboardType keyboard,
                                       std::string* into);
    void removeFields();
    void moveFormOff(bool off);
    void tintOk();
    bool debugFills() const;
    // AID as the key of the player's rows holds it.
    std::string aidText() const;
    void alertThen(const std::string& title, const std::string& message, const std::string& button,
                   std::function<void()> then);
    void reenter();

    // What play() does next: lay the ready screen once the logo has played; Loading while the
    // login chain runs.
    enum class Step { Idle, Loading, LayReady };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Idle;
        std::string uuid;
        std::shared_ptr<platform::Group> back, buttons, front, takeover;
        std::shared_ptr<platform::Image> okbutton;
        std::shared_ptr<platform::Group> takeoverButton;
        std::vector<platform::TextFieldHandle> fields;
        std::vector<std::pair<platform::TextFieldHandle, platform::Point>> fieldHomes;
        std::string name, inId, inPass;
        std::vector<std::string*> required;
        bool ready = false;
        bool resumedOnce = false;
        // The player's profile stands without a name (its registration broke before the name).
        bool namelessProfile = false;
        // Rows a load reported missing that a creation found standing, this entry.
        int rowsFoundAgain = 0;
    };
    std::optional<Visit> now_;
    // This visit, or between visits an empty one.
    const Visit& shown() const;
    static constexpr int kFoundAgainMax = 3;
};

}  // namespace game

#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/alert_presenter.h"
#include "core/bgm_player.h"
#include "core/developer_export_hooks.h"
#include "core/image_load.h"
#include "core/local_files.h"
#include "core/paid_chain.h"
#include "core/platform_http_client.h"
#include "core/play_state.h"
#include "core/remote_table.h"
#include "core/script_registry.h"
#include "core/se_player.h"
#include "core/settings.h"
#include "core/store_info.h"
#include "core/ui_state.h"
#include "core/view.h"

namespace platform {
class Platform;
}

namespace game {

class SceneManager;

// The running game: the platform it stands on, the settings, the play state
// and the frame's shared services. One per run (and one per test). Building
// it builds the scene manager's layers on the stage; start-up (Startup) does
// the rest of the launch.
class Game {
  public:
    Game(platform::Platform& p, Setting s);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    platform::Platform& platform;
    Setting setting;
    // The player's state; the title resets it on each entry.
    PlayState state;
    // The shared UI globals (ALERT, TOUCH_EFF, tapPushFlag, Message, ...).
    UiState ui;
    LocalFiles files;
    PlatformHttpClient httpClient;
    // The road to the game servers.
    RemoteTableProtocol remote;
    // Every paid chain and claim; a failed one ends in the network alert of
    // the current view.
    PaidChainRunner paidChains;
    PlatformAlertPresenter alertPresenter;
    // The sound-effect and music players and the store wrapper.
    SePlayer sound;
    BgmPlayer bgm;
    StoreInfo store;
    // Every action script by module name; the executable registers the catalogue and installs
    // the bodies at start, so a frame-only game (most tests) holds none.
    ScriptRegistry scripts;
    // The letterbox bars and frame, above every layer; start-up builds it,
    // and what is put on the stage from outside the layers brings it back
    // to the front.
    std::shared_ptr<platform::Group> gameFrontFrame;
    // Set by the executable: the scenes and the art list for the developer export.
    DeveloperExportHooks exportHooks;

    bool isSimulator() const;
    // What the drawing functions need: the platform, the device and the language.
    DrawEnv drawEnv();
    // A keyed text (getTextData) in the language chosen at start.
    std::string text(std::string_view key,
                     std::initializer_list<std::string_view> values = {}) const;

    SceneManager& gm() { return *gm_; }

    // Screens are reached by their registered names, never by including them.
    using ViewFactory = std::function<std::unique_ptr<View>(Game&)>;
    void registerView(const std::string& name, ViewFactory factory);
    // The one registration line of a screen: game.registerView<ModeLogo>(views::mode_logo).
    template <class V>
    void registerView(const std::string& name) {
        registerView(name, [](Game& g) { return std::make_unique<V>(g); });
    }
    bool hasView(std::string_view name) const;
    // The registered names, sorted.
    std::vector<std::string> viewNames() const;
    // The view, made on first use; nullptr (and a log line) when no view of
    // that name is registered.
    View* view(std::string_view name);

  private:
    std::map<std::string, ViewFactory, std::less<>> factories_;
    std::map<std::string, std::unique_ptr<View>, std::less<>> views_;
    // Last: its layers and overlay use the services above.
    std::unique_ptr<SceneManager> gm_;
};

}  // namespace game

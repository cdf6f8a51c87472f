/*
 * Wires the services of one running game together and hands out its screens by name. The
 * constructor builds the services, then the scene manager, whose build() runs once gm_ is set.
 * Screens are registered as factories; view() makes one at the first request and keeps it in
 * views_ until the destructor clears them.
 */
#include "core/game.h"

#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"

namespace game {

// Members are initialised in the order the class declares them, so httpClient, setting and state
// must stay declared above remote, and remote and files above paidChains.
Game::Game(platform::Platform& p, Setting s)
    : platform(p),
      setting(std::move(s)),
      // iOS keeps the game's files out of the device's cloud backup.
      files(p.files(), p.device().platformName() == "ios"),
      httpClient(p.http()),
      remote(httpClient, setting, state),
      paidChains(remote, httpClient, files,
                 [this] {
                     // gm_ is read when a chain fails, not here, where it is still unset.
                     if (View* v = gm_->nowView()) {
                         NetworkErrorMessage(*v);
                     } else {
                         platform::logError("a paid chain failed with no view to alert");
                     }
                 }),
      alertPresenter(p.alerts()),
      sound(p.audio(), files),
      bgm(p, p.audio(), files),
      store(createStoreInfo(p.store(), p.device(), &p.alerts())),
      gm_(std::make_unique<SceneManager>(*this)) {
    gm_->build();
}

bool Game::isSimulator() const {
    return platform.device().isSimulator();
}

DrawEnv Game::drawEnv() {
    // The language is copied, so a DrawEnv kept across a language change goes on using the old
    // one.
    return DrawEnv{platform, deviceKindFromName(platform.device().platformName()),
                   state.LangMaster};
}

std::string Game::text(std::string_view key, std::initializer_list<std::string_view> values) const {
    return getTextData(key, state.LangMaster, values);
}

Game::~Game() {
    // Views go before the manager whose layers they use.
    views_.clear();
}

void Game::registerView(const std::string& name, ViewFactory factory) {
    // Registering a name again replaces its factory, but a view already made stays in use.
    factories_[name] = std::move(factory);
}

bool Game::hasView(std::string_view name) const {
    return factories_.find(name) != factories_.end();
}

std::vector<std::string> Game::viewNames() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) out.push_back(name);
    return out;
}

View* Game::view(std::string_view name) {
    if (auto it = views_.find(name); it != views_.end()) return it->second.get();
    auto f = factories_.find(name);
    if (f == factories_.end()) {
        platform::Log::get().once(platform::LogLevel::Warn, "view:" + std::string(name),
                                  "no view is registered as " + std::string(name));
        return nullptr;
    }
    auto v = f->second(*this);
    // Nothing is stored for a factory that returns null, so the next request calls it again.
    if (!v) return nullptr;
    // The name is set after construction, so a view's constructor cannot rely on it.
    v->name_ = std::string(name);
    View* raw = v.get();
    views_.emplace(std::string(name), std::move(v));
    return raw;
}

}  // namespace game

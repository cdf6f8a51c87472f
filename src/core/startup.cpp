#include "core/startup.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/scene_manager.h"
#include "platform/log.h"

namespace game {

std::string chooseLangMaster(std::string_view uiLanguage, std::string_view country,
                             bool simulator) {
    if (simulator) return "ja";
    if (uiLanguage == "ja" || uiLanguage == "日本語") return "ja";
    if (uiLanguage == "zh-Hans") return "zHs";
    if (uiLanguage == "zh-Hant") return "zHt";
    if (uiLanguage == "中文") return country == "CN" ? "zHs" : "zHt";
    return "ja";
}

Startup::Startup(Game& game) : game_(game), clock_(game) {}

Startup::~Startup() = default;

void Startup::run() {
    if (ran_) return;
    ran_ = true;
    platform::Platform& p = game_.platform;
    p.device().hideStatusBar();

    // The scene manager, its layers and players are built with the game;
    // the store wrapper starts its product load now.
    game_.store.initProduct();
    game_.store.updateValidProduct();

    game_.state.AID = 0;
    game_.state.TimeMaster = 0;
    game_.ui.TOUCH_EFF = true;
    game_.state.PARTY_MAX = 3;
    game_.state.LangMaster =
        chooseLangMaster(p.device().uiLanguage(), p.device().localeCountry(), game_.isSimulator());

    buildFrontFrame();
    clock_.start();
    game_.gm().setView(kFirstView);

    touchListener_ = p.stage().subscribeRuntimeTouch(
        [this](const platform::TouchEvent& e) { return game_.gm().touch(e); });
    frameListener_ =
        p.subscribeFrame([this](const platform::FrameEvent& e) { game_.gm().play(e); });
    systemListener_ = p.subscribeSystem([this](platform::SystemEventType type) { onSystem(type); });

    // Debug output exists only in the desktop simulator.
    if (!game_.isSimulator()) platform::Log::get().setDebug(false);
}

void Startup::buildFrontFrame() {
    platform::Group& root = *game_.platform.stage().root();
    auto frame = root.newGroup();
    frame->name = "gameFrontFrame";
    // Bars 480 wide and 100 high from the left edge, above and below the stage.
    for (double top : {-100.0, 480.0}) {
        auto bar = frame->newRect(240, top + 50, 480, 100);
        bar->setFillColor(0, 0, 0);
        swallowTouches(*bar);
    }
    auto image = setImage(game_.drawEnv(), *frame, "image/frame.png");
    image->x = 160;
    image->y = 240;
    game_.gameFrontFrame = frame;
}

void Startup::onSystem(platform::SystemEventType type) {
    game_.gm().onSystem(type);
    if (type == platform::SystemEventType::Suspend) {
        if (SuspendRect_ && SuspendRect_->exists()) SuspendRect_->removeSelf();
        // Above everything: a dim veil from (-100, -100), 680 x 680, that
        // swallows touches and taps (rectangles are placed by their centre).
        constexpr double kLeft = -100, kSize = 680;
        SuspendRect_ = game_.platform.stage().root()->newRect(kLeft + kSize / 2, kLeft + kSize / 2,
                                                              kSize, kSize);
        SuspendRect_->name = "SuspendRect";
        SuspendRect_->setFillColor(0, 0, 0, 150);
        swallowTouches(*SuspendRect_);
    } else if (type == platform::SystemEventType::Resume) {
        if (SuspendRect_) {
            SuspendRect_->removeSelf();
            SuspendRect_.reset();
        }
        SuspendtimeCheckFnc();
    }
}

void Startup::SuspendtimeCheckFnc() {
    clock_.resume();
}

}  // namespace game

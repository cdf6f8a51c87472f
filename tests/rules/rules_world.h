#pragma once

// A headless game with a current view and a loaded player, over the scripted
// HTTP transport, for the operations that save and show message windows.

#include <string>
#include <utility>
#include <vector>

#include "../core/form_decode.h"
#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"

namespace game::testing {

inline constexpr std::int64_t kAid = 5;
inline constexpr std::int64_t kNow = 1800000000;

class RulesWorld {
  public:
    explicit RulesWorld(platform::PlatformConfig config = headlessConfig())
        : f(std::move(config)), view(f.addView("mode_test")) {
        installSounds(f.p());
        f.attach();
        f.switchTo("mode_test");
        PlayState& s = state();
        s.AID = kAid;
        s.TimeMaster = kNow;
        PlayerRecord p;
        p.id = std::to_string(kAid);
        p.gold = 100;
        p.diamond = 100;
        p.unit = 50;
        p.unitindex = 41;
        p.power = 10;
        s.PLAYERS = p;
        MasterRecord m;
        m.id = p.id;
        m.lv = 10;
        s.MASTERS = m;
        s.BATTLES = ArenaRecord{};
        s.PARTY = PartyList({PartySlots{}, PartySlots{}, PartySlots{}});
    }

    PlayState& state() { return f.game().state; }
    PlayerRecord& player() { return *state().PLAYERS; }

    // Bodies sent since the last call, as the server reads them: a table
    // request's text before encoding, an SQL request's statement.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        const auto& all = f.http().sent();
        for (; seen_ < all.size(); ++seen_) {
            const std::string& body = all[seen_].body;
            out.push_back(body.rfind("sql=", 0) == 0 ? body.substr(4) : formDecode(body));
        }
        return out;
    }
    static std::string saveText(const std::string& table, const FieldList& values,
                                bool autoTime = false, FieldList key = {{"id", kAid}}) {
        return formDecode(escape(buildSaveRequest(table, key, values, autoTime)));
    }

    void reply(const std::string& text) { f.http().queueReply(text); }
    void settle(int frames = 4) { f.frames(frames); }

    bool networkAlert() { return f.game().ui.ALERT.any(); }
    bool overlayShown() { return f.gm().nowLoadingGroup().shown(); }
    // The message window's texts once it has faded in.
    std::string message() {
        f.frames(14);
        return textsIn(*f.gm().front_message());
    }
    void tap(double x, double y) {
        f.p().injectTap(x, y);
        f.frames(20);
    }

    GameFixture f;
    RecordingView& view;

  private:
    std::size_t seen_ = 0;
};

}  // namespace game::testing

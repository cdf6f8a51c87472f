/*
 * Sets up and tears down one visit to the battle screen. init builds the field and this visit's
 * layers, lets the parts enter, copies what the post, the party and the helper bring into the
 * battle state, and leaves the loading of the stage for last. Between init and final, touches go
 * to the party's movement and the frames update the view. final takes the set-up down in the
 * opposite order.
 */
#include "screens/battle/mode_game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/rule_formulas.h"
#include "rules/special_data.h"
#include "rules/unit_growth.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/defeat.h"
#include "screens/battle/json_fields.h"

namespace game {
ModeGame::ModeGame(Game& g) : ModeGame(g, standardParts) {}

// The parts are given this screen, so they are made in the body, after both bases stand.
ModeGame::ModeGame(Game& g, const PartsMaker& makeParts)
    : ModeGameFiles(g.files), BattleScreen(g, g.scripts, rangeFiles) {
    parts_ = makeParts(*this);
    useServices(*parts_.services);
}

ModeGame::~ModeGame() = default;

void ModeGame::init(const Post& p) {
    // The layers; the loading overlay shows until the field stands.
    mode = 1;
    // The field and the layers come before the parts' enter, since ui() and scratch() throw while
    // screen_ is empty.
    buildField();
    screen_.emplace();
    // A post that is no object becomes an empty one, so the lookups below find nothing instead of
    // failing.
    state().post = p.is_object() ? p : platform::Json::object();
    for (BattlePart* part : parts_.all()) part->enter();
    gm.nowLoadingGroup().playFunc();
    // What the post names.
    const std::string kind = fieldText(state().post, "questtype");
    state().questtype = parseQuestType(kind).value_or(QuestType::normal);
    if (!kind.empty() && !parseQuestType(kind))
        platform::logWarn("battle: a post of unknown questtype \"" + kind + "\" is a quest stage");
    state().area = fieldInt(state().post, "area");
    state().stage = fieldInt(state().post, "stage");
    if (state().post.contains("raidData") && state().post["raidData"].is_object()) {
        state().raidData = state().post["raidData"];
        state().raidData["areaName"] = fieldText(state().post, "areaName");
        state().raidData["stageName"] = fieldText(state().post, "stageName");
        // bossData is a list written out as text: the post's one boss as its single element, or []
        // without a boss.
        platform::Json list = platform::Json::array();
        if (state().post.contains("boss")) list.push_back(state().post["boss"]);
        state().raidData["bossData"] = list.dump();
    }
    // The kind of area and what a resume brings.
    if (state().post.contains("area")) state().stageType = getQuestType(state().area);
    if (state().post.contains("enemyUnits") && state().post["enemyUnits"].is_object())
        state().enemyUnits = state().post["enemyUnits"];
    if (state().post.contains("breaksData")) state().breaksData = state().post["breaksData"];
    if (state().post.contains("breaksMap") && state().post["breaksMap"].is_string())
        state().breaksMap = state().post["breaksMap"].get<std::string>();
    // The party slots and the helper slot.
    const PlayState& st = game.state;
    const int partyno = st.MASTERS ? static_cast<int>(st.MASTERS->partyno) : 1;
    const PartySlots* slots = st.PARTY ? st.PARTY->party(partyno) : nullptr;
    for (int i = 1; i <= 5; ++i) {
        // A slot counts only when stoll reads a positive number from its text: "0", an empty text
        // or one that does not parse leaves the slot without a unit.
        const std::string key = slots ? slots->slot(i) : "0";
        long long index = 0;
        try {
            index = std::stoll(key);
        } catch (...) {
            index = 0;
        }
        if (index > 0) state().playerChara[i] = makeParams(rng(), UnitType::player, st.UNITS, key);
    }
    if (state().post.contains("helper") && state().post["helper"].is_object()) {
        state().helper = state().post["helper"];
        // The helper comes from the post and not from UNITS, so a list of one is made for it and
        // its entry 1 asked for. A missing level reads as 1.
        const std::vector<UnitEntry> list{{fieldInt(*state().helper, "leaderno"),
                                           fieldInt(*state().helper, "leaderlv", 1), std::nullopt}};
        state().playerChara[6] = makeParams(rng(), UnitType::player, list, 1);
    }
    // The drawn gold starts one off the real one, so the first frame draws its counter.
    scratch().goldTmp = (st.PLAYERS ? st.PLAYERS->gold : 0) - 1;
    controls().buildControls();
    stageLoading().loadStage();
}

void ModeGame::touch(const platform::TouchEvent& e) {
    party().touch(e);
}

void ModeGame::play(const platform::FrameEvent&) {
    if (mode == 1) controls().viewUpdate();
}

// The parts leave first, while the layers and the field they work on still exist.
void ModeGame::final() {
    for (BattlePart* part : parts_.all()) part->leave();
    screen_.reset();
    dropField();
}

void ModeGame::onSystem(platform::SystemEventType type) {
    if (type == platform::SystemEventType::Resume) game.platform.device().hideStatusBar();
    if (type == platform::SystemEventType::Exit) final();
}

}  // namespace game

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "screens/quest/raid_rules.h"
#include "screens/quest/score_overlay.h"

namespace game {

// The score battle screen: one event of `raidMasters`, the player's row of its score table in
// RAIDS, the boss of the moment, the enemy refresh, the start of a battle and the lists of the
// event (score gifts, rank gifts, the ranking). `mode` 1 waits for both loads, 2 draws once.
class ModeQuestRaid : public View {
  public:
    static constexpr const char* kName = views::mode_quest_raid;
    static constexpr const char* kRuleKey = "bossev_rule";

    explicit ModeQuestRaid(Game& g);
    ~ModeQuestRaid() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // The seven pages of the rules window.
    void showRules();

    std::int64_t eventNo = 0;
    platform::Json raidData;  // the event's row as loaded
    std::optional<RaidBoss> boss;
    bool loaddata = false, loaduser = false;
    // The ranking's profiles by player id as text; emptied at each entry.
    std::map<std::string, platform::Json> mastersData;

    // The ranking overlay: its page kind ("top" or "around") and offset.
    std::string rankKind;
    std::int64_t rankOffset = 0;

  private:
    void loadEvent();
    void loadUser();
    void closedMessage(const char* then);
    void drawScreen();
    void askRefresh();
    void refresh();
    void start();
    void pay();
    void toBattle();
    void reenter();
    void openScoreGifts(bool filter);
    void openRankGifts();
    void openRanking();
    void loadPage(const std::string& kind, std::int64_t offset);
    void pageRows(std::uint64_t serial, const platform::Json& rows);
    void drawPage(const platform::Json& rows);
    std::shared_ptr<platform::Group> rankingRow(const platform::Json& row);
    std::shared_ptr<platform::Group> moreButton(std::int64_t offset);
    const std::string& tableName() const { return tableName_; }

    std::shared_ptr<platform::Group> gameGroup_, mainGroup_, overlayGroup_;
    std::unique_ptr<ScoreOverlay> overlay_;
    std::shared_ptr<platform::Group> top20_, around_;
    std::vector<platform::Json> bosses_;
    std::string tableName_;
    bool busy_ = false;
    std::uint64_t pageSerial_ = 0;
};

}  // namespace game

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
// event (score gifts, rank gifts, the ranking).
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

    // What play() does: wait for both loads, then draw the screen once.
    enum class Mode { Idle, Loading, Draw };
    // The ranking overlay's page kind: from the top, or around the player.
    enum class RankPage { Top, Around };

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Mode mode = Mode::Loading;
        std::int64_t eventNo = 0;
        platform::Json raidData = platform::Json::object();  // the event's row as loaded
        std::optional<RaidBoss> boss;
        bool loaddata = false, loaduser = false;
        // The ranking's profiles by player id as text.
        std::map<std::string, platform::Json> mastersData;
        // The ranking overlay: its page kind and offset.
        RankPage rankKind = RankPage::Top;
        std::int64_t rankOffset = 0;

        std::shared_ptr<platform::Group> gameGroup, mainGroup, overlayGroup;
        std::unique_ptr<ScoreOverlay> overlay;
        std::shared_ptr<platform::Group> top20, around;
        std::vector<platform::Json> bosses;
        std::string tableName;
        bool busy = false;
        std::uint64_t pageSerial = 0;
    };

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
    void loadPage(RankPage page, std::int64_t offset);
    void pageRows(std::uint64_t serial, const platform::Json& rows);
    void drawPage(const platform::Json& rows);
    std::shared_ptr<platform::Group> rankingRow(const platform::Json& row);
    std::shared_ptr<platform::Group> moreButton(std::int64_t offset);
    const std::string& tableName() const { return now_->tableName; }

    std::optional<Visit> now_;
};

}  // namespace game

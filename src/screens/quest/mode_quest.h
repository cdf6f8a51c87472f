#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/server_rows.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "rules/party_view.h"
#include "screens/quest/quest_rules.h"

namespace game {

// The quest screen: a kind, an area of that kind and a stage of that area, then the helper, the
// confirmation and the stamina payment that starts the battle.
class ModeQuest : public View {
  public:
    static constexpr const char* kName = views::mode_quest;
    static constexpr const char* kHelperLogKey = "helplog";
    static constexpr double kListTop = 100, kListBottom = 420, kRowGap = 5;

    explicit ModeQuest(Game& g);
    ~ModeQuest() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // The area's window now, on the game's calendar, against the party in use.
    AreaWindow stageViewCheck(const AreaRecord& area) const;
    // The story key of an area.
    std::string storyKey(std::int64_t areaId) const;

    // What play() does next: draw the area list, the stage list, wait for the helper
    // candidates, draw the helper list or the confirmation; each list is drawn once.
    enum class Mode { Idle, AreaList, StageList, HelperWait, HelperList, Confirm };
    // The quest kinds the toggle cycles through, numbered as the stage table's stageType.
    enum class QuestType { normal = 1, event = 2, sub = 3 };

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Mode mode = Mode::AreaList;
        QuestType questtype = QuestType::normal;
        std::int64_t area = 0;
        int stage = 0;
        AreaRecord stageData;
        std::vector<AreaRecord> stageList;
        std::optional<platform::Json> helper;        // this visit's candidates
        std::optional<platform::Json> helperSelect;  // the chosen candidate
        PartyCommit leaderUpdateFunc;

        std::shared_ptr<platform::Group> gameGroup, bgGroup, touchGroup, scrollGroup, partyGroup,
            topViewGroup, topViewBGroup, frontGroup;
        std::shared_ptr<platform::Image> map, topBase;
        std::shared_ptr<platform::Image> toggles[3];
        bool guestOnly = false;  // a stage's guest with `none` emptied this visit's candidates
        bool paying = false;
    };

    void buildLayers();
    void buildToggles();
    bool dayChanged();
    void loadHelperLog();
    void fetchHelpers();
    void askHelpers();
    void drawAreaList();
    void drawStageList();
    void drawHelperList();
    void drawConfirmation();
    void tapArea(const AreaRecord& record);
    void tapStage(int number, const platform::Json& entry);
    void playStory();
    void startQuest();
    void showGuide();
    void clearLists();
    std::shared_ptr<platform::Image> addRow(const char* image, int n, double& bottom);
    void moveMap(double scale, double x, double y, double ms);
    std::vector<std::int64_t> partyCharas() const;
    std::vector<PartyUnit> partyUnits() const;
    std::shared_ptr<platform::Group> candidateRow(platform::Group& parent,
                                                  const platform::Json& candidate, bool tappable);
    void leaderCard(const platform::Json& candidate);

    std::optional<Visit> now_;
};

}  // namespace game

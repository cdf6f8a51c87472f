#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/server_rows.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "platform/json.h"
#include "platform/timer.h"
#include "rules/diamond_log.h"
#include "rules/party_view.h"
#include "rules/trade_offer.h"

namespace game {

// The arena: the interval or the streak with its battle, insurance and retreat, the prize
// corner and the news ticker. Every change of the arena record ends by entering the screen
// afresh.
class ModeBattleFront : public View {
  public:
    static constexpr const char* kName = views::mode_battle_front;
    static constexpr const char* kRuleFile = "battle_rule";
    static constexpr double kCountdownMs = 990;
    static constexpr double kErrorWaitMs = 3000;
    static constexpr double kTickerY = 60;
    static constexpr double kListTop = 130, kListBottom = 380, kRowGap = 8;

    explicit ModeBattleFront(Game& g);
    ~ModeBattleFront() override;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    void rule();
    bool intervalCheck() const;
    void intervalFnction();
    // The end of a failed search: the overlay for a while, then the message; its close frees
    // the battle button.
    void errorFunc();

    // What play() does next, once: draw the main panel, or one request of the opponent search
    // (the open check, the opponent's party, its units).
    enum class Mode { Idle, Main, OpenCheck, EnemyParty, EnemyUnits };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Mode mode = Mode::Main;
        bool matching = false;
        std::optional<platform::Json> battleMasters;
        std::optional<platform::TimerHandle> intervalFnc;
        PartyCommit leaderUpdateFunc;
        platform::Json enemy, enemyParty, enemyUnits;

        std::shared_ptr<platform::Group> gameGroup, bgGroup, backGroup, buttonGroup, partyGroup,
            topViewGroup, tickerGroup, touchGroup, scrollGroup, headerGroup, popGroup;
        std::shared_ptr<platform::Group> tickerAnchor, intervalText, nowWinpt;
        std::shared_ptr<platform::Image> bg;
        std::vector<TradeOffer> offers;
    };
    std::optional<Visit> now;

  private:
    void drawMain();
    void drawIntervalPanel();
    void drawStreakPanel();
    void drawBottomRow();
    void reenter();
    void askSkip();
    void askInsurance();
    void askRetreat();
    void retreat();
    // A paid change of the arena record for `price` diamonds; `change` sets the record.
    void payDiamonds(std::int64_t price, DiamondLogCase logCase,
                     const std::vector<std::string>& columns,
                     const std::function<void(ArenaRecord&)>& change);
    void openPrizeCorner();
    void drawPrizeCorner();
    void drawPrizeList();
    void drawNowWinpt();
    void askTrade(const TradeOffer& offer);
    void trade(const TradeOffer& offer);
    void startTicker();
    void tickerStep(std::shared_ptr<std::vector<std::string>> lines, std::size_t index);
    // Loads the arena's row into battleMasters; a failure or no row ends in the network alert.
    void loadArenaRow(std::function<void(const platform::Json&)> next);
    // A one-page window with an OK button and, when given, the guide picture.
    void okWindow(std::string text, const char* navi = nullptr,
                  std::function<void()> onClose = nullptr);
    // One SQL step of the search: a transport failure ends in the network alert, a reply
    // without rows in errorFunc; the rows go to `next`.
    void searchStep(const std::string& table, const std::string& statement,
                    std::function<void(const platform::Json&)> next);
    // The opponent search (arena_matching.cpp).
    void openCheck();
    void searchOpponents();
    void pickOpponent(std::int64_t largest);
    void loadEnemyParty();
    void loadEnemyUnits();
    void announce();
    void startMatch();
};

}  // namespace game

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "rules/trade_offer.h"

namespace game {

// The shard exchange: offers of the shop row listed once enough shards were
// used in all, bought with the shards held; the keeper's scenes play once
// per device.
class ModeEtcPiece : public View {
  public:
    static constexpr double kTy = 100;
    static constexpr double kEy = 420;
    static constexpr double kRowStep = 70;

    using View::View;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    void drawPiece();
    void advFunc(const std::string& key);
    void listUpdateMessage();
    std::int64_t getUseTotal() const;
    // Asks to exchange the offer, as its trade button does.
    void trade(const TradeOffer& offer);

    // What play() does next: load the offers, draw the list, or nothing.
    enum class Step { Idle, Load, List };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Load;
        std::vector<TradeOffer> pieceTradeData;
        std::size_t oldListQty = 0;
        double Dy = kTy;
        std::shared_ptr<platform::Group> scrollGroup;
        std::shared_ptr<platform::Group> gameGroup;
        std::shared_ptr<platform::Group> touchGroup;
        std::shared_ptr<platform::Group> pieceGroup;
    };
    std::optional<Visit> now;

  private:
    void load();
    void loaded(const platform::Json& row);
    void drawList();
    void drawRow(const TradeOffer& offer, int k);
    void exchange(const TradeOffer& offer);
};

}  // namespace game

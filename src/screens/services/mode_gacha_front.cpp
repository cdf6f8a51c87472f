#include "screens/services/mode_gacha_front.h"

#include <algorithm>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/diamond_shop.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/stamina_refill.h"
#include "rules/summon_rules.h"
#include "rules/unit_collection.h"
#include "screens/services/etc_frame.h"
#include "screens/services/service_kit.h"

namespace game {

namespace {

constexpr const char* kAppVersion = "1.04";
constexpr std::int64_t kServicePrice = 50;
constexpr std::int64_t kGoldQty = 10000;
// Below the title: the tabs, the showcase's frame, the balance with the lineup button, the pull
// buttons and, above the HUD's buttons, the services.
constexpr double kTabY = 102;
constexpr double kShowcaseBaseHeight = 165;
constexpr double kBalanceY = 302;
constexpr double kPullY = 345;
constexpr double kServiceY = 400;

}  // namespace

void ModeGachaFront::init(const Post& post) {
    game.bgm.loadPlay("sound/bgm_home.wav");
    makeMenu(*this, "set");
    gm.nowLoadingGroup().playFunc();
    gachaCase = post.is_object() && post.contains("case") ? post["case"].get<int>() : 1;
    gacha.clear();
    gachaCount = 0;
    const DrawEnv env = game.drawEnv();
    group_ = gm.camera()->newGroup();
    group_->name = "gacha_front";
    placeImage(env, *group_, "image/shop/shop_gacha_back.png", 160, 240);
    // Below the HUD's bar, as the other menus' headers.
    drawEtcHeader(*this, *group_, "image/home/title_gacha_front.png");
    // The diamond services.
    auto shop = placeImage(env, *group_, "image/shop/button_iap_menu.png", 280, kEtcFrameY);
    shop->name = "iapMenuButton";
    Push(game, shop, [this](const platform::TapEvent&) { openShop(); });
    const std::pair<const char*, double> services[] = {{"image/shop/shop_power.png", 55},
                                                       {"image/shop/shop_unit.png", 160},
                                                       {"image/shop/shop_gold.png", 265}};
    std::vector<std::shared_ptr<platform::Image>> buttons;
    for (const auto& [image, x] : services)
        buttons.push_back(placeImage(env, *group_, image, x, kServiceY));
    Push(game, buttons[0], [this](const platform::TapEvent&) {
        healPowerMenu(*this, popGroup_, [this] { mode = 1; });
    });
    Push(game, buttons[1], [this](const platform::TapEvent&) { addUnitMaxFunc(); });
    Push(game, buttons[2], [this](const platform::TapEvent&) { buyGold(); });
    panel_ = group_->newGroup();
    panel_->name = "gachaPanel";
    showcaseGroup_ = group_->newGroup();
    showcaseGroup_->name = "showcase";
    // Behind the showcase's pictures, over the panel's frame.
    magicSquare_ =
        placeImage(env, *showcaseGroup_, "image/shop/magic_square.png", kShowcaseX, kShowcaseY);
    magicSquare_->name = "magic_square";
    magicSquare_->isVisible = false;
    magicSquare_->alpha = 0;
    showcase_ = std::make_unique<GachaShowcase>(*this, showcaseGroup_, magicSquare_);
    listGroup_ = group_->newGroup();
    popGroup_ = group_->newGroup();
    popGroup_->name = "popGroup";
    LoadParams params;
    params.condition = {{"flag", 1}};
    params.limit = 3;
    game.remote.loadDB("gachaMasters", "all", params,
                       visit().guard([this](const HttpResult& result) {
                           const Reply reply = classifyReply(result);
                           if (reply.kind != ReplyKind::Json) {
                               NetworkErrorMessage(*this);
                               return;
                           }
                           loaded(reply.json);
                       }));
}

void ModeGachaFront::loaded(const platform::Json& rows) {
    if (rows.is_array()) {
        for (const auto& row : rows) {
            if (!row.is_object() || gachaCount >= 3) continue;
            gacha[std::to_string(gachaCaseOfId(keyWhole(row, "id").value_or(0)))] = row;
            ++gachaCount;
        }
    }
    // A case without a loaded summon shows the first loaded.
    if (!gacha.count(std::to_string(gachaCase)) && !gacha.empty()) {
        gachaCase = std::stoi(gacha.begin()->first);
    }
    mode = 1;
    MessageContent guide;
    guide.souce = {game.text("gacha.guide1"), game.text("gacha.guide2"), game.text("gacha.guide3")};
    guide.navi = {"1", "2", "1"};
    // The third page points down at the three service buttons.
    std::vector<MessageImage> arrows;
    for (double x : {55.0, 160.0, 265.0}) {
        MessageImage arrow;
        arrow.name = "image/effect/arrow.png";
        arrow.props = {{"x", x}, {"y", kServiceY - 50}, {"rotation", 180}};
        arrow.func = [&tweens = game.platform.tweens()](const std::shared_ptr<platform::Image>& i) {
            repeatMotion(tweens, i, 400, {{"y", kServiceY - 30}});
        };
        arrows.push_back(std::move(arrow));
    }
    guide.souceImage = {{}, {}, arrows};
    makeMessage(*this, std::move(guide), std::string("gacha_front_1"));
    gm.nowLoadingGroup().stopFunc();
}

void ModeGachaFront::play(const platform::FrameEvent&) {
    if (mode != 1) return;
    mode = 0;
    drawPanel();
}

void ModeGachaFront::drawPanel() {
    if (!panel_) return;
    allDelete(*panel_);
    showcase_->stop();
    const DrawEnv env = game.drawEnv();
    auto top = placeImage(env, *panel_, "image/shop/shop_base_top.png", 160, kShowcaseY);
    top->yScale = kShowcaseBaseHeight / std::max(1.0, top->height());
    placeImage(env, *panel_, "image/shop/shop_base_bottom.png", 160, kPullY);

    // Tabs, cases 1 to 3, laid out by the tabs drawn.
    std::vector<int> cases;
    for (int c = 1; c <= 3; ++c)
        if (gacha.count(std::to_string(c))) cases.push_back(c);
    const double tabWidth = 70;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int c = cases[i];
        const double x =
            cases.size() == 2
                ? 320.0 / 3 * static_cast<double>(i + 1)
                : 160 + (static_cast<double>(i) - (static_cast<double>(cases.size()) - 1) / 2) *
                            tabWidth;
        auto tab = placeImage(env, *panel_, "image/shop/shop_button_base.png", x, kTabY);
        tab->name = "tab" + std::to_string(c);
        if (c != gachaCase) tab->setFillColor(150, 150, 150);
        auto label = drawText(env, keyText(gacha[std::to_string(c)], "name"), 0, 0, 11);
        if (label->contentWidth() > 60) label->xScale = 60 / label->contentWidth();
        label->x = x;
        label->y = kTabY;
        panel_->insert(label);
        Push(game, tab, [this, c](const platform::TapEvent&) {
            gachaCase = c;
            mode = 1;
        });
    }
    if (!gacha.count(std::to_string(gachaCase)) || !game.state.PLAYERS) return;
    const platform::Json& summon = gacha[std::to_string(gachaCase)];
    const auto lineup = parseLineup(keyText(summon, "data"));

    // The showcase from a random entry of the carousel list.
    const auto shown = carouselEntries(sortLineup(lineup), gachaCase);
    if (!shown.empty()) {
        const auto first =
            game.platform.random().intIn(0, static_cast<long long>(shown.size()) - 1);
        showcase_->start(shown, static_cast<std::size_t>(first));
    }
    auto lineupButton = placeImage(env, *panel_, "image/shop/button_lineup.png", 250, kBalanceY);
    lineupButton->name = "lineupButton";
    Push(game, lineupButton, [this](const platform::TapEvent&) { openLineup(); });

    const bool diamonds = paidInDiamonds(gachaCase);
    const std::int64_t balance = diamonds ? game.state.PLAYERS->diamond : game.state.PLAYERS->pt;
    placeImage(env, *panel_,
               diamonds ? "image/shop/player_diamond.png" : "image/shop/player_pt.png", 100,
               kBalanceY);
    auto balanceText = drawText(env, static_cast<double>(balance), 0, 0, 13);
    balanceText->name = "balance";
    balanceText->x = 125;
    balanceText->y = kBalanceY;
    panel_->insert(balanceText);

    const bool drawable = totalWeight(lineup) > 0;
    for (int qty : {1, 10}) {
        const std::string image =
            std::string(diamonds ? "image/shop/gacha_diamond_" : "image/shop/gacha_pt_") +
            std::to_string(qty) + ".png";
        auto b = placeImage(env, *panel_, image, qty == 1 ? 90 : 230, kPullY);
        b->name = "pull" + std::to_string(qty);
        const bool active = drawable && summonPrice(gachaCase) * qty <= balance;
        if (!drawable || (!active && !diamonds)) {
            b->setFillColor(100, 100, 100);
            continue;
        }
        Push(game, b, [this, qty, active](const platform::TapEvent&) {
            if (active) {
                pull(qty);
                return;
            }
            say(*this, game.text("gacha.noDiamonds"),
                {messageButton("image/ui/ok.png", 160, [this] { openShop(); })});
        });
    }
}

void ModeGachaFront::openLineup() {
    const auto it = gacha.find(std::to_string(gachaCase));
    if (it == gacha.end() || !listGroup_) return;
    allDelete(*listGroup_);
    drawLineupList(*this, *listGroup_, keyText(it->second, "name"),
                   sortLineup(parseLineup(keyText(it->second, "data"))));
}

void ModeGachaFront::openShop() {
    inappMenu(*this, popGroup_, [this] { mode = 1; });
}

void ModeGachaFront::pull(int qty) {
    const PlayState& s = game.state;
    const auto it = gacha.find(std::to_string(gachaCase));
    if (it == gacha.end() || !s.PLAYERS) return;
    const platform::Json& summon = it->second;
    if (static_cast<std::int64_t>(getUnitCount(s.UNITS)) + qty > s.PLAYERS->unit) {
        say(*this, game.text("gacha.unitsFull"), {messageButton("image/ui/ok.png", 160, [this] {
            game.sound.play("sound/click.wav");
            addUnitMaxFunc();
        })});
        return;
    }
    const std::string name = keyText(summon, "name");
    if (keyWhole(summon, "open").value_or(0) != 1 ||
        !versionAllows(keyText(summon, "ver"), kAppVersion)) {
        say(*this, game.text("gacha.maintenance", {name}), {}, "1");
        return;
    }
    const std::int64_t cost = summonPrice(gachaCase) * qty;
    const bool diamonds = paidInDiamonds(gachaCase);
    if ((diamonds ? s.PLAYERS->diamond : s.PLAYERS->pt) < cost) {
        NetworkErrorMessage(*this);
        return;
    }
    say(*this,
        game.text("gacha.sure", {game.text(diamonds ? "gacha.diamond" : "gacha.pt"),
                                 std::to_string(cost), name, std::to_string(qty)}),
        {messageButton("image/ui/button_yes.png", 220, [this, qty] { confirmed(qty); }),
         messageButton("image/ui/button_no.png", 100, [] {})});
}

void ModeGachaFront::confirmed(int qty) {
    PlayState& s = game.state;
    const auto it = gacha.find(std::to_string(gachaCase));
    if (it == gacha.end() || !s.PLAYERS) return;
    const auto lineup = parseLineup(keyText(it->second, "data"));
    // Drawn before the chain is journalled: a resume grants these very units.
    getData = drawUnits(lineup, qty, summonLevel(gachaCase), [this](std::int64_t total) {
        return game.platform.random().intIn(1, total);
    });
    if (getData.empty()) return;
    const PlayerRecord before = *s.PLAYERS;
    std::vector<std::int64_t> newBooks;
    for (UnitRecord& u : getData) {
        u.mid = s.AID;
        u.index = s.PLAYERS->unitindex++;
        s.UNITS[std::to_string(u.index)] = u;
        const std::string book = std::to_string(u.no);
        if (!s.BOOKS.count(book)) {
            s.BOOKS[book] = 1;
            newBooks.push_back(u.no);
        }
    }
    const int paidCase = gachaCase;
    PaidChain chain = pullChain(s.AID, s.TimeMaster, paidCase, before, getData);
    const std::int64_t cost = summonPrice(paidCase) * qty;
    if (paidInDiamonds(paidCase)) {
        s.PLAYERS->diamond = before.diamond - cost;
    } else {
        s.PLAYERS->pt = before.pt - cost;
    }
    gm.nowLoadingGroup().playFunc();
    chain.effects.push_back([this, &g = game, newBooks, paidCase, qty, cost] {
        addBooks(g, newBooks);
        g.gm().nowLoadingGroup().playFunc();
        if (paidInDiamonds(paidCase)) diamondLog(g, DiamondLogCase::DiamondSummon, -cost);
        if (g.gm().nowView() != this) return;
        makeMenu(*this, "del");
        platform::Json units = platform::Json::array();
        for (const auto& u : getData) units.push_back(rowToJson(u));
        g.gm().requestView(views::mode_gacha_play,
                           platform::Json{{"case", paidCase}, {"qty", qty}, {"getData", units}});
    });
    game.paidChains.run(std::move(chain));
}

void ModeGachaFront::addUnitMaxFunc() {
    PlayerRecord* p = game.state.PLAYERS ? &*game.state.PLAYERS : nullptr;
    if (!p) return;
    if (p->unit >= 300) {
        say(*this, game.text("gacha.unitsMax"), {}, "4");
        return;
    }
    if (p->diamond < kServicePrice) {
        say(*this, game.text("gacha.noDiamonds"),
            {messageButton("image/ui/ok.png", 160, [this] { openShop(); })});
        return;
    }
    say(*this, game.text("gacha.unitsSure", {std::to_string(p->unit), std::to_string(p->unit + 5)}),
        {messageButton("image/ui/button_yes.png", 220,
                       [this] {
                           buyWithDiamonds("unit", game.state.PLAYERS->unit + 5,
                                           DiamondLogCase::UnitCapacity, [this] {
                                               return game.text(
                                                   "gacha.unitsDone",
                                                   {std::to_string(game.state.PLAYERS->unit)});
                                           });
                       }),
         messageButton("image/ui/button_no.png", 100, [] {})});
}

void ModeGachaFront::buyWithDiamonds(const char* column, std::int64_t value, DiamondLogCase logCase,
                                     std::function<std::string()> doneText) {
    PlayerRecord& player = *game.state.PLAYERS;
    const FieldList found = rowValues(player, {column, "diamond"});
    if (std::string_view(column) == "unit") player.unit = value;
    if (std::string_view(column) == "gold") player.gold = value;
    player.diamond = addedDiamond(player.diamond, -kServicePrice).value;
    gm.nowLoadingGroup().playFunc();
    // Price and goods are columns of one row: one save.
    PaidChain chain{std::string("service ") + column};
    chain.steps.push_back(ChainStep::save("players", {{"id", game.state.AID}},
                                          rowValues(player, {column, "diamond"}), found));
    chain.effects.push_back([this, &g = game, logCase, doneText = std::move(doneText)] {
        g.gm().nowLoadingGroup().stopFunc();
        diamondLog(g, logCase, -kServicePrice);
        // The goods (capacity or gold) and the price change the header together.
        if (g.ui.TimeFnc) refreshHeader(*this);
        if (g.gm().nowView() != this) return;
        mode = 1;
        say(*this, doneText(), {}, "2");
    });
    game.paidChains.run(std::move(chain));
}

void ModeGachaFront::buyGold() {
    PlayerRecord* p = game.state.PLAYERS ? &*game.state.PLAYERS : nullptr;
    if (!p) return;
    if (p->diamond < kServicePrice) {
        say(*this, game.text("gacha.noDiamonds"),
            {messageButton("image/ui/ok.png", 160, [this] { openShop(); })});
        return;
    }
    const std::int64_t after = addedGold(p->gold, kGoldQty).value;
    say(*this,
        game.text("gacha.goldSure", {std::to_string(p->gold), std::to_string(p->gold + kGoldQty)}),
        {messageButton("image/ui/button_yes.png", 220,
                       [this, after] {
                           buyWithDiamonds("gold", after, DiamondLogCase::GoldPurchase, [this] {
                               return game.text("gacha.goldDone",
                                                {std::to_string(game.state.PLAYERS->gold)});
                           });
                       }),
         messageButton("image/ui/button_no.png", 100, [] {})});
}

void ModeGachaFront::final() {
    if (showcase_) showcase_->stop();
    showcase_.reset();
    panel_.reset();
    showcaseGroup_.reset();
    listGroup_.reset();
    popGroup_.reset();
    magicSquare_.reset();
    group_ = del(group_);
}

}  // namespace game

/*
 * Runs the summon shop: it loads up to three summons, draws the chosen one as a panel with tabs,
 * showcase, balance and pull buttons, and offers stamina, unit slots and gold. Handlers do not
 * redraw by themselves; they set step to DrawPanel and play() rebuilds the panel on a later frame.
 * A pull goes through pull(), a question and confirmed(), while slots and gold go through
 * buyWithDiamonds(). Both roads change the player's state in memory first, then hand a PaidChain
 * to game.paidChains, and the chain's effects check that this view is still the current one before
 * using its visit.
 */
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

// Compared with a summon's "ver" text in pull(); a summon that does not allow this version gets
// the same maintenance message as a closed one.
constexpr const char* kAppVersion = "1.04";
// The price in diamonds of one service bought through buyWithDiamonds(): five unit slots or
// kGoldQty gold.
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
    beginVisit(now);
    game.bgm.loadPlay("sound/bgm_home.wav");
    makeMenu(*this, "set");
    gm.nowLoadingGroup().playFunc();
    // A post without a case opens on case 1. The cut-scene posts the case it was started with, so
    // after a pull on case 3 the shop opens on case 3 again.
    now->gachaCase = post.is_object() && post.contains("case") ? post["case"].get<int>() : 1;
    const DrawEnv env = game.drawEnv();
    now->group = gm.camera()->newGroup();
    now->group->name = "gacha_front";
    placeImage(env, *now->group, "image/shop/shop_gacha_back.png", 160, 240);
    // Below the HUD's bar, as the other menus' headers.
    drawEtcHeader(*this, *now->group, "image/home/title_gacha_front.png");
    // The diamond services.
    auto shop = placeImage(env, *now->group, "image/shop/button_iap_menu.png", 280, kEtcFrameY);
    shop->name = "iapMenuButton";
    Push(game, shop, [this](const platform::TapEvent&) { openShop(); });
    const std::pair<const char*, double> services[] = {{"image/shop/shop_power.png", 55},
                                                       {"image/shop/shop_unit.png", 160},
                                                       {"image/shop/shop_gold.png", 265}};
    // Filled in the order of services, so the indexes 0, 1 and 2 below are the power, unit and
    // gold buttons. A new entry in the middle of the table would shift them.
    std::vector<std::shared_ptr<platform::Image>> buttons;
    for (const auto& [image, x] : services)
        buttons.push_back(placeImage(env, *now->group, image, x, kServiceY));
    Push(game, buttons[0], [this](const platform::TapEvent&) {
        healPowerMenu(*this, now->popGroup, visit().guard([this] { now->step = Step::DrawPanel; }));
    });
    Push(game, buttons[1], [this](const platform::TapEvent&) { addUnitMaxFunc(); });
    Push(game, buttons[2], [this](const platform::TapEvent&) { buyGold(); });
    now->panel = now->group->newGroup();
    now->panel->name = "gachaPanel";
    // Kept beside the panel, not inside it: drawPanel() deletes all the panel's children at each
    // redraw, and the showcase and its magic square have to outlive that.
    now->showcaseGroup = now->group->newGroup();
    now->showcaseGroup->name = "showcase";
    // Behind the showcase's pictures, over the panel's frame.
    now->magicSquare =
        placeImage(env, *now->showcaseGroup, "image/shop/magic_square.png", kShowcaseX, kShowcaseY);
    now->magicSquare->name = "magic_square";
    now->magicSquare->isVisible = false;
    now->magicSquare->alpha = 0;
    now->showcase = std::make_unique<GachaShowcase>(*this, now->showcaseGroup, now->magicSquare);
    now->listGroup = now->group->newGroup();
    now->popGroup = now->group->newGroup();
    now->popGroup->name = "popGroup";
    LoadParams params;
    params.condition = {{"flag", 1}};
    params.limit = 3;
    // Asks for at most three rows with flag 1. If the reply is not JSON, loaded() does not run, so
    // gacha stays empty and there are no tabs to draw.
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

// Files each row under the case its id maps to, with 0 standing in for a missing id. Two rows of
// the same case leave the later one in the map, though both count towards the limit of three. A
// reply that is not an array leaves the map empty, and the guide is still shown.
void ModeGachaFront::loaded(const platform::Json& rows) {
    if (rows.is_array()) {
        for (const auto& row : rows) {
            if (!row.is_object() || now->gachaCount >= 3) continue;
            now->gacha[std::to_string(gachaCaseOfId(keyWhole(row, "id").value_or(0)))] = row;
            ++now->gachaCount;
        }
    }
    // A case without a loaded summon shows the first loaded.
    if (!now->gacha.count(std::to_string(now->gachaCase)) && !now->gacha.empty()) {
        // The map is ordered by its text keys, so begin() is the lowest: when case 1 is asked for
        // and only "2" and "3" were loaded, the screen shows case 2.
        now->gachaCase = std::stoi(now->gacha.begin()->first);
    }
    now->step = Step::DrawPanel;
    MessageContent guide;
    guide.souce = {game.text("gacha.guide1"), game.text("gacha.guide2"), game.text("gacha.guide3")};
    guide.navi = {"1", "2", "1"};
    // The third page points down at the three service buttons.
    std::vector<MessageImage> arrows;
    for (double x : {55.0, 160.0, 265.0}) {
        MessageImage arrow;
        arrow.name = "image/effect/arrow.png";
        // The arrow starts at y 350 and its motion takes it to 370, just above the buttons at 400.
        arrow.props = {{"x", x}, {"y", kServiceY - 50}, {"rotation", 180}};
        arrow.func = [&tweens = game.platform.tweens()](const std::shared_ptr<platform::Image>& i) {
            repeatMotion(tweens, i, 400, {{"y", kServiceY - 30}});
        };
        arrows.push_back(std::move(arrow));
    }
    // One list of pictures for each page of souce, in the same order; the first two pages have
    // none.
    guide.souceImage = {{}, {}, arrows};
    makeMessage(*this, std::move(guide), std::string("gacha_front_1"));
    gm.nowLoadingGroup().stopFunc();
}

void ModeGachaFront::play(const platform::FrameEvent&) {
    if (now->step != Step::DrawPanel) return;
    // Cleared before drawing, so several requests made before one frame cost a single redraw, and
    // a request made while drawing is kept for the next frame.
    now->step = Step::Idle;
    drawPanel();
}

void ModeGachaFront::drawPanel() {
    if (!now->panel) return;
    // The whole panel is built again from the visit and game.state. A new balance or another case
    // therefore becomes visible only through a redraw. The showcase is stopped too, as it may be
    // started below with another lineup.
    allDelete(*now->panel);
    now->showcase->stop();
    const DrawEnv env = game.drawEnv();
    auto top = placeImage(env, *now->panel, "image/shop/shop_base_top.png", 160, kShowcaseY);
    // Stretches the picture to 165 high: a height of 110 gives a scale of 1.5. The lower bound of
    // 1 keeps a picture without height from causing a division by zero.
    top->yScale = kShowcaseBaseHeight / std::max(1.0, top->height());
    placeImage(env, *now->panel, "image/shop/shop_base_bottom.png", 160, kPullY);

    // Tabs, cases 1 to 3, laid out by the tabs drawn.
    std::vector<int> cases;
    for (int c = 1; c <= 3; ++c)
        if (now->gacha.count(std::to_string(c))) cases.push_back(c);
    const double tabWidth = 70;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int c = cases[i];
        // Two tabs split the 320 wide stage in thirds, at about 107 and 213. Other counts are
        // centred on 160 in steps of 70: one tab stands at 160, three at 90, 160 and 230.
        const double x =
            cases.size() == 2
                ? 320.0 / 3 * static_cast<double>(i + 1)
                : 160 + (static_cast<double>(i) - (static_cast<double>(cases.size()) - 1) / 2) *
                            tabWidth;
        auto tab = placeImage(env, *now->panel, "image/shop/shop_button_base.png", x, kTabY);
        tab->name = "tab" + std::to_string(c);
        if (c != now->gachaCase) tab->setFillColor(150, 150, 150);
        auto label = drawText(env, keyText(now->gacha[std::to_string(c)], "name"), 0, 0, 11);
        // A name wider than 60 is squeezed to fit its tab: a width of 90 gives a scale of 2/3.
        // Shorter names keep their shape.
        if (label->contentWidth() > 60) label->xScale = 60 / label->contentWidth();
        label->x = x;
        label->y = kTabY;
        now->panel->insert(label);
        // Only notes the choice and asks for a redraw. The redraw deletes this very tab, so it
        // waits for play() instead of happening inside the tab's own tap.
        Push(game, tab, [this, c](const platform::TapEvent&) {
            now->gachaCase = c;
            now->step = Step::DrawPanel;
        });
    }
    // Without the shown summon or a player record the panel ends at the tabs. Past this point the
    // [] lookup finds an existing entry and cannot add an empty one.
    if (!now->gacha.count(std::to_string(now->gachaCase)) || !game.state.PLAYERS) return;
    const platform::Json& summon = now->gacha[std::to_string(now->gachaCase)];
    const auto lineup = parseLineup(keyText(summon, "data"));

    // The showcase from a random entry of the carousel list.
    const auto shown = carouselEntries(sortLineup(lineup), now->gachaCase);
    if (!shown.empty()) {
        // Both bounds can come up, hence the minus one: four entries give a start from 0 to 3.
        const auto first =
            game.platform.random().intIn(0, static_cast<long long>(shown.size()) - 1);
        now->showcase->start(shown, static_cast<std::size_t>(first));
    }
    auto lineupButton =
        placeImage(env, *now->panel, "image/shop/button_lineup.png", 250, kBalanceY);
    lineupButton->name = "lineupButton";
    Push(game, lineupButton, [this](const platform::TapEvent&) { openLineup(); });

    const bool diamonds = paidInDiamonds(now->gachaCase);
    const std::int64_t balance = diamonds ? game.state.PLAYERS->diamond : game.state.PLAYERS->pt;
    placeImage(env, *now->panel,
               diamonds ? "image/shop/player_diamond.png" : "image/shop/player_pt.png", 100,
               kBalanceY);
    auto balanceText = drawText(env, static_cast<double>(balance), 0, 0, 13);
    balanceText->name = "balance";
    balanceText->x = 125;
    balanceText->y = kBalanceY;
    now->panel->insert(balanceText);

    const bool drawable = totalWeight(lineup) > 0;
    for (int qty : {1, 10}) {
        const std::string image =
            std::string(diamonds ? "image/shop/gacha_diamond_" : "image/shop/gacha_pt_") +
            std::to_string(qty) + ".png";
        auto b = placeImage(env, *now->panel, image, qty == 1 ? 90 : 230, kPullY);
        b->name = "pull" + std::to_string(qty);
        // With a price of 5 and a balance of 30, one pull is active and ten, at 50, are not. What
        // a button too dear does depends on the currency: for pt it is greyed and takes no tap,
        // for diamonds it stays live and offers the diamond shop. A lineup without weight has
        // nothing to draw from, so both buttons are greyed.
        const bool active = drawable && summonPrice(now->gachaCase) * qty <= balance;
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
    const auto it = now->gacha.find(std::to_string(now->gachaCase));
    if (it == now->gacha.end() || !now->listGroup) return;
    // Clears a list opened earlier, so that two lists do not lie on top of each other.
    allDelete(*now->listGroup);
    drawLineupList(*this, *now->listGroup, keyText(it->second, "name"),
                   sortLineup(parseLineup(keyText(it->second, "data"))));
}

void ModeGachaFront::openShop() {
    // The callback asks for a redraw, which reads the balance afresh from the player record.
    inappMenu(*this, now->popGroup, visit().guard([this] { now->step = Step::DrawPanel; }));
}

// Checks room, availability and price in that order, then asks. Nothing is drawn or paid here;
// that starts with the yes button in confirmed().
void ModeGachaFront::pull(int qty) {
    const PlayState& s = game.state;
    const auto it = now->gacha.find(std::to_string(now->gachaCase));
    if (it == now->gacha.end() || !s.PLAYERS) return;
    const platform::Json& summon = it->second;
    // All the pulled units must fit. With 95 units and a capacity of 100, one pull passes, while
    // ten would make 105 and lead to the slot offer instead.
    if (static_cast<std::int64_t>(getUnitCount(s.UNITS)) + qty > s.PLAYERS->unit) {
        say(*this, game.text("gacha.unitsFull"), {messageButton("image/ui/ok.png", 160, [this] {
            game.sound.play("sound/click.wav");
            addUnitMaxFunc();
        })});
        return;
    }
    const std::string name = keyText(summon, "name");
    // A summon without an "open" value counts as closed.
    if (keyWhole(summon, "open").value_or(0) != 1 ||
        !versionAllows(keyText(summon, "ver"), kAppVersion)) {
        say(*this, game.text("gacha.maintenance", {name}), {}, "1");
        return;
    }
    const std::int64_t cost = summonPrice(now->gachaCase) * qty;
    const bool diamonds = paidInDiamonds(now->gachaCase);
    // The button's state dates from the last redraw, so the price is compared again with the
    // balance as it is now.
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
    const auto it = now->gacha.find(std::to_string(now->gachaCase));
    if (it == now->gacha.end() || !s.PLAYERS) return;
    const auto lineup = parseLineup(keyText(it->second, "data"));
    // Drawn before the chain is journalled: a resume grants these very units.
    now->getData = drawUnits(lineup, qty, summonLevel(now->gachaCase), [this](std::int64_t total) {
        return game.platform.random().intIn(1, total);
    });
    // An empty draw ends here, before any state has changed and before anything is paid.
    if (now->getData.empty()) return;
    // A copy of the player as it was before the pull. It has to be taken above the loop, which
    // advances unitindex; the chain is built from it and the new balance is worked out from it.
    const PlayerRecord before = *s.PLAYERS;
    std::vector<std::int64_t> newBooks;
    for (UnitRecord& u : now->getData) {
        u.mid = s.AID;
        // Hands out consecutive indexes: starting at 57, ten units get 57 to 66 and the counter is
        // left at 67. Owner and index are set before the copy into UNITS, and through the
        // reference getData carries them as well, for the chain and the cut-scene.
        u.index = s.PLAYERS->unitindex++;
        s.UNITS[std::to_string(u.index)] = u;
        const std::string book = std::to_string(u.no);
        // The book is marked at the first copy, so a unit drawn twice in one pull is listed once
        // in newBooks.
        if (!s.BOOKS.count(book)) {
            s.BOOKS[book] = 1;
            newBooks.push_back(u.no);
        }
    }
    // Copied because a tap on a tab changes now->gachaCase; price, log and cut-scene must keep to
    // the case that was paid for.
    const int paidCase = now->gachaCase;
    PaidChain chain = pullChain(s.AID, s.TimeMaster, paidCase, before, now->getData);
    const std::int64_t cost = summonPrice(paidCase) * qty;
    if (paidInDiamonds(paidCase)) {
        s.PLAYERS->diamond = before.diamond - cost;
    } else {
        s.PLAYERS->pt = before.pt - cost;
    }
    gm.nowLoadingGroup().playFunc();
    // Books and the diamond log use g and the captured values, so they are done whichever view is
    // current. The visit's getData is read only after the check that this view is still shown.
    chain.effects.push_back([this, &g = game, newBooks, paidCase, qty, cost] {
        addBooks(g, newBooks);
        g.gm().nowLoadingGroup().playFunc();
        if (paidInDiamonds(paidCase)) diamondLog(g, DiamondLogCase::DiamondSummon, -cost);
        if (g.gm().nowView() != this) return;
        makeMenu(*this, "del");
        platform::Json units = platform::Json::array();
        // The cut-scene gets the finished units as rows and draws none of its own, so it shows
        // exactly what was granted.
        for (const auto& u : now->getData) units.push_back(rowToJson(u));
        g.gm().requestView(views::mode_gacha_play,
                           platform::Json{{"case", paidCase}, {"qty", qty}, {"getData", units}});
    });
    game.paidChains.run(std::move(chain));
}

void ModeGachaFront::addUnitMaxFunc() {
    PlayerRecord* p = game.state.PLAYERS ? &*game.state.PLAYERS : nullptr;
    if (!p) return;
    // Tested before the price, so a player with full capacity is told so and not sent to buy
    // diamonds. Slots come in fives: at 295 the offer leads to 300, and at 300 it ends.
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

// Pays kServicePrice and sets one column to value, which is the new total and not the amount
// added. Callers must have checked that the player record exists and holds enough diamonds. Only
// "unit" and "gold" have a field assigned here; another column would need its own line.
void ModeGachaFront::buyWithDiamonds(const char* column, std::int64_t value, DiamondLogCase logCase,
                                     std::function<std::string()> doneText) {
    PlayerRecord& player = *game.state.PLAYERS;
    // Read before the fields change. The save step below takes these old values together with the
    // new ones, so this line cannot move down.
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
        // The log and the header are done by now even if the player has moved on; the redraw and
        // the closing message need this screen.
        if (g.gm().nowView() != this) return;
        now->step = Step::DrawPanel;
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
    if (!now) return;
    // The showcase is stopped and released before the group it draws into is deleted. A second
    // call finds no visit and returns at the top.
    if (now->showcase) now->showcase->stop();
    now->showcase.reset();
    del(now->group);
    now.reset();
}

}  // namespace game

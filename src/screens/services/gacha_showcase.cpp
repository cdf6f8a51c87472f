/*
 * Presents a summon's units either as an endless carousel or as a scrolling list. The carousel is
 * a chain of callbacks: start calls step, step flies a picture in and then calls showDetails, and
 * showDetails waits, moves the index on and calls step again. Each link carries the generation it
 * was started with and gives up once that differs from the current one, which is how stop breaks
 * the chain. drawLineupList is independent of the carousel and lays its rows out with a running y.
 */
#include "screens/services/gacha_showcase.h"

#include <algorithm>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"
#include "core/scroll.h"
#include "core/view.h"
#include "rules/chara_art.h"
#include "rules/chara_data.h"
#include "rules/skill_data.h"
#include "rules/summon_rules.h"
#include "rules/unit_growth.h"

namespace game {

namespace {

// The shared centre line of the name plate, the parameter heading and the window behind the
// values.
constexpr double kDetailX = 237;
constexpr double kStatLeft = 203;
constexpr double kFadeMs = 100;
const platform::Color kWhite{255, 255, 255, 255};
const platform::Color kDark{60, 30, 20, 255};
const platform::Color kRed{230, 30, 30, 255};

platform::TweenParams tween(std::map<std::string, double> props, double ms,
                            platform::Easing easing = platform::Easing::Linear,
                            std::function<void()> done = nullptr) {
    platform::TweenParams p;
    p.props = std::move(props);
    p.time = ms;
    p.easing = easing;
    p.onComplete = std::move(done);
    return p;
}

// A text whose left edge stands at x, shrunk to the width when wider.
void leftText(const DrawEnv& env, platform::Group& g, const std::string& text, double x, double y,
              double size, double maxWidth, platform::Color colour, TextStyle style) {
    auto t = drawText(env, text, 0, 0, size, colour, style);
    g.insert(t);
    // Objects are placed by their centre, so the drawn width decides x. A text 200 wide with a
    // limit of 100 gets scale 0.5, counts as 100 wide and is centred at x + 50.
    double w = t->contentWidth();
    if (w > maxWidth) {
        t->xScale = maxWidth / w;
        w = maxWidth;
    }
    t->x = x + w / 2;
    t->y = y;
}

// Attack type 0 gives "×0" whatever the quantity is. Otherwise a quantity of 1 or less reads "×1",
// and 3 reads "×3".
std::string attackSuffix(const CharaRecord& c) {
    if (c.attackType == 0) return "×0";
    if (c.attackQty > 1) return "×" + std::to_string(c.attackQty);
    return "×1";
}

}  // namespace

GachaShowcase::GachaShowcase(View& view, std::shared_ptr<platform::Group> group,
                             std::shared_ptr<platform::Image> magicSquare)
    : view_(view), group_(std::move(group)), magic_(std::move(magicSquare)) {}

void GachaShowcase::start(std::vector<GachaLineupEntry> entries, std::size_t first) {
    stop();
    entries_ = std::move(entries);
    // This return must stay ahead of the modulo, which would divide by zero on an empty lineup. It
    // also means that a running chain has at least one entry.
    if (entries_.empty()) return;
    // A start position past the end wraps round: 7 among 5 entries begins at entry 2.
    index_ = first % entries_.size();
    step(generation_);
}

void GachaShowcase::stop() {
    // Raised before anything is removed, so that callbacks still waiting from the old run find a
    // different number and do nothing.
    ++generation_;
    if (picture_ && picture_->exists()) picture_->removeSelf();
    if (details_ && details_->exists()) details_->removeSelf();
    picture_.reset();
    details_.reset();
    if (magic_ && magic_->exists()) {
        // A fade still running would go on changing the alpha set below, so it is cancelled first.
        // The circle is hidden, not removed, and a later run can show it again.
        view_.game.platform.tweens().cancelAll(magic_.get());
        magic_->isVisible = false;
        magic_->alpha = 0;
    }
}

void GachaShowcase::step(unsigned generation) {
    // Besides a stale generation, a group that has gone from the display ends the chain here.
    if (generation != generation_ || !group_ || !group_->exists()) return;
    const DrawEnv env = view_.game.drawEnv();
    VisitScope& visit = view_.visit();
    // The one before flies out while this one flies in.
    if (picture_ && picture_->exists()) {
        // `picture_` is given to the new picture below, so the callback needs its own pointer to
        // remove the old one.
        auto out = picture_;
        visit.to(out,
                 tween({{"x", kShowcaseOutX}, {"xScale", 0.15}, {"yScale", 0.15}, {"alpha", 0}},
                       kShowcaseFlyMs, platform::Easing::InQuad, [out] {
                           if (out->exists()) out->removeSelf();
                       }));
    }
    const GachaLineupEntry entry = entries_[index_];
    auto art = setCharaArt(env, *group_, entry.no);
    art->name = "lineup";
    // The picture comes in at a height of 300 and shrinks to 155 while it moves from x 250 to 90,
    // so it starts at nearly twice its final size.
    const double scale = kShowcaseHeight / kCharaArtHeight;
    art->x = kShowcaseInX;
    art->y = kShowcaseY;
    art->xScale = art->yScale = kShowcaseInHeight / kCharaArtHeight;
    art->alpha = 0;
    picture_ = art;
    // The details wait for the end of the flight. The callback holds its own copy of the entry, so
    // it does not depend on `entries_` staying the same.
    visit.to(art, tween({{"x", kShowcaseX}, {"xScale", scale}, {"yScale", scale}, {"alpha", 1}},
                        kShowcaseFlyMs, platform::Easing::InQuad,
                        [this, generation, entry] { showDetails(generation, entry); }));
}

void GachaShowcase::showDetails(unsigned generation, const GachaLineupEntry& entry) {
    // Checked again, since the carousel may have been stopped while the picture was flying.
    if (generation != generation_ || !group_ || !group_->exists()) return;
    Game& game = view_.game;
    const DrawEnv env = game.drawEnv();
    VisitScope& visit = view_.visit();
    if (magic_ && magic_->exists()) {
        magic_->isVisible = true;
        visit.to(magic_, tween({{"alpha", 1}}, kFadeMs));
    }
    const CharaRecord chara = lookupCharaData(entry.no);
    // A unit with no maximum level on record is shown with its parameters at level 1.
    const UnitParams p = makeParams(game.platform.random(), UnitType::player,
                                    UnitEntry{entry.no, chara.lvmax.value_or(1), std::nullopt}, 1);
    auto d = group_->newGroup();
    d->name = "lineupText";
    // The panel stays transparent while it is filled and is faded in as a whole at the end of the
    // building.
    d->alpha = 0;
    details_ = d;

    if (const std::string rate = rateLabel(entry, env.langMaster); !rate.empty()) {
        auto label = drawText(env, rate, 0, 0, 11, kRed, TextStyle::FullWhite);
        label->name = "lineupRate";
        label->x = kShowcaseX;
        label->y = kShowcaseY + kShowcaseHeight / 2 - 8;
        d->insert(label);
    }
    placeImage(env, *d, "image/shop/name_base.png", kDetailX, 138);
    auto name = drawText(env, chara.name, 0, 0, 12, kDark, TextStyle::Plain);
    name->name = "lineupName";
    // A name 150 wide gets scale 0.8 to fit the plate's 120; shorter names keep their size.
    if (name->contentWidth() > 120) name->xScale = 120 / name->contentWidth();
    name->x = kDetailX;
    name->y = 138;
    d->insert(name);
    placeImage(env, *d, "image/home/status_atb_" + std::to_string(chara.atb) + ".png", 177, 161);
    auto stars = d->newGroup();
    stars->name = "lineupStars";
    // The stars appear from left to right: the first at x 198 after 200 ms, the third at x 228
    // after 400 ms. The panel's own fade takes 100 ms, so it is over before the first star starts.
    for (int i = 1; i <= chara.rare; ++i) {
        auto star = placeImage(env, *stars, "image/home/rare.png", 183 + 15.0 * i, 161);
        star->alpha = 0;
        star->xScale = star->yScale = 1;
        platform::TweenParams in = tween({{"alpha", 1}, {"xScale", 0.5}, {"yScale", 0.5}}, kFadeMs);
        in.delay = 100 + 100.0 * i;
        visit.to(star, std::move(in));
    }
    placeImage(env, *d, "image/shop/retro_window.png", kDetailX, 228);
    auto heading = drawText(env, game.text("gacha.params"), 0, 0, 10, kWhite, TextStyle::Plain);
    heading->x = kDetailX;
    heading->y = 184;
    d->insert(heading);
    const struct {
        const char* icon;
        std::string value;
        double y;
    } stats[] = {
        {"image/home/status_hp.png", std::to_string(p.hp), 202},
        {"image/home/status_attack.png", std::to_string(p.attack) + attackSuffix(chara), 219},
        {"image/home/status_speed.png", std::to_string(p.speed), 236}};
    for (const auto& s : stats) {
        placeImage(env, *d, s.icon, 184, s.y);
        leftText(env, *d, s.value, kStatLeft, s.y, 11, 100, kWhite, TextStyle::Plain);
    }
    const std::pair<int, const char*> skills[] = {{p.skill1, "image/home/status_skill1.png"},
                                                  {p.skill2, "image/home/status_skill2.png"}};
    double y = 253;
    for (const auto& [id, icon] : skills) {
        // An empty skill slot is skipped without moving y, so a unit with just a second skill
        // shows it on the first line, at 253.
        if (id == 0) continue;
        placeImage(env, *d, icon, 182, y);
        leftText(env, *d, getSkillData(id).record.name, 197, y, 9, 105, kWhite, TextStyle::Plain);
        y += 16;
    }
    visit.to(d, tween({{"alpha", 1}}, kFadeMs));

    // The wait starts when the details are built. With the flight of 2000 ms before it, an entry
    // takes about 5000 ms in turn. The callback holds this panel itself, so it removes the one it
    // was made for.
    visit.delay(kShowcaseShowMs, [this, generation, d] {
        if (generation != generation_) return;
        if (d->exists()) d->removeSelf();
        // The circle is made invisible when its fade ends, which overlaps the start of the next
        // flight. The picture is left standing here, since step sends it out.
        if (magic_ && magic_->exists()) {
            view_.visit().to(magic_, tween({{"alpha", 0}}, kFadeMs, platform::Easing::Linear,
                                           [m = magic_] { m->isVisible = false; }));
        }
        // The last entry is followed by the first; with a single entry the same unit flies in
        // again.
        index_ = (index_ + 1) % entries_.size();
        step(generation);
    });
}

// The order of creation is the stacking order: veil, scrolling content, covering bands, then title
// and back button. The entries must come grouped by rarity, because a heading is drawn wherever
// the rarity differs from the entry before.
void drawLineupList(View& view, platform::Group& parent, const std::string& summonName,
                    const std::vector<GachaLineupEntry>& sorted) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    auto list = parent.newGroup();
    list->name = "lineupList";
    auto veil = list->newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 220);
    // Keeps touches on the veil from reaching what lies under the list.
    swallowTouches(*veil);
    auto touch = list->newGroup();
    auto content = list->newGroup();
    content->name = "lineupScroll";
    // Below the title, which stands under the HUD's bar; the bottom stays above the HUD's buttons.
    constexpr double kTop = 95, kBottom = 420;
    content->y = kTop;

    double y = 0;
    // A starting value meant to differ from a real rarity, so the first entry gets its heading.
    int shownRare = -1;
    for (const GachaLineupEntry& e : sorted) {
        const CharaRecord chara = lookupCharaData(e.no);
        if (chara.rare != shownRare) {
            shownRare = chara.rare;
            // y runs down the content and is moved on both before and after a piece is drawn. The
            // first heading stands at 20, its first row at 60 and the next at 102, and a new
            // heading after that at 142.
            y += 20;
            placeImage(env, *content, "image/home/list.png", 160, y);
            auto heading = drawText(env, rarityHeading(chara.rare, env.langMaster), 0, 0, 12,
                                    platform::Color{255, 220, 80, 255}, TextStyle::Plain);
            heading->name = "lineupHeading";
            heading->x = 160;
            heading->y = y;
            content->insert(heading);
            y += 18;
        }
        y += 22;
        auto row = placeImage(env, *content, "image/home/list_b.png", 160, y);
        row->yScale = 0.34;
        placeImage(env, *content, "image/home/status_atb_" + std::to_string(chara.atb) + ".png", 30,
                   y);
        leftText(env, *content, chara.name, 48, y, 12, 170, kWhite, TextStyle::Plain);
        if (const std::string rate = rateLabel(e, env.langMaster); !rate.empty()) {
            auto label = drawText(env, rate, 0, 0, 10, kRed, TextStyle::FullWhite);
            // Sets the right edge of the rate at x 300, however long its text is.
            label->x = 300 - label->contentWidth() / 2;
            label->y = y;
            content->insert(label);
        }
        y += 20;
    }
    y += 30;
    auto notesHead = drawText(env, game.text("gacha.notes"), 0, 0, 13, kWhite, TextStyle::Plain);
    notesHead->x = 10 + notesHead->contentWidth() / 2;
    notesHead->y = y;
    content->insert(notesHead);
    y += 14;
    int n = 0;
    for (const std::string& note : lineupNotes(summonName, env.langMaster)) {
        auto t = drawText(env, note, 300, 0, 11, kWhite, TextStyle::Plain);
        t->name = "lineupNote" + std::to_string(++n);
        t->x = 160;
        // Notes wrap at 300, so their own height sets the spacing. With y at 0 and a note 26 high,
        // the centre is at 17 and the bottom at 30; the next note begins at 36, which leaves a gap
        // of 6.
        t->y = y + t->contentHeight() / 2 + 4;
        content->insert(t);
        y += t->contentHeight() + 6;
    }
    setScrollLimits(*content, kTop, kBottom);
    setScrollFunc(game, touch, content);
    // The list scrolls between two bands, which hide what passes above and below it.
    for (const auto& [from, to] : {std::pair{-50.0, kTop - 10}, std::pair{kBottom, 530.0}}) {
        auto band = list->newRect(160, (from + to) / 2, 420, to - from);
        band->setFillColor(10, 10, 16);
        swallowTouches(*band);
    }

    auto plate = placeImage(env, *list, "image/home/title.png", 160, 70);
    plate->name = "lineupTitle";
    auto title =
        drawText(env, game.text("gacha.lineup", {summonName}), 0, 0, 12, kWhite, TextStyle::Plain);
    if (title->contentWidth() > 130) title->xScale = 130 / title->contentWidth();
    title->x = 160;
    title->y = 70;
    list->insert(title);
    auto back = placeImage(env, *list, "image/ui/button_back.png", 35, 70);
    back->name = "lineupBack";
    // The handler belongs to a button inside the list, so a strong pointer in it could keep the
    // list alive through a cycle.
    std::weak_ptr<platform::Group> weak = list;
    Push(game, back, [weak](const platform::TapEvent&) {
        if (auto l = weak.lock(); l && l->exists()) l->removeSelf();
    });
}

}  // namespace game

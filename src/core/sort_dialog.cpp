/*
 * Builds the sort-choice dialog inside a group supplied by the caller: a dimming veil, a window, a
 * grid of tiles and an OK button. The tiles and OK share one record of the chosen position. A tap
 * recolours the old and new tiles and updates the record, and OK hands the recorded position to
 * the caller's callback.
 */
#include "core/sort_dialog.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"

namespace game {

namespace {

struct Tile {
    std::shared_ptr<platform::Image> base;
    std::shared_ptr<platform::Image> label;
};

void tint(const Tile& t, bool chosen) {
    const platform::Color c = chosen ? platform::Color{255, 255, 255, 255} : kSortTileGrey;
    for (const auto& img : {t.base, t.label}) img->setFillColor(c.r, c.g, c.b, c.a);
}

}  // namespace

void sortButton(Game& game, const std::shared_ptr<platform::Group>& group,
                const std::vector<std::string>& sortKeys, int current,
                std::function<void(int position)> onOk) {
    game.sound.play("sound/click.wav");
    const DrawEnv env = game.drawEnv();
    auto veil = group->newRect(160, 240, 320, 480);
    veil->setFillColor(0, 0, 0, 200);
    swallowTouches(*veil);
    auto window = setImage(env, *group, "image/ui/window_l.png");
    window->x = 160;
    window->y = 240;
    window->xScale = window->yScale = 0.5;
    swallowTouches(*window);

    struct Choice {
        int position;
        std::vector<Tile> tiles;
    };
    auto choice = std::make_shared<Choice>(Choice{current, {}});
    for (std::size_t i = 0; i < sortKeys.size(); ++i) {
        // Rows count from 1: the fifth key (i = 4) falls in row 2 and the middle column, so its
        // tile lands at x 160, y 160.
        const int row = static_cast<int>(i / 3) + 1;
        Tile t;
        t.base = setImage(env, *group, "image/home/sort_base.png");
        t.label = setImage(env, *group, "image/home/sort_" + sortKeys[i] + ".png");
        for (const auto& img : {t.base, t.label}) {
            img->x = kSortTileX[i % 3];
            img->y = kSortTileTop + kSortTileRowStep * (row - 1);
            img->xScale = img->yScale = 0.5;
        }
        t.base->name = "sortTile" + std::to_string(i + 1);
        const int position = static_cast<int>(i) + 1;
        tint(t, position == current);
        choice->tiles.push_back(t);
        // Weak, because the record holds the tiles and each tile's base image holds this listener;
        // a strong pointer would close a ring that never frees itself.
        std::weak_ptr<Choice> weak = choice;
        t.base->addTapListener([&game, weak, position](const platform::TapEvent&) {
            auto c = weak.lock();
            if (!c) return true;
            game.sound.play("sound/click.wav");
            const auto count = static_cast<int>(c->tiles.size());
            // A starting position outside the tiles, such as 0, has no tile to grey. Greying comes
            // first, so tapping the tile already chosen leaves it bright.
            if (c->position >= 1 && c->position <= count) tint(c->tiles[c->position - 1], false);
            tint(c->tiles[position - 1], true);
            c->position = position;
            return true;
        });
    }

    auto ok = setImage(env, *group, "image/ui/ok.png");
    ok->name = "sortOk";
    ok->x = 160;
    ok->y = 380;
    ok->xScale = ok->yScale = 0.5;
    // The OK button keeps the choice alive for as long as the dialog stands.
    Push(game, ok, [choice, onOk = std::move(onOk)](const platform::TapEvent&) {
        if (onOk) onOk(choice->position);
    });
}

}  // namespace game

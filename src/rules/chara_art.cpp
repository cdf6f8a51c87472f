/*
 * Puts a character's picture into a new group, or draws a plate with name and stars when the
 * picture does not load. Both are shifted by the same anchor offset, so callers can place and
 * scale the group without knowing which one they got.
 */
#include "rules/chara_art.h"

#include <algorithm>
#include <string>

#include "core/draw_kit.h"
#include "core/image_path.h"
#include "rules/chara_data.h"

namespace game {

namespace {

constexpr double kNameSize = 26;
constexpr double kStarStep = 34;
constexpr double kStarScale = 0.9;

void drawFrame(const DrawEnv& env, platform::Group& frame, int no) {
    const CharaRecord chara = lookupCharaData(no);
    auto plate = frame.newRect(0, 0, kCharaArtWidth, kCharaArtHeight);
    plate->setFillColor(46, 40, 66);
    plate->strokeWidth = 6;
    plate->setStrokeColor(214, 180, 90);
    // A number without a record has an empty name and is shown as, say, "No.57".
    auto name = drawText(env, chara.name.empty() ? "No." + std::to_string(no) : chara.name,
                         kCharaArtWidth - 24, 0, kNameSize);
    name->name = "charaArtName";
    name->y = -30;
    frame.insert(name);
    auto stars = frame.newGroup();
    stars->name = "charaArtRare";
    stars->y = 50;
    const int rare = std::max(0, chara.rare);
    for (int i = 0; i < rare; ++i) {
        auto star = setImage(env, *stars, "image/home/rare.png");
        star->xScale = star->yScale = kStarScale;
        // Centres the row on 0: three stars stand at -34, 0 and 34, two at -17 and 17.
        star->x = (i - (rare - 1) / 2.0) * kStarStep;
    }
}

}  // namespace

std::shared_ptr<platform::Group> setCharaArt(const DrawEnv& env, platform::Group& parent, int no,
                                             CharaArtAnchor anchor) {
    auto art = parent.newGroup();
    art->name = "charaArt";
    // For Foot the centre goes to -130, half the height of 260.
    const double centreY = anchor == CharaArtAnchor::Foot ? -kCharaArtHeight / 2 : 0;
    auto image = setImage(env, *art, "image/document/chara_b/" + std::to_string(no) + ".png");
    if (image->path() != kMissingImage && image->loaded()) {
        image->name = "charaArtImage";
        image->y = centreY;
        return art;
    }
    // The failed image already sits in the group and must go before the frame takes its place.
    image->removeSelf();
    auto frame = art->newGroup();
    frame->name = "charaArtFrame";
    frame->y = centreY;
    drawFrame(env, *frame, no);
    return art;
}

void tintCharaArt(platform::Group& art, double r, double g, double b) {
    for (const auto& child : art.children()) {
        // Groups are entered rather than filled, which reaches the stars nested inside the frame.
        if (child->kind() == platform::DisplayKind::Group)
            tintCharaArt(static_cast<platform::Group&>(*child), r, g, b);
        else
            child->setFillColor(r, g, b);
    }
}

}  // namespace game

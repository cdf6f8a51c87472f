/*
 * Draws small scenes off screen and checks the pixels that come out. The fixture writes simple
 * pictures into a temporary folder and lays a blue box over the whole 320 x 480 stage, so a blue
 * probe means that nothing covered it there. The usual test places objects, calls render(), which
 * saves the stage as a PNG and loads it again, and probes single pixels with near(). Two tests
 * drive OffscreenRenderer themselves, one to draw several frames with the same renderer and one to
 * compare two surfaces byte for byte. Boxes and images are placed by their centre unless an anchor
 * is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/fonts.h"
#include "platform/particles.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "png_fixtures.h"

namespace platform {
namespace {

using testing::PngPixels;
using testing::TempDir;

constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult near(const PngPixels& px, int x, int y, Rgb want, int tolerance = 6) {
    // Alpha is not compared. The tolerance takes up rounding: half of 255 is 127.5, which may be
    // stored as 127 or 128. A failed load or a point outside the picture reads as black here,
    // hence the ok() checks in the tests.
    const SDL_Color c = px.at(x, y);
    if (std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
        std::abs(c.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The int{} conversions below keep the stream from printing the Uint8 channels as characters.
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int{c.r} << ", " << int{c.g} << ", "
           << int{c.b} << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
}

class RenderOffscreenTest : public ::testing::Test {
  protected:
    RenderOffscreenTest() {
        // A 20 x 10 picture: left half red, right half white.
        testing::writePng(res / "image/halves.png", 20, 10,
                          [](int x, int) { return x < 10 ? kRed : kWhite; });
        testing::writeSolidPng(res / "image/white.png", 10, 10, kWhite);
        // A mask: left half white (shows), right half black (hides).
        testing::writePng(res / "image/mask.png", 20, 20,
                          [](int x, int) { return x < 10 ? kWhite : kBlack; });
        testing::writeSolidPng(res / "image/particle.png", 8, 8, kWhite);
        // Covers the stage exactly, 0 to 320 by 0 to 480, and is made first so that what a test
        // adds lies above it.
        background = root->newRect(160, 240, 320, 480);
        background->setFillColor(0, 0, 255);
    }

    PlatformConfig config() {
        PlatformConfig c;
        c.resourceDir = res.path();
        return c;
    }

    // Renders the stage and reads the PNG back.
    std::unique_ptr<PngPixels> render(int w = 320, int h = 480) {
        // Each call overwrites the same file. A result from an earlier call stays valid, because
        // PngPixels decodes the file in its constructor and keeps the pixels itself.
        const auto file = out / "stage.png";
        EXPECT_TRUE(p.renderToPng(file, w, h));
        return std::make_unique<PngPixels>(file);
    }

    // res has to be declared before p, whose initialiser reads it through config().
    TempDir res, out;
    Platform p{config()};
    std::shared_ptr<Group> root = p.stage().root();
    std::shared_ptr<Rect> background;
};

TEST_F(RenderOffscreenTest, ShapesAlphaAndGroups) {
    auto red = root->newRect(40, 40, 40, 40);
    red->setFillColor(255, 0, 0);
    auto half = root->newRect(100, 40, 40, 40);  // white at alpha 0.5 over blue
    half->alpha = 0.5;
    auto g = root->newGroup();
    g->alpha = 0.5;  // alpha is the product through the parents
    auto inner = g->newRect(160, 40, 40, 40);
    inner->alpha = 0.5;
    auto fillAlpha = root->newRect(220, 40, 40, 40);  // the fill's own alpha counts too
    fillAlpha->setFillColor(255, 255, 255, 128);
    auto hidden = root->newRect(280, 40, 40, 40);
    hidden->setFillColor(255, 0, 0);
    hidden->isVisible = false;

    // Spans 30 to 90 by 280 to 320, so (30, 280) is the corner that the radius of 10 rounds off.
    auto rr = root->newRoundedRect(60, 300, 60, 40, 10);
    rr->setFillColor(0, 255, 0);
    rr->strokeWidth = 4;
    rr->setStrokeColor(255, 255, 0);
    auto line = root->newLine(200, 300, 300, 300);
    line->strokeWidth = 6;
    line->setStrokeColor(255, 0, 0);

    auto px = render();
    ASSERT_TRUE(px->ok());
    EXPECT_EQ(px->width(), 320);
    EXPECT_EQ(px->height(), 480);
    EXPECT_TRUE(near(*px, 40, 40, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 10, 10, {0, 0, 255}));
    EXPECT_TRUE(near(*px, 21, 21, {255, 0, 0}));  // the rectangle spans 20..60
    EXPECT_TRUE(near(*px, 18, 40, {0, 0, 255}));
    // White at one half over blue: red and green become 255 * 0.5, about 128, while blue is 255 in
    // both layers and stays there.
    EXPECT_TRUE(near(*px, 100, 40, {128, 128, 255}));
    // The two alphas multiply to 0.5 * 0.5 = 0.25, and 255 * 0.25 is about 64.
    EXPECT_TRUE(near(*px, 160, 40, {64, 64, 255}));
    // A fill alpha of 128 out of 255 is about one half, so this matches the box whose alpha is
    // 0.5.
    EXPECT_TRUE(near(*px, 220, 40, {128, 128, 255}));
    EXPECT_TRUE(near(*px, 280, 40, {0, 0, 255}));

    EXPECT_TRUE(near(*px, 60, 300, {0, 255, 0}));    // fill
    EXPECT_TRUE(near(*px, 60, 280, {255, 255, 0}));  // stroke across the top edge
    EXPECT_TRUE(near(*px, 30, 280, {0, 0, 255}));    // the rounded corner is cut off
    EXPECT_TRUE(near(*px, 250, 300, {255, 0, 0}));
    // The line is 6 wide around y 300 and so ends at 303, well short of this probe.
    EXPECT_TRUE(near(*px, 250, 308, {0, 0, 255}));
}

TEST_F(RenderOffscreenTest, ImagesTintedMirroredRotatedScaled) {
    auto plain = root->newImage("image/halves.png");
    plain->x = 60;
    plain->y = 120;  // spans 50..70
    auto mirrored = root->newImage("image/halves.png");
    mirrored->x = 120;
    mirrored->y = 120;
    // Mirrors about the centre, so the image still spans 110 to 130, now with the white half on
    // the left.
    mirrored->xScale = -1;
    auto rotated = root->newImage("image/halves.png");
    rotated->x = 180;
    rotated->y = 120;
    // The 20 x 10 picture now covers x 175 to 185 and y 110 to 130, so the probes at y 113 and 127
    // fall in different halves and x 172 is outside.
    rotated->rotation = 90;  // clockwise: the left half goes to the top
    auto scaled = root->newImage("image/halves.png");
    scaled->x = 260;
    scaled->y = 120;
    scaled->xScale = 2;  // spans 240..280
    auto tinted = root->newImage("image/white.png");
    tinted->x = 40;
    tinted->y = 200;
    // White takes on the tint itself, so the probe expects exactly these values.
    tinted->setFillColor(255, 128, 0);
    auto faded = root->newImage("image/white.png");
    faded->x = 80;
    faded->y = 200;
    faded->alpha = 0.5;
    auto stretched = root->newImage("image/white.png");
    stretched->setSize(40, 10);
    stretched->x = 140;
    stretched->y = 200;  // spans 120..160
    auto edge = root->newImage("image/white.png");
    // With both anchors at 0, x and y place the top left corner instead of the centre.
    edge->anchorX = 0;
    edge->anchorY = 0;
    edge->x = 200;
    edge->y = 200;  // spans 200..210 both ways

    auto px = render();
    ASSERT_TRUE(px->ok());
    EXPECT_TRUE(near(*px, 55, 120, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 65, 120, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 115, 120, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 125, 120, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 180, 113, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 180, 127, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 172, 120, {0, 0, 255}));  // only 10 wide once turned
    EXPECT_TRUE(near(*px, 245, 120, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 275, 120, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 40, 200, {255, 128, 0}));
    EXPECT_TRUE(near(*px, 80, 200, {128, 128, 255}));
    EXPECT_TRUE(near(*px, 123, 200, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 157, 200, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 204, 204, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 198, 204, {0, 0, 255}));
}

TEST_F(RenderOffscreenTest, FiltersAndDistortion) {
    // Returns the image so that the caller can set the parameters of its filter.
    auto white = [&](double x, FilterKind k) {
        auto img = root->newImage("image/white.png");
        img->x = x;
        img->y = 60;
        img->setFilter(k);
        return img;
    };
    white(20, FilterKind::Invert);
    white(50, FilterKind::Exposure)->filter.exposure = -1;  // halves
    // White is 1, and 1 - 0.5 leaves 0.5, or 128.
    white(80, FilterKind::Brightness)->filter.intensity = -0.5;
    // Halves the distance from mid grey: 0.5 + (1 - 0.5) * 0.5 = 0.75, and 255 * 0.75 is about
    // 191.
    white(110, FilterKind::Contrast)->filter.contrast = 0.5;  // towards mid grey
    auto hue = root->newImage("image/halves.png");
    hue->x = 150;
    hue->y = 60;
    hue->setFilter(FilterKind::Hue);
    hue->filter.angle = 120;  // red turns green

    auto bent = root->newImage("image/white.png");
    bent->x = 60;
    bent->y = 160;  // 55..65
    bent->distortion.enabled = true;
    // The right edge goes from 65 to 85 while the left stays at 55, so x 80 is inside the bent
    // image and x 90 beyond it.
    bent->distortion.x3 = 20;  // the right corners move right by 20
    bent->distortion.x4 = 20;

    auto px = render();
    ASSERT_TRUE(px->ok());
    EXPECT_TRUE(near(*px, 20, 60, {0, 0, 0}));
    EXPECT_TRUE(near(*px, 50, 60, {128, 128, 128}));
    EXPECT_TRUE(near(*px, 80, 60, {128, 128, 128}));
    EXPECT_TRUE(near(*px, 110, 60, {191, 191, 191}));
    // x 145 lies in the red half, which spans 140 to 150. The bounds ask that green clearly leads,
    // not for one exact shade.
    const SDL_Color turned = px->at(145, 60);
    EXPECT_GT(turned.g, 90);
    EXPECT_LT(turned.r, 30);
    EXPECT_LT(turned.b, 30);
    EXPECT_TRUE(near(*px, 155, 60, {255, 255, 255}));  // white has no hue to turn
    EXPECT_TRUE(near(*px, 80, 160, {255, 255, 255}));
    EXPECT_TRUE(near(*px, 90, 160, {0, 0, 255}));
}

TEST_F(RenderOffscreenTest, TextDrawsInsideItsBoxInItsColour) {
    TextOptions o;
    o.text = "Hello 日本";
    o.size = 20;
    auto t = root->newText(o);
    t->x = 160;
    t->y = 240;
    t->setFillColor(255, 0, 0);
    // The box comes from the text object, the ink from the rendered pixels, so the test ties the
    // measured size to what is really drawn.
    const Bounds box = t->stageBounds();
    ASSERT_GT(box.width(), 40);

    auto px = render();
    ASSERT_TRUE(px->ok());
    int inside = 0, outside = 0;
    for (int y = 200; y < 280; ++y) {
        for (int x = 0; x < 320; ++x) {
            const SDL_Color c = px->at(x, y);
            // The background has no red, so red above 100 can only come from the text. Fainter
            // pixels at the edges of the glyphs are not counted.
            const bool ink = c.r > 100;  // red over the blue background
            // One pixel of slack on each side allows for a box that does not end on whole pixels.
            const bool in =
                x >= box.xMin - 1 && x <= box.xMax + 1 && y >= box.yMin - 1 && y <= box.yMax + 1;
            if (ink && in) ++inside;
            if (ink && !in) ++outside;
            if (ink) {
                // Neither the red text nor the blue background contains green, so at any coverage
                // green stays low. Untinted white glyphs would raise it.
                EXPECT_LT(c.g, 60) << x << "," << y;  // tinted, not white
            }
        }
    }
    // Without this, a text that drew nothing would pass, as it has no ink outside the box either.
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderOffscreenTest, MaskShowsWhereTheMaskIsWhite) {
    auto g = root->newGroup();
    g->x = 160;
    g->y = 420;
    auto r = g->newRect(0, 0, 60, 60);
    r->setFillColor(255, 0, 0);
    // The mask covers 150 to 170 by 410 to 430, and its white half is x 150 to 160.
    ASSERT_TRUE(g->setMask("image/mask.png"));  // 20 x 20, centred on the group's origin

    auto px = render();
    ASSERT_TRUE(px->ok());
    // The red box spans 130 to 190 by 390 to 450, so the four probes all lie within it and blue
    // can only mean that the mask hid it.
    EXPECT_TRUE(near(*px, 154, 420, {255, 0, 0}));
    EXPECT_TRUE(near(*px, 165, 420, {0, 0, 255}));  // black part of the mask
    EXPECT_TRUE(near(*px, 154, 400, {0, 0, 255}));  // outside the mask
    EXPECT_TRUE(near(*px, 185, 420, {0, 0, 255}));
}

// One renderer drawing frame after frame keeps what it built for a mask: a new mask image
// must still be the one applied, and a mask inside a masked group must apply both.
TEST_F(RenderOffscreenTest, AMaskDrawnFrameAfterFrameFollowsItsImageAndNests) {
    // The mirror image of mask.png: it hides the left half and shows the right.
    testing::writePng(res / "image/mask_right.png", 20, 20,
                      [](int x, int) { return x < 10 ? kBlack : kWhite; });
    auto g = root->newGroup();
    g->x = 160;
    g->y = 420;
    g->newRect(0, 0, 60, 60)->setFillColor(255, 0, 0);
    ASSERT_TRUE(g->setMask("image/mask.png"));
    // One renderer serves all five frames below. A new one for each frame could not show whether
    // something kept for the mask goes stale.
    OffscreenRenderer renderer(p.fonts(), 320, 480);
    ASSERT_TRUE(renderer.ok());
    // Draws the stage as it stands at the call, so a mask set since the last frame must show in
    // this one.
    auto frame = [&] {
        renderer.draw(p.stage());
        const auto file = out / "frame.png";
        EXPECT_TRUE(renderer.savePng(file));
        return std::make_unique<PngPixels>(file);
    };
    struct Probe {
        int x;
        Rgb want;
    };
    // The probes share y 420, the middle of the group, so only x is given. A failed ASSERT leaves
    // this lambda, not the test.
    auto expect = [&](const char* what, std::initializer_list<Probe> probes) {
        auto px = frame();
        ASSERT_TRUE(px->ok()) << what;
        for (const Probe& pr : probes) EXPECT_TRUE(near(*px, pr.x, 420, pr.want)) << what;
    };
    // The left mask shows x 150 to 160. The second, identical call checks a frame for which the
    // mask is unchanged.
    expect("left mask", {{154, {255, 0, 0}}, {165, {0, 0, 255}}});
    expect("left mask again", {{154, {255, 0, 0}}, {165, {0, 0, 255}}});
    ASSERT_TRUE(g->setMask("image/mask_right.png"));
    expect("right mask", {{154, {0, 0, 255}}, {165, {255, 0, 0}}});

    // Inside the right-masked group (showing x 160 to 170), a group whose mask shows x 165
    // to 175: green only where both show.
    auto inner = g->newGroup();
    inner->newRect(0, 0, 60, 60)->setFillColor(0, 255, 0);
    ASSERT_TRUE(inner->setMask("image/mask_right.png"));
    // The inner mask is centred on 165 and its white half starts there. Where that meets the outer
    // 160 to 170, green shows from 165 to 170: 162 stays red from the outer box, and 173 is cut
    // off by the outer mask.
    inner->maskX = 5;
    for (const char* what : {"nested", "nested again"})
        expect(what,
               {{154, {0, 0, 255}}, {162, {255, 0, 0}}, {167, {0, 255, 0}}, {173, {0, 0, 255}}});
}

TEST_F(RenderOffscreenTest, StageIsLetterboxedWithBlackBars) {
    // Spans stage x -140 to 460, which would be output x 20 to 620 in the wide picture. The probes
    // at x 80 and 600 would thus be red if the bars were not kept clear.
    auto wide = root->newRect(160, 240, 600, 40);  // reaches past the stage's sides
    wide->setFillColor(255, 0, 0);
    auto px = render(640, 480);  // the stage fits 1:1, centred with 160-pixel bars
    ASSERT_TRUE(px->ok());
    EXPECT_TRUE(near(*px, 80, 100, {0, 0, 0}));
    EXPECT_TRUE(near(*px, 80, 240, {0, 0, 0}));
    EXPECT_TRUE(near(*px, 600, 240, {0, 0, 0}));
    EXPECT_TRUE(near(*px, 170, 100, {0, 0, 255}));
    EXPECT_TRUE(near(*px, 320, 240, {255, 0, 0}));

    auto big = render(640, 960);  // twice the stage
    // At scale 2 the stage centre (160, 240) lands on (320, 480), and output y 100 is stage y 50,
    // above the red box.
    EXPECT_TRUE(near(*big, 320, 480, {255, 0, 0}));
    EXPECT_TRUE(near(*big, 320, 100, {0, 0, 255}));

    // The height limits the scale to 480 / 480 = 1, and the spare 640 - 320 columns are split into
    // 160 a side.
    const Letterbox lb = Letterbox::fit(640, 480);
    EXPECT_DOUBLE_EQ(lb.scale, 1);
    EXPECT_DOUBLE_EQ(lb.offsetX, 160);
    // Undoes the fit: x is (170 - 160) / 1 = 10, and y has no offset to take off.
    const Point s = lb.toStage({170, 10});
    EXPECT_DOUBLE_EQ(s.x, 10);
    EXPECT_DOUBLE_EQ(s.y, 10);
}

TEST_F(RenderOffscreenTest, EmitterParticlesAreDrawn) {
    // Size and colour are the same at start and finish, so the probe expects yellow however old
    // the particles are.
    auto params = EmitterParams::parse(
        R"(<particleEmitterConfig><texture name="particle.png"/>
           <maxParticles value="100"/><particleLifeSpan value="2"/>
           <startParticleSize value="8"/><finishParticleSize value="8"/>
           <startColor red="1" green="1" blue="0" alpha="1"/>
           <finishColor red="1" green="1" blue="0" alpha="1"/></particleEmitterConfig>)",
        "image/emitter.pex");
    ASSERT_TRUE(params);
    params->texture = p.images().load(params->texturePath, params->textureBase);
    ASSERT_TRUE(params->texture);
    auto e = root->newEmitter(*params);
    e->x = 100;
    e->y = 400;
    // The emitter has to run for a few frames before there are particles to draw.
    p.stepFrames(10);
    ASSERT_FALSE(e->particles().empty());

    auto px = render();
    EXPECT_TRUE(near(*px, 100, 400, {255, 255, 0}));
    // Once the emitter is gone its particles must go too, leaving the blue background at the same
    // spot.
    e->removeSelf();
    auto after = render();
    EXPECT_TRUE(near(*after, 100, 400, {0, 0, 255}));
}

// Draws left out as hidden must leave every pixel as drawing them all does: opaque boxes at
// whole and half pixels, scaled, faded, past the stage's edges and letterboxed, over
// images, a masked group and shapes that lie partly or wholly beneath them.
TEST_F(RenderOffscreenTest, SkippingHiddenDrawsKeepsEveryPixel) {
    // Half of this picture is opaque and half translucent, so as a cover it must not be treated as
    // hiding everything beneath it.
    testing::writePng(res / "image/glass.png", 8, 8, [](int x, int) {
        return SDL_Color{0, 255, 0, static_cast<Uint8>(x < 4 ? 255 : 128)};
    });
    // Describes the object laid over the scene. If image is false, it is a filled rectangle and
    // path is not used.
    struct Cover {
        const char* what;
        double x, y, w, h;  // centre and size on the stage
        double alpha;
        bool image;
        const char* path;
    };
    // The first cover spans 110 to 210 by 50 to 150 and meets whole pixels at 1:1. The second is
    // shifted by half a pixel, so its border pixels are covered only in part. An alpha of 0.99
    // still lets a little of what lies beneath show through.
    const Cover covers[] = {
        {"whole pixels", 160, 100, 100, 100, 1, true, "image/white.png"},
        {"half pixels", 160.5, 100.5, 100, 100, 1, true, "image/halves.png"},
        {"half scale", 101.25, 140.75, 10, 5, 1, true, "image/halves.png"},
        {"nearly opaque", 160, 100, 100, 100, 0.99, true, "image/white.png"},
        {"partly transparent", 160, 100, 100, 100, 1, true, "image/glass.png"},
        {"rect, fractional", 150.3, 110.7, 80.4, 60.2, 1, false, nullptr},
        {"past the edges", 160, 120, 400, 260.5, 1, true, "image/halves.png"},
        {"past the edges, rect", 160, 360, 400, 250, 1, false, nullptr},
    };
    // Scaling moves the edges as well: at 400 x 600 the factor is 1.25, which puts the first
    // cover's left edge at 110 * 1.25 = 137.5.
    const int outputs[][2] = {{320, 480}, {400, 600}, {333, 480}};
    for (const auto& c : covers) {
        for (const auto& size : outputs) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            auto layer = root->newGroup();
            auto under = layer->newImage("image/halves.png");
            under->x = 150.5;
            under->y = 100.25;
            under->xScale = under->yScale = 0.5;
            auto faded = layer->newImage("image/white.png");
            faded->x = 170;
            faded->y = 95;
            faded->alpha = 0.4;
            auto turned = layer->newImage("image/halves.png");
            turned->x = 120;
            turned->y = 130;
            // Turned by 30 degrees, its outline no longer runs along the pixel rows and columns.
            turned->rotation = 30;
            auto masked = layer->newGroup();
            masked->x = 200;
            masked->y = 120;
            masked->newRect(0, 0, 60, 60)->setFillColor(255, 0, 0);
            ASSERT_TRUE(masked->setMask("image/mask.png"));
            // Spans -13 to 17 by -12 to 18, so it hangs over the stage's top left corner.
            auto edge = layer->newRect(2, 3, 30, 30);
            edge->setFillColor(0, 255, 255);
            // Spans y 350 to 450 and slightly more than the stage's width. Only the last cover,
            // from y 235 to 485, lies over the whole of it.
            auto low = layer->newRect(160, 400, 320.5, 100);
            low->setFillColor(255, 0, 255);
            // Just outside each edge of the cover: they show.
            for (const auto& [px, py] : {std::pair{c.x - c.w / 2 - 1.5, c.y},
                                         {c.x + c.w / 2 + 1.5, c.y},
                                         {c.x, c.y - c.h / 2 - 1.5},
                                         {c.x, c.y + c.h / 2 + 1.5}})
                layer->newRect(px, py, 2, 2)->setFillColor(0, 128, 0);
            // The cover is added after the objects above, so it is drawn on top of them.
            if (c.image) {
                auto img = layer->newImage(c.path);
                img->setSize(c.w, c.h);
                img->x = c.x;
                img->y = c.y;
                img->alpha = c.alpha;
            } else {
                auto r = layer->newRect(c.x, c.y, c.w, c.h);
                r->setFillColor(255, 255, 0);
                r->alpha = c.alpha;
            }
            layer->newRect(160, 100, 10, 10)->setFillColor(0, 0, 0);  // drawn over the cover

            OffscreenRenderer skipping(p.fonts(), size[0], size[1]);
            OffscreenRenderer all(p.fonts(), size[0], size[1]);
            ASSERT_TRUE(skipping.ok() && all.ok());
            // This renderer makes the hidden draws too and so gives the reference picture.
            all.setSkipHidden(false);
            skipping.draw(p.stage());
            all.draw(p.stage());
            const SDL_Surface* a = skipping.surface();
            const SDL_Surface* b = all.surface();
            // Counts the channel bytes that differ, with no tolerance. Both renderers blend in the
            // same way, so a single differing byte means that a draw was left out although it
            // still showed.
            int differing = 0;
            for (int y = 0; y < a->h; ++y) {
                const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
                const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
                for (int x = 0; x < a->w * 4; ++x) differing += ra[x] != rb[x];
            }
            EXPECT_EQ(differing, 0);
            // The scene is built afresh for each cover and output size, so this one must go before
            // the next is added.
            layer->removeSelf();
        }
    }
}

}  // namespace
}  // namespace platform

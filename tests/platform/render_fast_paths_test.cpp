/*
 * Draws one stage on two software renderers, with the fast blits on in one and off in the other,
 * and compares the surfaces channel by channel. The fixture writes small pictures into a temporary
 * resource folder and lays coloured bands on the stage. Each test adds objects above them and
 * calls expectSame, which repeats the comparison at four output sizes. It can also draw several
 * frames with the same pair of renderers and change the stage in between, which shows whether
 * something kept from an earlier frame is used wrongly.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/particles.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "png_fixtures.h"

namespace platform {
namespace {

using testing::TempDir;

// Channels may differ by this much: the fast blits round a blend differently from SDL's
// general one.
constexpr int kTolerance = 2;

// A stage drawn on a software renderer of its own, with the fast blits on or off.
struct Output {
    // If the surface or the SDL renderer can't be made, renderer stays null. draw() does not check
    // for that, so the caller must.
    Output(Fonts& fonts, int w, int h, bool fast) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (sdl) {
            renderer = std::make_unique<Renderer>(sdl, fonts);
            render::setFastBlits(*renderer, fast);
        }
    }
    ~Output() {
        // Taken down in the reverse order of creation: the Renderer was given sdl, and sdl draws
        // into surface, so each goes before what it depends on.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    void draw(const Stage& stage) {
        renderer->draw(stage);
        // SDL may queue draw calls. Presenting flushes them, so the surface holds the finished
        // frame when compare() reads its pixels.
        SDL_RenderPresent(sdl);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// The largest difference of a channel between the two outputs, and where.
struct Difference {
    int most = 0, x = 0, y = 0, channel = 0;
};
// Both surfaces must have the same size and four bytes to a pixel, since the loops take their
// limits from a alone.
Difference compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x) {
            const int diff = std::abs(ra[x] - rb[x]);
            // Only a larger difference replaces the one held, so the place reported is the first
            // in reading order where the maximum occurs. Byte 14 of a row, for example, is pixel
            // 14 / 4 = 3 and channel 14 % 4 = 2, which is blue.
            if (diff > d.most) d = {diff, x / 4, y, x % 4};
        }
    }
    return d;
}

class RenderFastPathsTest : public ::testing::Test {
  public:
    RenderFastPathsTest() {
        // Sharp detail and uneven alpha, so a sampling point off by a pixel shows.
        testing::writePng(res / "image/detail.png", 23, 17, [](int x, int y) {
            // Red reaches 22 * 11 = 242 and blue 16 * 15 = 240, so neither wraps, while green
            // flips between 0 and 255 from one pixel to its neighbour. The three left columns are
            // opaque and the others have an alpha from 60 to 255: at (5, 3) it is 60 + 105 % 196 =
            // 165.
            return SDL_Color{static_cast<Uint8>(x * 11), static_cast<Uint8>((x + y) % 2 * 255),
                             static_cast<Uint8>(y * 15),
                             static_cast<Uint8>(x < 3 ? 255 : 60 + (x * y * 7) % 196)};
        });
        testing::writePng(res / "image/photo.png", 64, 48, [](int x, int y) {
            // Opaque throughout, in contrast to detail.png. The channels peak at 252, 235 and 252,
            // so the casts lose nothing.
            return SDL_Color{static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 5),
                             static_cast<Uint8>((x ^ y) * 4), 255};
        });
        testing::writePng(res / "image/mask.png", 20, 20, [](int x, int) {
            return x < 10 ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 0, 255};
        });
        testing::writeSolidPng(res / "image/particle.png", 8, 8, {255, 255, 255, 255});
        // Something uneven beneath, for every blend to mix with.
        for (int i = 0; i < 6; ++i) {
            // Six bands, each 80 high and centred at 40, 120 and so on to 440, cover the stage
            // from 0 to 480 without a gap.
            auto band = root->newRect(160, 40 + i * 80, 320, 80);
            band->setFillColor(i * 40, 255 - i * 40, (i % 2) * 200);
        }
    }

    PlatformConfig config() {
        PlatformConfig c;
        c.resourceDir = res.path();
        return c;
    }

    // Draws the stage with and without the fast blits at several output sizes (letterboxed
    // ones clip the stage) and expects the same pixels; `frames` draws it more than once.
    void expectSame(const std::string& what, int frames = 1,
                    const std::function<void(int)>& between = nullptr, int tolerance = kTolerance) {
        // The stage is 320 x 480, so these are a 1:1 fit, 13 spare columns, a clean enlargement by
        // 1.25, and a reduction to 250 / 320 = 0.78125 that uses 375 of the 480 rows.
        const int outputs[][2] = {{320, 480}, {333, 480}, {400, 600}, {250, 480}};
        for (const auto& size : outputs) {
            SCOPED_TRACE(what + " at " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
            Output fast(p.fonts(), size[0], size[1], true);
            Output plain(p.fonts(), size[0], size[1], false);
            ASSERT_TRUE(fast.renderer && plain.renderer);
            for (int f = 0; f < frames; ++f) {
                // Frame 0 shows the stage as it was handed over. Changes made here are not undone,
                // so the next output size starts from what the last frame of this one left.
                if (between && f > 0) between(f);
                fast.draw(p.stage());
                plain.draw(p.stage());
                const Difference d = compare(fast.surface, plain.surface);
                EXPECT_LE(d.most, tolerance) << "frame " << f << ": pixel (" << d.x << ", " << d.y
                                             << ") channel " << d.channel;
            }
        }
    }

    // x and y place the centre of the image, and w and h replace the picture's own size.
    std::shared_ptr<Image> image(const std::shared_ptr<Group>& in, const char* path, double x,
                                 double y, double w, double h) {
        auto img = in->newImage(path);
        img->setSize(w, h);
        img->x = x;
        img->y = y;
        return img;
    }

    static std::shared_ptr<Group> group(const std::shared_ptr<Group>& in, double x, double y) {
        auto g = in->newGroup();
        g->x = x;
        g->y = y;
        return g;
    }

    // The order of these members matters: p's initialiser calls config(), which reads res, and
    // root is taken from p's stage. Destruction runs the other way, so the folder outlives the
    // platform.
    TempDir res;
    Platform p{config()};
    std::shared_ptr<Group> root = p.stage().root();
};

TEST_F(RenderFastPathsTest, ImagesAndBoxesDrawAsSdlDrawsThem) {
    struct Case {
        const char* what;
        std::function<void(RenderFastPathsTest&, const std::shared_ptr<Group>&)> build;
        int tolerance = kTolerance;
    };
    const Case cases[] = {
        {"scaled up",
         [](auto& t, auto& g) { t.image(g, "image/detail.png", 100.3, 120.6, 97, 61); }},
        {"scaled down",
         [](auto& t, auto& g) { t.image(g, "image/photo.png", 60.5, 300.25, 21, 13); }},
        {"odd sizes and fractions",
         [](auto& t, auto& g) {
             t.image(g, "image/detail.png", 200.77, 50.13, 33.3, 17.9);
             // The picture's 48 rows are squeezed into a height of 3.6.
             t.image(g, "image/photo.png", 31.1, 401.9, 129.4, 3.6);
         }},
        {"partly off the output",
         [](auto& t, auto& g) {
             // This one spans x -55.4 to 34.6 and y 435.2 to 505.2, over the left and bottom
             // edges. The next spans x 295.6 to 341.6 and y -11.5 to 22.5, over the right and top
             // ones.
             t.image(g, "image/photo.png", -10.4, 470.2, 90, 70);
             t.image(g, "image/detail.png", 318.6, 5.5, 46, 34);
         }},
        {"at its own size, faded and not",
         [](auto& t, auto& g) {
             // Even unscaled, the edges fall differently: this image spans x 218.5 to 282.5, on
             // half pixels. The next is whole across (139 to 162) but not down (191.5 to 208.5),
             // and the last is whole both ways.
             t.image(g, "image/photo.png", 250.5, 330.5, 64, 48);
             t.image(g, "image/detail.png", 150.5, 200, 23, 17)->alpha = 0.37;
             t.image(g, "image/photo.png", 40, 40, 64, 48)->alpha = 0.8;
         }},
        {"tinted, faded and scaled",
         [](auto& t, auto& g) {
             auto a = t.image(g, "image/photo.png", 160, 240, 300, 200);
             a->setFillColor(255, 128, 40);
             a->alpha = 0.6;
             t.image(g, "image/detail.png", 90, 90, 23, 17)->setFillColor(30, 200, 255);
         }},
        {"boxes, opaque and blended",
         [](auto&, auto& g) {
             g->newRect(150.3, 110.7, 80.4, 60.2)->setFillColor(255, 255, 0);
             // Spans -50 to 370 by -50 to 530, so it passes the stage on all four sides and has to
             // be clipped.
             auto veil = g->newRect(160, 240, 420, 580);
             veil->setFillColor(0, 0, 0, 230);
             auto half = g->newRect(40.5, 300.5, 33, 21);
             half->setFillColor(255, 255, 255);
             half->alpha = 0.25;
             g->newRect(2, 3, 30.7, 30.2)->setFillColor(0, 255, 255, 100);
             g->newRect(100.2, 100.9, 0.6, 0.5)->setFillColor(255, 0, 0);  // within one pixel
         }},
        {"inside masked groups, apart and nested",
         [](auto& t, auto& g) {
             auto m = t.group(g, 60, 100);
             t.image(m, "image/photo.png", 0, 0, 90, 70)->alpha = 0.5;
             t.image(m, "image/detail.png", 30, 40, 23, 17)->setFillColor(255, 0, 0);
             m->newRect(-30, -30, 40.5, 40.5)->setFillColor(0, 0, 255, 120);
             m->newRect(-30.5, 30.5, 20.5, 20.5)->setFillColor(255, 0, 255);
             auto inner = t.group(m, 30, -30);
             t.image(inner, "image/detail.png", 0, 0, 40, 30)->alpha = 0.7;
             ASSERT_TRUE(inner->setMask("image/mask.png"));
             ASSERT_TRUE(m->setMask("image/mask.png"));
             // Five times the 20 x 20 mask is 100 x 100 around (60, 100), so its white half shows
             // stage x 10 to 60 and y 50 to 150.
             m->maskScaleX = m->maskScaleY = 5;
         }},
        {"stacked inside a masked group",
         [](auto& t, auto& g) {
             auto m = t.group(g, 150, 200);
             t.image(m, "image/photo.png", 3.5, 0, 130, 90)->alpha = 0.5;
             t.image(m, "image/detail.png", -20, 10, 23, 17)->setFillColor(255, 0, 0);
             m->newRect(0, 0, 50, 50)->setFillColor(0, 0, 255, 120);
             m->newRect(10, -10, 20.5, 20.5)->setFillColor(255, 0, 255);
             ASSERT_TRUE(m->setMask("image/mask.png"));
             // The mask now spans x 110 to 190 and shows 110 to 150. Within that, the photo, the
             // small picture and the 50-wide box lie over one another from x 125 to 141.5.
             m->maskScaleX = m->maskScaleY = 4;
         },
         // Each of the three translucent layers may round by one, and the masked group's
         // pixels are divided by their alpha on the way out, which spreads it.
         kTolerance + 1},
    };
    for (const auto& c : cases) {
        // Each case gets a layer of its own, removed after the comparison, so that no case draws
        // over the objects of another.
        auto layer = root->newGroup();
        c.build(*this, layer);
        expectSame(c.what, 1, nullptr, c.tolerance);
        layer->removeSelf();
    }
}

TEST_F(RenderFastPathsTest, AdditiveParticleDrawsAsSdlDrawsIt) {
    // Start and finish agree in size and colour, so the particle looks the same at whatever age it
    // is drawn. The blend values 770 and 1 must be taken as additive, which is asserted below.
    auto params = EmitterParams::parse(
        R"(<particleEmitterConfig><texture name="particle.png"/>
           <maxParticles value="1"/><particleLifeSpan value="5"/>
           <startParticleSize value="13"/><finishParticleSize value="13"/>
           <startColor red="1" green="0.5" blue="0.2" alpha="0.7"/>
           <finishColor red="1" green="0.5" blue="0.2" alpha="0.7"/>
           <blendFuncSource value="770"/><blendFuncDestination value="1"/>
           </particleEmitterConfig>)",
        "image/emitter.pex");
    ASSERT_TRUE(params);
    ASSERT_TRUE(params->additive());
    // The picture is loaded in a step of its own after parsing, and is put into the parameters
    // before newEmitter is given them.
    params->texture = p.images().load(params->texturePath, params->textureBase);
    ASSERT_TRUE(params->texture);
    auto e = root->newEmitter(*params);
    e->x = 100.4;
    e->y = 300.7;
    p.stepFrames(330);  // one particle every five seconds
    ASSERT_EQ(e->particles().size(), 1u);
    expectSame("additive particle");
}

// A copy made for one frame must not stand in for a draw that has changed since: its
// picture, size or modulation.
TEST_F(RenderFastPathsTest, ACopyFollowsChangesOfItsDraw) {
    auto img = image(root, "image/detail.png", 120.5, 150.5, 60, 40);
    img->alpha = 0.5;
    // Frame 0 draws the starting state. Frames 1 to 4 take the numbered cases and frame 5 the
    // default, each building on the one before.
    expectSame("size, alpha, tint and picture changing", 6, [&](int frame) {
        switch (frame) {
            case 1:
                img->setSize(61, 40);
                break;
            case 2:
                img->alpha = 0.6;
                break;
            case 3:
                img->setFillColor(255, 0, 0);
                break;
            case 4:
                // The same path now holds a picture 24 wide instead of 23. The image is then made
                // anew with the size, alpha and tint it had in frame 3, so at the first output
                // size the picture is what differs.
                testing::writePng(res / "image/detail.png", 24, 17, [](int x, int) {
                    return SDL_Color{0, static_cast<Uint8>(x * 10), 255, 200};
                });
                img->removeSelf();
                img = image(root, "image/detail.png", 120.5, 150.5, 61, 40);
                img->alpha = 0.6;
                img->setFillColor(255, 0, 0);
                break;
            default:
                // x goes from 120.5 to 127.75. Frame 4 of the next output size sets it back to
                // 120.5, so the moves don't add up.
                img->x += 7.25;  // moved: the same copy serves
                break;
        }
    });
}

}  // namespace
}  // namespace platform

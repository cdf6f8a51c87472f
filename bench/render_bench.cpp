// Drawing a full stage offscreen with the software renderer: 200 images
// (rotated, scaled, tinted, faded) and 50 texts, as a busy screen has.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "platform/render.h"

namespace {

using namespace platform;

// Times how long a stage of images and texts takes to draw into a memory surface. Scene writes its
// own PNG files to a temporary folder, starts a platform that reads from it and builds the stage
// once. Each benchmark then draws that stage in its timed loop through an OffscreenRenderer made
// from the same platform's fonts, either unchanged or with new texts.
constexpr int kImages = 200;
constexpr int kTexts = 50;
constexpr int kPictures = 8;

class Scene {
  public:
    // The pictures must be on disk before build names them. Their sides grow by 8 pixels with the
    // index, from 32 for picture 0 to 88 for picture 7.
    Scene() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "render-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "image");
        for (int i = 0; i < kPictures; ++i) writePicture(i, 32 + 8 * i);
        PlatformConfig c;
        c.resourceDir = dir_;
        platform_ = std::make_unique<Platform>(c);
        build();
    }
    ~Scene() {
        // The platform goes first, so that it is gone when its resource folder is deleted.
        platform_.reset();
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Platform& platform() { return *platform_; }
    std::vector<std::shared_ptr<Text>>& texts() { return texts_; }

  private:
    void writePicture(int index, int size) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < size; ++y) {
            // Rows are found through pitch, since SDL may pad them beyond size * 4 bytes.
            auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < size; ++x) {
                // In a 32-pixel picture the last column gets 31 * 255 / 32 = 247.
                row[x * 4 + 0] = static_cast<Uint8>(x * 255 / size);
                row[x * 4 + 1] = static_cast<Uint8>(y * 255 / size);
                row[x * 4 + 2] = static_cast<Uint8>(index * 30);
                row[x * 4 + 3] = static_cast<Uint8>((x + y) % 7 == 0 ? 0 : 255);
            }
        }
        IMG_SavePNG(s, (dir_ / ("image/p" + std::to_string(index) + ".png")).string().c_str());
        SDL_FreeSurface(s);
    }

    void build() {
        auto root = platform_->stage().root();
        auto bg = root->newRect(160, 240, 320, 480);
        bg->setFillColor(20, 20, 40);
        // The fixed seed gives each Scene the same layout, so runs compare. One more draw from r
        // in a loop would shift the values of everything after it.
        Random r(7);
        for (int i = 0; i < kImages; ++i) {
            auto img = root->newImage("image/p" + std::to_string(i % kPictures) + ".png");
            img->x = static_cast<double>(r.intIn(0, 320));
            img->y = static_cast<double>(r.intIn(0, 480));
            img->rotation = static_cast<double>(r.intIn(0, 3) * 30);
            // Every fifth image is mirrored, 40 of the 200.
            img->xScale = (i % 5 == 0 ? -1 : 1) * (0.5 + r.fraction());
            img->yScale = 0.5 + r.fraction();
            img->alpha = 0.5 + r.fraction() / 2;
            if (i % 3 == 0) img->setFillColor(150, 150, 150);
        }
        for (int i = 0; i < kTexts; ++i) {
            TextOptions o;
            // The 50 strings all differ, so no two lines share a text: i = 3 gives "攻撃力 111" in
            // size 15, i = 4 gives "Lv4 ユニット" in size 16.
            o.text =
                i % 2 ? "攻撃力 " + std::to_string(i * 37) : "Lv" + std::to_string(i) + " ユニット";
            o.size = 12 + i % 8;
            auto t = root->newText(o);
            t->x = static_cast<double>(r.intIn(20, 300));
            t->y = static_cast<double>(r.intIn(10, 470));
            t->setFillColor(255, 255, static_cast<double>(r.intIn(0, 255)));
            texts_.push_back(t);
        }
    }

    std::filesystem::path dir_;
    std::unique_ptr<Platform> platform_;
    std::vector<std::shared_ptr<Text>> texts_;
};

// The steady state: pictures and lines of text come from the caches.
void BM_RenderFullStage(benchmark::State& state) {
    Scene scene;
    // Declared after scene, so it is destroyed before the platform whose fonts it was given.
    OffscreenRenderer out(scene.platform().fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    out.draw(scene.platform().stage());  // warm the caches
    for (auto _ : state) {
        out.draw(scene.platform().stage());
        benchmark::DoNotOptimize(out.surface()->pixels);
    }
}
BENCHMARK(BM_RenderFullStage)->Unit(benchmark::kMillisecond);

// Every text changes every frame (counters ticking, a field being typed in).
void BM_RenderFullStageNewTexts(benchmark::State& state) {
    Scene scene;
    OffscreenRenderer out(scene.platform().fonts(), 320, 480);
    if (!out.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The counter makes each string differ from the previous frame's. Setting the texts is
        // part of the measured time.
        for (auto& t : scene.texts()) t->setText("HP " + std::to_string(frame));
        out.draw(scene.platform().stage());
        benchmark::DoNotOptimize(out.surface()->pixels);
    }
}
BENCHMARK(BM_RenderFullStageNewTexts)->Unit(benchmark::kMillisecond);

// The same stage in a 2x window (640 x 960), still in software.
void BM_RenderFullStage2x(benchmark::State& state) {
    Scene scene;
    // Four times the pixels of the 320 x 480 surface, for the same stage content.
    OffscreenRenderer out(scene.platform().fonts(), 640, 960);
    out.draw(scene.platform().stage());
    for (auto _ : state) {
        out.draw(scene.platform().stage());
        benchmark::DoNotOptimize(out.surface()->pixels);
    }
}
BENCHMARK(BM_RenderFullStage2x)->Unit(benchmark::kMillisecond);

}  // namespace

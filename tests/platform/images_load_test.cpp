/*
 * Checks how pictures become shared pixel data, from lookup in a base folder through decoding to
 * reuse and release. Small PNGs are written into temporary folders, then asked for through Images,
 * which reads them by way of Files. The key of the loaded data is the probe for caching: an equal
 * key means the same decoded pixels, a different one a fresh decode. To look at caching, a test
 * has to drop its handles first, as pixels in use are shared whatever the budget. The last test
 * takes the same road from the stage, through a Platform.
 */
#include "platform/images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "png_fixtures.h"

namespace platform {
namespace {

using testing::TempDir;

class ImagesTest : public ::testing::Test {
  protected:
    // Runs after the members below are built, so the folders already exist. The two damaged files
    // are written with a plain ofstream, which creates no folders; the PNG writes into image/
    // therefore come first.
    ImagesTest() {
        testing::writeSolidPng(res / "image/one.png", 1, 1, {255, 0, 0, 255});
        testing::writeSolidPng(res / "image/wide.png", 37, 5, {0, 255, 0, 128});
        testing::writeSolidPng(docs / "image/document/chara/7.png", 64, 96, {0, 0, 255, 255});
        std::ofstream(res / "image/broken.png") << "not a picture";
        // A PNG signature with a truncated body: the header alone does not make an image.
        std::ofstream(res / "image/cut.png", std::ios::binary)
            << std::string("\x89PNG\r\n\x1a\n", 8);
    }
    // Declaration order matters: files takes its roots from the three folders and images works on
    // files. Destruction runs the other way round, so the folders go last.
    TempDir res, docs, tmp;
    Files files{res.path(), docs.path(), tmp.path()};
    Images images{files};
};

TEST_F(ImagesTest, NaturalSizesFromTheFiles) {
    struct Case {
        const char* path;
        BaseDir base;
        int w, h;
    };
    // The sides of 37 x 5 and 64 x 96 differ, so swapped width and height would show; 1 x 1 is the
    // smallest picture. The third case takes its file from the documents folder.
    for (const Case& c : {Case{"image/one.png", BaseDir::Resource, 1, 1},
                          Case{"image/wide.png", BaseDir::Resource, 37, 5},
                          Case{"image/document/chara/7.png", BaseDir::Documents, 64, 96}}) {
        SCOPED_TRACE(c.path);
        auto data = images.load(c.path, c.base);
        // Ends the test on an empty result, as the lines below dereference it.
        ASSERT_TRUE(data);
        EXPECT_EQ(data->width(), c.w);
        EXPECT_EQ(data->height(), c.h);
        ASSERT_TRUE(data->surface());
        // SDL_PIXELFORMAT_RGBA32 means the bytes R, G, B, A in memory order on either endianness.
        EXPECT_EQ(data->surface()->format->format, SDL_PIXELFORMAT_RGBA32);
        // The pixels are still held by data here; SizeWithoutLoading asks with nothing loaded.
        const auto size = images.size(c.path, c.base);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, std::make_pair(c.w, c.h));
    }
}

TEST_F(ImagesTest, SizeWithoutLoading) {
    const auto size = images.size("image/wide.png", BaseDir::Resource);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(37, 5));
}

TEST_F(ImagesTest, FailedLoadsGiveNothing) {
    struct Case {
        const char* path;
        BaseDir base;
    };
    // Besides absent and undecodable files, the cases cover a path that climbs out of the folder,
    // an absolute path and an empty one. Each must give an empty result from both calls, without
    // throwing.
    for (const Case& c :
         {Case{"image/missing.png", BaseDir::Resource}, Case{"image/broken.png", BaseDir::Resource},
          Case{"image/cut.png", BaseDir::Resource},
          Case{"image/one.png", BaseDir::Documents},  // wrong folder
          Case{"../escape.png", BaseDir::Resource}, Case{"/etc/passwd", BaseDir::Resource},
          Case{"", BaseDir::Resource}}) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(images.load(c.path, c.base));
        EXPECT_FALSE(images.size(c.path, c.base));
    }
}

TEST_F(ImagesTest, PixelsAreSharedWhileInUseAndReloadedAfter) {
    auto a = images.load("image/one.png", BaseDir::Resource);
    auto b = images.load("image/one.png", BaseDir::Resource);
    EXPECT_EQ(a, b);
    // Copied while a handle is still held, because the object it comes from is given up in the
    // next lines.
    const std::string key = a->key();
    a.reset();
    b.reset();
    // A file replaced in the meantime (a fresh download) is read again.
    testing::writeSolidPng(res / "image/one.png", 3, 2, {0, 0, 0, 255});
    // The file went from 1 x 1 to 3 x 2, so the width alone tells old pixels from new.
    auto c = images.load("image/one.png", BaseDir::Resource);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width(), 3);
    EXPECT_NE(c->key(), key);  // renderers must not reuse the old texture
}

// Released pixels are kept for the next sprite of the same file, but never stand for a file
// that changed since, nor survive clear().
TEST_F(ImagesTest, ReleasedPixelsAreKeptUntilTheFileChanges) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> change;  // between the release and the next load
        bool decodedAgain;
    };
    const fs::path file = docs / "image/document/chara/7.png";
    // The cases share one fixture and run in order, so a later case starts with what the earlier
    // one left cached. The lambdas capture by reference and are called within this test.
    const std::vector<Case> cases{
        {"unchanged", [] {}, false},
        {"replaced by a write of the same size",
         [&] {
             // Writing back the very same bytes leaves size and content equal, so neither can give
             // the change away.
             const auto bytes = files.read("image/document/chara/7.png", BaseDir::Documents);
             // Inside a lambda ASSERT_TRUE returns from the lambda, not from the test; the key
             // check below then reports the case.
             ASSERT_TRUE(bytes);
             ASSERT_TRUE(files.write("image/document/chara/7.png", *bytes, BaseDir::Documents));
         },
         true},
        {"touched",
         [&] { fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5)); },
         true},
        {"forgotten", [&] { images.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = images.load("image/document/chara/7.png", BaseDir::Documents);
        ASSERT_TRUE(a);
        const std::string key = a->key();
        // Gives up the last handle, so what the next load finds is a kept copy and not one in use.
        a.reset();
        c.change();
        auto b = images.load("image/document/chara/7.png", BaseDir::Documents);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->key() != key, c.decodedAgain);
        EXPECT_EQ(b->width(), 64);
    }
}

TEST_F(ImagesTest, KeptPixelsStayWithinTheBudgetOldestFirst) {
    // Room for two of the 64 x 96 pictures, not three.
    Images small{files, 2 * 64 * 96 * 4};
    // One picture takes 64 * 96 * 4 = 24576 bytes and the budget is 49152, exactly two of them.
    for (const char* name : {"a", "b", "c"})
        testing::writeSolidPng(res / "image" / (std::string(name) + ".png"), 64, 96,
                               {1, 2, 3, 255});
    std::map<std::string, std::string> keys;
    // The handle is a temporary that dies at the end of the statement, so each picture is released
    // before the next is loaded. The third release exceeds the budget and pushes out a.
    for (const char* name : {"a", "b", "c"})
        keys[name] = small.load(std::string("image/") + name + ".png", BaseDir::Resource)->key();
    EXPECT_NE(small.load("image/a.png", BaseDir::Resource)->key(), keys["a"]);
    // Loading a again exceeds the budget once more, and b is then the oldest. So c must still be
    // there with its first key.
    EXPECT_EQ(small.load("image/c.png", BaseDir::Resource)->key(), keys["c"]);
}

TEST(ImageObjectTest, FailedLoadIsDetectableAndHasNoSize) {
    TempDir res;
    testing::writeSolidPng(res / "image/ui/white.png", 4, 6, {255, 255, 255, 255});
    PlatformConfig config;
    config.resourceDir = res.path();
    Platform p(config);
    // A failed load still gives an object that can be asked for its state, so callers test
    // loaded() and not the pointer.
    auto missing = p.stage().root()->newImage("image/nothing.png");
    EXPECT_FALSE(missing->loaded());
    EXPECT_EQ(missing->width(), 0);
    auto white = p.stage().root()->newImage("image/ui/white.png");
    EXPECT_TRUE(white->loaded());
    EXPECT_EQ(white->naturalWidth(), 4);
    EXPECT_EQ(white->naturalHeight(), 6);
}

}  // namespace
}  // namespace platform

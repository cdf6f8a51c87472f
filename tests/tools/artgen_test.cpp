// The art generator run on small manifests and a small stand-in of the packaged game
// data: what it draws from the package, what it falls back to without it, what its cache
// keeps and what the product's own files replace.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The status is what pclose returns, not a plain exit code, so the tests compare it with 0 and
// nothing else. It stays -1 when the program could not be started.
struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the generator through the shell with its error output joined to its normal output, so
// messages from both can be searched in one text. The shell splits the arguments at spaces, so
// paths must contain none.
Outcome artgen(const std::string& args) {
    Outcome r;
    FILE* p = ::popen((std::string(ARTGEN_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    // pclose waits for the program to end, so the files it writes are complete when the test reads
    // them.
    r.status = ::pclose(p);
    return r;
}

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the generator starts. An existing file is overwritten.
    std::ofstream(p) << text;
}

// An 8 x 8 picture of one colour, with its top-left pixel in the packages' team colour.
void writePicture(const fs::path& p, SDL_Color c) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    const SDL_Rect corner{0, 0, 1, 1};
    // The marked pixel sits in the corner, so a test that reads the middle, such as (4, 4), sees
    // the plain colour.
    SDL_FillRect(s, &corner, SDL_MapRGBA(s->format, 0xEC, 0x00, 0x8C, 255));
    IMG_SavePNG(s, p.string().c_str());
    SDL_FreeSurface(s);
}

// Reads one pixel as red, green, blue and alpha, whatever format the file was saved in. A file
// that does not load gives four zeros. x and y must lie inside the picture.
SDL_Color pixel(const fs::path& p, int x, int y) {
    SDL_Surface* s = IMG_Load(p.string().c_str());
    if (!s) return {0, 0, 0, 0};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    // Rows are pitch bytes apart, which can be more than 4 x width, so the row offset uses pitch.
    const Uint8* q = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + 4 * x;
    const SDL_Color c{q[0], q[1], q[2], q[3]};
    SDL_FreeSurface(rgba);
    return c;
}

// The search goes on one character after each hit, so overlapping hits count too.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every test gets its own temporary tree: the manifest under art, two output folders, and a
// package with one red and one blue picture.
class Artgen : public ::testing::Test {
  protected:
    // Declared first because the paths below are built from it.
    testsupport::TempDir dir{"artgen"};
    fs::path manifest = dir.path() / "art/manifest.txt";
    fs::path res = dir.path() / "res", assets = dir.path() / "assets";
    fs::path package = dir.path() / "package";

    void SetUp() override {
        writePicture(package / "data/core/images/items/red.png", {200, 30, 30, 255});
        writePicture(package / "data/core/images/units/blue.png", {30, 30, 200, 255});
        // Character 1 of the master data: its sprite, no portrait.
        writeFile(dir.path() / "art/characters.txt", "1 units/blue.png -\n");
    }
    // The generator takes these three by position: manifest, res, assets.
    std::string paths() const {
        return manifest.string() + " " + res.string() + " " + assets.string();
    }
    std::string withPackage() const { return paths() + " --source " + package.string(); }
};

// The same picture lines are drawn without the package and then with it. In a.png the item covers
// x 20 to 39 of 40, so x = 5 reads the flat black layer and x = 30 reads the item or the box in
// its place.
TEST_F(Artgen, DrawsFromThePackageAndFallsBackToBoxesWithoutIt) {
    writeFile(manifest,
              "pic image/a.png 40 20 #00FF00 A = #000000 + items/red.png at=20,0,20,20\n"
              "pic image/document/b.png tag=1 16 16 #0000FF B = items/red.png tc=#FFFF00\n"
              "chara image/document/chara/1.png tag=1 32 32 piece\n"
              "snd sound/s.wav tag=1 50 440 = missing-but-unneeded.wav\n");
    // Without the package: the line's colour, a tone, and one note for the whole run.
    const Outcome bare = artgen(paths());
    EXPECT_EQ(bare.status, 0) << bare.out;
    // Several lines lack their source, but the note about the package comes once.
    EXPECT_EQ(count(bare.out, "is not at"), 1) << bare.out;
    EXPECT_EQ(pixel(res / "image/a.png", 5, 10).g, 0) << "the flat layer stays";
    EXPECT_GT(pixel(res / "image/a.png", 30, 10).g, 200) << "a box stands where a picture was";
    // A plain WAV header takes 44 bytes, so a larger file holds samples.
    EXPECT_GT(fs::file_size(assets / "sound/s.wav"), 44u);
    EXPECT_NE(std::ifstream(assets / "loadfiles.sql").peek(), EOF);

    // With it: the picture in its place, the team colour painted, the character drawn.
    fs::remove(manifest);
    // The sound line is left out here, because the package has no such file and the line would now
    // be in need of it.
    writeFile(manifest,
              "pic image/a.png 40 20 #00FF00 A = #000000 + items/red.png at=20,0,20,20\n"
              "pic image/document/b.png tag=1 16 16 #0000FF B = items/red.png tc=#FFFF00\n"
              "chara image/document/chara/1.png tag=1 32 32 piece\n");
    const Outcome full = artgen(withPackage());
    EXPECT_EQ(full.status, 0) << full.out;
    EXPECT_EQ(count(full.out, "is not at"), 0) << full.out;
    const SDL_Color left = pixel(res / "image/a.png", 5, 10),
                    right = pixel(res / "image/a.png", 30, 10);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(left.a, 255);
    EXPECT_EQ(right.r, 200);
    // Lines with a tag are written under assets and those without under res. The top-left pixel is
    // where the source has its team colour.
    const SDL_Color team = pixel(assets / "image/document/b.png", 0, 0);
    EXPECT_GT(team.r, 200);
    EXPECT_GT(team.g, 200);
    EXPECT_LT(team.b, 80) << "the magenta ramp is painted yellow";
    EXPECT_GT(pixel(assets / "image/document/chara/1.png", 16, 16).b, 100) << "the blue sprite";
}

TEST_F(Artgen, RefusesWhatItCannotMake) {
    const std::pair<const char*, const char*> cases[] = {
        {"pic image/document/x.png 8 8 #FFFFFF = items/red.png\n", "tag=0, 1 or 2"},
        {"pic image/x.png 8 8 #FFFFFF = items/none.png\n", "the package has no items/none.png"},
        {"pic image/x.png 8 8 #FFFFFF = items/red.png wobble\n", "unknown option wobble"},
        {"chara image/document/chara/9999.png tag=0 8 8 piece\n", "for a character"},
        {"chara image/document/chara/2.png tag=0 8 8 piece\n", "characters.txt has no row for 2"},
        {"pic image/x.png 8 8 #FFFFFF = ../../etc/passwd\n", "the package has no"},
    };
    for (const auto& [line, why] : cases) {
        // Each line gets a manifest of its own, so one refusal cannot hide another. The characters
        // file of the fixture knows character 1 only, which is why 2 has no row, and a name that
        // climbs out of the package is answered like one that is absent.
        fs::remove(manifest);
        writeFile(manifest, line);
        const Outcome r = artgen(withPackage());
        EXPECT_NE(r.status, 0) << line;
        EXPECT_NE(r.out.find(why), std::string::npos) << line << r.out;
    }
}

TEST_F(Artgen, KeepsWhatIsUnchangedAndTakesTheProductsOwnFiles) {
    writeFile(manifest,
              "pic image/a.png 8 8 #00FF00 A = items/red.png\n"
              "pic image/b.png 8 8 #00FF00 B = items/red.png\n");
    const std::string cached = withPackage() + " --cache " + (dir.path() / "cache").string();
    // The first run fills the cache and makes both files; the second finds nothing changed and
    // keeps both.
    EXPECT_NE(artgen(cached).out.find("made 2 files, kept 0"), std::string::npos);
    EXPECT_NE(artgen(cached).out.find("made 0 files, kept 2"), std::string::npos);
    // A changed source makes its lines again.
    writePicture(package / "data/core/images/items/red.png", {10, 200, 10, 255});
    // The new file could carry the same time as the old one on a coarse clock, so its time is
    // moved five seconds ahead.
    fs::last_write_time(package / "data/core/images/items/red.png",
                        fs::file_time_type::clock::now() + std::chrono::seconds(5));
    // Both lines draw from red.png, so the one change makes two files again.
    EXPECT_NE(artgen(cached).out.find("made 2 files, kept 0"), std::string::npos);
    EXPECT_EQ(pixel(res / "image/b.png", 4, 4).g, 200);
    // A file of the product's own at a line's path is copied in its place.
    const fs::path own = dir.path() / "own";
    writePicture(own / "image/a.png", {1, 2, 3, 255});
    // The folder mirrors the output paths: own/image/a.png stands in for res/image/a.png, and its
    // blue of 3 shows that it was copied and not drawn.
    const Outcome r = artgen(cached + " --own " + own.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(pixel(res / "image/a.png", 4, 4).b, 3);
}

}  // namespace

// The built art and sound folders against what the game names: the paths in the code,
// the master data, the stages and the scenes all have a file, every character its own
// pictures, and what a new player's opening and first battle show is in download group 1.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/play_state.h"
#include "platform/json.h"
#include "rules/adv_data.h"
#include "rules/adv_step_check.h"
#include "rules/chara_table.h"
#include "screens/title/developer_export.h"
#include "screens/title/mode_start.h"
#include "screens/title/starter_grant.h"
#include "story/adv_data_json.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::Json;

const fs::path kSource = TEST_SOURCE_DIR;
const fs::path kBuild = TEST_BINARY_DIR;

// A file that cannot be opened reads as an empty text.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches "image/document/" anywhere in the path, not only at its start, so a picture under
// another top folder that contains it counts too.
bool isDownloaded(const std::string& path) {
    return path.starts_with("sound/") || path.find("image/document/") != std::string::npos;
}

// Downloaded files are looked for under assets and the rest under res:
// "image/document/chara/5.png" is in the first, "image/home/attack_0.png" in the second.
fs::path builtFile(const std::string& path) {
    return (isDownloaded(path) ? kBuild / "assets" : kBuild / "res") / path;
}

// Every file the game's code names outright, or through the helpers that name a
// weapon picture, a run of special-move frames or a set of weapon frames.
std::map<std::string, std::string> pathsInTheCode() {
    // Scans the source text with patterns, so only names written as literals are found. A path
    // joined together at run time escapes it, and pathsByFamily lists such names by hand. Emplace
    // keeps the first place that named a path.
    std::map<std::string, std::string> found;  // path -> where it was named
    // The custom raw string delimiter is needed because the patterns themselves contain a
    // parenthesis followed by a quote.
    const std::regex literal(R"re("((?:image|sound|extension)/[A-Za-z0-9_./-]+\.(?:png|wav))")re");
    const std::regex weapon(R"re((?:weaponPath|weaponShot|shotImage)\("([A-Za-z0-9_]+)")re");
    // The numbers must be literal digits in the call; a call that passes variables does not match.
    const std::regex frames(R"re(specialFrames\("([a-z0-9]+)", *(\d+), *(\d+)\))re");
    const std::regex numbered(R"re(weaponFrames\("([a-z0-9_]+)", *(\d+), *(\d+)\))re");
    const std::regex picked(R"re(framesOf\("([a-z0-9]+)", *\{([0-9, ]+)\}\))re");
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = readFile(entry.path());
        const std::string where = fs::relative(entry.path(), kSource).string();
        // Runs the callback on each match in the current file. The matches point into text, so the
        // callbacks copy what they need into strings.
        auto each = [&](const std::regex& re, const std::function<void(const std::smatch&)>& f) {
            for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
                f(*it);
        };
        each(literal, [&](const std::smatch& m) { found.emplace(m[1], where); });
        each(weapon, [&](const std::smatch& m) {
            found.emplace("image/document/weapon/" + m[1].str() + ".png", where);
        });
        // Both ends are included: a call with 3 and 5 names 3.png, 4.png and 5.png.
        each(frames, [&](const std::smatch& m) {
            for (int n = std::stoi(m[2]); n <= std::stoi(m[3]); ++n)
                found.emplace(
                    "image/document/special/" + m[1].str() + "/" + std::to_string(n) + ".png",
                    where);
        });
        each(numbered, [&](const std::smatch& m) {
            for (int n = std::stoi(m[2]); n <= std::stoi(m[3]); ++n)
                found.emplace(
                    "image/document/weapon/" + m[1].str() + "_" + std::to_string(n) + ".png",
                    where);
        });
        // The list is cut at the commas, and stoi skips the blank that follows one, so "1, 4"
        // names 1.png and 4.png.
        each(picked, [&](const std::smatch& m) {
            std::stringstream list(m[2]);
            for (std::string n; std::getline(list, n, ',');)
                found.emplace("image/document/special/" + m[1].str() + "/" +
                                  std::to_string(std::stoi(n)) + ".png",
                              where);
        });
    }
    return found;
}

// The families of files a screen names by a prefix and a number or a letter.
std::map<std::string, std::string> pathsByFamily() {
    // These ranges are written out by hand, so a family that grows in the game has to grow here
    // too, or its new files go unchecked.
    std::map<std::string, std::string> found;
    const auto add = [&](const std::string& p) { found.emplace(p, "a family of pictures"); };
    // Six values with four single pictures and five rarities each make 54 paths.
    for (int atb = 0; atb <= 5; ++atb) {
        const std::string a = std::to_string(atb);
        for (const char* f : {"image/battle/piece_b_", "image/battle/piece_t_",
                              "image/home/status_atb_", "image/battle/catin/"})
            add(f + a + ".png");
        for (int rare = 1; rare <= 5; ++rare)
            add("image/piece/" + a + "_" + std::to_string(rare) + ".png");
    }
    for (int n = 0; n <= 3; ++n) {
        add("image/home/attack_" + std::to_string(n) + ".png");
        add("image/score/icon_rank_" + std::to_string(n) + ".png");
    }
    for (int n = 1; n <= 6; ++n) add("image/navi/" + std::to_string(n) + ".png");
    for (int n = 1; n <= 3; ++n) add("image/gacha/square_" + std::to_string(n) + ".png");
    for (int n = 1; n <= 4; ++n) add("image/battle/piece_break_" + std::to_string(n) + ".png");
    for (int n = 1; n <= 10; ++n) add("image/battle/aura/" + std::to_string(n) + ".png");
    for (int n = 1; n <= 3; ++n) add("image/document/weapon/heal_" + std::to_string(n) + ".png");
    // Eight prefixes with ten digits make 80 glyphs. The empty prefix stands for the plain digits,
    // and "lv" and "lv_" are separate sets.
    for (const char* prefix : {"", "lv", "lv_", "lvb", "class_", "damage_", "-", "+"})
        for (char c : std::string("0123456789"))
            add("image/font/" + std::string(prefix) + c + ".png");
    add("image/font/lv_s.png");  // the "/" of the battle's enemy counter
    return found;
}

std::vector<int> characterNumbers() {
    std::vector<int> out;
    for (const auto& row : chara_table::rows()) out.push_back(row.no);
    return out;
}

// For example, "chara_b" and 12 give "image/document/chara_b/12.png".
std::string charaPath(const char* kind, std::int64_t no) {
    return "image/document/" + std::string(kind) + "/" + std::to_string(no) + ".png";
}

// Parsing throws on a broken file, which fails the test that asked for it. The directory gives the
// files in no fixed order.
std::vector<Json> stageFiles() {
    std::vector<Json> out;
    for (const auto& e : fs::directory_iterator(kSource / "res/data/stages"))
        if (e.path().extension() == ".json") out.push_back(Json::parse(readFile(e.path())));
    return out;
}

// Dumping a string would put its quotes into the path, so strings are taken as they are: both "3"
// and 3 come out as 3.
std::string jsonText(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// The stages' maps and blocks, and every enemy and boss they field.
std::map<std::string, std::string> pathsOfTheStages() {
    // An area names one map tile and one block. Each enemy or boss entry with a number needs both
    // its chara and its chara_b picture; a stage may lack either side, and entries without a
    // number are passed over.
    std::map<std::string, std::string> found;
    for (const Json& area : stageFiles()) {
        const std::string where = "area " + area["id"].dump();
        found.emplace("image/document/map/" + jsonText(area["img"]) + "/tile_1.png", where);
        found.emplace("image/document/map/block/" + jsonText(area["block"]) + ".png", where);
        for (const Json& stage : area["stages"]) {
            for (const char* side : {"enemy", "boss"}) {
                if (!stage.contains(side)) continue;
                for (const auto& [k, e] : stage[side].items())
                    if (e.contains("no")) {
                        found.emplace(charaPath("chara", e["no"].get<int>()), where);
                        found.emplace(charaPath("chara_b", e["no"].get<int>()), where);
                    }
            }
        }
    }
    return found;
}

// The pictures of every built-in and authored story scene.
std::map<std::string, std::string> pathsOfTheScenes() {
    std::map<std::string, std::string> found;
    // Steps may leave out newimg, as the sub areas do when they put up no picture. The scene's
    // file has neither the top folder nor the extension, so "navi/3" becomes "image/navi/3.png".
    const auto collect = [&](const Json& steps, const std::string& where) {
        for (const Json& step : steps) {
            if (!step.contains("newimg")) continue;
            for (const Json& img : step["newimg"])
                if (img.contains("file") && img["file"].is_string())
                    found.emplace("image/" + img["file"].get<std::string>() + ".png", where);
        }
    };
    PlayState state;
    for (const std::string& key : advDataKeys()) collect(getAdvData(key, state), key);
    for (const std::string& key : advDataJsonKeys())
        if (auto steps = getAdvDataJson(key)) collect(*steps, key);
    return found;
}

std::map<std::string, int, std::less<>> manifestTags() {
    return manifestAssetTags(readFile(kSource / "res/art/manifest.txt"));
}

// Gathers the paths from five sources and looks for each in the build folders. Missing files are
// reported one by one without stopping, and each message tells who named the file.
TEST(BuiltAssets, EveryPathTheGameNamesHasAFile) {
    // Stops at once when the assets were never built, since otherwise nearly every downloaded path
    // would be reported as missing.
    ASSERT_TRUE(fs::is_directory(kBuild / "assets")) << "build the game_assets target first";
    struct Source {
        const char* what;
        std::map<std::string, std::string> paths;
    };
    // Three pictures are expected for every row of the character table.
    std::map<std::string, std::string> characters;
    for (int no : characterNumbers())
        for (const char* kind : {"chara", "chara_b", "chara_catin"})
            characters.emplace(charaPath(kind, no), "the master data");
    const Source sources[] = {{"the code", pathsInTheCode()},
                              {"the families", pathsByFamily()},
                              {"the characters", characters},
                              {"the stages", pathsOfTheStages()},
                              {"the scenes", pathsOfTheScenes()}};
    // Collects the paths of all sources in one set, so a path named by several counts once.
    std::set<std::string> named;
    for (const Source& s : sources) {
        // An empty source would pass the loop below unnoticed, for instance after a helper was
        // renamed and its pattern no longer matched.
        EXPECT_FALSE(s.paths.empty()) << s.what << " name nothing";
        for (const auto& [path, where] : s.paths) {
            named.insert(path);
            EXPECT_TRUE(fs::is_regular_file(builtFile(path)))
                << path << ", named by " << where << " (" << s.what << "), has no file";
        }
    }
    // The manifest makes what it lists.
    for (const std::string& path : artManifestPaths(readFile(kSource / "res/art/manifest.txt")))
        EXPECT_TRUE(fs::is_regular_file(builtFile(path)))
            << path << " of the manifest was not made";
    // A floor under the total, which catches a source that has shrunk without becoming empty.
    EXPECT_GT(named.size(), 1000u);
}

// A digest of the pixels, so two files drawn alike compare equal whatever their encoding.
std::string pixels(const fs::path& file) {
    // An unreadable file gives an empty text, which the caller has to check before comparing.
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return {};
    // One common format gives the same bytes for the same colours, whether the file had a palette
    // or full colour.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    std::string out(static_cast<const char*>(rgba->pixels),
                    static_cast<std::size_t>(rgba->pitch) * rgba->h);
    // The size is part of the digest because different shapes can hold the same bytes: 2x8 and 4x4
    // both take 64.
    out += std::to_string(rgba->w) + "x" + std::to_string(rgba->h);
    SDL_FreeSurface(rgba);
    return out;
}

// Maps each digest to the first character that had it, so a failed emplace means a repeated
// picture and the message can name both owners. The map is new for each kind: a chara picture is
// never compared with a chara_b one.
TEST(BuiltAssets, EveryCharacterHasPicturesOfItsOwn) {
    for (const char* kind : {"chara", "chara_b"}) {
        std::map<std::string, int> owner;
        for (int no : characterNumbers()) {
            const std::string px = pixels(builtFile(charaPath(kind, no)));
            // Unreadable pictures would all share the empty digest and look like copies of one
            // another, so the test stops here first.
            ASSERT_FALSE(px.empty()) << charaPath(kind, no);
            const auto [it, fresh] = owner.emplace(px, no);
            EXPECT_TRUE(fresh) << kind << " of " << no << " is the picture of " << it->second;
        }
    }
}

// Collects the character numbers of the opening and the first battle, turns them into paths and
// requires tag 1 for each in the manifest. It reads only the manifest and the stage data, so it
// does not depend on the pictures having been built.
TEST(BuiltAssets, TheOpeningAndTheFirstBattleAreInTheFirstDownload) {
    const auto tags = manifestTags();
    // A set, because starters, their units and the enemies may repeat a number.
    std::set<std::int64_t> shown(ModeStart::kStarters.begin(), ModeStart::kStarters.end());
    // Every possible pick is followed, since the units depend on which starter is chosen.
    for (std::int64_t pick : ModeStart::kStarters)
        for (const UnitRecord& u : starterUnits(pick)) shown.insert(u.no);
    const Json first = Json::parse(readFile(kSource / "res/data/stages/1.json"));
    // Only the first stage of area 1 counts here; later stages may field characters from other
    // groups.
    for (const auto& [k, e] : first["stages"][0]["enemy"].items()) shown.insert(e["no"].get<int>());
    std::vector<std::string> paths = {
        "image/document/map/" + jsonText(first["img"]) + "/tile_1.png",
        "image/document/map/block/" + jsonText(first["block"]) + ".png"};
    for (std::int64_t no : shown)
        for (const char* kind : {"chara", "chara_b", "chara_catin"})
            paths.push_back(charaPath(kind, no));
    for (const std::string& path : paths) {
        const auto tag = tags.find(path);
        // Has to stop the test, because the next line reads through the iterator.
        ASSERT_NE(tag, tags.end()) << path << " is not in the manifest";
        EXPECT_EQ(tag->second, 1) << path;
    }
}

}  // namespace
}  // namespace game

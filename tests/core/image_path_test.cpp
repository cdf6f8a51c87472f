/*
 * Runs setImagePath over a table of paths, localised flags, languages and android flags, and
 * compares the file name and base folder it gives with the expected ones.
 */
#include "core/image_path.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using platform::BaseDir;

// In these rows a language suffix needs both the flag and zHs; ja keeps the plain name. A path
// under image/document moves to Documents, and there android also appends .txt.
TEST(SetImagePath, ChoosesFolderAndName) {
    const struct {
        std::string path;
        bool localised;
        std::string lang;
        bool android;
        ImageSource out;
    } cases[] = {
        {"image/ui/ok.png", false, "ja", false, {"image/ui/ok.png", BaseDir::Resource}},
        {"image/ui/ok.png", true, "ja", false, {"image/ui/ok.png", BaseDir::Resource}},
        {"image/ui/ok.png", true, "zHs", false, {"image/ui/ok_zHs.png", BaseDir::Resource}},
        {"image/ui/ok.png", false, "zHt", false, {"image/ui/ok.png", BaseDir::Resource}},
        {"image/document/chara/12.png",
         false,
         "ja",
         false,
         {"image/document/chara/12.png", BaseDir::Documents}},
        {"image/document/chara/12.png",
         false,
         "ja",
         true,
         {"image/document/chara/12.png.txt", BaseDir::Documents}},
        {"image/ui/ok.png", false, "ja", true, {"image/ui/ok.png", BaseDir::Resource}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setImagePath(c.path, c.localised, c.lang, c.android), c.out) << c.path;
}

}  // namespace
}  // namespace game

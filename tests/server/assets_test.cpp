#include "assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tableserver {
namespace {

namespace fs = std::filesystem;

class AssetFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() /
                ("assets_test_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        root_ = base_ / "assets";
        fs::create_directories(root_ / "image" / "document");
        std::ofstream(root_ / "image" / "document" / "a.png") << "png";
        std::ofstream(base_ / "secret.txt") << "secret";
        fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
        fs::create_symlink(base_, root_ / "up");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    fs::path root_;
};

TEST_F(AssetFolder, ServesOnlyFilesInsideTheFolder) {
    auto ok = resolveAssetPath(root_, "image/document/a.png");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, fs::canonical(root_ / "image/document/a.png"));

    const char* refused[] = {
        "",
        "/etc/passwd",
        "../secret.txt",
        "image/../../secret.txt",
        "image/./document/a.png",
        "image//document/a.png",
        "image\\document\\a.png",
        "image/document",  // a folder
        "image/document/none.png",
        "link.txt",  // a link that leads out
        "up/secret.txt",
    };
    for (const char* path : refused) EXPECT_FALSE(resolveAssetPath(root_, path)) << path;
    EXPECT_FALSE(resolveAssetPath(root_, std::string("image/document/a.png\0x", 21)));
}

TEST(Tokens, AreRandomAndExpire) {
    auto now = std::chrono::steady_clock::time_point{};
    TokenStore tokens(std::chrono::seconds(60), 3, [&now] { return now; });
    std::string a = tokens.issue();
    std::string b = tokens.issue();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(tokens.valid(a));
    EXPECT_TRUE(tokens.valid(a));  // one token serves a whole download
    EXPECT_FALSE(tokens.valid(""));
    EXPECT_FALSE(tokens.valid("0123"));
    now += std::chrono::seconds(59);
    EXPECT_TRUE(tokens.valid(b));
    now += std::chrono::seconds(1);
    EXPECT_FALSE(tokens.valid(a));
    EXPECT_FALSE(tokens.valid(b));
}

TEST(Tokens, AFullStoreDropsTheOldest) {
    auto now = std::chrono::steady_clock::time_point{};
    TokenStore tokens(std::chrono::seconds(60), 2, [&now] { return now; });
    std::string a = tokens.issue();
    now += std::chrono::seconds(1);
    std::string b = tokens.issue();
    now += std::chrono::seconds(1);
    std::string c = tokens.issue();
    EXPECT_FALSE(tokens.valid(a));
    EXPECT_TRUE(tokens.valid(b));
    EXPECT_TRUE(tokens.valid(c));
}

}  // namespace
}  // namespace tableserver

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
    TokenStore tokens(std::chrono::seconds(60), 3, 10, [&now] { return now; });
    std::string a = tokens.issue("127.0.0.1").value_or("");
    std::string b = tokens.issue("127.0.0.1").value_or("");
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

TEST(Tokens, ALiveTokenIsNeverTakenBack) {
    auto now = std::chrono::steady_clock::time_point{};
    TokenStore tokens(std::chrono::seconds(60), 2, 3, [&now] { return now; });
    auto a = tokens.issue("10.0.0.1");
    auto b = tokens.issue("10.0.0.1");
    ASSERT_TRUE(a && b);
    // The address holds its share: refused, and its tokens stay good.
    EXPECT_FALSE(tokens.issue("10.0.0.1"));
    auto c = tokens.issue("10.0.0.2");
    ASSERT_TRUE(c);
    // The store is full: nobody gets one.
    EXPECT_FALSE(tokens.issue("10.0.0.3"));
    EXPECT_TRUE(tokens.valid(*a) && tokens.valid(*b) && tokens.valid(*c));
    // Expired tokens free their places.
    now += std::chrono::seconds(61);
    EXPECT_TRUE(tokens.issue("10.0.0.1"));
    EXPECT_TRUE(tokens.issue("10.0.0.3"));
    EXPECT_FALSE(tokens.valid(*a));
}

TEST_F(AssetFolder, PagesStayInsideTheirFolder) {
    fs::create_directories(root_ / "sub");
    std::ofstream(root_ / "index.html") << "top";
    std::ofstream(root_ / "sub" / "index.html") << "sub";
    EXPECT_EQ(resolvePagePath(root_, ""), fs::canonical(root_ / "index.html"));
    EXPECT_EQ(resolvePagePath(root_, "/"), fs::canonical(root_ / "index.html"));
    EXPECT_EQ(resolvePagePath(root_, "sub/"), fs::canonical(root_ / "sub/index.html"));
    EXPECT_EQ(resolvePagePath(root_, "sub"), fs::canonical(root_ / "sub/index.html"));
    EXPECT_EQ(resolvePagePath(root_, "image/document/a.png"),
              fs::canonical(root_ / "image/document/a.png"));
    for (const char* path : {"link.txt", "up/secret.txt", "../secret.txt", "up/", "none.html"}) {
        EXPECT_FALSE(resolvePagePath(root_, path)) << path;
    }
}

}  // namespace
}  // namespace tableserver

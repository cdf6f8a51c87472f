/*
 * Checks two path resolvers and a store of download tokens. The path tests build a real tree of
 * files and links on disk and expect either the canonical path or a refusal. The token tests hand
 * the store a clock of their own, so expiry and the choice of which token to drop are checked by
 * moving a local variable instead of sleeping. Each token test builds its own store, so no tokens
 * carry over between them.
 */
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
        // The process id and the test's name keep tests that run at the same time in several
        // processes from removing each other's files.
        base_ = fs::temp_directory_path() /
                ("assets_test_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        root_ = base_ / "assets";
        fs::create_directories(root_ / "image" / "document");
        std::ofstream(root_ / "image" / "document" / "a.png") << "png";
        std::ofstream(base_ / "secret.txt") << "secret";
        fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
        // This link makes up/secret.txt a path without any ".." that still ends outside the root.
        fs::create_symlink(base_, root_ / "up");
    }
    // remove_all deletes a link without following it, so the link back to base_ causes no loop.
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
    // The length 21 keeps the path's 20 characters and the NUL after them; without it the string
    // would end at the NUL and name the real file.
    EXPECT_FALSE(resolveAssetPath(root_, std::string("image/document/a.png\0x", 21)));
}

TEST(Tokens, AreRandomAndExpire) {
    auto now = std::chrono::steady_clock::time_point{};
    // The lambda holds now by reference, so adding to now moves the store's time.
    TokenStore tokens(std::chrono::seconds(60), 3, 10, [&now] { return now; });
    std::string a = tokens.issue("127.0.0.1");
    std::string b = tokens.issue("127.0.0.1");
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(tokens.valid(a));
    EXPECT_TRUE(tokens.valid(a));  // one token serves a whole download
    EXPECT_FALSE(tokens.valid(""));
    EXPECT_FALSE(tokens.valid("0123"));
    now += std::chrono::seconds(59);
    EXPECT_TRUE(tokens.valid(b));
    // 59 + 1 = 60 seconds: a token is already invalid at exactly its lifetime.
    now += std::chrono::seconds(1);
    EXPECT_FALSE(tokens.valid(a));
    EXPECT_FALSE(tokens.valid(b));
}

// An address that holds its share gets a new token for its oldest; a full store takes the
// oldest token of the address holding the most, so that nobody is locked out.
TEST(Tokens, TheOldestGoFirstAndAFullStoreTakesFromTheLargestHolder) {
    auto now = std::chrono::steady_clock::time_point{};
    TokenStore tokens(std::chrono::seconds(60), 2, 3, [&now] { return now; });
    const std::string a = tokens.issue("10.0.0.1");
    // Makes a strictly older than b. Since b and c share one time, b leaving before c below rests
    // on the order of issue.
    now += std::chrono::seconds(1);
    const std::string b = tokens.issue("10.0.0.1");
    const std::string c = tokens.issue("10.0.0.1");
    EXPECT_FALSE(tokens.valid(a));
    EXPECT_TRUE(tokens.valid(b) && tokens.valid(c));
    const std::string d = tokens.issue("10.0.0.2");
    // Full: the first address holds the most, and gives its oldest.
    const std::string e = tokens.issue("10.0.0.3");
    EXPECT_FALSE(tokens.valid(b));
    EXPECT_TRUE(tokens.valid(c) && tokens.valid(d) && tokens.valid(e));
    // Expired tokens free their places.
    now += std::chrono::seconds(61);
    EXPECT_TRUE(tokens.valid(tokens.issue("10.0.0.4")));
    EXPECT_FALSE(tokens.valid(c));
}

// Many addresses asking for many tokens leave a newcomer one, and the store stays bounded.
TEST(Tokens, ManyAddressesNeverFillTheStoreForANewcomer) {
    auto now = std::chrono::steady_clock::time_point{};
    TokenStore tokens(std::chrono::seconds(3600), 10, 100, [&now] { return now; });
    std::vector<std::string> kept;
    for (int address = 0; address < 30; ++address) {
        for (int i = 0; i < 20; ++i)
            kept.push_back(tokens.issue("10.1.0." + std::to_string(address)));
    }
    EXPECT_TRUE(tokens.valid(tokens.issue("10.2.0.1")));
    size_t live = 0;
    // The clock never moves in this test, so a kept token that is no longer valid was pushed out,
    // not expired. 600 were asked for and 100 may live.
    for (const auto& t : kept) live += tokens.valid(t);
    EXPECT_LE(live, 100u);
}

TEST_F(AssetFolder, PagesStayInsideTheirFolder) {
    fs::create_directories(root_ / "sub");
    std::ofstream(root_ / "index.html") << "top";
    std::ofstream(root_ / "sub" / "index.html") << "sub";
    EXPECT_EQ(resolvePagePath(root_, ""), fs::canonical(root_ / "index.html"));
    EXPECT_EQ(resolvePagePath(root_, "/"), fs::canonical(root_ / "index.html"));
    EXPECT_EQ(resolvePagePath(root_, "sub/"), fs::canonical(root_ / "sub/index.html"));
    // A folder is answered with its index page even without the slash, where resolveAssetPath
    // refuses a folder.
    EXPECT_EQ(resolvePagePath(root_, "sub"), fs::canonical(root_ / "sub/index.html"));
    EXPECT_EQ(resolvePagePath(root_, "image/document/a.png"),
              fs::canonical(root_ / "image/document/a.png"));
    for (const char* path : {"link.txt", "up/secret.txt", "../secret.txt", "up/", "none.html"}) {
        EXPECT_FALSE(resolvePagePath(root_, path)) << path;
    }
}

}  // namespace
}  // namespace tableserver

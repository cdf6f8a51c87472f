/*
 * Drives networkFileDL through whole downloads against queued HTTP answers, advancing frame by
 * frame. A run asks by SQL for the rows modified since the saved time, fetches a token, then
 * requests the files and records them in a check map keyed by row id. The saved time and the check
 * map decide what the next run asks for and skips, so the tests read both back along with the URLs
 * sent and the files on disk. Other cases cover failures, refused paths, the music prompt, the
 * percentage text and Android file names.
 */
#include "core/file_download.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text_data.h"
#include "core/view_names.h"
#include "game_fixture.h"
#include "platform/json.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::LogCapture;

platform::PlatformConfig androidConfig() {
    auto c = testing::headlessConfig();
    c.devicePlatform = "android";
    return c;
}

class FileDownloadTest : public ::testing::Test {
  protected:
    // The configuration is a parameter because the fixture is built with it, so a derived test
    // that needs another device must pass its own here.
    explicit FileDownloadTest(platform::PlatformConfig c = testing::headlessConfig()) : f(c) {
        f.attach();
        f.addView("v");
        f.addView(views::mode_title);
        f.switchTo("v");
        AppMasterRecord app;
        app.tokenurl = "http://files.test/token";
        // Ends in "path=" because the row's directory and name are appended directly, followed by
        // "&token=" and the token.
        app.fileDLurl = "http://files.test/file?path=";
        f.game().state.APPMASTERS = app;
    }

    View& view() { return *f.gm().nowView(); }

    static platform::Json row(int id, const std::string& dir, const std::string& name,
                              int modified) {
        // Ids and times travel as text, while the check map is expected to hold the times as
        // numbers.
        return {{"id", std::to_string(id)},
                {"directory", dir},
                {"name", name},
                {"tag", "1"},
                {"flag", "0"},
                {"modified", std::to_string(modified)}};
    }
    void queueRows(const platform::Json& rows) {
        f.http().queue({.urlContains = "dbiosql", .body = platform::dumpJson(rows)});
    }
    void queueToken() { f.http().queue({.urlContains = "/token", .body = "tok"}); }
    // The name is matched as a part of the URL and also marks the body, so a stored file shows
    // which answer it came from. A delay keeps the transfer pending for that many frames.
    void queueFile(const std::string& name, long status = 200, int delay = 0) {
        f.http().queue(
            {.urlContains = name, .status = status, .body = "data:" + name, .delayFrames = delay});
    }
    std::string file(const std::string& key) {
        return f.game().files.dataLoadSys(key).value_or("");
    }
    // A missing or unreadable map comes back as an empty object, so an empty result does not tell
    // "never saved" from "saved empty".
    platform::Json checkMap(bool music = false) {
        return platform::parseJson(file(loadfilesCheckKey(music)))
            .value_or(platform::Json::object());
    }
    // Keeps the order of sending, which the tests use to check which row was taken first.
    std::vector<std::string> sentUrls(const std::string& part) {
        std::vector<std::string> out;
        for (const auto& s : f.http().sent())
            if (s.url.find(part) != std::string::npos) out.push_back(s.url);
        return out;
    }
    bool onDisk(const std::string& p) {
        return f.p().files().exists(p, platform::BaseDir::Documents);
    }

    GameFixture f;
    int done = 0;
};

TEST_F(FileDownloadTest, FetchesEveryChangedRowThenNothingUntilTheListChanges) {
    queueRows(
        {row(1, "image/document/chara_b/", "15.png", 100), row(2, "sound/", "click.wav", 300)});
    queueToken();
    queueFile("15.png");
    queueFile("click.wav");
    networkFileDL(view(), std::vector<int>{0, 1}, [this] { ++done; });
    f.frames(2);
    EXPECT_TRUE(f.gm().front_message()->numChildren() > 0) << "the progress window";
    f.frames(30);
    ASSERT_EQ(done, 1);
    const auto& sql = f.http().sent().front().body;
    // With no earlier download the saved time counts as 0, so the query covers every row of both
    // tags.
    EXPECT_NE(sql.find("tag IN(0,1) AND modified > 0 LIMIT 0 , 9999;"), std::string::npos) << sql;
    EXPECT_EQ(sentUrls("file?path=").size(), 2u);
    // The second row is requested first, since rows are taken from the end of the list.
    EXPECT_EQ(sentUrls("file?path=")[0], "http://files.test/file?path=sound/click.wav&token=tok");
    EXPECT_TRUE(onDisk("image/document/chara_b/15.png"));
    EXPECT_EQ(*f.p().files().read("sound/click.wav", platform::BaseDir::Documents),
              "data:click.wav");
    // The larger of the two modified values, 100 and 300, becomes the lower bound of the next
    // query.
    EXPECT_EQ(file("loadfilesTime"), "300");
    EXPECT_EQ(checkMap(), (platform::Json{{"1", 100}, {"2", 300}}));
    EXPECT_EQ(f.gm().front_message()->numChildren(), 0);

    // Nothing changed since: "null", no window, no token.
    f.http().queue({.urlContains = "dbiosql", .body = "null"});
    networkFileDL(view(), 1, [this] { ++done; });
    f.frames(5);
    EXPECT_EQ(done, 2);
    EXPECT_NE(f.http().sent().back().body.find("tag=1 AND modified > 300"), std::string::npos);
    EXPECT_EQ(sentUrls("/token").size(), 1u);
}

TEST_F(FileDownloadTest, CurrentCopiesAreSkippedButTheTimeIsStillSaved) {
    // Row 1 has the same time as its saved copy (100) and row 2 an older one (400 against 500), so
    // neither is fetched. The token is still requested and the time still moves on to 400.
    f.game().files.dataSaveSys("loadfilesCheck", R"({"1": 100, "2": 500})");
    queueRows({row(1, "", "a.png", 100), row(2, "", "b.png", 400)});
    queueToken();
    networkFileDL(view(), 1, [this] { ++done; });
    f.frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sentUrls("file?path=").empty());
    EXPECT_EQ(sentUrls("/token").size(), 1u);
    EXPECT_EQ(file("loadfilesTime"), "400");
}

TEST_F(FileDownloadTest, TakesRowsFromTheLastTenAtATimeAndSavesTheCheckMapEveryTenthFile) {
    platform::Json rows = platform::Json::array();
    for (int i = 1; i <= 25; ++i) {
        rows.push_back(row(i, "", "f" + std::to_string(i) + ".bin", 1000 + i));
        // The directory is empty, so "=" ties the match to the end of "path=". Delays of 0, 1 or 2
        // frames make transfers finish out of order.
        queueFile("=f" + std::to_string(i) + ".bin", 200, i % 3);
    }
    queueRows(rows);
    queueToken();
    networkFileDL(view(), std::vector<int>{0, 1}, [this] { ++done; });
    std::set<std::size_t> seen;
    std::size_t most = 0;
    for (int i = 0; i < 120 && !done; ++i) {
        f.frames(1);
        most = std::max(most, f.http().pending());
        // Sampling the map's size after every frame reveals the intermediate saves, not just the
        // final one.
        seen.insert(checkMap().size());
    }
    ASSERT_EQ(done, 1);
    EXPECT_LE(most, 10u);
    const auto urls = sentUrls("file?path=");
    ASSERT_EQ(urls.size(), 25u);
    EXPECT_NE(urls.front().find("=f25.bin"), std::string::npos);
    // The first ten requests are f25 down to f16, so the tenth is f16.
    EXPECT_NE(urls[9].find("=f16.bin"), std::string::npos);
    seen.erase(0);
    // The map is written with the 1st, 11th and 21st file and once more at the end with all 25.
    // Size 0, seen before the first save, is dropped above.
    EXPECT_EQ(seen, (std::set<std::size_t>{1, 11, 21, 25}));
    EXPECT_EQ(file("loadfilesTime"), "1025");
}

TEST_F(FileDownloadTest, AnErrorStatusIsAFailureAndTheFailureAlertStopsTheRest) {
    platform::Json rows = platform::Json::array();
    for (int i = 1; i <= 12; ++i) rows.push_back(row(i, "", "f" + std::to_string(i) + ".bin", 50));
    queueRows(rows);
    queueToken();
    // Row 12 is taken first and uses up ten 404 answers, one for each try, before the alert opens.
    for (int i = 0; i < 10; ++i) queueFile("=f12.bin", 404);
    // Rows 11 to 3 fill the other nine of the ten slots and take 120 frames, so they are still
    // running when the alert is checked after 60. Rows 2 and 1 are left waiting.
    for (int i = 3; i <= 11; ++i) queueFile("=f" + std::to_string(i) + ".bin", 200, 120);
    networkFileDL(view(), std::vector<int>{0, 1}, [this] { ++done; });
    f.frames(60);
    auto open = f.p().alerts().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, getTextData(1) + "t2022");
    EXPECT_EQ(open[0].buttons, std::vector<std::string>{"ＯＫ"});
    EXPECT_EQ(sentUrls("=f12.bin").size(), 10u);
    EXPECT_FALSE(onDisk("f12.bin"));
    // The transfers still running end unrecorded; the rows left are never asked for.
    f.frames(200);
    EXPECT_EQ(f.p().alerts().open().size(), 1u);
    EXPECT_TRUE(sentUrls("=f2.bin").empty());
    EXPECT_TRUE(checkMap().empty());
    // Because the time stays at 0, the next query would cover these rows again.
    EXPECT_EQ(file("loadfilesTime"), "0");
    EXPECT_EQ(done, 0);
    EXPECT_GT(f.gm().front_message()->numChildren(), 0);
    f.p().alerts().answer(1);
    f.frames(20);
    EXPECT_EQ(f.gm().nowView()->viewName(), views::mode_title);
    EXPECT_EQ(f.gm().front_message()->numChildren(), 0) << "no window left over the title";
}

TEST_F(FileDownloadTest, PathsLeavingTheDocumentsFolderAreRefused) {
    LogCapture logs;
    // Three ways out of the folder: a parent directory, a name that climbs, and an absolute path.
    // Refusing them must not end the run, so the fourth row is still stored and the callback still
    // runs.
    queueRows({row(1, "../", "escape.png", 10), row(2, "image/", "../../up.png", 10),
               row(3, "/tmp/", "abs.png", 10), row(4, "ok/", "fine.png", 10)});
    queueToken();
    queueFile("fine.png");
    networkFileDL(view(), 1, [this] { ++done; });
    f.frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sentUrls("file?path=").size(), 1u);
    EXPECT_TRUE(onDisk("ok/fine.png"));
    EXPECT_TRUE(logs.contains("refused the path"));
}

TEST_F(FileDownloadTest, DeclinedMusicSavesNothingAndAsksAgainNextTime) {
    queueRows(platform::Json::array({row(7, "sound/", "bgm_home.wav", 70)}));
    networkFileDL(view(), 2, [this] { ++done; });
    f.frames(3);
    auto open = f.p().alerts().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].buttons, (std::vector<std::string>{getTextData(28), getTextData(29)}))
        << open[0].message;
    EXPECT_NE(f.http().sent().back().body.find("tag=2 AND"), std::string::npos);
    // The first answer declines the music. The callback must run all the same, or the caller would
    // wait for ever, and no token is spent.
    f.p().alerts().answer(1);
    f.frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sentUrls("/token").empty());
    // Music keeps its own time and check map. Leaving the time at 0 is what makes the same row
    // come up again in the next run.
    EXPECT_EQ(file("loadfilesTime2"), "0");
    EXPECT_TRUE(checkMap(true).empty());
}

TEST(DownloadPercent, OneDecimalAtMostKeptInRange) {
    struct Case {
        std::int64_t max, index;
        // The index counts down, and the cases fit (max - index - 1) / max: 25 and 0 give 24/25,
        // or 96. Further decimals are cut, not rounded, so 2/3 shows 66.6, and the last file still
        // stays below 100.
        std::string text;
    } cases[] = {{25, 24, "0/100%"}, {25, 0, "96/100%"}, {3, 0, "66.6/100%"},
                 {1, 0, "0/100%"},   {8, 3, "50/100%"},  {1000, 0, "99.9/100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(downloadPercentText(downloadPercent(c.max, c.index)), c.text)
            << c.max << " " << c.index;
}

class AndroidDownloadTest : public FileDownloadTest {
  protected:
    AndroidDownloadTest() : FileDownloadTest(androidConfig()) {}
};

// Only the image gains ".txt" on disk; the sound keeps its name. The suffix must stay out of the
// request, and the nested folders have to be created before the file can be stored.
TEST_F(AndroidDownloadTest, ImagesAreStoredWithTxtInNestedFolders) {
    queueRows({row(1, "image/document/chara_b/", "15.png", 5), row(2, "sound/", "click.wav", 5)});
    queueToken();
    queueFile("15.png");
    queueFile("click.wav");
    networkFileDL(view(), 1, [this] { ++done; });
    f.frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(onDisk("image/document/chara_b/15.png.txt"));
    EXPECT_TRUE(f.p().files().isDir("image/document", platform::BaseDir::Documents));
    EXPECT_TRUE(onDisk("sound/click.wav"));
    // The server is asked for the file under its own name.
    EXPECT_EQ(sentUrls("15.png")[0],
              "http://files.test/file?path=image/document/chara_b/15.png&token=tok");
}

}  // namespace
}  // namespace game

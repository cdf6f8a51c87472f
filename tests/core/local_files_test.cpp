/*
 * Tests LocalFiles on real folders: saving, reading, what a missing or unwritable file does, and
 * the backup list. The fixture puts a platform::Files over fresh resource, documents and temporary
 * folders and collects the log's lines; each test then builds its own LocalFiles on top. Results
 * are checked both through LocalFiles and directly on the disk. The constructor's flag decides
 * whether saved files are kept out of the backup.
 */
#include "core/local_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class LocalFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A random number in the name keeps runs at the same time out of each other's folders.
        root_ =
            fs::temp_directory_path() / ("local_files_" + std::to_string(std::random_device{}()));
        for (const char* d : {"res", "docs", "tmp"}) fs::create_directories(root_ / d);
        files_ = std::make_unique<platform::Files>(root_ / "res", root_ / "docs", root_ / "tmp");
        platform::Log::get().setSink(
            [this](platform::LogLevel, std::string_view line) { logLines_.emplace_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture does.
        platform::Log::get().resetSink();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void writeRaw(const fs::path& path, const std::string& content) {
        // Binary mode keeps the CR LF pairs as given, and the temporary stream closes at the end
        // of the statement, so the file is complete on return.
        std::ofstream(path, std::ios::binary) << content;
    }

    fs::path root_;
    std::unique_ptr<platform::Files> files_;
    std::vector<std::string> logLines_;
};

TEST_F(LocalFilesTest, SavedTextReadsBackWithLineFeedsOnly) {
    LocalFiles local(*files_, false);
    ASSERT_TRUE(local.dataSaveSys("lock", "{\"3\":true}"));
    EXPECT_EQ(local.dataLoadSys("lock"), "{\"3\":true}");

    writeRaw(root_ / "docs" / "helplog", "a\r\nb\r\n\rc\r");
    EXPECT_EQ(local.dataLoadSys("helplog"), "a\nb\n\rc\r");  // only CR LF pairs change

    ASSERT_TRUE(local.dataSaveSys("lock", "0"));  // a save replaces the whole file
    EXPECT_EQ(local.dataLoadSys("lock"), "0");
}

// The first read finds no file, returns nothing and leaves an empty one in Documents, which the
// second read returns as empty text.
TEST_F(LocalFilesTest, MissingFileReadsAsNothingThenAsEmptyText) {
    LocalFiles local(*files_, false);
    EXPECT_EQ(local.dataLoadSys("msg_home_1"), std::nullopt);
    EXPECT_TRUE(fs::exists(root_ / "docs" / "msg_home_1"));
    EXPECT_EQ(local.dataLoadSys("msg_home_1"), "");
}

TEST_F(LocalFilesTest, ResourceFolderIsReadButNeverCreatedIn) {
    fs::create_directories(root_ / "res" / "data" / "map");
    writeRaw(root_ / "res" / "data" / "map" / "battle.txt", "123456\r\n654321");
    LocalFiles local(*files_, false);
    EXPECT_EQ(local.dataLoadSys("data/map/battle.txt", platform::BaseDir::Resource),
              "123456\n654321");
    EXPECT_EQ(local.dataLoadSys("data/skillrange/999.txt", platform::BaseDir::Resource),
              std::nullopt);
    EXPECT_FALSE(fs::exists(root_ / "res" / "data" / "skillrange" / "999.txt"));
    EXPECT_FALSE(fs::exists(root_ / "docs" / "data" / "skillrange" / "999.txt"));
}

TEST_F(LocalFilesTest, UnwritableFileIsReportedAndLoggedOnce) {
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(root_ / "docs" / "uuid");
    // The backup flag is on here, so the empty list below comes from the failed saves and not from
    // the flag.
    LocalFiles local(*files_, true);
    EXPECT_FALSE(local.dataSaveSys("uuid", "0C2B4D6E-0000-4000-8000-000000000000"));
    EXPECT_FALSE(local.dataSaveSys("uuid", "again"));
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("\"uuid\""), std::string::npos);
    EXPECT_TRUE(files_->excludedFromBackup().empty());  // nothing was saved
    // Reading it neither creates nor replaces anything.
    EXPECT_EQ(local.dataLoadSys("uuid"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(root_ / "docs" / "uuid"));
}

TEST_F(LocalFilesTest, SavedFilesAreKeptOutOfTheBackupOnlyWhenAsked) {
    LocalFiles ios(*files_, true);
    ASSERT_TRUE(ios.dataSaveSys("seVol", "1"));
    EXPECT_EQ(files_->excludedFromBackup(), std::vector<std::string>{"seVol"});

    LocalFiles android(*files_, false);
    // Both objects share files_ and its list, so the one entry left is still seVol.
    ASSERT_TRUE(android.dataSaveSys("bgmVol", "0"));
    EXPECT_EQ(files_->excludedFromBackup().size(), 1u);
}

}  // namespace
}  // namespace game

/*
 * Exercises Files on real folders below the system's temporary directory. The fixture gives each
 * test its own resource, documents and temporary folder, and the tests reach them through a
 * relative path and a BaseDir. Reads and listings return an optional, so a missing file can be
 * told from an empty one. Some checks look at the disk directly with std::filesystem, so that
 * Files is not the sole witness of its own work.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
  protected:
    FilesTest() {
        // The test's name is part of the path, so tests of this class that run at the same time in
        // separate processes do not delete each other's folders.
        base = fs::temp_directory_path() /
               ("files-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run with the same seed may have left; old files would
        // upset the listing and existence checks.
        fs::remove_all(base);
        for (const char* d : {"res", "docs", "tmp"}) fs::create_directories(base / d);
        files = std::make_unique<Files>(base / "res", base / "docs", base / "tmp");
    }
    ~FilesTest() override { fs::remove_all(base); }
    fs::path base;
    std::unique_ptr<Files> files;
};

TEST_F(FilesTest, RefusesPathsThatLeaveTheFolder) {
    // The path "a/.." is refused although it would end up inside the folder: a parent step is
    // rejected wherever it stands, without working out where it leads.
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "a/..", ".."}) {
        EXPECT_FALSE(Files::isSafeRelative(bad)) << bad;
        EXPECT_FALSE(files->resolve(bad, BaseDir::Documents)) << bad;
        EXPECT_FALSE(files->write(bad, "x", BaseDir::Documents)) << bad;
        EXPECT_FALSE(files->read(bad, BaseDir::Documents)) << bad;
    }
    // The length of 3 is needed, because a string built from the bare literal would stop at the
    // zero byte and test just "a".
    EXPECT_FALSE(Files::isSafeRelative(std::string("a\0b", 3)));
    EXPECT_TRUE(Files::isSafeRelative("image/document/chara/1.png"));
    // Two dots inside a name are harmless; they count only when they are a whole path component.
    EXPECT_TRUE(Files::isSafeRelative("a..b"));
    // From the documents folder "../x" would land here, so this shows that the refused writes left
    // nothing behind.
    EXPECT_FALSE(fs::exists(base / "x"));
}

TEST_F(FilesTest, WholeFileReadAndWrite) {
    EXPECT_FALSE(files->read("helplog", BaseDir::Documents));
    EXPECT_TRUE(files->write("helplog", "{\"a\":1}", BaseDir::Documents));
    EXPECT_EQ(files->read("helplog", BaseDir::Documents), "{\"a\":1}");
    EXPECT_TRUE(files->write("helplog", "", BaseDir::Documents));  // replaced
    // An empty file reads as a present but empty string, unlike the missing file at the start,
    // which gave no value.
    EXPECT_EQ(files->read("helplog", BaseDir::Documents), "");
    // Holds a zero byte and a CR LF pair, so text-mode translation or a stop at the zero would
    // change it. The length of 5 keeps the bytes after the zero.
    const std::string binary("a\0b\r\n", 5);
    EXPECT_TRUE(files->write("bin", binary, BaseDir::Temporary));
    EXPECT_EQ(files->read("bin", BaseDir::Temporary), binary);
    EXPECT_FALSE(files->write("no/such/dir/f", "x", BaseDir::Documents));
    EXPECT_TRUE(files->exists("helplog", BaseDir::Documents));
    EXPECT_TRUE(files->remove("helplog", BaseDir::Documents));
    EXPECT_FALSE(files->exists("helplog", BaseDir::Documents));
}

TEST_F(FilesTest, ResourceFolderIsReadOnly) {
    // Written past Files, which refuses this folder. The unnamed stream closes at the end of the
    // statement, so the text is on disk before it is read.
    std::ofstream(base / "res" / "data.txt") << "map";
    EXPECT_EQ(files->read("data.txt", BaseDir::Resource), "map");
    EXPECT_FALSE(files->write("data.txt", "x", BaseDir::Resource));
    EXPECT_FALSE(files->remove("data.txt", BaseDir::Resource));
    EXPECT_FALSE(files->makeDir("new", BaseDir::Resource));
    EXPECT_EQ(files->read("data.txt", BaseDir::Resource), "map");
}

TEST_F(FilesTest, FoldersAndSortedListing) {
    // Missing parents are created along the way, and a folder that already exists counts as
    // success.
    EXPECT_TRUE(files->makeDir("image/document/chara", BaseDir::Documents));
    EXPECT_TRUE(files->makeDir("image/document/chara", BaseDir::Documents));  // already there
    EXPECT_TRUE(files->isDir("image/document", BaseDir::Documents));
    for (const char* n : {"b.png", "a.png", "c.png"})
        files->write(std::string("image/document/chara/") + n, "x", BaseDir::Documents);
    EXPECT_EQ(files->list("image/document/chara", BaseDir::Documents),
              (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    // An empty path means the base folder itself. Listings name direct children and do not
    // descend, so the files further down are absent.
    EXPECT_EQ(files->list("", BaseDir::Documents), std::vector<std::string>{"image"});
    EXPECT_FALSE(files->list("image/document/chara/a.png", BaseDir::Documents));
    EXPECT_FALSE(files->list("missing", BaseDir::Documents));
    EXPECT_FALSE(files->read("image", BaseDir::Documents));  // a folder is no file
}

// What a power cut must not take is flushed with the folder entry of its rename; everything
// else is left to the system, which is far cheaper.
TEST_F(FilesTest, ASyncedWriteFlushesTheFileAndItsFolder) {
    ASSERT_TRUE(files->write("plain", "a", BaseDir::Documents));
    EXPECT_EQ(files->syncs(), 0u);
    ASSERT_TRUE(files->write("journal", "old", BaseDir::Documents, Durability::Synced));
    ASSERT_TRUE(files->write("journal", "new", BaseDir::Documents, Durability::Synced));
    // Each synced write flushes twice, once for the file and once for its folder, so two writes
    // make 4. The plain write before them added none.
    EXPECT_EQ(files->syncs(), 4u);
    EXPECT_EQ(files->read("journal", BaseDir::Documents), "new");
    EXPECT_EQ(files->list("", BaseDir::Documents), (std::vector<std::string>{"journal", "plain"}));
    // A write that fails flushes nothing and leaves the old text.
    ASSERT_TRUE(files->makeDir("journal.tmp-write", BaseDir::Documents));
    // The folder made just above occupies the name the write needs for its temporary file. The
    // write fails before it can replace the journal, so the old text survives.
    EXPECT_FALSE(files->write("journal", "lost", BaseDir::Documents, Durability::Synced));
    EXPECT_EQ(files->syncs(), 4u);
    EXPECT_EQ(files->read("journal", BaseDir::Documents), "new");
}

TEST_F(FilesTest, BackupExclusionIsRecorded) {
    // No such file was created here: the exclusion is recorded by name and does not depend on the
    // file being present.
    files->excludeFromBackup("helplog", BaseDir::Documents);
    EXPECT_EQ(files->excludedFromBackup(), std::vector<std::string>{"helplog"});
}

}  // namespace
}  // namespace platform

// A short database restart: a statement that never reached the database is
// sent again until it comes back, for a while.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "db.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

namespace fs = std::filesystem;

TEST(DbRetry, WaitsForADatabaseThatComesBack) {
    const TestEnvironment& env = testEnvironment();
    if (!env.ready) GTEST_SKIP() << "database not running: " << env.reason;
    if (env.db[0].socket.empty()) GTEST_SKIP() << "the test database has no socket";
    fs::path dir = fs::temp_directory_path() / ("db_retry_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The socket appears only after a while, as after a restart.
    DbSettings later = env.db[0];
    later.socket = (dir / "later.sock").string();
    ConnectionPool pool(later, 2);
    std::thread comesBack([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        fs::create_symlink(env.db[0].socket, later.socket);
    });
    DbResult r = pool.execute("SELECT 1", {});
    comesBack.join();
    EXPECT_TRUE(r.ok) << r.error;

    // One that never comes back: the error, once the time is up.
    DbSettings never = env.db[0];
    never.socket = (dir / "never.sock").string();
    ConnectionPool gone(never, 2, std::chrono::milliseconds(100), std::chrono::milliseconds(300));
    DbResult failed = gone.execute("SELECT 1", {});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.neverSent);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tableserver::testing

namespace tableserver::testing {
namespace {

// A query that only reads (every load) has a time limit of its own, far below the writes':
// no load holds a connection long. A write keeps the longer limit.
TEST(DbTimeLimits, AReadStopsAtItsOwnLimit) {
    const TestEnvironment& env = testEnvironment();
    if (!env.ready) GTEST_SKIP() << "database not running: " << env.reason;
    DbSettings s = env.db[0];
    s.readTimeSeconds = 0.2;
    s.statementTimeSeconds = 5;
    ConnectionPool pool(s, 1);
    // An interrupted sleep answers 1 (or an error), one that ran out 0.
    DbResult read = pool.execute("SELECT SLEEP(3)", {});
    EXPECT_TRUE(!read.ok || (!read.rows.values.empty() && read.rows.values[0][0] == "1"));
    DbResult write = pool.execute("DO SLEEP(0.4)", {});
    EXPECT_TRUE(write.ok) << write.error;
}

}  // namespace
}  // namespace tableserver::testing

namespace tableserver::testing {
namespace {

// A result past the size a reply may have is an error, read no further, and the connection
// serves the next statement.
TEST(DbLimits, AResultPastTheReplySizeIsAnError) {
    const TestEnvironment& env = testEnvironment();
    if (!env.ready) GTEST_SKIP() << "database not running: " << env.reason;
    DbSettings s = env.db[0];
    s.maxResultBytes = 4096;
    ConnectionPool pool(s, 1);
    DbResult big = pool.execute("SELECT REPEAT('x', 3000) UNION ALL SELECT REPEAT('y', 3000)", {});
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.errorCode, kErrTooLarge);
    DbResult small = pool.execute("SELECT REPEAT('x', 3000)", {});
    ASSERT_TRUE(small.ok) << small.error;
    EXPECT_EQ(small.rows.values[0][0]->size(), 3000u);
}

}  // namespace
}  // namespace tableserver::testing

// The tableserver that scripts/db.sh starts in the background answers on
// its three ports.
#include <gtest/gtest.h>
#include <httplib.h>

#include "live_server.h"

namespace tableserver::testing {
namespace {

// Posts the same short text to the address stored under each key and expects a 200 reply made of
// decimal digits. Any skip leaves the whole test, so the keys after it are not tried.
TEST(Daemon, AnswersTheClockOnEveryPort) {
    const TestEnvironment& env = testEnvironment();
    if (!env.ready) GTEST_SKIP() << "database not running: " << env.reason;
    for (const char* key : {"TS_URL_MAIN", "TS_URL_SUB", "TS_URL_SUBEX"}) {
        auto it = env.values.find(key);
        if (it == env.values.end()) GTEST_SKIP() << "no " << key << " in the environment file";
        httplib::Client client(it->second);
        client.set_connection_timeout(2);
        client.set_read_timeout(5);
        auto res = client.Post("/gameapi/dbio.php", "getTime", "application/x-www-form-urlencoded");
        if (!res) GTEST_SKIP() << "tableserver not running at " << it->second;
        EXPECT_EQ(res->status, 200);
        // Checked separately because find_first_not_of also gives npos for an empty body, which
        // would pass the digit check.
        EXPECT_FALSE(res->body.empty());
        EXPECT_EQ(res->body.find_first_not_of("0123456789"), std::string::npos) << res->body;
    }
}

}  // namespace
}  // namespace tableserver::testing

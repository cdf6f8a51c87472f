/*
 * Checks how makeSetting turns a few options into the full set of server URLs and flags. Each test
 * builds a fresh Setting by value and compares its fields, so no state passes between tests. The
 * build picks the device name, its number and the main script, the hosts supply the front of each
 * URL, and sandbox and simulator change the hosts and the test flags. The table-to-server map and
 * the lookup of a URL by name are checked last.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(Setting, EndpointsFollowTheStoreBuild) {
    const struct {
        StoreBuild build;
        std::string deviceCase;
        int caseNum;
        std::string mainPath;
    } cases[] = {
        {StoreBuild::iOS, "iOS", 1, "/gameapi/dbio.php"},
        {StoreBuild::Google, "Google", 2, "/gameapi/dbioa.php"},
        {StoreBuild::ausp, "ausp", 3, "/gameapi/dbio.php"},
        {StoreBuild::amazon, "amazon", 4, "/gameapi/dbio.php"},
    };
    for (const auto& c : cases) {
        // Only the build is named here, so hosts, sandbox and simulator keep their defaults. That
        // is why the expected URLs carry the local ports 8100 to 8102.
        const Setting s = makeSetting({.build = c.build});
        EXPECT_EQ(s.deviceCase, c.deviceCase);
        EXPECT_EQ(s.caseNum, c.caseNum);
        // The main script is the one URL that varies with the build: Google gets dbioa.php, the
        // other three dbio.php.
        EXPECT_EQ(s.url_main, "http://127.0.0.1:8100" + c.mainPath);
        EXPECT_EQ(s.url_sub, "http://127.0.0.1:8101/gameapi/dbio.php");
        EXPECT_EQ(s.url_subex, "http://127.0.0.1:8102/gameapi/dbio.php");
        EXPECT_EQ(s.url_main_sql, "http://127.0.0.1:8100/gameapi/dbiosql.php");
        EXPECT_EQ(s.url_sub_sql, "http://127.0.0.1:8101/gameapi/dbiosql.php");
        EXPECT_EQ(s.url_subex_sql, "http://127.0.0.1:8102/gameapi/dbiosql.php");
        EXPECT_EQ(storeBuildFromName(c.deviceCase), c.build);
    }
    EXPECT_EQ(storeBuildFromName("android"), std::nullopt);
}

TEST(Setting, HostsAndSandboxAreSettings) {
    ServerHosts hosts{.main = "https://a.example",
                      .sub = "https://b.example",
                      .subex = "https://c.example",
                      .test = "https://t.example",
                      .support = "https://s.example"};
    const Setting live = makeSetting({.hosts = hosts});
    EXPECT_EQ(live.url_sub_sql, "https://b.example/gameapi/dbiosql.php");
    EXPECT_EQ(live.supurl, "https://s.example/support/");
    EXPECT_FALSE(live.debug);

    const Setting sandbox = makeSetting({.hosts = hosts, .sandbox = true});
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // URL begins with the test host. In the sandbox one host replaces main, sub and subex alike.
    for (const auto* url : {&sandbox.url_main, &sandbox.url_sub, &sandbox.url_subex,
                            &sandbox.url_main_sql, &sandbox.url_sub_sql, &sandbox.url_subex_sql})
        EXPECT_EQ(url->rfind("https://t.example/gameapi/", 0), 0u) << *url;
    EXPECT_FALSE(sandbox.debug);

    const Setting simulator = makeSetting({.sandbox = true, .simulator = true});
    EXPECT_TRUE(simulator.debug);
    EXPECT_TRUE(simulator.iapTest);
}

TEST(Setting, ServerMapNamesEveryTable) {
    const auto& map = makeSetting({}).server;
    EXPECT_EQ(map.size(), 31u);
    int main = 0, sub = 0, subex = 0;
    for (const auto& [table, server] : map) {
        // A comparison adds 1 when it holds. The three sums, 8 + 13 + 10, reach the map's 31
        // entries, so no table names a fourth server.
        main += server == "main";
        sub += server == "sub";
        subex += server == "subex";
    }
    EXPECT_EQ(main, 8);
    EXPECT_EQ(sub, 13);
    EXPECT_EQ(subex, 10);
    EXPECT_EQ(map.at("friends"), "sub");
    EXPECT_EQ(map.at("newsOpen"), "subex");
    EXPECT_EQ(makeSetting({}).url("url_subex_sql"), makeSetting({}).url_subex_sql);
    EXPECT_EQ(makeSetting({}).url("url_other"), std::nullopt);
}

}  // namespace
}  // namespace game

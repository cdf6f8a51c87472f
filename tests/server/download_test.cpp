// The asset download: the file list, the token and the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "live_server.h"

namespace tableserver::testing {
namespace {

using nlohmann::json;

TEST(Download, ListTokenAndFiles) {
    REQUIRE_LIVE_SERVER(s);
    std::string dir = "image/document/t" + std::to_string(freshId()) + "/";
    std::filesystem::create_directories(s->assets() / dir);
    std::string bytes("PNG\0\x01\x02 data", 12);
    std::ofstream(s->assets() / dir / "a.png", std::ios::binary) << bytes;
    std::ofstream(s->assets() / dir / "b.wav", std::ios::binary) << "RIFF";
    // Rows as the export writes them; `modified` far ahead so no other row
    // of the table is newer.
    long long t = 4'000'000'000LL + freshId() % 1'000'000;
    s->db(kSubex,
          "INSERT INTO `loadfiles` (`directory`,`name`,`tag`,`flag`,`modified`) VALUES "
          "(?, 'a.png', 1, 1, ?), (?, 'b.wav', 2, 1, ?)",
          {Param::ofText(dir), Param::ofInteger(t), Param::ofText(dir), Param::ofInteger(t + 1)});

    // Our rows among those changed since just before them (other test runs
    // may add rows of their own meanwhile).
    auto ours = [&](const std::string& reply) {
        std::vector<std::string> names;
        json rows = json::parse(reply);
        for (const auto& r : rows) {
            EXPECT_TRUE(r["modified"].is_string());
            if (r["directory"] == dir) names.push_back(r["name"]);
        }
        return names;
    };
    std::string since = std::to_string(t - 1);
    EXPECT_EQ(ours(s->sql(kSubex, "SELECT * FROM `loadfiles` WHERE tag IN(0,1) AND modified > " +
                                      since + " LIMIT 0 , 9999;")),
              std::vector<std::string>{"a.png"});
    EXPECT_EQ(ours(s->sql(kSubex, "SELECT * FROM `loadfiles` WHERE tag=2 AND modified > " + since +
                                      " LIMIT 0 , 9999;")),
              std::vector<std::string>{"b.wav"});
    // Nothing newer: "null", the download finishes at once.
    EXPECT_EQ(
        s->sql(kSubex,
               "SELECT * FROM `loadfiles` WHERE tag=2 AND modified > 4100000000 LIMIT 0 , 9999;"),
        "null");

    // The addresses as the application row gives them: token, then each
    // file as fileDLurl + directory + name + "&token=" + token.
    int status = 0;
    std::string token = s->get(kMain, "/gameapi/token.php", &status);
    EXPECT_EQ(status, 200);
    ASSERT_EQ(token.size(), 64u);
    std::string file =
        s->get(kMain, "/gameapi/file.php?path=" + dir + "a.png&token=" + token, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(file, bytes);
    EXPECT_EQ(s->get(kSub, "/gameapi/file.php?path=" + dir + "b.wav&token=" + token, &status),
              "RIFF");

    struct Refused {
        std::string query;
        int status;
    };
    const Refused refused[] = {
        {"path=" + dir + "a.png", 403},
        {"path=" + dir + "a.png&token=", 403},
        {"path=" + dir + "a.png&token=" + std::string(64, '0'), 403},
        {"path=../../etc/passwd&token=" + token, 404},
        {"path=%2Fetc%2Fpasswd&token=" + token, 404},
        {"path=" + dir + "..%2F..%2F..%2F..%2Fetc%2Fpasswd&token=" + token, 404},
        {"path=" + dir + "none.png&token=" + token, 404},
        {"path=" + dir + "&token=" + token, 404},
    };
    for (const auto& r : refused) {
        std::string body = s->get(kMain, "/gameapi/file.php?" + r.query, &status);
        EXPECT_EQ(status, r.status) << r.query;
        EXPECT_EQ(body.find("root:"), std::string::npos) << r.query;
    }
    s->db(kSubex, "DELETE FROM `loadfiles` WHERE `directory`=?", {Param::ofText(dir)});
}

}  // namespace
}  // namespace tableserver::testing

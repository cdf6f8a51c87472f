// The server's HTTP limits as the game and a hostile client meet them: long
// saves, byte ranges on downloads, idle and slow connections.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "form_codec.h"
#include "live_server.h"
#include "raw_client.h"

namespace tableserver::testing {
namespace {

using namespace std::chrono_literals;

// Drives the running server with a long save, downloads that ask for byte ranges, and a normal
// request made while hundreds of unfinished connections stay open. The first two tests create a
// row or a file of their own and remove it at the end.
TEST(HttpLimits, ASuspendRecordOverEightKibibytesIsSaved) {
    REQUIRE_LIVE_SERVER(s);
    long long id = freshAccount();
    std::vector<Param> me = {Param::ofInteger(id)};
    s->db(kSubex, "INSERT INTO `breaks` (`id`) VALUES (?)", me);
    // 6,000 characters, more than half of them escaped on the way.
    std::string record;
    while (record.size() < 6000) record += "\"a\",";
    std::string text = saveText("breaks", "`id`=" + std::to_string(id), "data=" + record);
    // Makes sure the test input is long enough once escaped, before the server's answer is judged.
    ASSERT_GT(formEscape(text).size(), 12100u);
    EXPECT_EQ(s->table(kSubex, text, id), "UPDATE");
    auto stored = s->value(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?", me);
    // Compared inside EXPECT_TRUE so that a failure prints a size instead of two long records. A
    // missing value compares unequal.
    EXPECT_TRUE(stored == record) << "stored " << stored.value_or("<none>").size() << " bytes";
    s->db(kSubex, "DELETE FROM `breaks` WHERE `id`=?", me);
}

TEST(HttpLimits, ByteRangesNeverMultiplyAFile) {
    REQUIRE_LIVE_SERVER(s);
    std::string name = "range" + std::to_string(freshId()) + ".bin";
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    std::ofstream(s->assets() / name, std::ios::binary) << bytes;
    std::string token = s->get(kMain, "/gameapi/token.php");
    std::string url = "/gameapi/file.php?path=" + name + "&token=" + token;

    // Forty ranges, 0-599 to 39-599, would add up to 23,220 bytes if each were sent. The case
    // below expects the 600 bytes once.
    std::string overlapping = "bytes=";
    for (int i = 0; i < 40; ++i) overlapping += (i ? "," : "") + std::to_string(i) + "-599";
    struct Case {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    };
    // Several ranges are answered with one span from the lowest start to the highest end: 0-0 with
    // 100-101 gives 102 bytes, the gap included. A start at or past 600 gets 416, while a backward
    // range or another unit is ignored and the whole file comes with 200.
    const Case cases[] = {
        {"bytes=10-19", 206, bytes.substr(10, 10), "bytes 10-19/600"},
        {"bytes=-5", 206, bytes.substr(595), "bytes 595-599/600"},
        {"bytes=590-", 206, bytes.substr(590), "bytes 590-599/600"},
        {overlapping, 206, bytes, "bytes 0-599/600"},
        {"bytes=0-0,100-101", 206, bytes.substr(0, 102), "bytes 0-101/600"},
        {"bytes=99999999999-", 416, "", "bytes */600"},
        {"bytes=600-700", 416, "", "bytes */600"},
        {"bytes=5-2", 200, bytes, ""},
        {"items=0-1", 200, bytes, ""},
    };
    httplib::Client client("127.0.0.1", s->port(kMain));
    for (const auto& c : cases) {
        auto res = client.Get(url.c_str(), {{"Range", c.range}});
        ASSERT_TRUE(res) << c.range;
        EXPECT_EQ(res->status, c.status) << c.range;
        EXPECT_EQ(res->body.size(), c.body.size()) << c.range;
        EXPECT_TRUE(res->body == c.body) << c.range;
        // An absent header reads as an empty string, which is what the 200 cases expect.
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range;
    }
    std::filesystem::remove(s->assets() / name);
}

TEST(HttpLimits, IdleAndSlowClientsDoNotStopTheServer) {
    REQUIRE_LIVE_SERVER(s);
    // Many more than the server's threads: sockets that say nothing, and
    // clients that send one header line now and then.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 320; ++i) idle.push_back(std::make_unique<RawClient>(s->port(kMain)));
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 32; ++i) {
        slow.push_back(std::make_unique<RawClient>(s->port(kMain)));
        // No blank line ends the headers, so these requests stay incomplete, also after the lines
        // added in each round.
        slow.back()->send("POST /gameapi/dbio.php HTTP/1.1\r\nHost: x\r\n");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->send("X-Slow: " + std::to_string(round) + "\r\n");
        RawClient next(s->port(kMain));
        next.send(formPost("/gameapi/dbio.php", "getTime"));
        // The new connection has to be answered within three seconds while the 352 others are
        // still held in the vectors.
        std::string reply = next.response(3000ms);
        EXPECT_EQ(statusOf(reply), 200) << "round " << round;
        std::this_thread::sleep_for(300ms);
    }
}

}  // namespace
}  // namespace tableserver::testing

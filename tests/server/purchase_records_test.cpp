// Store purchase records: a record sent again after a lost reply adds no row
// and is answered as the first; another player's transaction is refused.
#include <gtest/gtest.h>

#include <string>

#include "live_server.h"

namespace tableserver::testing {
namespace {

TEST(PurchaseRecords, OneRowPerTransaction) {
    REQUIRE_LIVE_SERVER(s);
    const long long me = freshAccount();
    const long long other = freshAccount();
    const std::string pid = "sandbox.record-" + std::to_string(me);
    auto record = [&](long long mid) {
        return saveText("products", "`id`=",
                        "mid=" + std::to_string(mid) + ";pid=" + pid +
                            ";inappid=3;case=1;data=r;sig=s;created=1");
    };
    const struct {
        long long mid;
        const char* reply;
    } cases[] = {{me, "INSERT"}, {me, "INSERT"}, {other, "REFUSED"}};
    for (const auto& c : cases) EXPECT_EQ(s->table(kMain, record(c.mid), c.mid), c.reply) << c.mid;
    EXPECT_EQ(
        s->value(kMain, "SELECT CONCAT(COUNT(*),' ',MIN(`mid`)) FROM `products` WHERE `pid`=?",
                 {Param::ofText(pid)}),
        "1 " + std::to_string(me));
}

}  // namespace
}  // namespace tableserver::testing

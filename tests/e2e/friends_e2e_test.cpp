// Two players become friends end to end: two games under their drivers, each with its own
// documents folder, against a tableserver on the test database; the pair's row read back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_server.h"

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::LiveServer;

bool named(const Json& n, const std::string& name) {
    const auto it = n.find("name");
    return it != n.end() && *it == name;
}

struct Place {
    double x = 0, y = 0;
};

// The stage position of the first object of that name below `node` (groups here are not
// scaled).
std::optional<Place> find(const Json& node, const std::string& name, double ox = 0, double oy = 0) {
    const double x = ox + node.value("x", 0.0);
    const double y = oy + node.value("y", 0.0);
    if (named(node, name)) return Place{x, y};
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto f = find(c, name, x, y)) return f;
    return std::nullopt;
}
const Json* node(const Json& n, const std::string& name) {
    if (named(n, name)) return &n;
    if (n.contains("children"))
        for (const auto& c : n["children"])
            if (const Json* f = node(c, name)) return f;
    return nullptr;
}
void texts(const Json& n, std::string& out) {
    if (const auto it = n.find("text"); it != n.end() && it->is_string())
        out += it->get_ref<const std::string&>() + "|";
    if (n.contains("children"))
        for (const auto& c : n["children"]) texts(c, out);
}

// One player's device.
class Device {
  public:
    Device(LiveServer* live, std::int64_t aid) : aid_(aid) {
        auto url = [&](tableserver::testing::Server sv) {
            return "http://127.0.0.1:" + std::to_string(live->port(sv));
        };
        game_ = std::make_unique<GameProcess>(std::vector<std::string>{
            "--documents", docs_.path().string(), "--server-main", url(kMain), "--server-sub",
            url(kSub), "--server-subex", url(tableserver::testing::kSubex), "--time-zone",
            "Asia/Tokyo"});
    }
    bool load() {
        if (!game_->send("player " + std::to_string(aid_))) return false;
        return settle([&] {
            const auto a = game_->send("player");
            return a && (*a)["player"]["masters"].get<bool>() &&
                   (*a)["player"]["players"].get<bool>();
        });
    }
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            game_->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    std::string view() {
        const auto a = game_->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    bool loading() {
        const auto a = game_->send("state");
        return a && (*a)["state"]["loading"]["shown"].get<bool>();
    }
    Json scene() {
        const auto a = game_->send("scene");
        return a ? (*a)["scene"] : Json();
    }
    // Enters the screen and waits until its reads are in.
    bool enter(const std::string& name) {
        if (!game_->send("view " + name)) return false;
        if (!settle([&] { return view() == name; })) return false;
        game_->send("step 10");
        return settle([&] { return !loading(); });
    }
    bool has(const std::string& name) { return find(scene(), name).has_value(); }
    bool hasIn(const std::string& parent, const std::string& name) {
        const Json s = scene();
        const Json* p = node(s, parent);
        return p && find(*p, name).has_value();
    }
    std::string allTexts() {
        std::string out;
        texts(scene(), out);
        return out;
    }
    bool tap(const std::string& name) {
        const auto f = find(scene(), name);
        if (!f) return false;
        game_->send("tap " + std::to_string(f->x) + " " + std::to_string(f->y));
        game_->send("step 20");
        return true;
    }
    bool shows(const std::string& text) {
        return settle([&] { return allTexts().find(text) != std::string::npos; });
    }
    void closeMessage() {
        game_->send("touch began 20 20");
        game_->send("step 2");
        game_->send("touch ended 20 20");
        game_->send("step 40");
    }
    GameProcess& game() { return *game_; }
    const std::filesystem::path& docs() const { return docs_.path(); }

  private:
    std::int64_t aid_;
    TempDir docs_;
    std::unique_ptr<GameProcess> game_;
};

class FriendsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        a = freshAccount();
        b = freshAccount();
        for (std::int64_t id : {a, b}) {
            const Param me = Param::ofInteger(id);
            live->db(kMain,
                     "INSERT INTO `masters` (`id`,`name`,`lv`,`leaderno`,`leaderlv`) "
                     "VALUES (?,?,3,13,5)",
                     {me, Param::ofText("友" + std::to_string(id))});
            live->db(kMain, "INSERT INTO `players` (`id`,`unit`,`unitindex`) VALUES (?,50,1)",
                     {me});
        }
    }
    void TearDown() override {
        if (!live) return;
        for (std::int64_t id : {a, b}) {
            const std::vector<Param> me = {Param::ofInteger(id)};
            live->db(kMain, "DELETE FROM `masters` WHERE `id`=?", me);
            live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
            live->db(kSub, "DELETE FROM `friends` WHERE `ida`=? OR `idb`=?",
                     {Param::ofInteger(id), Param::ofInteger(id)});
        }
    }
    std::string pair(const char* column) {
        return live
            ->value(kSub,
                    std::string("SELECT `") + column + "` FROM `friends` WHERE `ida`=? AND `idb`=?",
                    {Param::ofInteger(std::min(a, b)), Param::ofInteger(std::max(a, b))})
            .value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t a = 0, b = 0;
};

TEST_F(FriendsE2E, SearchApplyAcceptListAndRemove) {
    Device devA(live, a), devB(live, b);
    ASSERT_TRUE(devA.load()) << devA.game().log();
    ASSERT_TRUE(devB.load()) << devB.game().log();

    // A finds B by number and applies.
    ASSERT_TRUE(devA.enter("mode_friend_search"));
    EXPECT_NE(devA.allTexts().find("あなたのユーザーID:" + std::to_string(a)), std::string::npos);
    ASSERT_TRUE(devA.tap("native.textField"));
    ASSERT_TRUE(devA.game().send("type " + std::to_string(b)));
    ASSERT_TRUE(devA.tap("okbutton"));
    ASSERT_TRUE(devA.shows("フレンド申請を送りました")) << devA.game().log();
    EXPECT_EQ(pair("case"), "0");
    EXPECT_EQ(pair("send"), std::to_string(a));
    devA.closeMessage();
    EXPECT_TRUE(devA.settle([&] { return devA.view() == "mode_friend_search"; }));

    // B sees the badge and accepts.
    ASSERT_TRUE(devB.enter("mode_friend_front"));
    EXPECT_TRUE(devB.settle([&] { return devB.hasIn("entry_3", "alert"); }));
    EXPECT_FALSE(devB.hasIn("entry_1", "alert"));
    ASSERT_TRUE(devB.enter("mode_friend_app"));
    ASSERT_TRUE(devB.has("applicant_" + std::to_string(a))) << devB.allTexts();
    ASSERT_TRUE(devB.tap("accept"));
    ASSERT_TRUE(devB.shows("とフレンドになりました"));
    EXPECT_EQ(pair("case"), "1");
    devB.closeMessage();

    // Both lists show the other; only A's marks B as new.
    ASSERT_TRUE(devA.enter("mode_friend"));
    const std::string rowB = "friend_" + std::to_string(b);
    ASSERT_TRUE(devA.has(rowB)) << devA.allTexts();
    EXPECT_TRUE(devA.hasIn(rowB, "new"));
    ASSERT_TRUE(devB.enter("mode_friend"));
    const std::string rowA = "friend_" + std::to_string(a);
    ASSERT_TRUE(devB.has(rowA));
    EXPECT_FALSE(devB.hasIn(rowA, "new"));

    // A ends the friendship from B's card.
    ASSERT_TRUE(devA.tap(rowB));
    ASSERT_TRUE(devA.tap("remove"));
    ASSERT_TRUE(devA.tap("removeOk"));
    ASSERT_TRUE(devA.shows("フレンドを解除しました"));
    EXPECT_FALSE(devA.has(rowB));
    EXPECT_EQ(pair("id"), "(none)");
    ASSERT_TRUE(devB.enter("mode_friend"));
    EXPECT_TRUE(devB.shows("フレンドはいません"));
}

}  // namespace
}  // namespace e2e

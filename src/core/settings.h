#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The store build the app presents; it fixes `deviceCase`, `caseNum` and
// the main table endpoint.
enum class StoreBuild { iOS, Google, ausp, amazon };

std::string_view storeBuildName(StoreBuild build);
// "iOS", "Google", "ausp" or "amazon"; anything else gives nothing.
std::optional<StoreBuild> storeBuildFromName(std::string_view name);
int caseNumOf(StoreBuild build);

// The hosts behind the endpoints (scheme, host and port, no trailing "/").
// The defaults are the reference server's ports on this machine (scripts/db.sh).
struct ServerHosts {
    std::string main = "http://127.0.0.1:8100";
    std::string sub = "http://127.0.0.1:8101";
    std::string subex = "http://127.0.0.1:8102";
    // Sandbox builds send every request here.
    std::string test = "http://127.0.0.1:8100";
    std::string support = "http://127.0.0.1:8100";
};

inline constexpr std::string_view kTablePath = "/gameapi/dbio.php";
inline constexpr std::string_view kTablePathAndroid = "/gameapi/dbioa.php";
inline constexpr std::string_view kSqlPath = "/gameapi/dbiosql.php";
inline constexpr std::string_view kSupportPath = "/support/";

// The build settings every module reads.
struct Setting {
    std::string AppVersion = "1.04";
    std::string deviceCase = "iOS";
    int caseNum = 1;

    std::string url_main, url_sub, url_subex;
    std::string url_main_sql, url_sub_sql, url_subex_sql;
    std::string supurl;
    // In-app web pages: a page that asks for an address beginning with the
    // close address closes itself; addresses on the own domains stay inside.
    std::string webCloseUrl = "http://127.0.0.1/close";
    std::vector<std::string> ownDomains = {"127.0.0.1", "localhost"};

    // Which server holds each table: the expected content of the
    // application row's map, written out by the developer export.
    std::map<std::string, std::string> server;

    bool otherStore = false;
    // On: a paid purchase whose record is not answered is kept until it is.
    bool iapDataCheckFlag = true;
    bool sandbox = false;
    bool debug = false;
    // The zone of the game day (login bonus, quest date checks): one day for
    // every player, whatever zone the device is set to.
    std::string gameTimeZone = "Asia/Tokyo";
    bool iapTest = false;

    // Developer fills, used only in the desktop simulator.
    std::optional<std::int64_t> lookUID;
    std::string testID = "name";
    std::string testInID = "1";
    std::string testInPASS = "00000";
    std::string testSearch = "26";
    std::string testCode = "000000000";

    // The endpoint field of that name ("url_main", "url_sub_sql", ...), or
    // nothing for a name that is not one.
    std::optional<std::string> url(std::string_view name) const;
};

struct SettingOptions {
    StoreBuild build = StoreBuild::iOS;
    ServerHosts hosts{};
    bool sandbox = false;
    // The desktop simulator: a sandbox there also turns on debug and iapTest.
    bool simulator = false;
};

Setting makeSetting(const SettingOptions& options = {});

// The table -> server map of the three servers (31 tables).
const std::map<std::string, std::string>& defaultServerMap();

}  // namespace game

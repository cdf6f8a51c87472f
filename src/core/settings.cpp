/*
 * Turns a few launch options into the settings record. The store build gives the device name, the
 * case number and the path of the main table endpoint, and the hosts are joined with fixed paths
 * to make the endpoint addresses. The build names are spelled in one switch, which the reverse
 * lookup reuses, and the finished endpoints can be fetched by field name.
 */
#include "core/settings.h"

#include <utility>

namespace game {

std::string_view storeBuildName(StoreBuild build) {
    switch (build) {
        case StoreBuild::iOS:
            return "iOS";
        case StoreBuild::Google:
            return "Google";
        case StoreBuild::ausp:
            return "ausp";
        case StoreBuild::amazon:
            return "amazon";
    }
    return "iOS";
}

// Compares with the names from storeBuildName, so both directions agree. The match is exact: "ios"
// gives nothing. A new build must join this list too, or its name is never found.
std::optional<StoreBuild> storeBuildFromName(std::string_view name) {
    for (StoreBuild b :
         {StoreBuild::iOS, StoreBuild::Google, StoreBuild::ausp, StoreBuild::amazon}) {
        if (storeBuildName(b) == name) return b;
    }
    return std::nullopt;
}

int caseNumOf(StoreBuild build) {
    switch (build) {
        case StoreBuild::iOS:
            return 1;
        case StoreBuild::Google:
            return 2;
        case StoreBuild::ausp:
            return 3;
        case StoreBuild::amazon:
            return 4;
    }
    return 1;
}

std::optional<std::string> Setting::url(std::string_view name) const {
    // Pairs each name with a pointer to its member, so only the matching value is copied. supurl
    // is not in the table, and asking for it gives nothing.
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"url_main", &url_main},       {"url_sub", &url_sub},
        {"url_subex", &url_subex},     {"url_main_sql", &url_main_sql},
        {"url_sub_sql", &url_sub_sql}, {"url_subex_sql", &url_subex_sql},
    };
    for (const auto& [field, value] : fields) {
        if (field == name) return *value;
    }
    return std::nullopt;
}

Setting makeSetting(const SettingOptions& options) {
    Setting s;
    s.deviceCase = std::string(storeBuildName(options.build));
    s.caseNum = caseNumOf(options.build);
    s.sandbox = options.sandbox;

    const ServerHosts& h = options.hosts;
    // A sandbox puts the test host in place of all three, so main, sub and subex requests meet on
    // one server.
    const std::string& mainHost = options.sandbox ? h.test : h.main;
    const std::string& subHost = options.sandbox ? h.test : h.sub;
    const std::string& subexHost = options.sandbox ? h.test : h.subex;
    // Only the main table path depends on the build: for Google url_main ends in dbioa.php, while
    // url_sub and url_subex still end in dbio.php.
    const std::string_view mainTable =
        options.build == StoreBuild::Google ? kTablePathAndroid : kTablePath;

    s.url_main = mainHost + std::string(mainTable);
    s.url_sub = subHost + std::string(kTablePath);
    s.url_subex = subexHost + std::string(kTablePath);
    s.url_main_sql = mainHost + std::string(kSqlPath);
    s.url_sub_sql = subHost + std::string(kSqlPath);
    s.url_subex_sql = subexHost + std::string(kSqlPath);
    s.supurl = h.support + std::string(kSupportPath);
    s.server = defaultServerMap();

    if (options.sandbox && options.simulator) {
        s.debug = true;
        s.iapTest = true;
    }
    return s;
}

const std::map<std::string, std::string>& defaultServerMap() {
    // Built on the first call and shared afterwards. makeSetting copies it, so changing one
    // Setting's server map leaves this one alone.
    static const std::map<std::string, std::string> map = [] {
        std::map<std::string, std::string> m;
        for (const char* t :
             {"appMasters", "iap", "ids", "masters", "parties", "players", "products", "units"})
            m[t] = "main";
        for (const char* t : {"battleBulletin", "battleMasters", "battles", "books", "friends",
                              "gachaLogs", "gachaMasters", "pieceMasters", "quests", "raidMasters",
                              "raids", "stageDatas", "stageMasters"})
            m[t] = "sub";
        for (const char* t : {"alerts", "announces", "banners", "breaks", "codes", "codeUses",
                              "loadfiles", "logs", "mails", "newsOpen"})
            m[t] = "subex";
        return m;
    }();
    return map;
}

}  // namespace game

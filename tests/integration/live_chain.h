#pragma once

// What the paid-chain tests against the reference server share: documents of
// their own, and a runner whose protocol speaks to the live server through a
// transport the test chooses (usually one that breaks a chosen write).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/local_files.h"
#include "core/paid_chain.h"
#include "core/remote_table.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace game::testing {

// A fresh documents folder, removed when the object goes.
class ScratchFiles {
  public:
    explicit ScratchFiles(const std::string& prefix) : dir_(prefix) {
        for (const char* d : {"res", "docs", "tmp"}) std::filesystem::create_directories(dir_ / d);
        disk_ = std::make_unique<platform::Files>(dir_ / "res", dir_ / "docs", dir_ / "tmp");
        files_ = std::make_unique<LocalFiles>(*disk_, false);
    }
    LocalFiles& files() { return *files_; }

  private:
    testsupport::TempDir dir_;
    std::unique_ptr<platform::Files> disk_;
    std::unique_ptr<LocalFiles> files_;
};

// The protocol over `http` to the live server's three ports, for `state`
// (whose application row is set here), and a runner journaling into `files`.
class LiveRunner {
  public:
    LiveRunner(tableserver::testing::LiveServer& live, PlayState& state, HttpClient& http,
               LocalFiles& files, std::function<void()> onFailure)
        : setting_(liveSetting(live)) {
        state.APPMASTERS = liveAppMasters();
        protocol_ = std::make_unique<RemoteTableProtocol>(http, setting_, state);
        runner_ = std::make_unique<PaidChainRunner>(*protocol_, http, files, std::move(onFailure));
    }
    PaidChainRunner& operator*() { return *runner_; }
    PaidChainRunner* operator->() { return runner_.get(); }

  private:
    Setting setting_;
    std::unique_ptr<RemoteTableProtocol> protocol_;
    std::unique_ptr<PaidChainRunner> runner_;
};

// Rows an account's play leaves: the database, the table and the column naming the account.
struct AccountRows {
    tableserver::testing::Server db;
    const char* table;
    const char* key;
};

inline void removeRows(tableserver::testing::LiveServer& live, std::int64_t account,
                       const std::vector<AccountRows>& rows) {
    for (const AccountRows& r : rows)
        live.db(r.db, std::string("DELETE FROM `") + r.table + "` WHERE `" + r.key + "`=?",
                {tableserver::Param::ofInteger(account)});
}

// Rows as text, one line each, values separated by spaces: a snapshot free of
// row ids when the query names only the columns that matter.
inline std::string rowsText(const tableserver::DbResult& r) {
    std::string out;
    for (const auto& row : r.rows.values) {
        for (const auto& v : row) out += v.value_or("NULL") + " ";
        out += "\n";
    }
    return out;
}

}  // namespace game::testing

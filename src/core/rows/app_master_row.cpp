/*
 * Describes how the application row maps to its record. Most columns are bound directly, the
 * server map has its own reader and writer, and keepEveryColumn also stores the row's columns as
 * text. storeColumn looks values up in that text copy by a name made of two parts.
 */
#include "core/rows/app_master_row.h"

#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

// The JSON map of tables to servers, arriving as its text.
void readServerMap(AppMasterRecord& r, const Json* value) {
    // A missing or null column leaves r.server as it was.
    if (!value || value->is_null()) return;
    if (const auto map = rowObject(*value)) {
        std::map<std::string, std::string> server;
        for (auto e = map->begin(); e != map->end(); ++e) {
            // Entries that are not text are skipped, and serverFor then sends their tables to
            // main.
            if (e.value().is_string()) server[e.key()] = e.value().get<std::string>();
        }
        // The map is built aside and replaces the old one whole, so no earlier entry survives.
        r.server = std::move(server);
    } else if (!(value->is_string() && value->get<std::string>().empty())) {
        // An empty text counts as no map and passes without a warning.
        platform::Log::get().once(platform::LogLevel::Warn, "appMasters-server",
                                  "the application row's server map is not a JSON object; "
                                  "every table goes to main");
    }
}

Json dumpServerMap(const AppMasterRecord& r) {
    return r.server ? Json(*r.server) : Json(nullptr);
}

void keepEveryColumn(AppMasterRecord& r, const Json& row) {
    for (auto it = row.begin(); it != row.end(); ++it) {
        // "server" is left out because it has its own member. Columns bound below are kept here as
        // well.
        if (it.key() != "server") r.columns[it.key()] = rowText(it.value());
    }
}

}  // namespace

const RowDescriptor<AppMasterRecord>& AppMasterRecord::rowDescriptor() {
    using R = AppMasterRecord;
    static const RowDescriptor<R> d{"appMasters",
                                    {
                                        integerColumn("id", &R::id),
                                        customColumn("server", readServerMap, dumpServerMap),
                                        textColumn("veriOS", &R::veriOS),
                                        textColumn("verGoogle", &R::verGoogle),
                                        textColumn("urliOS", &R::urliOS),
                                        textColumn("urlGoogle", &R::urlGoogle),
                                        textColumn("openiOS", &R::openiOS),
                                        textColumn("openGoogle", &R::openGoogle),
                                        textColumn("infourl", &R::infourl),
                                        textColumn("fileDLurl", &R::fileDLurl),
                                        textColumn("tokenurl", &R::tokenurl),
                                        textColumn("raidId", &R::raidId),
                                    },
                                    keepEveryColumn};
    return d;
}

std::string AppMasterRecord::storeColumn(std::string_view prefix,
                                         std::string_view deviceCase) const {
    // The parts are simply joined: "ver" and "iOS" look up "veriOS". An unknown name gives empty
    // text, just as an empty column does.
    const auto it = columns.find(std::string(prefix) + std::string(deviceCase));
    return it == columns.end() ? std::string() : it->second;
}

}  // namespace game

#pragma once

#include <array>
#include <optional>
#include <string>

#include "db.h"
#include "logger.h"
#include "table_settings.h"

namespace tableserver {

// One logical server: a port and its own database.
struct LogicalServerConfig {
    std::string name;  // "main", "sub" or "subex"
    int port = 0;      // 0: any free port (tests)
    DbSettings db;
};

struct ServerConfig {
    std::string bind = "127.0.0.1";
    std::array<LogicalServerConfig, 3> servers;
    std::string assetDir;  // files of the asset download
    std::string pagesDir;  // holds news/ and support/
    int tokenLifetimeSeconds = 3600;
    // Per logical server: requests at the database at once (each with its
    // connection), and the threads that read and answer the connections.
    int threads = 32;
    int eventThreads = 4;
    // A request that has not reached the database this long after it came
    // is answered with an error and never runs: below the game's own
    // time-out, so a request the device gave up on never lands after a newer
    // one.
    int requestDeadlineMs = 3000;
    // Any content type, chunked too; room for the largest save the game
    // sends (a suspend record, form-escaped) many times over.
    size_t maxBodyBytes = 1024 * 1024;
    int keepAliveSeconds = 5;  // idle, or silent while sending a request
    int requestSeconds = 10;   // a request's headers and body, whole
    int keepAliveRequests = 1000;
    int maxConnections = 4000;        // per logical server
    int connectionsPerAddress = 500;  // per logical server, IPv6 by /64
    // Request bodies held at once per logical server while they come.
    size_t bodyBudgetBytes = 64 * 1024 * 1024;
    // A reply of the table or SQL endpoint larger than this is an error.
    size_t maxReplyBytes = 4 * 1024 * 1024;
    // A thread waiting for a statement's reply, or for a client's next
    // request after a reply, polls this long before it sleeps.
    unsigned replySpinMicros = 150;
    std::string pidFile;
    TableSettings table;
    size_t tokensPerAddress = 1000;  // live download tokens of one address
    LogLevel logLevel = LogLevel::Info;
};

// Reads the command line and the configuration file it names. On --help or
// an error `exitCode` is set and nothing is returned.
std::optional<ServerConfig> parseCommandLine(int argc, char** argv, int& exitCode);

}  // namespace tableserver

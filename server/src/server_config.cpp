/*
 * Builds the settings from built-in defaults, a configuration file and the command line. Each
 * CLI11 option is bound by reference to a field of the result or to a local, so defaults must be
 * in place before the options are added, and the targets must live until the parse has run. After
 * it, the database settings common to the three servers are copied into each, the accounts are
 * checked and the log level becomes its enum. Success gives the settings and exit code 0;
 * otherwise the caller gets nothing but the code to exit with.
 */
#include "server_config.h"

#include <CLI/CLI.hpp>

namespace tableserver {

std::optional<ServerConfig> parseCommandLine(int argc, char** argv, int& exitCode) {
    ServerConfig c;
    // Both arrays go by the same index. The names also form the option names: "sub" gives
    // --port-sub, --db-sub, --db-user-sub and --db-password-sub.
    const char* names[3] = {"main", "sub", "subex"};
    const int ports[3] = {8100, 8101, 8102};
    for (int i = 0; i < 3; ++i) {
        c.servers[i].name = names[i];
        c.servers[i].port = ports[i];
        // The database is named after its server unless an option says otherwise. This is set
        // before the options are added, because capture_default_str records the value of that
        // moment for the help text.
        c.servers[i].db.database = names[i];
    }
    // The three servers share these settings, so they are read once into locals and copied to each
    // server after the parse.
    std::string dbSocket;
    std::string dbHost = "127.0.0.1";
    unsigned dbPort = 3307;
    double statementTime = 5.0;
    double readTime = 1.0;
    std::string logLevel = "info";

    CLI::App app{
        "tableserver: the reference game server (table and SQL endpoints, clock, "
        "asset download, news and support pages) on MariaDB"};
    // A key in the file is an option's long name without the dashes, such as port-main = 8100. A
    // value given on the command line wins over the file.
    app.set_config("--config", "", "configuration file (key = value lines)");
    app.add_option("--bind", c.bind, "address to listen on")->capture_default_str();
    for (int i = 0; i < 3; ++i) {
        std::string n = names[i];
        // A reference into the fixed array inside the result, so the target is still there when
        // the parse writes to it, long after this loop has ended.
        auto& s = c.servers[i];
        // The range lets 0 through as well as 65535; 65536 ends the parse with an error.
        app.add_option("--port-" + n, s.port, "port of the " + n + " server")
            ->capture_default_str()
            ->check(CLI::Range(0, 65535));
        app.add_option("--db-" + n, s.db.database, "database of the " + n + " server")
            ->capture_default_str();
        // The account has no default and is not marked as required here; one left empty is caught
        // after the parse.
        app.add_option("--db-user-" + n, s.db.user, "database account of the " + n + " server");
        app.add_option("--db-password-" + n, s.db.password,
                       "its password (keep it in the configuration file)");
    }
    app.add_option("--db-socket", dbSocket, "MariaDB unix socket (preferred)");
    app.add_option("--db-host", dbHost, "MariaDB host when no socket is given")
        ->capture_default_str();
    app.add_option("--db-port", dbPort, "MariaDB port when no socket is given")
        ->capture_default_str();
    // Fractions are accepted: 0.01 is ten milliseconds, and the upper bound is an hour.
    app.add_option("--statement-time", statementTime, "time limit of one statement, seconds")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 3600.0));
    app.add_option("--read-statement-time", readTime,
                   "time limit of a statement that only reads (every load), seconds")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 3600.0));
    // Neither folder has a default, so the parse fails unless both are named, on the command line
    // or in the file.
    app.add_option("--assets", c.assetDir, "folder of the downloadable asset files")->required();
    app.add_option("--pages", c.pagesDir, "folder holding news/ and support/")->required();
    app.add_option("--token-lifetime", c.tokenLifetimeSeconds, "download token lifetime, seconds")
        ->capture_default_str()
        ->check(CLI::Range(1, 86400));
    // The number counts for each logical server: the default of 32 allows 96 requests at the
    // database over the three.
    app.add_option("--threads", c.threads,
                   "requests at the database at once per logical server (its connections)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--event-threads", c.eventThreads,
                   "threads per logical server that read and answer the connections")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--request-deadline", c.requestDeadlineMs,
                   "milliseconds a request may wait to reach the database before it is "
                   "answered with an error (below the game's time-out)")
        ->capture_default_str()
        ->check(CLI::Range(100, 600000));
    // Range takes two bounds of one type, hence size_t on both sides; they come to 1 KiB and 1
    // GiB.
    app.add_option("--max-body", c.maxBodyBytes, "largest request body, bytes")
        ->capture_default_str()
        ->check(CLI::Range(size_t{1024}, size_t{1} << 30));
    app.add_option("--keep-alive", c.keepAliveSeconds,
                   "seconds a connection may stay silent, idle or inside a request")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--proof-free-tries", c.table.proofFreeTries,
                   "wrong transfer passwords of an account before further tries wait")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    app.add_option("--proof-wait", c.table.proofFirstWaitSeconds,
                   "first wait after them, seconds (doubles with each wrong try)")
        ->capture_default_str()
        ->check(CLI::Range(1, 86400));
    // 86400 * 30 is 2592000 seconds, thirty days, which still fits an int. The first wait above
    // can be set to one day at most.
    app.add_option("--proof-max-wait", c.table.proofMaxWaitSeconds, "longest wait, seconds")
        ->capture_default_str()
        ->check(CLI::Range(1, 86400 * 30));
    app.add_option("--proof-tries-per-address", c.table.proofTriesPerAddress,
                   "wrong transfer passwords from one address, over all accounts, before its "
                   "further tries wait")
        ->capture_default_str()
        ->check(CLI::Range(1, 10000000));
    app.add_option("--code-misses-per-account", c.table.codeMissesPerAccount,
                   "serial codes an account looks up in vain before its further lookups wait")
        ->capture_default_str()
        ->check(CLI::Range(1, 10000000));
    app.add_option("--code-misses-per-address", c.table.codeMissesPerAddress,
                   "the same for one address")
        ->capture_default_str()
        ->check(CLI::Range(1, 10000000));
    app.add_option("--accounts-per-address", c.table.accountsPerAddress,
                   "accounts one address may make in an hour")
        ->capture_default_str()
        ->check(CLI::Range(1, 10000000));
    // A value under 9999 is refused, so the setting can raise the largest limit but not bring it
    // below that.
    app.add_option("--max-limit", c.table.maxLimit, "largest limit of a table load")
        ->capture_default_str()
        ->check(CLI::Range(9999LL, 1000000LL));
    app.add_option("--max-condition", c.table.maxConditionBytes,
                   "longest condition of a table load, bytes")
        ->capture_default_str();
    app.add_option("--max-condition-terms", c.table.maxConditionTerms,
                   "most values in one condition of a table load")
        ->capture_default_str();
    app.add_option("--tokens-per-address", c.tokensPerAddress,
                   "live download tokens one address may hold")
        ->capture_default_str()
        ->check(CLI::Range(size_t{1}, size_t{1000000}));
    app.add_option("--keep-alive-requests", c.keepAliveRequests,
                   "requests on one connection before it is closed")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-connections", c.maxConnections, "open connections per logical server")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--connections-per-address", c.connectionsPerAddress,
                   "open connections of one address (IPv6: one /64) per logical server")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--request-time", c.requestSeconds,
                   "seconds a request's headers and body may take to arrive, whole")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    // From 1 MiB to 16 GiB. The shift is done in size_t, since 1 << 34 does not fit an int.
    app.add_option("--body-budget", c.bodyBudgetBytes,
                   "bytes of request bodies held at once per logical server while they arrive")
        ->capture_default_str()
        ->check(CLI::Range(size_t{1} << 20, size_t{1} << 34));
    // From 64 KiB to 4 GiB, again worked out in size_t.
    app.add_option("--max-reply", c.maxReplyBytes,
                   "largest reply of the table and SQL endpoints, bytes (a larger one is an "
                   "error)")
        ->capture_default_str()
        ->check(CLI::Range(size_t{64} * 1024, size_t{1} << 32));
    app.add_option("--reply-spin", c.replySpinMicros,
                   "microseconds a thread polls for a reply before it sleeps, while few "
                   "requests are in hand (0: sleep at once)")
        ->capture_default_str()
        ->check(CLI::Range(0u, 10000u));
    app.add_option("--pid-file", c.pidFile, "file to write the process id to once listening");
    // The level is read as text and turned into the enum after the parse. The comparison minds
    // case, so "Info" is refused.
    app.add_option("--log-level", logLevel, "debug, info, warn or error")
        ->capture_default_str()
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A call for help arrives here as an exception too: exit prints the help and returns 0,
        // while for a real error it prints the message and returns another code.
        exitCode = app.exit(e);
        return std::nullopt;
    }
    for (auto& s : c.servers) {
        // Fills in the shared settings; the database, user and password keep the values read for
        // each server.
        s.db.socket = dbSocket;
        s.db.host = dbHost;
        s.db.port = dbPort;
        s.db.statementTimeSeconds = statementTime;
        s.db.readTimeSeconds = readTime;
        // The loop ends at the first server without an account, so the message names one option at
        // a time, beginning with --db-user-main.
        if (s.db.user.empty()) {
            std::fprintf(stderr, "tableserver: --db-user-%s is required\n", s.name.c_str());
            exitCode = 2;
            return std::nullopt;
        }
    }
    // The check on the option has let just four words through, so the last branch stands for
    // "info".
    c.logLevel = logLevel == "debug"   ? LogLevel::Debug
                 : logLevel == "warn"  ? LogLevel::Warn
                 : logLevel == "error" ? LogLevel::Error
                                       : LogLevel::Info;
    exitCode = 0;
    return c;
}

}  // namespace tableserver

// tableserver: the reference game server. Runs until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "server_config.h"
#include "table_server.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto config = tableserver::parseCommandLine(argc, argv, exitCode);
    if (!config) return exitCode;

    tableserver::Logger log(config->logLevel);

    // Signals go to the main thread only, which waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server is built, because a new thread inherits the mask of the thread
    // that makes it. Threads started later thus leave SIGINT and SIGTERM pending for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the peer has closed then fails with EPIPE rather than ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // Copied now, since the next line moves the config away and the path is needed again after the
    // stop.
    std::string pidFile = config->pidFile;
    tableserver::TableServer server(std::move(*config), log);
    std::string error;
    if (!server.start(error)) {
        log.error("cannot start: " + error);
        return 1;
    }
    if (!pidFile.empty()) {
        std::ofstream out(pidFile, std::ios::trunc);
        out << getpid() << "\n";
        if (!out) log.error("cannot write the pid file " + pidFile);
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    log.info("stopping on signal " + std::to_string(received));
    server.stop();
    if (!pidFile.empty()) {
        // With an error code, remove does not throw when it fails.
        std::error_code ec;
        std::filesystem::remove(pidFile, ec);
    }
    return 0;
}

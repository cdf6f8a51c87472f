// The server's overhead: loads and saves by id through tableserver over
// loopback with several connections, against the same statements sent
// straight to MariaDB as prepared statements, in the same run, taking turns.
// Each connection is the device of an account of its own and saves that
// account's row; loads go over every row, once without naming the device and
// once naming it (what the identity check costs a request).
//
//   server_bench [--threads N] [--seconds S] [--rows R]
//
// Needs the database of scripts/db.sh (it uses the "_test" databases, read
// from var/tableserver.env or the file TABLESERVER_ENV names).
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "db.h"
#include "form_codec.h"
#include "http_client.h"
#include "logger.h"
#include "table_server.h"

namespace {

using namespace tableserver;
using Clock = std::chrono::steady_clock;

// `threads` is also the number of connections on each path, and `seconds` is the time each path
// gets in total, over all its slices.
struct Options {
    int threads = 8;
    double seconds = 3.0;
    int rows = 1000;
};

// Splits each line at its first '=', so a value may contain more of them. Lines without one are
// ignored and a repeated name keeps its last value. A file that can't be opened gives an empty
// map, which `main` reports.
std::map<std::string, std::string> readEnvironment() {
    const char* named = std::getenv("TABLESERVER_ENV");
    std::string path = named ? named : std::string(PROJECT_SOURCE_DIR) + "/var/tableserver.env";
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Runs `work(thread, counter)` on `threads` threads for `seconds`; returns
// operations per second.
template <typename Work>
double rate(int threads, double seconds, Work work) {
    std::atomic<bool> stop{false};
    // One slot per thread, written once at the thread's end. The running count is a local, so the
    // threads share nothing but the stop flag while they are measured, apart from what `work`
    // itself touches.
    std::vector<long long> counts(static_cast<size_t>(threads), 0);
    std::vector<std::thread> pool;
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop changes it. `work` is shared by all the
        // threads and has to bear being called from them at the same time.
        pool.emplace_back([&, t] {
            long long n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                // A false from `work` ends this thread alone, and its count so far still goes into
                // the rate.
                if (!work(t, n)) break;
                ++n;
            }
            counts[static_cast<size_t>(t)] = n;
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    // Taken after the joins: operations under way at the stop are still counted, so the time they
    // need must be counted too.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long long total = 0;
    for (long long c : counts) total += c;
    return static_cast<double>(total) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Options are read in pairs. An unknown name is skipped along with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--threads")) o.threads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seconds")) o.seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rows")) o.rows = std::atoi(argv[i + 1]);
    }
    // `atoi` and `atof` give 0 for text that is no number, so that ends here as well.
    if (o.threads < 1 || o.seconds <= 0 || o.rows < 1) {
        std::fprintf(stderr, "usage: server_bench [--threads N] [--seconds S] [--rows R]\n");
        return 2;
    }
    auto env = readEnvironment();
    if (env.empty()) {
        std::fprintf(stderr, "server_bench: no environment file; run scripts/db.sh start\n");
        return 1;
    }
    const char* names[3] = {"main", "sub", "subex"};
    const char* keys[3] = {"MAIN", "SUB", "SUBEX"};
    ServerConfig config;
    for (size_t i = 0; i < 3; ++i) {
        DbSettings& d = config.servers[i].db;
        d.socket = env["TS_DB_SOCKET"];
        d.database = env[std::string("TS_DB_") + keys[i]];
        d.user = env[std::string("TS_DB_USER_") + keys[i]];
        d.password = env[std::string("TS_DB_PASSWORD_") + keys[i]];
        config.servers[i].name = names[i];
        // No fixed port; the one in use is asked from the server after its start.
        config.servers[i].port = 0;
    }
    config.assetDir = "/nonexistent";
    config.pagesDir = "/nonexistent";
    // Each bench thread holds two HTTP connections, one without and one with a device, hence twice
    // their number: 8 threads give the minimum of 32, 20 give 40.
    config.threads = std::max(32, o.threads * 2);
    Logger log(LogLevel::Error);
    TableServer server(config, log);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "server_bench: %s\n", error.c_str());
        return 1;
    }
    const DbSettings db = config.servers[0].db;
    const int port = server.port(0);

    // Rows of our own, far above any a person makes, and an account per connection.
    std::vector<std::string> devices;
    std::vector<long long> accounts;
    // The process id picks a block of 100000 ids, so that runs side by side are unlikely to meet:
    // process 12345 starts at 3,234,500,000.
    const long long base = 3'000'000'000LL + static_cast<long long>(getpid() % 10000) * 100000LL;
    {
        std::string e;
        auto c = Connection::open(db, e);
        if (!c) {
            std::fprintf(stderr, "server_bench: %s\n", e.c_str());
            return 1;
        }
        for (int r = 0; r < o.rows; ++r) {
            c->execute("INSERT INTO `players` (`id`,`gold`,`ui`) VALUES (?,?,'ja')",
                       {Param::ofInteger(base + r), Param::ofInteger(r)});
        }
        for (int t = 0; t < o.threads; ++t) {
            devices.push_back("BENCH-" + std::to_string(getpid()) + "-" + std::to_string(t));
            // The id of the new account is also the id of its row in `players`. Both lists are
            // filled in thread order, so index t in `devices` and `accounts` belongs to the same
            // account.
            DbResult made =
                c->execute("INSERT INTO `ids` (`oudid`) VALUES (?)", {Param::ofText(devices[t])});
            accounts.push_back(static_cast<long long>(made.insertId));
            c->execute("INSERT INTO `players` (`id`,`gold`,`ui`) VALUES (?,0,'ja')",
                       {Param::ofInteger(accounts.back())});
        }
    }
    // Spreads the loads over the rows instead of reading them in order. With 1000 rows thread 0
    // reads the offsets 0, 919, 838 and so on, and thread 1 begins at 729. The remainder keeps
    // each id within the rows inserted above.
    auto idOf = [&](int t, long long n) { return base + (n * 7919 + t * 104729) % o.rows; };

    // The statements the server runs for these requests.
    const std::string loadSql =
        "SELECT * FROM `players` WHERE `id` = ? ORDER BY `id` ASC LIMIT ?, ?";
    const std::string saveSql = "UPDATE `players` SET `gold` = ? WHERE `id` = ?";

    // Called before the first client exists and while this program has started no bench threads,
    // as libcurl's global setup should come before other use of it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/gameapi/dbio.php";
    // Each thread uses only its own entry in these lists, since neither a curl handle nor a reply
    // buffer can serve two requests at once.
    std::vector<std::unique_ptr<HttpClient>> clients, named;
    std::vector<std::unique_ptr<Connection>> conns;
    for (int t = 0; t < o.threads; ++t) {
        clients.push_back(std::make_unique<HttpClient>(url));
        named.push_back(std::make_unique<HttpClient>(url, devices[static_cast<size_t>(t)]));
        std::string e;
        conns.push_back(Connection::open(db, e));
        if (!conns.back()) {
            std::fprintf(stderr, "server_bench: %s\n", e.c_str());
            return 1;
        }
    }
    std::atomic<long long> failures{0};

    // Makes the load for one set of clients. The result refers to the vector passed in, so that
    // must outlive each run.
    auto load = [&](std::vector<std::unique_ptr<HttpClient>>& by) {
        return [&](int t, long long n) {
            std::string body = formEscape(
                "type@first&findCase@load&table@players&key@`id`=" + std::to_string(idOf(t, n)) +
                "&limit@1&offset@0&order@id ASC");
            const std::string* reply = by[static_cast<size_t>(t)]->post(body);
            // A failure is counted but the thread goes on, so failed requests are part of the rate
            // as well. They show in the last line printed and in the exit code.
            if (!reply || reply->empty() || (*reply)[0] != '{') ++failures;
            return true;
        };
    };
    auto serverLoad = load(clients);
    auto namedLoad = load(named);
    auto ownRow = [&](int t) { return accounts[static_cast<size_t>(t)]; };
    // Each thread saves only the row of its own account, with the client that names its device, so
    // the threads don't wait for each other's row locks. The value changes from one save to the
    // next, as MariaDB can skip an update that changes nothing.
    auto serverSave = [&](int t, long long n) {
        std::string body =
            formEscape("findCase@save&table@players&key@`id`=" + std::to_string(ownRow(t)) +
                       "&values@gold=" + std::to_string(n % 9999) + "&autoTime@false");
        const std::string* reply = named[static_cast<size_t>(t)]->post(body);
        if (!reply || *reply != "UPDATE") ++failures;
        return true;
    };
    auto directLoad = [&](int t, long long n) {
        // Reads the same sequence of ids as the loads over HTTP, so both paths do the same work in
        // the database.
        DbResult r = conns[static_cast<size_t>(t)]->execute(
            loadSql, {Param::ofInteger(idOf(t, n)), Param::ofInteger(0), Param::ofInteger(1)});
        if (!r.ok || r.rows.values.size() != 1) ++failures;
        return true;
    };
    auto directSave = [&](int t, long long n) {
        DbResult r = conns[static_cast<size_t>(t)]->execute(
            saveSql, {Param::ofText(std::to_string(n % 9999)), Param::ofInteger(ownRow(t))});
        if (!r.ok) ++failures;
        return true;
    };

    // Warm both paths (connections, prepared statements, buffer pool).
    rate(o.threads, 0.5, serverLoad);
    // The rates of the warm-up are dropped, but failures during it still count.
    rate(o.threads, 0.5, directLoad);

    // The paths take turns in short slices, so a change in the machine's
    // load (other work, frequency) falls on both alike.
    auto serverClock = [&](int t, long long) {
        const std::string* reply = clients[static_cast<size_t>(t)]->post("getTime");
        if (!reply || reply->empty()) ++failures;
        return true;
    };
    const int slices = 6;
    // With the default of 3 seconds a slice lasts 0.5. The six paths together take 18 seconds,
    // plus one for the warm-up.
    const double slice = o.seconds / slices;
    double sClock = 0, sLoad = 0, nLoad = 0, dLoad = 0, sSave = 0, dSave = 0;
    for (int i = 0; i < slices; ++i) {
        // Adding a sixth of each slice's rate gives the mean over the slices, which last about
        // equally long.
        sClock += rate(o.threads, slice, serverClock) / slices;
        sLoad += rate(o.threads, slice, serverLoad) / slices;
        nLoad += rate(o.threads, slice, namedLoad) / slices;
        dLoad += rate(o.threads, slice, directLoad) / slices;
        sSave += rate(o.threads, slice, serverSave) / slices;
        dSave += rate(o.threads, slice, directSave) / slices;
    }

    std::printf("server_bench: %d connections, %.1f s each, %d rows\n", o.threads, o.seconds,
                o.rows);
    std::printf("%-12s %14s %14s %8s\n", "", "tableserver/s", "MariaDB/s", "ratio");
    // A ratio of 0.50 means the server reaches half the rate of the direct statements.
    std::printf("%-12s %14.0f %14.0f %8.2f\n", "load by id", sLoad, dLoad, sLoad / dLoad);
    std::printf("%-12s %14.0f %14.0f %8.2f\n", "  (device)", nLoad, dLoad, nLoad / dLoad);
    std::printf("%-12s %14.0f %14.0f %8.2f\n", "save by id", sSave, dSave, sSave / dSave);
    // The HTTP hop alone, without a statement: what the server adds.
    std::printf("%-12s %14.0f\n", "clock", sClock);
    if (failures) std::printf("failed requests: %lld\n", failures.load());

    // The upper bound is exclusive: the rows inserted were `base` to `base + rows - 1`.
    conns.front()->execute("DELETE FROM `players` WHERE `id` >= ? AND `id` < ?",
                           {Param::ofInteger(base), Param::ofInteger(base + o.rows)});
    // The accounts got their ids from the database, outside the range deleted above, so they are
    // removed one by one from both tables.
    for (long long a : accounts) {
        conns.front()->execute("DELETE FROM `players` WHERE `id` = ?", {Param::ofInteger(a)});
        conns.front()->execute("DELETE FROM `ids` WHERE `id` = ?", {Param::ofInteger(a)});
    }
    // The clients must go before `curl_global_cleanup`, as their destructors still call libcurl.
    // It also closes their connections before the server stops.
    clients.clear();
    named.clear();
    curl_global_cleanup();
    server.stop();
    // One failed request is enough for exit code 1, so a script can tell that the figures include
    // errors.
    return failures ? 1 : 0;
}

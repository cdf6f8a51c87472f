// Many players at once against a running tableserver, on loopback.
//
//   tableserver_load --config VAR/tableserver.ini [--clients 200] [--seconds 60]
//                    [--think-ms 1000] [--timeout-ms 10000] [--idle N] [--slow N]
//                    [--hostile] [--allow-errors] [--expect-late] [--strangers]
//                    [--costly] [--flood N] [--max-p99 MS]
//
// Each client is one keep-alive connection with a `players` row of its own
// (made straight in the database, removed afterwards): it loads the row and
// saves its counter (`gold`) in a mix of three loads to one save, pausing
// about --think-ms between requests as the game does. Each save sends a
// number above every one it sent before. Every load must show the last
// confirmed save or one sent after it that went unanswered; at the end every
// row must hold the same (a row holding an older number lost a confirmed
// save to an older one landing late). Unanswered saves are errors, which only
// --allow-errors accepts; a client gives up on a request after --timeout-ms.
// With --expect-late some requests must have been answered as late (the
// database away) well before the client gave up on them. Beside them, --idle
// sockets say nothing, --slow ones send a header line now and then, and
// --hostile sends oversized and endless chunked bodies. With --strangers each
// client now and then saves its neighbour's row from its own device: every
// such save must be refused (and the neighbour's row shows any that was
// not). --costly adds 100,000 profiles and, from another loopback address,
// sends the dearest requests a client can write (a condition of 400 terms,
// an order of 60,000 items, a limit of 10^8 rows, the arena's candidates over
// every profile); --flood N opens N sockets from that address trickling
// header lines. --max-p99 fails the run when the clients' p99 is above it.
//
// Prints requests, throughput, p50/p99 latency and errors; exits 1 when a
// check fails.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db.h"
#include "form_codec.h"
#include "http_client.h"

namespace {

using namespace tableserver;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string config;
    int clients = 200;
    double seconds = 60;
    int thinkMs = 1000;
    int timeoutMs = 10000;
    bool expectLate = false;
    int idle = 0;
    int slow = 0;
    bool hostile = false;
    bool strangers = false;
    bool costly = false;
    int flood = 0;
    double maxP99 = 0;  // 0: no bound
    bool allowErrors = false;
};

// key = value lines of the server's configuration file, quotes removed.
std::map<std::string, std::string> readConfig(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        auto trim = [](const std::string& s) {
            size_t a = s.find_first_not_of(" \"");
            size_t b = s.find_last_not_of(" \"");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return values;
}

// The address the hostile requests come from: another client to the server.
constexpr const char* kHostileAddress = "127.0.0.9";

int connectTo(int port, const char* from = nullptr) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Client {
    long long id = 0;
    std::string device;       // its account's identity
    long long sent = 0;       // the number of the last save sent
    long long confirmed = 0;  // the number of the last save answered "UPDATE"
    // Saves sent after it that went unanswered: any may have landed.
    std::vector<long long> pending;
    long long requests = 0;
    long long errors = 0;
    long long wrongReads = 0;
    long long late = 0;           // answered as late by the server
    long long strangerTaken = 0;  // saves of the neighbour's row not refused
    float slowestLateMs = 0;      // the longest of those answers
    std::string firstError;       // what the first failed request got
    std::vector<float> latencyMs;

    bool mayHold(long long gold) const {
        return gold == confirmed ||
               std::find(pending.begin(), pending.end(), gold) != pending.end();
    }
};

// The `gold` value of a loaded row, or -1.
long long goldOf(const std::string& json) {
    auto at = json.find("\"gold\":\"");
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + 8);
}

void play(Client& c, long long neighbour, const std::string& url, const Options& o,
          Clock::time_point until, unsigned seed) {
    HttpClient http(url, c.device);
    http.setTimeoutMs(o.timeoutMs);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(o.thinkMs / 2, o.thinkMs * 3 / 2);
    const std::string id = std::to_string(c.id);
    const std::string load = formEscape("type@first&findCase@load&table@players&key@`id`=" + id +
                                        "&limit@1&offset@0&order@id ASC");
    const std::string theirs =
        formEscape("findCase@save&table@players&key@`id`=" + std::to_string(neighbour) +
                   "&values@gold=999999999&autoTime@false");
    while (Clock::now() < until) {
        if (o.strangers && random() % 8 == 0) {
            // The neighbour's row, from this client's own device: never taken.
            const std::string* reply = http.post(theirs);
            if (reply && (*reply == "UPDATE" || *reply == "INSERT")) ++c.strangerTaken;
            continue;
        }
        bool save = random() % 4 == 0;
        const long long number = c.sent + 1;
        if (save) c.sent = number;
        std::string body =
            save ? formEscape("findCase@save&table@players&key@`id`=" + id +
                              "&values@gold=" + std::to_string(number) + "&autoTime@false")
                 : load;
        auto start = Clock::now();
        const std::string* reply = http.post(body);
        const float ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
        c.latencyMs.push_back(ms);
        ++c.requests;
        if (http.status() == 503) {
            // The server dropped it before it reached the database.
            ++c.late;
            c.slowestLateMs = std::max(c.slowestLateMs, ms);
        }
        if (!reply) {
            if (c.firstError.empty()) {
                c.firstError =
                    http.status() ? "status " + std::to_string(http.status()) : "no reply";
            }
            ++c.errors;
            if (save) c.pending.push_back(number);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (save) {
            if (*reply == "UPDATE") {
                c.confirmed = number;
                c.pending.clear();
            } else {
                // Refused or failed: the row may have changed all the same.
                if (c.firstError.empty()) c.firstError = reply->substr(0, 120);
                c.pending.push_back(number);
                ++c.errors;
            }
        } else if (goldOf(*reply) < 0) {
            // A failed load (the database away) is an error, not a wrong value.
            if (c.firstError.empty()) c.firstError = reply->substr(0, 120);
            ++c.errors;
        } else if (!c.mayHold(goldOf(*reply))) {
            if (c.firstError.empty()) c.firstError = "read " + reply->substr(0, 120);
            ++c.wrongReads;
        }
        if (o.thinkMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
}

// Sockets that say nothing, and clients that trickle one header line every
// two seconds, held open until `until`.
void loiter(int port, const Options& o, Clock::time_point until) {
    std::vector<int> quiet;
    std::vector<int> slow;
    for (int i = 0; i < o.idle; ++i) quiet.push_back(connectTo(port));
    for (int i = 0; i < o.slow; ++i) {
        int fd = connectTo(port);
        const char* start = "POST /gameapi/dbio.php HTTP/1.1\r\nHost: x\r\n";
        if (fd >= 0) ::send(fd, start, std::strlen(start), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (int fd : slow) {
            if (fd >= 0) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        }
    }
    for (int fd : quiet) {
        if (fd >= 0) ::close(fd);
    }
    for (int fd : slow) {
        if (fd >= 0) ::close(fd);
    }
}

struct Attack {
    long long sent = 0;
    long long accepted = 0;  // must stay 0
};

// One request on a raw keep-alive connection (opened again when the server closes it): the
// reply's body, or "" when none came.
std::string rawPost(int port, int& fd, const std::string& path, const std::string& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd < 0) {
            fd = connectTo(port, kHostileAddress);
            if (fd < 0) return "";
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        }
        const std::string request = "POST " + path +
                                    " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            ::close(fd);
            fd = -1;
            continue;
        }
        std::string got;
        char piece[16384];
        for (;;) {
            const auto end = got.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = got.find("Content-Length: ");
                const size_t length = at != std::string::npos && at < end
                                          ? std::strtoul(got.c_str() + at + 16, nullptr, 10)
                                          : 0;
                if (got.size() >= end + 4 + length) return got.substr(end + 4, length);
            }
            const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
            if (n <= 0) break;
            got.append(piece, static_cast<size_t>(n));
        }
        ::close(fd);
        fd = -1;
    }
    return "";
}

// The dearest requests a client can write, over and over from another address.
Attack costlyRequests(int port, long long someone, Clock::time_point until) {
    Attack result;
    std::string terms;
    for (int i = 0; i < 400; ++i) {
        terms += (i ? " AND " : "") + std::string("`lv`<>") + std::to_string(1000 + i);
    }
    std::string order = "id ASC";
    for (int i = 0; i < 60000; ++i) order += ",lv ASC";
    const std::string who = std::to_string(someone);
    struct Costly {
        const char* path;
        std::string body;
        bool listed;  // a form the game sends: it runs
    };
    const Costly requests[] = {
        {"/gameapi/dbio.php",
         formEscape("type@all&findCase@load&table@masters&key@" + terms +
                    "&limit@9999&offset@0&order@id ASC"),
         false},
        {"/gameapi/dbio.php",
         formEscape("type@all&findCase@load&table@masters&key@`id`=" + who +
                    "&limit@9999&offset@0&order@" + order),
         false},
        {"/gameapi/dbiosql.php",
         "sql=" + formEscape("SELECT * FROM `units` WHERE `mid`=" + who + " LIMIT 0,100000000"),
         false},
        // The arena's candidates of one class over every profile.
        {"/gameapi/dbiosql.php",
         "sql=" + formEscape("SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=1 "
                             "AND `lv`>=5 AND (`id`<2 OR `id`>2) AND `id`>=1 ORDER BY `id` ASC "
                             "LIMIT 10"),
         true},
    };
    int fd = -1;
    while (Clock::now() < until) {
        for (const auto& r : requests) {
            const std::string reply = rawPost(port, fd, r.path, r.body);
            ++result.sent;
            if (!r.listed && reply.rfind("ERROR", 0) != 0 &&
                reply.find("MISS") == std::string::npos) {
                ++result.accepted;
            }
        }
    }
    if (fd >= 0) ::close(fd);
    return result;
}

// Sockets from one address that each trickle a header line every 2.5 s, opened again once
// the server closes them: the address takes its share of the connections and no more.
void flood(int port, int count, Clock::time_point until) {
    std::vector<int> fds;
    const char* start = "POST /gameapi/dbio.php HTTP/1.1\r\nHost: x\r\n";
    auto open = [&] {
        int fd = connectTo(port, kHostileAddress);
        if (fd >= 0) ::send(fd, start, std::strlen(start), MSG_NOSIGNAL | MSG_DONTWAIT);
        return fd;
    };
    for (int i = 0; i < count; ++i) fds.push_back(open());
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        for (int& fd : fds) {
            if (fd >= 0 && ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
                continue;
            }
            if (fd >= 0) ::close(fd);
            fd = open();
        }
    }
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}

// Bodies over the limit, declared and chunked.
Attack attack(int port, Clock::time_point until) {
    Attack result;
    const std::string junk(64 * 1024, 'x');
    for (int round = 0; Clock::now() < until; ++round) {
        int fd = connectTo(port);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::string head =
            "POST /gameapi/dbio.php HTTP/1.1\r\nHost: x\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n";
        head +=
            round % 2 ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: 200000000\r\n\r\n";
        bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        // Up to 200 MB, until the server stops reading.
        for (int i = 0; open && i < 3200; ++i) {
            std::string piece = round % 2 ? "10000\r\n" + junk + "\r\n" : junk;
            open = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) > 0;
        }
        char answer[64] = {};
        ssize_t n = ::recv(fd, answer, sizeof answer - 1, 0);
        if (n > 12 && std::strncmp(answer + 9, "200", 3) == 0) ++result.accepted;
        ++result.sent;
        ::close(fd);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(a, "--hostile")) {
            o.hostile = true;
            continue;
        }
        if (!std::strcmp(a, "--allow-errors")) {
            o.allowErrors = true;
            continue;
        }
        if (!std::strcmp(a, "--expect-late")) {
            o.expectLate = true;
            continue;
        }
        if (!std::strcmp(a, "--strangers")) {
            o.strangers = true;
            continue;
        }
        if (!std::strcmp(a, "--costly")) {
            o.costly = true;
            continue;
        }
        ++i;
        if (!std::strcmp(a, "--config"))
            o.config = v;
        else if (!std::strcmp(a, "--clients"))
            o.clients = std::atoi(v);
        else if (!std::strcmp(a, "--seconds"))
            o.seconds = std::atof(v);
        else if (!std::strcmp(a, "--think-ms"))
            o.thinkMs = std::atoi(v);
        else if (!std::strcmp(a, "--timeout-ms"))
            o.timeoutMs = std::atoi(v);
        else if (!std::strcmp(a, "--flood"))
            o.flood = std::atoi(v);
        else if (!std::strcmp(a, "--max-p99"))
            o.maxP99 = std::atof(v);
        else if (!std::strcmp(a, "--idle"))
            o.idle = std::atoi(v);
        else if (!std::strcmp(a, "--slow"))
            o.slow = std::atoi(v);
        else
            o.clients = -1;
    }
    // Bounded: a load test, not a way to flood a host.
    if (o.config.empty() || o.clients < 1 || o.clients > 1000 || o.seconds <= 0 ||
        o.seconds > 600 || o.thinkMs < 0 || o.timeoutMs < 100 || o.idle < 0 || o.idle > 2000 ||
        o.slow < 0 || o.slow > 500 || o.flood < 0 || o.flood > 5000) {
        std::fprintf(stderr,
                     "usage: tableserver_load --config FILE [--clients 1-1000] [--seconds S<=600] "
                     "[--think-ms MS] [--timeout-ms MS] [--idle N] [--slow N] [--hostile] "
                     "[--allow-errors] [--expect-late] [--strangers] [--costly] [--flood N] "
                     "[--max-p99 MS]\n");
        return 2;
    }
    auto config = readConfig(o.config);
    DbSettings db;
    db.socket = config["db-socket"];
    db.database = config["db-main"];
    db.user = config["db-user-main"];
    db.password = config["db-password-main"];
    const int port = std::atoi(config["port-main"].c_str());
    if (config["bind"] != "127.0.0.1" || port <= 0) {
        std::fprintf(stderr, "tableserver_load: the server must listen on 127.0.0.1\n");
        return 2;
    }
    std::string error;
    auto conn = Connection::open(db, error);
    if (!conn) {
        std::fprintf(stderr, "tableserver_load: database: %s\n", error.c_str());
        return 1;
    }

    // Each client an account of its own, whose device it is.
    std::vector<Client> clients(static_cast<size_t>(o.clients));
    for (size_t i = 0; i < clients.size(); ++i) {
        // A version 4 UUID, as the game's devices name themselves.
        char device[37];
        std::snprintf(device, sizeof device, "10ad0000-%04x-4000-8000-%012llx",
                      static_cast<unsigned>(getpid() & 0xffff),
                      static_cast<unsigned long long>(std::time(nullptr)) * 10000ULL + i);
        clients[i].device = device;
        DbResult made = conn->execute("INSERT INTO `ids` (`oudid`) VALUES (?)",
                                      {Param::ofText(clients[i].device)});
        clients[i].id = static_cast<long long>(made.insertId);
        DbResult r =
            made.ok ? conn->execute("INSERT INTO `players` (`id`,`gold`,`ui`) VALUES (?,0,'ja')",
                                    {Param::ofInteger(clients[i].id)})
                    : made;
        if (!r.ok) {
            std::fprintf(stderr, "tableserver_load: cannot make row: %s\n", r.error.c_str());
            return 1;
        }
    }

    // Profiles enough that a request over all of them costs the database.
    const long long profiles =
        4'000'000'000LL + static_cast<long long>(getpid() % 1000) * 1'000'000LL;
    if (o.costly) {
        DbResult made = conn->execute(
            "INSERT INTO `masters` (`id`,`lv`,`class`,`modified`) SELECT ? + seq, seq % 90 + 1, "
            "seq % 10 + 1, seq FROM seq_1_to_100000",
            {Param::ofInteger(profiles)});
        if (!made.ok) {
            std::fprintf(stderr, "tableserver_load: cannot make profiles: %s\n",
                         made.error.c_str());
            return 1;
        }
    }

    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/gameapi/dbio.php";
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(o.seconds));
    std::vector<std::thread> threads;
    if (o.idle || o.slow) threads.emplace_back([&] { loiter(port, o, until); });
    Attack hostile, costly;
    if (o.hostile) threads.emplace_back([&] { hostile = attack(port, until); });
    if (o.costly)
        threads.emplace_back([&] { costly = costlyRequests(port, clients[0].id, until); });
    if (o.flood) {
        threads.emplace_back([&] { flood(port, o.flood, until); });
        // The players come once the flood holds what it can.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        const long long neighbour = clients[(i + 1) % clients.size()].id;
        threads.emplace_back([&, i, neighbour] {
            play(clients[i], neighbour, url, o, until, static_cast<unsigned>(i * 7919 + 1));
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    curl_global_cleanup();

    // Every row against its client's confirmed saves, read straight from the
    // database (after a restart too).
    if (o.costly) {
        conn->execute("DELETE FROM `masters` WHERE `id` > ? AND `id` <= ? + 100000",
                      {Param::ofInteger(profiles), Param::ofInteger(profiles)});
    }
    long long requests = 0, errors = 0, wrongReads = 0, lost = 0, extra = 0, late = 0;
    long long strangerTaken = 0;
    float slowestLate = 0;
    std::vector<float> latency;
    for (auto& c : clients) {
        requests += c.requests;
        errors += c.errors;
        wrongReads += c.wrongReads;
        late += c.late;
        strangerTaken += c.strangerTaken;
        slowestLate = std::max(slowestLate, c.slowestLateMs);
        for (float ms : c.latencyMs) latency.push_back(ms);
        DbResult r =
            conn->execute("SELECT `gold` FROM `players` WHERE `id`=?", {Param::ofInteger(c.id)});
        long long stored = r.ok && !r.rows.values.empty() && r.rows.values[0][0]
                               ? std::atoll(r.rows.values[0][0]->c_str())
                               : -1;
        if (stored < c.confirmed) ++lost;
        if (stored > c.confirmed && !c.mayHold(stored)) ++extra;
        conn->execute("DELETE FROM `players` WHERE `id`=?", {Param::ofInteger(c.id)});
        conn->execute("DELETE FROM `ids` WHERE `id`=?", {Param::ofInteger(c.id)});
    }
    std::sort(latency.begin(), latency.end());
    auto at = [&](double q) {
        return latency.empty()
                   ? 0.0
                   : latency[std::min(latency.size() - 1, static_cast<size_t>(q * latency.size()))];
    };
    std::printf("tableserver_load: %d clients, %.1f s, think %d ms, %d idle, %d slow%s%s%s\n",
                o.clients, elapsed, o.thinkMs, o.idle, o.slow, o.hostile ? ", hostile" : "",
                o.costly ? ", costly requests" : "", o.flood ? ", a flood of sockets" : "");
    std::printf("requests %lld, %.0f/s, p50 %.1f ms, p99 %.1f ms, max %.1f ms, errors %lld\n",
                requests, static_cast<double>(requests) / elapsed, at(0.5), at(0.99),
                latency.empty() ? 0.0 : latency.back(), errors);
    std::printf(
        "rows: %lld lost a confirmed save, %lld hold an unconfirmed one, %lld wrong reads\n", lost,
        extra, wrongReads);
    if (o.hostile) {
        std::printf("oversized bodies: %lld sent, %lld accepted\n", hostile.sent, hostile.accepted);
    }
    if (late || o.expectLate) {
        std::printf("answered as late: %lld, the slowest in %.0f ms (the client waits %d ms)\n",
                    late, slowestLate, o.timeoutMs);
    }
    if (o.strangers) std::printf("saves of another player's row taken: %lld\n", strangerTaken);
    if (o.costly) {
        std::printf("costly requests: %lld sent, %lld run that should not\n", costly.sent,
                    costly.accepted);
    }
    // A late answer comes before the client gives up, or the device never hears it.
    const bool lateOk = !o.expectLate || (late > 0 && slowestLate < 0.8f * o.timeoutMs);
    const bool fastOk = o.maxP99 <= 0 || at(0.99) <= o.maxP99;
    bool ok = lost == 0 && extra == 0 && wrongReads == 0 && hostile.accepted == 0 &&
              (!o.hostile || hostile.sent > 0) && (o.allowErrors || errors == 0) && requests > 0 &&
              lateOk && strangerTaken == 0 && costly.accepted == 0 &&
              (!o.costly || costly.sent > 0) && fastOk;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

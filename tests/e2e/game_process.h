#pragma once

// The game executable run headless under its driver: commands go to its
// standard input, one JSON answer a line comes back; what it logs goes to
// a file the test can read.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace e2e {

using Json = nlohmann::json;

// A fresh temporary folder, removed when it goes.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("e2e") {}
};

// The reference server's addresses: the environment's TS_URL_* (as
// scripts/db.sh writes them), else its default ports on this machine.
struct Servers {
    std::string main, sub, subex;
    static Servers fromEnvironment() {
        auto env = [](const char* name, const char* fallback) {
            const char* v = std::getenv(name);
            return std::string(v && *v ? v : fallback);
        };
        return {env("TS_URL_MAIN", "http://127.0.0.1:8100"),
                env("TS_URL_SUB", "http://127.0.0.1:8101"),
                env("TS_URL_SUBEX", "http://127.0.0.1:8102")};
    }
};

// True when something accepts connections at the address's host and port
// (only numeric IPv4 hosts, as the test servers use).
inline bool reachable(const std::string& url) {
    std::string rest = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = rest.substr(0, colon);
    const int port = std::atoi(rest.substr(colon + 1).c_str());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// What the scene dump says of an object: its stage point, whether it is shown,
// how many children it has.
struct Found {
    double x = 0, y = 0;
    bool visible = true;
    std::size_t children = 0;
};

// The first object of that name in a dumped scene (the groups the checks look
// into are not scaled).
inline std::optional<Found> find(const Json& node, const std::string& name, double ox = 0,
                                 double oy = 0) {
    const double x = ox + node.value("x", 0.0);
    const double y = oy + node.value("y", 0.0);
    const auto named = node.find("name");
    if (named != node.end() && *named == name)
        return Found{x, y, node.value("visible", true),
                     node.contains("children") ? node["children"].size() : 0};
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto f = find(c, name, x, y)) return f;
    return std::nullopt;
}

class GameProcess {
  public:
    // Starts `game --headless --drive` with the extra arguments.
    explicit GameProcess(const std::vector<std::string>& args, bool driven = true) {
        // A game that has died must fail the test, not kill it.
        signal(SIGPIPE, SIG_IGN);
        logFile_ = dir_.path() / "game.log";
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) dup2(log, 2);
            close(in[1]);
            close(out[0]);
            std::vector<std::string> all = {GAME_BINARY};
            if (driven) {
                all.push_back("--headless");
                all.push_back("--drive");
            }
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(GAME_BINARY, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
    }
    ~GameProcess() {
        if (toGame_ >= 0) close(toGame_);
        if (pid_ > 0 && !exited_) {
            // Closing its input ends the driver; wait a little, then insist.
            for (int i = 0; i < 50 && !exited(); ++i) usleep(20000);
            if (!exited_) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (fromGame_ >= 0) close(fromGame_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Sends one command and reads its answer; nothing when the game did not
    // answer in time or the answer is not JSON.
    std::optional<Json> send(const std::string& command, int timeoutMs = 30000) {
        const std::string line = command + "\n";
        if (::write(toGame_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return std::nullopt;
        }
        auto text = readLine(timeoutMs);
        if (!text) return std::nullopt;
        auto j = Json::parse(*text, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }

    // The driver's state dump, the scene tree and the screen shown; empty when there is no answer.
    Json state() {
        const auto a = send("state");
        return a && (*a)["ok"].get<bool>() ? (*a)["state"] : Json();
    }
    Json scene() {
        const auto a = send("scene");
        return a ? (*a)["scene"] : Json();
    }
    std::string view() {
        const Json s = state();
        return s.is_object() && s["view"].is_string() ? s["view"].get<std::string>() : "";
    }

    // Taps the named object of the scene, then runs 20 frames; false when
    // the scene holds no such object.
    bool tapNamed(const std::string& name) {
        const auto scene = send("scene");
        if (!scene) return false;
        const auto f = find((*scene)["scene"], name);
        if (!f) return false;
        send("tap " + std::to_string(f->x) + " " + std::to_string(f->y));
        send("step 20");
        return true;
    }
    // Runs frames, with pauses for real server answers, until `done` holds
    // (about 300 rounds at most).
    void settle(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            send("step 2");
            usleep(10000);
        }
    }

    // The exit status once the game has ended (waits up to the time).
    std::optional<int> wait(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!exited() && std::chrono::steady_clock::now() < end) usleep(10000);
        if (!exited_) return std::nullopt;
        return status_;
    }
    void closeInput() {
        if (toGame_ >= 0) close(toGame_);
        toGame_ = -1;
    }

    std::string log() const {
        std::ifstream f(logFile_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

  private:
    bool exited() {
        if (exited_) return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        return exited_;
    }
    std::optional<std::string> readLine(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return std::nullopt;
            pollfd p{fromGame_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    TempDir dir_;
    std::filesystem::path logFile_;
    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
    std::string buffer_;
    bool exited_ = false;
    int status_ = -1;
};

}  // namespace e2e

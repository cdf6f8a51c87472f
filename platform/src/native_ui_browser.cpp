/*
 * Starts xdg-open in a child process to show a web address. Each open records the address before
 * checking it, and does not wait for the program. The child's pid is kept so that a later open or
 * the destructor can collect it.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/log.h"
#include "platform/native_ui.h"

namespace platform {

namespace {
// The prefix must be given in lower case: the other string's characters alone are lowered.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

Browser::~Browser() {
    reap();
}

bool Browser::isWebAddress(const std::string& url) {
    const bool scheme = startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
    if (!scheme || url.size() <= 8) return false;
    // No spaces or control characters: the address goes out as one argument.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool Browser::open(const std::string& url) {
    reap();
    opened_.push_back(url);
    if (!isWebAddress(url)) {
        logWarn("browser: not a web address, not opened");
        return false;
    }
    // With opening switched off the address is still recorded and reported as accepted.
    if (!mayOpen_) return true;
    std::string program = "xdg-open", argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0)
        children_.push_back(pid);
    else
        logWarn("browser: xdg-open could not be started");
    return true;
}

void Browser::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // WNOHANG gives 0 while the child runs, which keeps its pid; a finished child or an error
        // drops it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace platform

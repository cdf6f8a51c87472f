// Our own stand-in for libFuzzer where the compiler has none: it runs every
// seed of the corpus folders, then a bounded count of seeded mutations of
// them. It takes libFuzzer's flags that the fuzz script passes:
//   TARGET [-runs=N] [-seed=S] [-max_len=N] [-timeout=SECONDS] DIR_OR_FILE...
// An input that crashes or runs past the time-out is written to
// crash-input (or timeout-input) in the working folder before the program dies.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

// Present in a sanitizer build: its reports end the program without a signal.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the signal handler writes out; set before each call of the target.
const std::uint8_t* gCurrent = nullptr;
std::size_t gCurrentSize = 0;

void writeInput(const char* file) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < gCurrentSize) {
        const ssize_t n = ::write(fd, gCurrent + done, gCurrentSize - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void onCrash(int sig) {
    writeInput(sig == SIGALRM ? "timeout-input" : "crash-input");
    const char* text = sig == SIGALRM ? "fuzz: input ran past the time-out, kept in timeout-input\n"
                                      : "fuzz: input crashed, kept in crash-input\n";
    (void)!::write(2, text, std::strlen(text));
    ::signal(sig == SIGALRM ? SIGABRT : sig, SIG_DFL);
    ::raise(sig == SIGALRM ? SIGABRT : sig);
}

void onSanitizerReport() {
    writeInput("crash-input");
}

void readSeeds(const std::filesystem::path& where, std::vector<Bytes>& seeds) {
    std::error_code ec;
    if (std::filesystem::is_directory(where, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(where, ec)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());  // the same order on every machine
        for (const auto& file : files) readSeeds(file, seeds);
        return;
    }
    std::ifstream in(where, std::ios::binary);
    if (!in) return;
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that reach the parsers' edges: quotes, brackets, digits, signs,
// markup and the ends of the byte range.
constexpr std::uint8_t kInteresting[] = {'"', '\\', '{', '}',  '[',  ']',  ',',  ':', '<',
                                         '>', '/',  '=', '&',  ';',  '-',  '+',  '.', 'e',
                                         '0', '9',  ' ', '\n', 0x00, 0x7f, 0x80, 0xff};

class Mutator {
  public:
    Mutator(std::uint32_t seed, std::size_t maxLen) : rng_(seed), maxLen_(maxLen) {}

    Bytes mutate(const std::vector<Bytes>& seeds) {
        Bytes out = seeds[pick(seeds.size())];
        const std::size_t steps = 1 + pick(4);
        for (std::size_t i = 0; i < steps; ++i) step(out, seeds);
        if (out.size() > maxLen_) out.resize(maxLen_);
        return out;
    }

  private:
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    void step(Bytes& b, const std::vector<Bytes>& seeds) {
        switch (pick(7)) {
            case 0:  // flip a bit
                if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:  // an edge byte in place of one
                if (!b.empty()) b[pick(b.size())] = kInteresting[pick(std::size(kInteresting))];
                break;
            case 2:  // an edge byte added
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)),
                         kInteresting[pick(std::size(kInteresting))]);
                break;
            case 3: {  // a run taken out
                if (b.empty()) break;
                const std::size_t at = pick(b.size());
                const std::size_t len = 1 + pick(std::min<std::size_t>(16, b.size() - at));
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at + len));
                break;
            }
            case 4: {  // a run written twice (deep nesting, long lists)
                if (b.empty()) break;
                const std::size_t at = pick(b.size());
                const std::size_t len = 1 + pick(std::min<std::size_t>(64, b.size() - at));
                const Bytes run(b.begin() + static_cast<std::ptrdiff_t>(at),
                                b.begin() + static_cast<std::ptrdiff_t>(at + len));
                const std::size_t times = 1 + pick(8);
                for (std::size_t i = 0; i < times; ++i)
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                break;
            }
            case 5: {  // the start of one seed, the end of another
                const Bytes& other = seeds[pick(seeds.size())];
                const std::size_t cut = pick(b.size() + 1);
                const std::size_t from = pick(other.size() + 1);
                b.resize(cut);
                b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
            default:  // cut short
                if (!b.empty()) b.resize(pick(b.size()));
                break;
        }
    }

    std::mt19937 rng_;
    std::size_t maxLen_;
};

long flagValue(const char* arg, const char* name, long fallback) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return fallback;
    return std::strtol(arg + n, nullptr, 10);
}

void runOne(const Bytes& input, unsigned timeout) {
    gCurrent = input.data();
    gCurrentSize = input.size();
    ::alarm(timeout);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ::alarm(0);
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000, seed = 1, maxLen = 4096, timeout = 10;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            runs = flagValue(arg, "-runs=", runs);
            seed = flagValue(arg, "-seed=", seed);
            maxLen = flagValue(arg, "-max_len=", maxLen);
            timeout = flagValue(arg, "-timeout=", timeout);
            continue;  // other libFuzzer flags mean nothing here
        }
        readSeeds(arg, seeds);
    }
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM}) ::signal(sig, onCrash);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(onSanitizerReport);
    if (seeds.empty()) seeds.emplace_back();

    const auto limit = static_cast<unsigned>(std::max(1L, timeout));
    for (const Bytes& s : seeds) runOne(s, limit);
    Mutator mutator(static_cast<std::uint32_t>(seed),
                    static_cast<std::size_t>(std::max(1L, maxLen)));
    for (long i = 0; i < runs; ++i) runOne(mutator.mutate(seeds), limit);
    std::printf("fuzz: %zu seeds and %ld mutations, no crash\n", seeds.size(), runs);
    return 0;
}

// A mutation driver for the fuzz targets where libFuzzer is not at hand:
// runs every seed, then COUNT inputs made by mutating them. The input that
// brought a target down is left in "fuzz-crash-input".
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Runs a target over the seed files as they are, then over mutated copies, and reports success
// once all those calls have returned. Each input is copied into `current` before the target sees
// it, so the signal handler can write it out if the target aborts or faults. main must therefore
// load the seeds, then install the handlers, then start running. With the same seeds in the same
// order and the same FUZZ_SEED, the generated inputs repeat.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string current;

void keep(int signal) {
    std::ofstream("fuzz-crash-input", std::ios::binary) << current;
    // With the default action back in place, the raised signal ends the process with its original
    // cause; otherwise it would come back to this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const std::string& input) {
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

const char* const kTokens[] = {
    "SELECT",  "INSERT",   "UPDATE",     "DELETE",  "UNION", "ALL",    "WHERE", "AND",   "OR",
    "IN",      "LIKE",     "LIMIT",      "ORDER",   "BY",    "VALUES", "(",     ")",     ",",
    "'",       "`",        "=",          "<>",      "-",     ";",      "NULL",  "&key@", "&limit@",
    "&order@", "&values@", "&autoTime@", "&proof@", "%",     "%0A",    "+"};

std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    for (int steps = 1 + static_cast<int>(rng() % 4); steps > 0; --steps) {
        // The range includes the position just past the end, so an insertion can also append. It
        // is drawn anew each step because the length changes.
        size_t at = pick(s.size() + 1);
        switch (rng() % 6) {
            case 0:
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << (rng() % 8));
                break;
            case 1:
                s.insert(at, 1, static_cast<char>(rng() % 256));
                break;
            case 2:
                if (!s.empty()) s.erase(pick(s.size()), 1 + pick(8));
                break;
            case 3:
                if (!s.empty()) {
                    size_t from = pick(s.size());
                    s.insert(at, s.substr(from, 1 + pick(16)));
                }
                break;
            case 4:
                s.insert(at, kTokens[pick(std::size(kTokens))]);
                break;
            default: {
                const std::string& other = seeds[pick(seeds.size())];
                // Joins the head of this input to the tail of a seed: "SELECT" cut at 3 and
                // "UPDATE" taken from 4 give "SELTE".
                s = s.substr(0, at) + other.substr(pick(other.size() + 1));
                break;
            }
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT CORPUS_DIR...\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    std::vector<std::string> seeds;
    for (int i = 2; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    // One empty seed stands in for an empty corpus, so the modulo by `seeds.size()` below does not
    // divide by zero.
    if (seeds.empty()) seeds.emplace_back();
    std::signal(SIGABRT, keep);
    std::signal(SIGSEGV, keep);
    std::signal(SIGFPE, keep);
    for (const auto& s : seeds) run(s);
    const char* seed = std::getenv("FUZZ_SEED");
    std::mt19937 rng(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1u);
    // A COUNT that is zero, negative or not a number leaves just the seed run.
    for (long i = 0; i < count; ++i) run(mutate(seeds[rng() % seeds.size()], seeds, rng));
    std::printf("%zu seeds and %ld mutated inputs: no fault\n", seeds.size(), count);
    return 0;
}

#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace platform {

// The one seedable source every game draw goes through, so that a run with
// the same seed and inputs repeats exactly.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }

    // Uniform whole number in the closed range [lo, hi]; lo > hi swaps them.
    long long intIn(long long lo, long long hi);
    // Uniform fraction in [0, 1).
    double fraction();
    // True with a chance of p percent: a draw from 1 to 100 that is at most p.
    bool chance(double percent) { return static_cast<double>(intIn(1, 100)) <= percent; }

  private:
    std::mt19937_64 engine_;
};

// Randomness for secrets (codes, tokens): taken from the operating system.
namespace secure_random {
std::uint64_t next();
// Uniform whole number in [lo, hi].
long long intIn(long long lo, long long hi);
// A random version-4 UUID in upper-case hexadecimal, 36 characters.
std::string uuidV4();
}  // namespace secure_random

}  // namespace platform

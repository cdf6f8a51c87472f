#pragma once

#include <string>

namespace testing_support {

// A short unique text of a number (base 36), so that a player's name made of
// an account number stays within the 10 characters a name may have however
// large the test databases' numbers grow.
inline std::string shortTag(long long n) {
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[n % 36]);
        n /= 36;
    } while (n > 0);
    return out;
}

}  // namespace testing_support

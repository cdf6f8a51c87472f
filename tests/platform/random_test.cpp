/*
 * Checks that equal seeds repeat a sequence, that ranges include both ends, and how a random UUID
 * is written.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace platform {
namespace {

TEST(RandomTest, SameSeedRepeats) {
    Random a(42), b(42), c(43);
    std::vector<long long> va, vb, vc;
    for (int i = 0; i < 50; ++i) {
        va.push_back(a.intIn(1, 100));
        vb.push_back(b.intIn(1, 100));
        vc.push_back(c.intIn(1, 100));
    }
    EXPECT_EQ(va, vb);
    // Fifty draws from 1 to 100 make a chance match between two seeds vanishingly unlikely.
    EXPECT_NE(va, vc);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.fraction(), b.fraction());
}

TEST(RandomTest, ClosedRangesAndFractions) {
    Random r(1);
    std::set<long long> seen;
    for (int i = 0; i < 2000; ++i) {
        const long long v = r.intIn(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        seen.insert(v);
        const double f = r.fraction();
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
    // From -2 to 2 there are five whole values, and 2000 draws leave practically no chance of
    // missing one.
    EXPECT_EQ(seen.size(), 5u);  // both ends reached
    EXPECT_EQ(r.intIn(5, 5), 5);
    // Bounds in the wrong order still give a value between them.
    const long long swapped = r.intIn(10, 1);
    EXPECT_GE(swapped, 1);
    EXPECT_LE(swapped, 10);
}

TEST(RandomTest, UuidV4Form) {
    const std::string u = secure_random::uuidV4();
    ASSERT_EQ(u.size(), 36u);
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(u[i], '-');
        } else {
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(u[i])));
            // Together with the check above, this admits 0-9 and A-F but no lower-case hex
            // letters.
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(u[i])));
        }
    }
    // The third group starts at 8 + 1 + 4 + 1 = 14, and its first digit is the UUID version.
    EXPECT_EQ(u[14], '4');
    EXPECT_NE(u, secure_random::uuidV4());
}

}  // namespace
}  // namespace platform

// INT, the 1995 program's rounding down, against std::floor bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "payroll/rounding.h"

namespace {

TEST(PayrollRounding, IntIsFloorToTheBit) {
    const double inf = std::numeric_limits<double>::infinity();
    // Around 2^52 = 4503599627370496 doubles lose their fractions, and 9.3e18 lies beyond the
    // signed 64-bit range, where a plain integer conversion would be undefined. Comparing bits
    // also tells -0.0 from 0.0, which == does not.
    const double edges[] = {0.0, -0.0, 0.5, -0.5, 1, -1, 0.9999999999999999, -0.9999999999999999, 1e-300, -1e-300,
                            4503599627370495.5, -4503599627370495.5, 4503599627370496.0, -4503599627370497.0,
                            9.3e18, -9.3e18, 1e300, -1e300, inf, -inf, 8153.99, -22842.01};
    for (double x : edges) {
        SCOPED_TRACE(x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(payroll::detail::INT(x)), std::bit_cast<std::uint64_t>(std::floor(x)));
    }
    EXPECT_TRUE(std::isnan(payroll::detail::INT(std::nan(""))));
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000000; ++i) {
        const double x = std::bit_cast<double>(rng());  // every exponent and sign
        // Random bit patterns seldom land among everyday amounts, so a second value is drawn from
        // that range. The fixed seed makes a failure repeatable.
        const double y = std::uniform_real_distribution<double>(-1e7, 1e7)(rng);
        for (double v : {x, y}) {
            if (std::isnan(v)) continue;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(payroll::detail::INT(v)), std::bit_cast<std::uint64_t>(std::floor(v))) << v;
        }
    }
}

}  // namespace

// Amounts on screen, paper and in Direkt.dat: rounded half up as the figures read in
// decimal, not by their binary neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "format/format.h"
#include "payroll/quick_masks.h"

namespace {

TEST(AmountMask, RoundsHalfUpOnTheDecimalValue) {
    struct Case { double v; int places, decimals; const char* shown; };
    const Case cases[] = {
        {1.725, 7, 2, "      1.73"},      // binary 1.72499999...
        {2.675, 7, 2, "      2.68"},
        {0.125, 7, 2, "      0.13"},      // an exact tie
        {-0.125, 7, 2, "     -0.13"},
        {4.995, 7, 2, "      5.00"},      // flat wage tax of 33.30 DM
        {2364.6299999999997, 7, 2, "   2364.63"},
        {9999.995, 7, 2, "  10000.00"},    // carry into a new digit
        {0.004, 7, 2, "      0.00"},
        {9999999.996, 7, 2, "%10000000.00"}, // the carry overflows the mask
        {9.96, 2, 1, "10.0"},
        {0.05, 2, 1, " 0.1"},
        {2.5, 1, 0, "3"},
        {123456789012.0, 12, 0, "123456789012"},
        {1e-300, 7, 2, "      0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(brixo95::mask(c.v, c.places, c.decimals), c.shown) << c.v;
}

// Zero carries no sign in any mask, whether it is -0.0 or a negative value that rounds to
// zero; paper and screen alike.
TEST(AmountMask, ZeroShowsWithoutASign) {
    struct Case { double v; int places, decimals; const char* shown; };
    const Case cases[] = {
        {-0.0, 7, 2, "      0.00"}, {-0.004, 7, 2, "      0.00"}, {-1e-12, 7, 2, "      0.00"},
        {-0.0, 1, 0, "0"},          {-0.4, 2, 0, " 0"},           {-0.04, 2, 1, " 0.0"},
        {-0.0, 13, 0, "            0"}, {-0.005, 7, 2, "     -0.01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brixo95::mask(c.v, c.places, c.decimals), c.shown) << c.v;
        EXPECT_EQ(format::screen_mask(c.v, c.places, c.decimals), c.shown) << c.v;
    }
    EXPECT_EQ(format::general_number(-0.0), " 0 ");
}

// On screen a value never leaves its field: a fitting value is the paper text, anything
// too wide or not a number fills the field with stars.
TEST(AmountMask, OnScreenAnOverflowFillsTheFieldWithStars) {
    struct Case { double v; int places, decimals; const char* screen; const char* paper; };
    const Case cases[] = {
        {9999999.99, 7, 2, "9999999.99", "9999999.99"},
        {19999999.98, 7, 2, "**********", "%19999999.98"},
        {9999999.996, 7, 2, "**********", "%10000000.00"},
        {-999999.99, 7, 2, "-999999.99", "-999999.99"},
        {-1000000, 7, 2, "**********", "%-1000000.00"},
        {999999999.995, 9, 2, "************", "%1000000000.00"},
        {-999999.999, 7, 2, "**********", "%-1000000.00"},
        {10, 1, 0, "*", "%10"},
        {1e308, 7, 2, "**********", nullptr},
        {INFINITY, 7, 2, "**********", nullptr},
        {-INFINITY, 4, 2, "*******", nullptr},
        {NAN, 3, 2, "******", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format::screen_mask(c.v, c.places, c.decimals), c.screen) << c.v;
        if (c.paper) {
            EXPECT_EQ(brixo95::mask(c.v, c.places, c.decimals), c.paper) << c.v;
        }
    }
}

// The quick way the amounts are written, against the way by sixteen decimal digits:
// the same text for every value, ties, huge values and -0.0 included.
TEST(AmountMask, TheQuickWayWritesWhatTheDigitsWrite) {
    std::vector<double> values = {0,      0.004,   0.005,    0.015,  1.725,   2.675,   4000.65, 720.5,
                                  -98.85, -0.001,  -0.0,     0.5,    9.995,   1e6,     9999999.99,
                                  12345678.9, -1234567.5, 1e15, 5616, 11339, 123456789012.0};
    std::mt19937_64 rng(1995);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) {
        const double v = any(rng);
        values.push_back(v);
        values.push_back(std::floor(100 * v) / 100);   // pfennig amounts, as taxes are
        values.push_back(std::floor(v) + 0.005);       // ties of the last place
        values.push_back(4.65 + 4.5 * std::floor(v / 40));  // bracket bounds
    }
    for (double v : values) {
        for (auto [places, decimals] : {std::pair{7, 2}, std::pair{13, 0}, std::pair{12, 0}, std::pair{3, 2}}) {
            std::string got = "x";
            brixo95::append_mask(got, v, places, decimals);
            EXPECT_EQ(got, "x" + brixo95::mask_from_digits(v, places, decimals)) << v << " " << places << "." << decimals;
        }
    }
}

}  // namespace

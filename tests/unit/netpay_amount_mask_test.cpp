// Amounts on screen, paper and in Direkt.dat: rounded half up as the figures read in
// decimal, not by their binary neighbours.
#include <gtest/gtest.h>

#include "screen/format.h"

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
    for (const Case& c : cases) EXPECT_EQ(fmt::mask(c.v, c.places, c.decimals), c.shown) << c.v;
}

}  // namespace

// The heading of a result sheet as the heading field holds it, and why it cannot be held.
#include <gtest/gtest.h>

#include "netpay/sheet_heading.h"

namespace {

using netpay::HeadingFault;

TEST(SheetHeading, TakesWhatTheFieldHoldsAndNamesTheFirstRuleBroken) {
    const std::string x47(47, 'x');
    const struct {
        std::string utf8;
        HeadingFault fault;
        std::string cp437;
    } cases[] = {
        {"", HeadingFault::none, ""},
        {"Lohn M\xC3\xA4rz", HeadingFault::none, "Lohn\xFFM\x84rz"},  // the blank as 255
        {"   ", HeadingFault::none, "\xFF\xFF\xFF"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x90 \xC2\xBD", HeadingFault::none, "Gr\x81\xE1" "e\xFF\xCD\xFF\xAB"},
        {"Frage?", HeadingFault::none, "Frage?"},
        {"a\xC2\xA0" "b", HeadingFault::none, "a\xFF" "b"},  // the no-break space is 255 itself
        {x47, HeadingFault::none, x47},
        {x47 + "x", HeadingFault::too_long, ""},
        {std::string(46, 'x') + "\xC3\xA4", HeadingFault::none, std::string(46, 'x') + "\x84"},  // characters, not bytes
        {std::string(47, 'x') + "\xC3\xA4", HeadingFault::too_long, ""},
        {"Tab\there", HeadingFault::control_character, ""},
        {std::string("a\0b", 3), HeadingFault::control_character, ""},
        {"a\x7F", HeadingFault::control_character, ""},
        {"\x1B" "E" + std::string(60, 'x'), HeadingFault::control_character, ""},  // before the length
        {"5 \xE2\x82\xAC", HeadingFault::not_in_code_page, ""},                     // the euro sign
        {"\xE2\x98\xBA", HeadingFault::not_in_code_page, ""},  // the screen's glyph of byte 1
        {"\xE2\x8C\x82", HeadingFault::not_in_code_page, ""},  // ... and of 127
        {"\xC3", HeadingFault::not_in_code_page, ""},          // broken UTF-8
        {"\xC1\x81", HeadingFault::not_in_code_page, ""},      // an overlong "A"
        {"\xFF", HeadingFault::not_in_code_page, ""},
        {std::string(60, 'x') + "\xE2\x82\xAC", HeadingFault::not_in_code_page, ""},  // before the length
    };
    for (const auto& c : cases) {
        const netpay::SheetHeading h = netpay::sheet_heading(c.utf8);
        EXPECT_EQ(h.fault, c.fault) << c.utf8;
        EXPECT_EQ(h.cp437, c.cp437) << c.utf8;
    }
}

}  // namespace

// The API's query parser, by the rules a request target's query follows: '+' and %XX
// decoded in names and values, a % without two hex digits kept, the fragment dropped,
// empty pairs skipped, the first of a name given twice kept; and the flags it takes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "web/query.h"

namespace {

struct QueryCase {
    const char* target;
    web::Query expected;
};

const QueryCase kQueries[] = {
    {"/api/v1/table", {}},
    {"/api/v1/table?", {}},
    {"/p?a=1+2", {{"a", "1 2"}}},                       // '+' is a blank
    {"/p?a=+1+", {{"a", " 1 "}}},                       // blanks kept: the endpoint trims
    {"/p?a=%41", {{"a", "A"}}},                         // %XX at the very end
    {"/p?a=%4", {{"a", "%4"}}},                         // one digit short at the end
    {"/p?a=%", {{"a", "%"}}},
    {"/p?a=%zz1", {{"a", "%zz1"}}},                     // no hex digits
    {"/p?a=%2b%2B", {{"a", "++"}}},                     // either case; a decoded '+' stays one
    {"/p?a=%26b%3D1", {{"a", "&b=1"}}},                 // decoded after the split
    {"/p?%61=1", {{"a", "1"}}},                         // the name decoded too
    {"/p?a=1#b=2", {{"a", "1"}}},                       // the fragment dropped
    {"/p?a=1&b=2#", {{"a", "1"}, {"b", "2"}}},
    {"/p?a=1&a=2", {{"a", "1"}}},                       // the first of a name given twice
    {"/p?&&a=1&", {{"a", "1"}}},                        // empty pairs are none
    {"/p?a", {{"a", ""}}},                              // a name alone has an empty value
    {"/p?a=&b", {{"a", ""}, {"b", ""}}},
    {"/p?a=1=2", {{"a", "1=2"}}},                       // the first '=' splits
    {"/p?=1", {{"", "1"}}},
};

TEST(WebQuery, TargetsAsTheRulesRead) {
    for (const QueryCase& c : kQueries) EXPECT_EQ(web::query_of(c.target), c.expected) << c.target;
}

TEST(WebQuery, PathIsTheTargetBeforeTheQuery) {
    EXPECT_EQ(web::path_of("/api/v1/table?table=1"), "/api/v1/table");
    EXPECT_EQ(web::path_of("/api/v1/table"), "/api/v1/table");
    EXPECT_EQ(web::path_of("/?"), "/");
}

TEST(WebQuery, ValueOfTheFirstPairOfAName) {
    const web::Query q = web::query_of("/p?a=1&b=&a=2");
    EXPECT_EQ(web::query_value(q, "a"), "1");
    EXPECT_EQ(web::query_value(q, "b"), "");
    EXPECT_EQ(web::query_value(q, "c"), std::nullopt);
}

TEST(WebQuery, FlagsAreZeroOrOne) {
    const struct {
        std::optional<std::string> given;
        std::optional<bool> read;
    } kFlags[] = {
        {std::nullopt, false}, {"", false},          {"0", false},          {"1", true},
        {"true", std::nullopt}, {"false", std::nullopt}, {" 1", std::nullopt}, {"01", std::nullopt},
        {"1 ", std::nullopt},  {"2", std::nullopt},
    };
    for (const auto& f : kFlags) EXPECT_EQ(web::flag_value(f.given), f.read) << f.given.value_or("(absent)");
}

}  // namespace

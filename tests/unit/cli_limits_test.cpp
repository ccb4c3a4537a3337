// The command line's limits, each at its bound (taken) and one past it (refused): the
// table's FROM and TO, the PDF's lines per page.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace {

// Runs table and pdf with values at and just past their limits. Each entry holds the arguments
// under test, the expected status and a part of the refusal; the loop adds the files the command
// needs. An accepted value must give status 0 and some standard output, a refused one status 2 and
// a message naming the argument and its bound.
TEST_F(CliFixture, EachLimitTakesItsBoundAndRefusesOneMore) {
    const std::string print_file = (dir / "LPT1.PRN").string();
    write_file(print_file, "Zeile\r\n");
    // One hundredth above the bound, so a check that rounded to whole marks would let it through.
    const std::string top = "9000000", past = "9000000.01";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* refusal;  // part of standard error
    } cases[] = {
        {{"table", "1", top, top}, 0, ""},
        {{"table", "1", past, past}, 2, "FROM: \"9000000.01\" is above 9000000"},
        {{"table", "4", "8999990", top}, 0, ""},
        {{"table", "4", "8999990", past}, 2, "TO: \"9000000.01\" is above 9000000"},
        {{"table", "10", top, top}, 0, ""},
        {{"table", "10", "0", past}, 2, "TO: \"9000000.01\" is above 9000000"},
        {{"pdf", "--form-lines", "1"}, 0, ""},
        {{"pdf", "--form-lines", "0"}, 2, "--form-lines: Value 0 not in range 1 to 127"},
        {{"pdf", "--form-lines", "127"}, 0, ""},
        {{"pdf", "--form-lines", "128"}, 2, "--form-lines: Value 128 not in range 1 to 127"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Added here so that the entries above show just the values being tried.
        if (args[0] == "table") args.insert(args.end(), {"--stamm", stamm});
        if (args[0] == "pdf") args.insert(args.end(), {print_file, "-o", (dir / "out.pdf").string()});
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_FALSE(r.out.empty());
        } else {
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        }
    }
}

}  // namespace

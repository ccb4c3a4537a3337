// brixo95 calc against the net pay form: the same cases typed into the form and printed
// on its result sheet give the same amounts, pfennig for pfennig.
#include <gtest/gtest.h>

#include <random>

#include "cli/case_rows.h"
#include "cli/entry.h"
#include "cli_support.h"
#include "netpay_support.h"

namespace {

// The inputs in the form's order, as typed (an empty text: Enter on the untouched field).
const char* const kColumns[] = {"direction",       "pay_period_table",   "period_count",         "table_kind",
                                "fund_choice",     "pension_insured",    "unemployment_insured", "care_insured",
                                "church_taxable",  "age_relief",         "tax_class",            "child_allowances",
                                "tax_free_allowance", "pension_payments", "gross_wage",          "taxable_wage",
                                "insurable_wage",  "deduction_or_addition"};
constexpr std::size_t kFields = std::size(kColumns);

using Case = std::array<std::string, kFields>;

// Varied accepted cases: every pay period, table kind, fund, class and liability, wages
// with a decimal point or comma, and now and then a wage of its own for tax or insurance.
std::vector<Case> varied_cases(int count) {
    std::mt19937 rng(1995);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto amount = [&](int max_dm) {
        std::string s = std::to_string(pick(max_dm)) + (pick(2) ? "," : ".") + std::to_string(10 + pick(90));
        return pick(4) == 0 ? s.substr(0, s.size() - 3) : s;  // some whole amounts
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i) {
        Case c;
        const bool net_to_gross = pick(5) == 0;
        const int period = pick(5);
        const int max_wage = period == 4 ? 200000 : period == 2 ? 700 : period == 3 ? 3000 : 16000;
        c[0] = net_to_gross ? "1" : "0";
        c[1] = std::to_string(period);
        c[2] = period == 2 || period == 3 ? std::to_string(pick(8)) : "";
        c[3] = std::to_string(1 + pick(4));
        c[4] = std::to_string(pick(6));
        for (std::size_t k = 5; k <= 9; ++k) c[k] = std::to_string(pick(k == 9 ? 4 : 5) == 0 ? 0 : 1);
        if (c[9] == "1") c[9] = pick(3) == 0 ? "1" : "0";
        c[10] = std::to_string(pick(7));
        const int halves = pick(3) == 0 ? pick(25) : 0;
        c[11] = std::to_string(halves / 2) + (halves % 2 ? ",5" : "");
        c[12] = pick(3) == 0 ? amount(max_wage / 4) : "0";
        c[13] = pick(5) == 0 ? amount(max_wage / 2) : "0";
        c[14] = amount(max_wage);
        if (!net_to_gross) {
            c[15] = pick(4) == 0 ? amount(max_wage) : "";
            c[16] = pick(4) == 0 ? amount(max_wage) : "";
        }
        c[17] = pick(3) == 0 ? (pick(2) ? "-" : "") + amount(500) : "0";
        cases.push_back(c);
    }
    return cases;
}

struct CalcMatchesTheSheet : NetPayScreen {
    // Types the case into the form from its first field and prints its sheet.
    void type_and_print(const Case& c, bool matches) {
        for (std::size_t k = 1; k < kFields; ++k) {
            if (k == 2 && c[1] != "2" && c[1] != "3") continue;  // the form asks no count
            if ((k == 15 || k == 16) && c[0] == "1") continue;  // nor these in net to gross
            if (c[k].empty()) enter();
            else entry(c[k]);
        }
        if (matches) {
            con.push('D');
            enter();  // the heading as it is
            con.push(key::Esc);
        } else {
            con.push(key::Enter);  // the search's message
            con.push(key::Esc);    // out of the wage field
        }
        open(c[0] != "0" ? kNetToGross : kGrossToNet);
    }
};

std::string amount_at(const std::string& line) { return line.size() < 78 ? "?" : cli::trimmed(line.substr(68, 10)); }

TEST_F(CalcMatchesTheSheet, ForAFewHundredVariedCases) {
    const std::vector<Case> cases = varied_cases(300);
    std::string csv;
    for (std::size_t k = 0; k < kFields; ++k) csv += std::string(k ? "," : "") + kColumns[k];
    csv += "\n";
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < kFields; ++k) csv += (k ? "," : "") + ("\"" + c[k] + "\"");
        csv += "\n";
    }
    write_file(dir / "calc.dat", kShippedStamm);
    const CliRun run = run_cli({"calc", "--stamm", (dir / "calc.dat").string()}, csv);
    const std::vector<Record> rows = csv_records(run.out);
    ASSERT_EQ(rows.size(), cases.size()) << run.err;

    int printed = 0, searches = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Record& row = rows[i];
        const bool matches = row.at("error").empty();
        // Only a search may fail, and then the form says so too.
        ASSERT_TRUE(matches || row.at("error").find("no gross wage gives") != std::string::npos) << row.at("error");
        std::filesystem::remove(dir / "LPT1.PRN");
        type_and_print(cases[i], matches);
        if (!matches) {
            ASSERT_GE(con.at_keys.size(), 2u);
            const VideoMemory& at_message = con.at_keys[con.at_keys.size() - 2];
            std::string hint;
            for (int col = 4; col < 28; ++col) hint += static_cast<char>(at_message.at(21, col).ch);
            EXPECT_EQ(hint, "Kein Bruttolohn gefunden") << "case " << i;
            continue;
        }
        const std::vector<std::string> sheet = crlf_lines(read_file(dir / "LPT1.PRN"));
        std::size_t top = 0;
        while (top < sheet.size() && sheet[top].rfind("Steuertabelle    : ", 0) != 0) ++top;
        ASSERT_LT(top + 13, sheet.size()) << "no sheet for case " << i;
        // Lines 8 to 15 of the sheet carry the deductions, 17 the net wage, 20 the payout.
        const std::size_t lines[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 13};
        for (std::size_t k = 0; k < std::size(lines); ++k)
            EXPECT_EQ(row.at(brixo95::result_fields()[k].name), amount_at(sheet[top + lines[k]]))
                << "case " << i << " " << brixo95::result_fields()[k].name;
        if (cases[i][0] == "1") {
            EXPECT_EQ(row.at("found_gross"), amount_at(sheet[top])) << "case " << i;
            ++searches;
        }
        ++printed;
    }
    EXPECT_GT(printed, 250);
    EXPECT_GT(searches, 30);
}

}  // namespace

// The library's own face: typed and named calculation, its refusals, the settings reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "payroll/brixo95.h"
#include "payroll/form_case.h"
#include "payroll_test_master_data.h"

namespace {

using brixo95::InputError;

// Sets class and wage alone, so taxable and insurable wage count as not given and follow the gross
// wage, and the direction stays gross to net.
brixo95::Inputs monthly_class_i(double wage) {
    brixo95::Inputs in;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = wage;
    return in;
}

// The field an InputError names and its message, or "" when the call went through.
template <class F>
std::pair<std::string, std::string> refusal_of(F&& call) {
    // Only an InputError becomes the pair; another exception passes through and fails the test. A
    // call that goes through yields two empty strings, so comparing with a field name also fails
    // when the expected refusal never comes.
    try {
        call();
    } catch (const InputError& e) {
        return {e.field(), e.message()};
    }
    return {"", ""};
}

TEST(CoreApi, TheFourThousandMarkCaseByName) {
    // The deductions add up to 1635.37, and 4000 less that is the net wage of 2364.63. Fractions
    // are cut: 7.5 % of 720.50 is 54.0375 and stands as 54.03.
    const auto out = brixo95::calculate_named(payroll_test_master_data(), {{"tax_class", "1"}, {"gross_wage", "4000"}});
    const std::map<std::string, std::string> expected = {
        {"wage_tax", "720.50"},           {"solidarity_surcharge", "54.03"},     {"church_tax", "64.84"},
        {"health_contribution", "268.00"}, {"pension_contribution", "372.00"},   {"unemployment_contribution", "130.00"},
        {"care_contribution", "20.00"},   {"chamber_contribution", "6.00"},      {"net_wage", "2364.63"},
        {"payout", "2364.63"}};
    // Compares the whole map, so a column too many fails like a wrong amount. As no direction was
    // passed, found_gross and trials must be absent.
    EXPECT_EQ(out, expected);
}

TEST(CoreApi, NetToGrossByNameGivesTheFoundGrossAndTrials) {
    const auto out = brixo95::calculate_named(payroll_test_master_data(),
                                              {{"direction", "1"}, {"tax_class", "1"}, {"gross_wage", "2000"}});
    EXPECT_EQ(out.at("found_gross"), "3236.20");
    EXPECT_EQ(out.at("trials"), "20");
    EXPECT_EQ(out.at("net_wage"), "2000.00");
    // With the direction column but gross to net, the search's columns are empty as in calc.
    const auto plain = brixo95::calculate_named(payroll_test_master_data(),
                                                {{"direction", "0"}, {"tax_class", "1"}, {"gross_wage", "4000"}});
    // at() throws for a missing key, so passing a direction, even 0, must create both columns and
    // leave them empty.
    EXPECT_EQ(plain.at("found_gross"), "");
    EXPECT_EQ(plain.at("trials"), "");
}

TEST(CoreApi, NamedRefusalsNameTheFieldWithCalcsMessage) {
    const brixo95::Settings s = payroll_test_master_data();
    // The wage 1234567.8901 has 12 characters, one more than the field takes, and a blank counts
    // as no value just as "" does. The last row is well formed and is refused only after the
    // search has run.
    struct Bad {
        std::map<std::string, std::string> inputs;
        const char* field;
        const char* message;
    } cases[] = {
        {{{"gross_wage", "4000"}}, "tax_class", "no value given (every case needs one)"},
        {{{"tax_class", ""}, {"gross_wage", "4000"}}, "tax_class", "no value given (every case needs one)"},
        {{{"tax_class", "1"}, {"gross_wage", " "}}, "gross_wage", "no value given (every case needs one)"},
        {{{"tax_class", "7"}, {"gross_wage", "4000"}}, "tax_class", "\"7\" is not accepted (0 to 6)"},
        {{{"tax_class", "1"}, {"gross_wage", "1234567.8901"}}, "gross_wage",
         "\"1234567.8901\" is longer than the form's field of 11 characters"},
        {{{"tax_class", "1"}, {"gross_wage", "4000"}, {"child_allowances", "0.25"}}, "child_allowances",
         "\"0.25\" is not accepted (0 to 12 in steps of 0.5)"},
        {{{"tax_class", "1"}, {"gross_wage", "4000"}, {"direction", "2"}}, "direction",
         "\"2\" is not accepted (0 gross to net, 1 net to gross)"},
        {{{"tax_class", "1"}, {"gross_wage", "4000"}, {"gross_wag", "1"}}, "gross_wag",
         "is no input of a case (tax_class, gross_wage, ...)"},
        {{{"tax_class", "1"}, {"gross_wage", "-50"}, {"direction", "1"}}, "gross_wage",
         "no gross wage gives the net wage -50.00 (the search gave up after"},
    };
    for (const Bad& b : cases) {
        const auto [field, message] = refusal_of([&] { brixo95::calculate_named(s, b.inputs); });
        EXPECT_EQ(field, b.field) << b.message;
        // rfind from position 0 can match only at the start, so this is a prefix test. It lets the
        // table leave off endings such as the text after "gave up after".
        EXPECT_EQ(message.rfind(b.message, 0), 0u) << message;
    }
}

TEST(CoreApi, TypedInputsAreCheckedAsTheFormChecksThem) {
    const brixo95::Settings s = payroll_test_master_data();
    brixo95::Inputs no_class;
    no_class.gross_wage = 4000;
    EXPECT_EQ(refusal_of([&] { brixo95::calculate(no_class, s); }).first, "tax_class");
    brixo95::Inputs no_wage;
    no_wage.tax_class = brixo95::TaxClass::I;
    EXPECT_EQ(refusal_of([&] { brixo95::calculate(no_wage, s); }).first, "gross_wage");
    brixo95::Inputs seven = monthly_class_i(4000);
    // A scoped enum can hold a number without an enumerator, so the type alone does not keep 7
    // out. The refusal must read like the one for the text "7" in the named call.
    seven.tax_class = static_cast<brixo95::TaxClass>(7);
    EXPECT_EQ(refusal_of([&] { brixo95::calculate(seven, s); }),
              (std::pair<std::string, std::string>{"tax_class", "\"7\" is not accepted (0 to 6)"}));
    brixo95::Inputs too_high = monthly_class_i(4000);
    too_high.taxable_wage = 20000000.01;
    EXPECT_EQ(refusal_of([&] { brixo95::calculate(too_high, s); }).first, "taxable_wage");
}

TEST(CoreApi, WagesNotGivenTakeOverTheOneAbove) {
    const brixo95::Settings s = payroll_test_master_data();
    const brixo95::Result r = brixo95::calculate(monthly_class_i(4000), s);
    EXPECT_EQ(brixo95::sheet_amount(r.wage_tax), "720.50");
    EXPECT_EQ(brixo95::sheet_amount(r.net_wage), "2364.63");
    // A taxable wage given is what the insurable wage takes over.
    brixo95::Inputs in = monthly_class_i(4000);
    // Breaks the chain from gross to taxable to insurable wage in the middle: had the insurable
    // wage followed the gross 4000, the pension contribution would be 372.00 again.
    in.taxable_wage = 3000;
    const brixo95::Result split = brixo95::calculate(in, s);
    EXPECT_EQ(split.insurable_wage, 3000);
    EXPECT_EQ(brixo95::sheet_amount(split.pension_contribution), "279.00");  // 9.3 % of 3000
}

TEST(CoreApi, TheSearchReportsEveryTrialAndItsLastWages) {
    brixo95::Inputs in = monthly_class_i(2000);
    in.direction = brixo95::Direction::net_to_gross;
    std::vector<double> trial_gross;
    const brixo95::Result r = brixo95::calculate(in, payroll_test_master_data(),
                                                 [&](const brixo95::Result& t) { trial_gross.push_back(t.gross_wage); });
    EXPECT_EQ(r.end, brixo95::End::matched);
    // Must stop the test on a mismatch, since front() and back() below are undefined on an empty
    // vector.
    ASSERT_EQ(trial_gross.size(), 20u);
    EXPECT_EQ(trial_gross.front(), 3000);  // 1.5 times the wanted net
    // The search ends on the trial that matched. Taxable and insurable wage were not given and
    // follow that trial's gross, not the 2000 asked for.
    EXPECT_EQ(r.found_gross, trial_gross.back());
    EXPECT_EQ(r.taxable_wage, trial_gross.back());
    EXPECT_EQ(r.insurable_wage, trial_gross.back());

    // Into the form's record: the wanted net stays in gross_wage.
    payroll::PayrollCase form = brixo95::case_of(in);
    brixo95::take_result(form, r);
    EXPECT_EQ(form.gross_wage, 2000);
    EXPECT_EQ(form.found_gross, r.found_gross);
    EXPECT_EQ(form.taxable_wage, r.taxable_wage);
}

TEST(CoreApi, IncomeTaxRefusesWhatTheIncomeFieldRefuses) {
    EXPECT_EQ(brixo95::income_tax(20000.0).tax, 2943);
    // Splitting doubles the tax on half the income, so 22168 is twice 11084, the tax on 50000.
    EXPECT_EQ(brixo95::income_tax(100000.0, brixo95::Tariff::splittingtabelle).tax, 22168);
    // Written out, 1e12 has 13 digits against the 9 allowed, and the message quotes it without an
    // exponent.
    const auto [field, message] = refusal_of([] { brixo95::income_tax(1e12); });
    EXPECT_EQ(field, "income");
    EXPECT_EQ(message, "\"1000000000000\" has more than 9 places before the point (a minus sign counts as one)");
    EXPECT_EQ(refusal_of([] { brixo95::income_tax(std::string_view("")); }).second, "\"\" is no income");
}

TEST(CoreApi, TheDirektversicherungComparisonWithoutAScreen) {
    brixo95::Settings s = payroll_test_master_data();
    s.flat_church_tax_rate = 7;
    const brixo95::Inputs in = monthly_class_i(4000);
    // The last argument says whether the contribution is liable to social insurance. With false,
    // the 200 comes off the insurable wage too; with true, pension stays at 9.3 % of 4000, which
    // is 372.00.
    const brixo95::DirectInsurance free = brixo95::compare_direct_insurance(in, s, 200, false);
    EXPECT_EQ(brixo95::sheet_amount(free.without.net_wage), "2364.63");
    EXPECT_EQ(free.with.gross_wage, 3800);
    EXPECT_EQ(brixo95::sheet_amount(free.with.pension_contribution), "353.40");  // 9.3 % of 3800
    // 15 % of 200 is 30.00, 7.5 % of it 2.25, 7 % church tax on it 2.10.
    EXPECT_EQ(brixo95::sheet_amount(free.savings.flat_taxes), "34.35");
    EXPECT_EQ(free.savings.effective_cost(), free.savings.payout_difference + free.savings.flat_taxes);
    // Liable to social insurance: the insurable wage stays.
    const brixo95::DirectInsurance liable = brixo95::compare_direct_insurance(in, s, 200, true);
    EXPECT_EQ(brixo95::sheet_amount(liable.with.pension_contribution), "372.00");
    const brixo95::DirectInsurance none = brixo95::compare_direct_insurance(in, s, 0, false);
    EXPECT_EQ(none.savings.tax_advantage, 0);
    EXPECT_EQ(none.savings.effective_cost(), 0);

    // 4000.01 is one Pfennig above the gross wage the contribution comes out of; the refusal names
    // the contribution, not the wage.
    for (double refused : {4200.01, -1.0, 4000.01})
        EXPECT_EQ(refusal_of([&] { brixo95::compare_direct_insurance(in, s, refused, false); }).first,
                  "direct_insurance_contribution")
            << refused;
    // The comparison starts from a known gross wage, so a net to gross case is refused by its
    // direction although the other inputs are those accepted above.
    brixo95::Inputs searched = in;
    searched.direction = brixo95::Direction::net_to_gross;
    EXPECT_EQ(refusal_of([&] { brixo95::compare_direct_insurance(searched, s, 200, false); }).first, "direction");
}

TEST(CoreApi, ReadSettingsGivesTheFileOrTheReason) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("core_api_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the semicolon, which flushes and closes the file before
    // read_settings opens it. Binary mode leaves the line ends as they are.
    std::ofstream(dir / "Stamm.dat", std::ios::binary) << brixo95::settings_file_bytes(payroll_test_master_data());
    const brixo95::Settings s = brixo95::read_settings(dir / "Stamm.dat");
    EXPECT_EQ(s.fund_rate[0], 13.4);
    EXPECT_EQ(s.chamber_max, 20);
    std::ofstream(dir / "short.dat", std::ios::binary) << "\"AOK\",13.4\r\n";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // throw expected below also shows that read_settings does not wait on it.
    ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    for (const char* name : {"missing.dat", "short.dat", "fifo.dat"})
        EXPECT_THROW(brixo95::read_settings(dir / name), brixo95::Error) << name;
    std::filesystem::remove_all(dir);
}

}  // namespace

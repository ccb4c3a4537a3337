// Under a German locale (decimal comma) every number in files, forms, printouts and on the
// command line is read and written exactly as under "C". The locale comes from LOCPATH,
// where the build makes de_DE.UTF-8.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli_support.h"
#include "format/format.h"
#include "key_script.h"
#include "masterdata/master_data_file.h"
#include "masterdata/master_data_screens.h"
#include "netpay_support.h"
#include "payroll/number_text.h"
#include "payroll/quick_masks.h"
#include "platform/terminal_parts.h"
#include "screen/flow.h"
#include "shell/shell.h"

namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// The whole C library locale German for as long as it lives, "C" again afterwards.
struct GermanLocale {
    bool on = std::setlocale(LC_ALL, kGerman) != nullptr;
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
};

#define REQUIRE_GERMAN(locale) \
    if (!(locale).on) GTEST_SKIP() << "no " << kGerman << " locale (LOCPATH=" << getenv_or_empty("LOCPATH") << ")"

std::string getenv_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(GermanLocale, NumberTextsAreTheCLocalesOnes) {
    // Each value through every form; the figures chosen for the different ways the forms
    // take: below 1, a rounding tie that needs the sixteen digits, -0, too wide for a mask,
    // beyond the settings' plain form.
    const double values[] = {13.4, .15, -1.5, 1.725, -0.0, 0.0, 123456789.125, 1e20, 2.5e-20, 1e300};
    auto forms = [&] {
        std::vector<std::string> out;
        for (double v : values) {
            out.push_back(brixo95::plain_number(v));
            out.push_back(brixo95::settings_number(v));
            out.push_back(format::general_number(v));
            out.push_back(brixo95::mask(v, 7, 2));
            out.push_back(format::screen_mask(v, 3, 2));
            out.push_back(brixo95::mask_digits(v, 2));
            out.push_back(brixo95::mask_from_digits(v, 6, 3));
            out.push_back(payroll::general_text(v, 10));
            out.push_back(payroll::fixed_text(v, 1));
        }
        return out;
    };
    const std::vector<std::string> in_c = forms();
    GermanLocale german;
    REQUIRE_GERMAN(german);
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');  // the locale really has a comma
    EXPECT_EQ(forms(), in_c);
    for (const std::string& s : in_c) EXPECT_EQ(s.find(','), std::string::npos) << s;

    EXPECT_EQ(payroll::decimal_value("13.4"), 13.4);
    EXPECT_EQ(payroll::decimal_value(".15"), .15);
    EXPECT_EQ(payroll::decimal_value("-2.5e3"), -2500.0);
    for (const char* refused : {"13,4", "13.4x", "", "1e400", "1e-310", "inf", "nan", "+1"})
        EXPECT_EQ(payroll::decimal_value(refused), std::nullopt) << refused;
}

TEST(GermanLocale, SettingsFileReadsAndSavesTheSameBytes) {
    GermanLocale german;
    REQUIRE_GERMAN(german);
    const std::optional<payroll::MasterData> m = masterdata::parse_master_data(kShippedStamm);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fund_rate[0], 13.4);
    EXPECT_EQ(m->chamber_rate, .15);
    EXPECT_EQ(masterdata::format_master_data(*m), kShippedStamm);
    const std::string odd = "\"A\",1.5E1,\"B\",2D-1,\"C\",-0.5,\"D\",4,\"E\",5,1\r\n9,7,.15,1000,20,1,0\r\n";
    const std::optional<payroll::MasterData> o = masterdata::parse_master_data(odd);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->fund_rate[0], 15.0);
    EXPECT_EQ(o->fund_rate[1], .2);
    EXPECT_EQ(o->fund_rate[2], -.5);
}

// The screens: the 4000 DM case gives the figures of the C locale, on screen and on paper.
struct GermanNetPay : GermanLocale, NetPayScreen {};

TEST_F(GermanNetPay, TheMonthlyCaseShowsTheCLocalesFigures) {
    REQUIRE_GERMAN(*this);
    case_4000();
    EXPECT_TRUE(open(kGrossToNet).waiting);
    EXPECT_EQ(row(8, 41, 38), "- Krankenversicherung......     268.00");
    EXPECT_EQ(row(12, 41, 38), "- Arbeitskammer............       6.00");
    EXPECT_EQ(row(14, 41, 38), "  NETTOLOHN                    2364.63");
}

TEST(GermanLocale, TheSettingsScreensSaveTheSameBytes) {
    GermanLocale german;
    REQUIRE_GERMAN(german);
    ScratchFolder scratch;
    write_file(scratch.dir / "Stamm.dat", kShippedStamm);
    HeadlessConsole con;
    program::Program p(con, scratch.dir);
    shell::start_up(p);
    shell::draw_main_menu(p);
    // Every field left as it is, through the three pages, and saved with j.
    con.push(keys(times(10, "{Enter}") + "w" + times(6, "{Enter}") + "w{Enter}{Enter}wj"));
    EXPECT_EQ(masterdata::run_master_data_screens(p), ui::Entry::MainMenuTop);
    EXPECT_EQ(read_file(scratch.dir / "Stamm.dat"), kShippedStamm);
}

TEST(GermanLocale, CalcGivesTheCLocalesOutput) {
    ScratchFolder scratch;
    write_file(scratch.dir / "Stamm.dat", kShippedStamm);
    const std::vector<std::string> args{"calc", "--stamm", (scratch.dir / "Stamm.dat").string()};
    const std::string input = "tax_class,gross_wage,child_allowances\n1,4000,0\n3,5123.45,1.5\n";
    const CliRun in_c = run_cli(args, input);
    ASSERT_EQ(in_c.status, 0) << in_c.err;
    GermanLocale german;
    REQUIRE_GERMAN(german);
    const CliRun in_german = run_cli(args, input);
    EXPECT_EQ(in_german.status, 0) << in_german.err;
    EXPECT_EQ(in_german.out, in_c.out);
    const std::vector<Record> rows = csv_records(in_german.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("net_wage"), "2364.63");
}

// An environment variable set or unset for as long as it lives.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value) ::setenv(n, value, 1);
        else ::unsetenv(n);
    }
    ~EnvVar() {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

// The terminal takes only the character set from the environment.
TEST(GermanLocale, TheTerminalTakesOnlyTheCharacterSet) {
    GermanLocale restore;
    REQUIRE_GERMAN(restore);
    std::setlocale(LC_ALL, "C");
    const EnvVar lang("LANG", kGerman), all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr);
    terminal::choose_locale();
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace

// brixo95 income-tax: the yearly income tax of taxable incomes, as the income tax screen
// computes and shows it.
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/entry.h"
#include "cli/records.h"
#include "cli/table_output.h"
#include "payroll/payroll.h"

namespace cli {

namespace {

struct IncomeTaxOptions {
    std::vector<std::string> incomes;
    bool splitting = false;
    std::string format = "csv";
};

// The screen's income field.
constexpr payroll::EntryLimits kIncomeField{13, 9};

void run_income_tax(Io& io, const IncomeTaxOptions& o) {
    std::string text;
    const bool refused = write_income_tax(text, o.incomes, o.splitting, format_named(o.format));
    io.status = refused ? status_refused : status_ok;
    write_output(io.out, text);
    if (!io.out.flush()) throw Failure("the output cannot be written");
    io.ran = true;
}

}  // namespace

bool write_income_tax(std::string& text, const std::vector<std::string>& incomes, bool splitting, Format format) {
    const double tax_class = splitting ? 3 : 1;
    RecordWriter writer({"income", "tax", "solidarity_surcharge", "rate", "error"}, format);
    writer.header(text);
    bool refused = false;
    for (const std::string& given : incomes) {
        const Entry e = read_entry(given, kIncomeField);
        if (!e.given || !e.error.empty()) {
            writer.record(text, {given, std::nullopt, std::nullopt, std::nullopt,
                                 "income: " + (e.given ? e.error : in_quotes(given) + " is no income")});
            refused = true;
            continue;
        }
        const double income = e.value;
        const double tax = payroll::tariff_tax(income, tax_class).tax;
        const double surcharge = payroll::solidarity_surcharge_of(tax, tax_class, 4, 0);
        const double rate = income == 0 ? 0 : 100 * (tax + surcharge) / income;
        writer.begin(text);
        for (double v : {income, tax, surcharge, rate}) writer.amount(text, v);
        writer.none(text);
        writer.end(text);
    }
    return refused;
}

void add_income_tax_command(CLI::App& app, Io& io) {
    auto o = std::make_shared<IncomeTaxOptions>();
    CLI::App* cmd = app.add_subcommand("income-tax", "The 1995 income tax of taxable incomes (DM per year)");
    cmd->add_option("INCOME", o->incomes, "Taxable income (zu versteuerndes Einkommen) in DM per year")->required();
    cmd->add_flag("--splitting", o->splitting, "Splittingtabelle (default: Grundtabelle)");
    add_format_option(*cmd, o->format);
    cmd->footer(
        "One line per income: income, tax (income tax), solidarity_surcharge and rate (both\n"
        "together in percent of the income), as the income tax screen shows them; error\n"
        "names an income that is not a number.\n"
        "Example:\n"
        "  brixo95 income-tax --splitting 60000 120000");
    cmd->callback([&io, o] { run_income_tax(io, *o); });
}

}  // namespace cli

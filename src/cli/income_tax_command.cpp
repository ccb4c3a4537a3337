// brixo95 income-tax: the yearly income tax of taxable incomes, as the income tax screen
// computes and shows it.
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/entry.h"
#include "cli/records.h"
#include "cli/table_output.h"
#include "payroll/brixo95.h"

namespace cli {

namespace {

struct IncomeTaxOptions {
    std::vector<std::string> incomes;
    bool splitting = false;
    std::string format = "csv";
};

void run_income_tax(Io& io, const IncomeTaxOptions& o) {
    std::string text;
    const bool refused = write_income_tax(text, o.incomes, o.splitting, format_named(o.format));
    io.status = refused ? status_refused : status_ok;
    write_output(io.out, text);
    if (!io.out.flush()) throw Failure("the output cannot be written");
    io.ran = true;
}

}  // namespace

bool write_income_tax(std::string& text, const std::vector<std::string>& incomes, bool splitting, Format format,
                      std::optional<brixo95::Refusal>* first_refusal) {
    const brixo95::Tariff tariff = splitting ? brixo95::Tariff::splittingtabelle : brixo95::Tariff::grundtabelle;
    RecordWriter writer({brixo95::kIncomeName, "tax", "solidarity_surcharge", "rate", "error"}, format);
    writer.header(text);
    bool refused = false;
    for (const std::string& given : incomes) {
        brixo95::IncomeTax t;
        try {
            t = brixo95::income_tax(std::string_view(given), tariff);
        } catch (const brixo95::InputError& e) {
            writer.record(text, {given, std::nullopt, std::nullopt, std::nullopt, e.what()});
            if (first_refusal && !refused) *first_refusal = e.refusal();
            refused = true;
            continue;
        }
        writer.begin(text);
        for (double v : {t.income, t.tax, t.solidarity_surcharge, t.rate})
            writer.amount(text, v);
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

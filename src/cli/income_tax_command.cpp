// brixo95 income-tax: the yearly income tax of taxable incomes, as the income tax screen
// computes and shows it.
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/commands.h"
#include "records/records.h"
#include "records/messages.h"
#include "records/table_output.h"
#include "records/text_encoding.h"

namespace cli {

namespace {

// Computes all the given incomes in one write_income_tax call, which fills a string and reports
// whether anything was refused. That answer sets the exit status, and the text is written either
// way. With the Excel dialect, CSV text is recoded as a whole just before output.
struct IncomeTaxOptions {
    std::vector<std::string> incomes;
    bool splitting = false;
    std::string format = "csv";
    DialectOptions dialect;
};

void run_income_tax(Io& io, const IncomeTaxOptions& o) {
    std::string text;
    const bool refused = write_income_tax(text, o.incomes, o.splitting, o.dialect.style(format_named(o.format)), nullptr,
                                          o.dialect.reading());
    io.status = refused ? status_refused : status_ok;
    // Only CSV is recoded to cp1252; with --format jsonl the text stays as write_income_tax made
    // it, even when excel is set.
    if (o.dialect.excel && format_named(o.format) == Format::csv) {
        std::string encoded;
        Recoder(Encoding::cp1252, Recoder::from_utf8).append(encoded, text, "the output");
        text = std::move(encoded);
    }
    write_output(io.out, text);
    // Flushing brings out errors still hidden in the buffer. On failure ran stays unset, though
    // status already holds the result of the computation.
    if (!io.out.flush()) throw Failure("the output cannot be written", {});
    io.ran = true;
}

}  // namespace

void add_income_tax_command(CLI::App& app, Io& io) {
    // Shared with the callback because parsing fills these fields only after this function has
    // returned.
    auto o = std::make_shared<IncomeTaxOptions>();
    CLI::App* cmd = app.add_subcommand("income-tax", "The 1995 income tax of taxable incomes (DM per year)");
    cmd->add_option("INCOME", o->incomes, "Taxable income (zu versteuerndes Einkommen) in DM per year")->required();
    cmd->add_flag("--splitting", o->splitting, "Splittingtabelle (default: Grundtabelle)");
    add_format_option(*cmd, o->format);
    add_dialect_options(*cmd, o->dialect);
    cmd->footer(
        "One line per income: income, tax (income tax), solidarity_surcharge and rate (both\n"
        "together in percent of the income), as the income tax screen shows them; error\n"
        "names an income that is not a number.\n"
        "Example:\n"
        "  brixo95 income-tax --splitting 60000 120000");
    cmd->callback([&io, o] { run_income_tax(io, *o); });
}

}  // namespace cli

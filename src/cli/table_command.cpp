// brixo95 table: the rows of a printed wage or income tax table as data.
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "records/messages.h"
#include "records/table_output.h"
#include "tables/table_rows.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// The three table arguments stay text, because read_table_arguments() must read them in the chosen
// dialect, which is known only after parsing.
struct TableOptions {
    std::string number, from, to;
    std::optional<fs::path> stamm;
    std::string format = "csv";
    DialectOptions dialect;
};

// Arguments first, then settings, then rows: a refused argument or a bad settings file ends the
// command before any output.
void run_table(Io& io, const TableOptions& o) {
    TableArguments a;
    try {
        a = read_table_arguments(o.number, o.from, o.to, o.dialect.reading());
    } catch (const TableArgumentError& e) {
        // Names the argument in front of the reason and puts the reason in the language of the
        // messages.
        throw Failure(e.refusal.input + ": " + brixo95::words(e.refusal, message_language()));
    }
    // Read as the screens read it, though no wage tax needs it.
    if (!a.table->income_tax) load_settings(o.stamm, io);
    // Rows go straight to the output, so a failure part way can leave some of them written.
    write_table(io.out, a, o.dialect.style(format_named(o.format)));
    // The stream buffers, so a full disk may show only when the rest is pushed out; without the
    // flush the command would report success.
    if (!io.out.flush()) throw Failure("the output cannot be written", {});
    io.status = status_ok;
    io.ran = true;
}

}  // namespace

void add_table_command(CLI::App& app, Io& io) {
    // Lives on in the callback, which reads it after parsing.
    auto o = std::make_shared<TableOptions>();
    CLI::App* table = app.add_subcommand("table", "The rows of a printed wage or income tax table as data");
    table->add_option("N", o->number, "Table number 1 to 10")->required();
    table->add_option("FROM", o->from, "From amount in DM (at most 9000000)")->required();
    table->add_option("TO", o->to, "To amount in DM (at most 9000000); the table ends with the first row at or above it")
        ->required();
    // Accepted for every table number, but the file is read only when the table is not an income
    // tax table.
    add_stamm_option(*table, o->stamm);
    add_format_option(*table, o->format);
    add_dialect_options(*table, o->dialect);
    table->footer(
        "Tables: 1 to 4 allgemeine Monats-, Tages-, Wochen-, Jahreslohnsteuertabelle;\n"
        "  5 to 8 besondere Monats-, Tages-, Wochen-, Jahreslohnsteuertabelle;\n"
        "  9 Einkommensteuer Grundtabelle; 10 Einkommensteuer Splittingtabelle.\n"
        "Wage tax tables: from, to (the wage bracket; to is the printed bound), then the\n"
        "  printed wage taxes: class1_0 (classes I and IV without child allowances),\n"
        "  class3_0, class5_0, class6_0, then class1_0.5 ... class1_3, class2_0.5 ...\n"
        "  class2_3, class3_0.5 ... class3_3, class4_0.5 ... class4_3 (child allowances\n"
        "  0.5, 1, 1.5, 2, 2.5, 3). Amounts with two decimals as printed.\n"
        "Income tax tables: from, to (whole DM of taxable income) and tax (whole DM).\n"
        "Example:\n"
        "  brixo95 table 1 4000 4100 --stamm Stamm.dat");
    // Captures `io` by reference, so it must still exist when the app parses.
    table->callback([&io, o] { run_table(io, *o); });
}

}  // namespace cli

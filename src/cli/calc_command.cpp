// brixo95 calc: one payroll case per CSV row, computed as the net pay form computes it.

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "records/calc_pipeline.h"
#include "records/messages.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// What the parser fills in for one run of calc. Deriving from CalcOptions lets the whole object be
// handed on as the options, while the input and settings paths stay here for run_calc to resolve.
// An input of "-" means standard input; a stamm without a value leaves the choice to
// load_settings.
struct CalcCommand : CalcOptions {
    std::string input = "-";
    std::optional<fs::path> stamm;
};

// Ties one run to its output: calculate gets both the stream of `out` and `out` itself. finish()
// must follow the last row; when calculate throws it is skipped and only the destructor runs.
// Returns true when calculate reports a refused row.
bool calculate_into(std::istream& in, Io& io, const CalcOptions& o, const payroll::MasterData& m) {
    CommandOutput out(o.output, io.out);
    const bool refused = calculate(in, {out.stream(), io.err, io.err_is_terminal}, o, m, &out);
    out.finish();
    return refused;
}

// Loads the settings before it opens an input file, so trouble with the settings is reported
// first. Failures leave as exceptions, which run_command_line turns into a message and
// status_failed.
void run_calc(Io& io, const CalcCommand& o) {
    // The input claims standard input first, so that --stamm - is refused before a byte is read.
    std::istream* in = o.input == "-" ? &take_standard_input(io, "the CSV input") : nullptr;
    const payroll::MasterData m = load_settings(o.stamm, io);
    bool refused;
    if (in) {
        refused = calculate_into(*in, io, o, m);
    } else {
        // With an error_code, is_directory does not throw: a missing path gives false and is
        // reported by the open below. The folder test is needed because on POSIX systems a folder
        // may open as a stream and fail only when read.
        std::error_code ec;
        if (fs::is_directory(o.input, ec)) throw Failure("the input {1} is a folder", {o.input});
        std::ifstream in(o.input, std::ios::binary);
        if (!in) throw Failure("the input {1} cannot be opened", {o.input});
        refused = calculate_into(in, io, o, m);
    }
    // Reached only when calculate returned normally. Setting `ran` keeps run_command_line from
    // starting the screens after the command.
    io.status = refused ? status_refused : status_ok;
    io.ran = true;
}

// Names as lines of the help, indented, separated by commas, the last followed by `end`.
std::string wrapped(const std::vector<std::string>& names, const char* end) {
    // Counted in bytes, without the line break. The line starts with one blank and each word
    // brings its own, which makes an indent of two: {"a", "b"} with "." gives "  a, b.".
    constexpr std::size_t kWidth = 84;
    std::string out, line = " ";
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string word = " " + names[k] + (k + 1 < names.size() ? "," : end);
        // Tested before the word is added: a line of 78 bytes and a word of 7 make 85, so the line
        // is written out and the word opens the next one.
        if (line.size() + word.size() > kWidth) {
            out += line + "\n";
            line = " ";
        }
        line += word;
    }
    return out + line + "\n";
}

}  // namespace

// The options are bound to fields of `o`, which the parser fills long after this function has
// returned. The callback's copy of the shared pointer keeps them alive; `io` is held by reference
// and must outlive the app.
void add_calc_command(CLI::App& app, Io& io) {
    auto o = std::make_shared<CalcCommand>();
    CLI::App* calc = app.add_subcommand("calc", "Compute one payroll case per CSV row, exactly as the net pay form does");
    calc->add_option("input", o->input, "CSV file with a header row, or - for standard input (the default)")
        ->type_name("FILE");
    add_stamm_option(*calc, o->stamm);
    // Kept for the callback, which must tell a --format that was typed from the default value.
    CLI::Option* format =
        calc->add_option("--format", o->format, "Output format: csv (default), jsonl or xlsx (with -o FILE.xlsx)");
    format->check(CLI::IsMember({"csv", "jsonl", "xlsx"}));
    calc->add_option("-o,--output", o->output, "Write the output to this file (- for standard output, the default)");
    calc->add_flag("--euro", o->euro, "Follow each amount column by its euro value (..._eur)");
    calc->add_flag("--employer", o->employer,
                   "Add the employer's shares of the four insurances and the employer's total cost after payout");
    add_case_list_options(*calc, o->list);
    add_headings_option(*calc, o->list.headings);
    calc->add_option("--output-delimiter", o->output_delimiter,
                     "Field delimiter of CSV output (default: the input's; ; with --decimal-comma for , input)")
        ->check(CLI::IsMember({",", ";", "tab"}));
    calc->add_flag("--decimal-comma", o->list.decimal_comma,
                   "Read and write numbers as German writes them: a decimal comma, points between groups of "
                   "three digits (4.000,00 in, 2364,63 out)");
    calc->add_flag("--excel", o->list.excel,
                   "CSV as German Excel reads and writes it: ; delimiter, decimal comma, Windows-1252, CR LF; "
                   "a text Excel would take for a formula (=1+1) written after an apostrophe");
    // The names as the schema has them.
    std::vector<std::string> inputs, results;
    for (const payroll::CaseInput& in : payroll::case_inputs()) inputs.emplace_back(in.name);
    for (const brixo95::ResultField& r : brixo95::result_fields()) results.emplace_back(r.name);
    std::vector<std::string> employers;
    // Skips the results shown without --employer, so that the help lists only the added columns
    // here.
    for (const brixo95::ResultField& r : brixo95::result_fields(true).subspan(brixo95::kShownResultCount))
        employers.emplace_back(r.name);
    calc->footer(
        "Input columns (any order; tax_class and gross_wage are required, any other missing\n"
        "one takes the form's start value and is named on standard error, a missing\n"
        "taxable_wage the gross_wage, a missing insurable_wage the taxable_wage; other\n"
        "columns are passed through as they came):\n"
        "  direction (0 gross to net, 1 net to gross: gross_wage is then the wanted net),\n" +
        wrapped(inputs, ".") +
        "A column that only looks like an input (Tax_Class, gros_wage, Steuerklasse) is\n"
        "refused; --pass NAME passes it through on purpose.\n"
        "Values as the form takes them (a decimal comma is accepted); a value the form\n"
        "refuses leaves the row's results empty, says why in the column error and on\n"
        "standard error.\n"
        "Output: the input columns, then\n" +
        wrapped(results, ",") +
        "  with --employer then\n" +
        wrapped(employers, ",") +
        "  with a direction column also found_gross and trials, then error. Amounts have\n"
        "  two decimals, rounded as the printed result sheet rounds them (strings in JSONL).\n"
        "CSV keeps the input's delimiter and character set; JSON Lines are UTF-8.\n"
        "Exit status: 0 every row computed, 1 some row refused, 2 could not run.\n"
        "Example:\n"
        "  brixo95 calc staff.csv --stamm Stamm.dat --euro > results.csv\n"
        "  printf 'tax_class,gross_wage\\n1,4000\\n' | brixo95 calc\n"
        "  brixo95 calc --excel Personal.csv > Ergebnis.csv   (German Excel, both ways)");
    calc->add_flag("--explain", o->explain,
                   "JSON Lines with each case's proof: calc's object and its steps (see brixo95 explain)");
    calc->callback([&io, o, format] {
        if (o->explain) {
            // Plain --explain passes although the default format is csv, and so does --format
            // jsonl --explain; --format csv --explain is refused. With several conflicts the
            // message names the first of format, excel and decimal comma.
            const bool other_format = format->count() > 0 && o->format != "jsonl";
            if (other_format || o->list.excel || o->list.decimal_comma)
                throw Failure("--explain writes JSON Lines: not with {1}",
                              {other_format     ? "--format " + o->format
                               : o->list.excel ? std::string("--excel")
                                                : std::string("--decimal-comma")});
            // Must be set before run_calc, which reads the format from the same object.
            o->format = "jsonl";
        }
        run_calc(io, *o);
    });
}

}  // namespace cli

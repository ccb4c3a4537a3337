/*
 * Runs the brixo95 command line from the arguments to the exit status. The outer run_command_line
 * binds an Io to the process's streams and the inner one registers the commands and parses; a
 * command such as calc runs as a callback inside the parse, so its exceptions are caught there
 * too. Commands share the Io, which records who took standard input, whether a command ran and its
 * status. Help is refitted to the terminal's width and parser errors are reworded through the
 * message catalogue before they are printed.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <new>
#include <regex>
#include <vector>

#include "cli/commands.h"
#include "records/messages.h"
#include "cli/version.h"
#include "records/settings.h"

namespace cli {

namespace {

constexpr const char* kProgramTitle = "BRIXO 95 / V. 3.6";
// The program asks for an 80-column terminal; its help fits one.
constexpr std::size_t kHelpWidth = 80;

// Widths are compared with this and not with size(), which would count an umlaut twice: ü is the
// bytes C3 BC, and BC is skipped as a continuation byte.
std::size_t columns(std::string_view text) {
    // UTF-8: every byte but a continuation byte starts a character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Where a long line goes on after a break: under its description when it is an option
// or command line ("  --name TYPE   description"), else under its own first character.
std::size_t hanging_indent(std::string_view line) {
    // For "  --name TYPE   description" the indent is 2, the gap starts at 13 and the description
    // at 16, so 16 is returned. A description that starts beyond column 40 would leave too narrow
    // a strip, so the line's own indent is used. The result is a byte offset, the limit is in
    // columns.
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) return 0;
    const std::size_t gap = line.find("  ", indent);
    if (indent > 0 && gap != std::string_view::npos) {
        const std::size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string_view::npos && columns(line.substr(0, text)) <= kHelpWidth / 2) return text;
    }
    return indent;
}

// A blank line gives its full length, which lets fit_to_width recognise it by indent_of(next) ==
// next.size().
std::size_t indent_of(std::string_view line) {
    const std::size_t indent = line.find_first_not_of(' ');
    return indent == std::string_view::npos ? line.size() : indent;
}

// Breaks the lines of a help text longer than the terminal at blanks; CLI11 writes each
// description on one line, whatever its length. What a break leaves over runs on into the
// next line when that goes on the same paragraph (same indent, after no sentence's end).
std::string fit_to_width(std::string_view text) {
    std::vector<std::string> lines;
    // The <= keeps the empty piece after a final line break: "a\n" becomes "a" and "", and joining
    // them gives "a\n" again.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        const std::size_t hang = hanging_indent(line);
        bool ran_on = false;
        while (!ran_on && columns(line) > kHelpWidth) {
            // Ends as the last blank with at most 80 columns before it. The search starts at the
            // hanging indent, so an option's name is not torn from its description.
            std::size_t cut = std::string::npos;
            for (std::size_t i = line.find(' ', hang);
                 i != std::string::npos && columns(std::string_view(line).substr(0, i)) <= kHelpWidth;
                 i = line.find(' ', i + 1))
                cut = i;
            if (cut == std::string::npos || cut <= indent_of(line)) break;  // one word longer than the line
            const std::size_t rest = line.find_first_not_of(' ', cut);
            // Drops the blanks before the cut and ends the line at once; what is left in `line`
            // therefore starts on a fresh output line.
            out.append(line, 0, line.find_last_not_of(' ', cut) + 1).push_back('\n');
            line = rest == std::string::npos ? std::string() : std::string(hang, ' ') + line.substr(rest);
            if (n + 1 < lines.size() && !line.empty() && columns(line) <= kHelpWidth) {
                // The leftover is put in front of the next input line and not written here. The
                // next round of the outer loop handles the joined line and may break it again.
                std::string& next = lines[n + 1];
                ran_on = indent_of(next) == hang && indent_of(next) < next.size() && !line.ends_with('.') &&
                         !line.ends_with(':');
                if (ran_on) next = line + ' ' + next.substr(hang);
            }
            // Only blanks followed the cut. The line break is already written, so the line is
            // skipped below to avoid an empty one.
            if (line.empty()) ran_on = true;  // nothing left over
        }
        if (ran_on) continue;
        out += line;
        if (n + 1 < lines.size()) out.push_back('\n');
    }
    return out;
}

// The parser's messages as its library words them, the most particular first: each is
// matched whole, its {1}, {2}, ... standing for any text, and said through the catalogue.
constexpr const char* kParserMessages[] = {
    "The following argument was not expected: {1}",
    "The following arguments were not expected: {1}",
    "A subcommand is required",
    "{1}: {2} required {3} missing",
    "{1}: Value {2} not in range {3} to {4}",
    "{1}: {2} not in {3}",
    "The value {1} is not an allowed value for {2}",
    "Could not convert: {1} = {2}",
    "{1} excludes {2}",
    "{1} requires {2}",
    "{1} is required",
};

// Finds the template that the library's message fits, takes out the variable parts and has tr fill
// them into the catalogue's wording. A message that fits none is returned unchanged.
std::string parser_message(const std::string& what) {
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> out;
        // First every special character is escaped, which turns {1} into \{1\}; then `mark` finds
        // these escaped places and makes each a capturing group. The patterns are built once, on
        // the first call.
        const std::regex special(R"([.^$|()\[\]{}*+?\\])"), mark(R"(\\\{\d\\\})");
        for (const char* english : kParserMessages) {
            const std::string escaped = std::regex_replace(english, special, R"(\$&)");
            out.emplace_back(std::regex_replace(escaped, mark, "(.+?)"));
        }
        return out;
    }();
    // The first match wins, so the order of the table matters: "A subcommand is required" would
    // also fit "{1} is required".
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        std::smatch m;
        if (!std::regex_match(what, m, patterns[k])) continue;
        const std::vector<std::string> parts(m.begin() + 1, m.end());
        // These are views into `parts`, which must live until tr has returned.
        const std::vector<std::string_view> args(parts.begin(), parts.end());
        return tr(kParserMessages[k], args);
    }
    return what;
}

// The parser's own messages, prefixed as every message of the program is.
std::string failure_message(const CLI::App*, const CLI::Error& e) {
    return "brixo95: " + parser_message(e.what()) + "\nbrixo95: " + tr("brixo95 --help shows the commands and options") + "\n";
}

std::string version_line() {
    return std::string("brixo95 ") + project_version + " (" + kProgramTitle + ")";
}

void describe(CLI::App& app) {
    app.description(
        "BRIXO 95: the German payroll calculation of 1995 (wage tax, solidarity\n"
        "surcharge, church tax, social insurance, net wage), exact to the pfennig.\n"
        "Without arguments brixo95 starts its screens in the current folder.");
    app.footer(
        "Exit status: 0 success, 1 some input refused, 2 the command could not run.\n"
        "Example: brixo95 calc staff.csv > results.csv");
    app.set_version_flag("--version", version_line(), "Print the version and exit");
    // No command is allowed, since that starts the screens; two in one call are not.
    app.require_subcommand(0, 1);
    app.failure_message(failure_message);
}

}  // namespace

// Records the first claimant and refuses a second one with another name. The same name may ask
// again and gets the same stream.
std::istream& take_standard_input(Io& io, const std::string& what) {
    if (!io.stdin_taken_by.empty() && io.stdin_taken_by != what)
        throw Failure("standard input can be read only once: {1} and {2} both name it (-); give a file for one of them",
                      {io.stdin_taken_by, what});
    io.stdin_taken_by = what;
    return io.in;
}

payroll::MasterData load_settings(const std::optional<std::filesystem::path>& file, Io& io) {
    // Passed as a function so that standard input is claimed only when the settings are really
    // read from it; calc given - for both its input and --stamm is refused by this call.
    return records::load_settings(file, [&io]() -> std::istream& { return take_standard_input(io, "--stamm"); });
}

void add_stamm_option(CLI::App& command, std::optional<std::filesystem::path>& stamm) {
    command.add_option("--stamm", stamm, "Settings file, - for standard input (default: Stamm.dat in the current folder)")
        ->type_name("FILE");
}

void add_format_option(CLI::App& command, std::string& format) {
    command.add_option("--format", format, "Output format: csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}));
}

void add_case_list_options(CLI::App& command, CaseListOptions& o) {
    // One value per use keeps --pass NAME staff.csv from swallowing the file name as a second
    // column. The policy set last replaces that of take_last, so repeated uses are all kept.
    command.add_option("--pass", o.pass, "Pass this column through as it is, though its name looks like an input (repeatable)")
        ->take_last()
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_option("--delimiter", o.delimiter, "Field delimiter of the input: , ; or tab (default: found in the header)")
        ->check(CLI::IsMember({",", ";", "tab"}));
    command.add_option("--encoding", o.encoding, "Character set of CSV input and output: utf-8 (default), cp1252, latin1")
        ->check(CLI::IsMember({"utf-8", "cp1252", "latin1"}));
}

void add_headings_option(CLI::App& command, std::string& headings) {
    command.add_option("--headings", headings, "Output headings: en, the code names (the default), or de, German (the default with --excel)")
        ->check(CLI::IsMember({"de", "en"}));
}

void add_dialect_options(CLI::App& command, DialectOptions& o) {
    command.add_flag("--excel", o.excel,
                     "CSV as German Excel reads it: ; delimiter, decimal comma, CR LF, German headings, "
                     "arguments as German numbers (4.000,00)");
    command.add_flag("--decimal-comma", o.decimal_comma,
                     "Arguments as German numbers (4.000,00) and CSV with ; and the decimal comma");
    add_headings_option(command, o.headings);
}

// Expects the arguments without the program's name. Exceptions derived from std::exception end
// here as a message and a status.
int run_command_line(const std::vector<std::string>& args, Io& io) {
    CLI::App app{"", "brixo95"};
    describe(app);
    add_init_command(app, io);
    add_calc_command(app, io);
    add_sheets_command(app, io);
    add_table_command(app, io);
    add_income_tax_command(app, io);
    add_law_command(app, io);
    add_explain_command(app, io);
    add_pdf_command(app, io);
    add_pdf_flag(app, io);
    add_serve_command(app, io);
    add_page_command(app, io);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // The order of the handlers matters: the help and version requests are themselves ParseErrors
    // in CLI11, and bad_alloc is a std::exception, so each must stand before its base class.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        io.out << fit_to_width(app.help());
        return status_ok;
    } catch (const CLI::CallForAllHelp&) {
        io.out << fit_to_width(app.help("", CLI::AppFormatMode::All));
        return status_ok;
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::ParseError& e) {
        // Prints the message through failure_message; the library's own exit code is dropped in
        // favour of the program's.
        app.exit(e, io.out, io.err);
        return status_failed;
    } catch (const Failure& e) {
        io.err << "brixo95: " << e.what() << '\n';
        return status_failed;
    } catch (const std::bad_alloc&) {  // a huge field, for example
        io.err << "brixo95: " << tr("not enough memory") << '\n';
        return status_failed;
    } catch (const std::exception& e) {
        io.err << "brixo95: " << e.what() << '\n';
        return status_failed;
    }
    // Reached without an exception, but with `ran` still false when no command was given.
    if (!io.ran && io.run_screens) return io.run_screens(io);
    return io.status;
}

int run_command_line(int argc, char** argv, std::function<int(const Io&)> run_screens,
                     std::function<int(const ServeOptions&, Io&)> serve,
                     std::function<int(const PageOptions&, Io&)> page) {
    // Must come before the first input or output on the standard streams.
    std::ios::sync_with_stdio(false);
    start_messages();
    Io io(std::cin, std::cout, std::cerr);
    io.err_is_terminal = isatty(STDERR_FILENO) == 1;
    io.run_screens = std::move(run_screens);
    io.serve = std::move(serve);
    io.page = std::move(page);
    // Skips the program's name; with an argc of 0 the minimum keeps the range empty instead of
    // starting past its end.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const int status = run_command_line(args, io);
    // Buffered output may fail only when it is written, so the flush has to come before the
    // stream's state is tested.
    std::cout.flush();
    // A command that failed has said why already (a lost output included).
    if (!std::cout && status != status_failed) {
        std::cerr << "brixo95: " << tr("standard output could not be written") << '\n';
        return status_failed;
    }
    return status;
}

}  // namespace cli

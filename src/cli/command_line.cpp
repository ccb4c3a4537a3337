#include "cli/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <new>

#include "cli/commands.h"
#include "cli/version.h"

namespace cli {

namespace {

constexpr const char* kProgramTitle = "BRIXO 95 / V. 3.6";

std::string version_line() {
    return std::string("brixo95 ") + project_version + " (" + kProgramTitle + ")";
}

void describe(CLI::App& app) {
    app.description(
        "BRIXO 95: the German payroll calculation of 1995 (wage tax, solidarity surcharge,\n"
        "church tax, social insurance, net wage), exact to the pfennig.\n"
        "Without arguments brixo95 starts its screens in the current folder.");
    app.footer(
        "Exit status: 0 success, 1 some input refused, 2 the command could not run.\n"
        "Example: brixo95 calc staff.csv > results.csv");
    app.set_version_flag("--version", version_line(), "Print the version and exit");
    app.require_subcommand(0, 1);
}

}  // namespace

void write_output(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure("the output cannot be written");
}

void add_stamm_option(CLI::App& command, std::optional<std::filesystem::path>& stamm) {
    command.add_option("--stamm", stamm, "Settings file (default: Stamm.dat in the current folder)");
}

void add_format_option(CLI::App& command, std::string& format) {
    command.add_option("--format", format, "Output format: csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}));
}

int run_command_line(const std::vector<std::string>& args, Io& io) {
    CLI::App app{"", "brixo95"};
    describe(app);
    add_init_command(app, io);
    add_calc_command(app, io);
    add_table_command(app, io);
    add_income_tax_command(app, io);
    add_pdf_command(app, io);
    add_pdf_flag(app, io);
    add_serve_command(app, io);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, io.out, io.err);
        return status_failed;
    } catch (const Failure& e) {
        io.err << "brixo95: " << e.what() << '\n';
        return status_failed;
    } catch (const std::bad_alloc&) {  // a huge field, for example
        io.err << "brixo95: not enough memory\n";
        return status_failed;
    } catch (const std::exception& e) {
        io.err << "brixo95: " << e.what() << '\n';
        return status_failed;
    }
    if (!io.ran && io.run_screens) return io.run_screens(io);
    return io.status;
}

int run_command_line(int argc, char** argv, std::function<int(const Io&)> run_screens,
                     std::function<int(const ServeOptions&, Io&)> serve) {
    std::ios::sync_with_stdio(false);
    Io io(std::cin, std::cout, std::cerr);
    io.err_is_terminal = isatty(STDERR_FILENO) == 1;
    io.run_screens = std::move(run_screens);
    io.serve = std::move(serve);
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const int status = run_command_line(args, io);
    std::cout.flush();
    // A command that failed has said why already (a lost output included).
    if (!std::cout && status != status_failed) {
        std::cerr << "brixo95: standard output could not be written\n";
        return status_failed;
    }
    return status;
}

}  // namespace cli

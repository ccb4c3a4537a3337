#pragma once
// One registration function per command, each in its own <name>_command.cpp. A command
// adds its subcommand (or flag) to the app; its callback does the work and sets io.status.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "printer/output_file.h"

namespace CLI {
class App;
}

namespace cli {

// Thrown by a command that cannot run at all (no settings, unreadable input, ...): the
// message goes to standard error and the exit status is status_failed.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Standard input for `what` (an option or argument given as "-"). Only one of them can
// read it: throws Failure when another already does.
std::istream& take_standard_input(Io& io, const std::string& what);

// Writes bytes to a command's output; throws Failure when they cannot be written.
void write_output(std::ostream& out, std::string_view bytes);

// Where a command writes: the file NAME of -o NAME or --prn NAME, opened as
// printer/output_file.h has it, or standard output for "-" or no name.
class CommandOutput {
public:
    CommandOutput(const std::string& name, Io& io);
    bool to_standard_output() const { return !file_; }
    // Its name in messages.
    std::string shown() const { return file_ ? file_->name().string() : "standard output"; }
    std::ostream& stream() { return file_ ? file_->stream() : io_.out; }
    // A name for a writer that opens its file itself; for standard output a scratch file
    // sent there by finish().
    const std::filesystem::path& file();
    // The output whole where it goes. Throws.
    void finish();

private:
    Io& io_;
    std::optional<output_file::Output> file_;
    std::optional<output_file::Scratch> scratch_;
};

// Options several commands share: --stamm FILE and --format csv|jsonl.
void add_stamm_option(CLI::App& command, std::optional<std::filesystem::path>& stamm);
void add_format_option(CLI::App& command, std::string& format);

void add_init_command(CLI::App& app, Io& io);
void add_calc_command(CLI::App& app, Io& io);
void add_sheets_command(CLI::App& app, Io& io);
void add_table_command(CLI::App& app, Io& io);
void add_income_tax_command(CLI::App& app, Io& io);
void add_law_command(CLI::App& app, Io& io);
void add_explain_command(CLI::App& app, Io& io);
void add_pdf_command(CLI::App& app, Io& io);
void add_pdf_flag(CLI::App& app, Io& io);
void add_serve_command(CLI::App& app, Io& io);

}  // namespace cli

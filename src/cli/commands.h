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
#include "payroll/master_data.h"
#include "records/calc_header.h"
#include "records/failure.h"
#include "records/output.h"
#include "records/table_output.h"

namespace CLI {
class App;
}

namespace cli {

// Standard input for `what` (an option or argument given as "-"). Only one of them can
// read it: throws Failure when another already does.
std::istream& take_standard_input(Io& io, const std::string& what);

// The settings of a command (records/settings.h), --stamm - read from standard input.
payroll::MasterData load_settings(const std::optional<std::filesystem::path>& file, Io& io);

// Options several commands share: --stamm FILE, --format csv|jsonl, and how a staff list
// is read (--pass, --delimiter, --encoding).
void add_stamm_option(CLI::App& command, std::optional<std::filesystem::path>& stamm);
void add_format_option(CLI::App& command, std::string& format);
void add_case_list_options(CLI::App& command, CaseListOptions& o);
// --headings de|en; with --excel and --decimal-comma (table, income-tax).
void add_headings_option(CLI::App& command, std::string& headings);
void add_dialect_options(CLI::App& command, DialectOptions& o);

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
void add_page_command(CLI::App& app, Io& io);

}  // namespace cli

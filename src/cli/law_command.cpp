// brixo95 law: the 1995 law's figures the calculation uses, with unit, period, source and
// whether each was checked, as the core's table holds them.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "records/records.h"
#include "payroll/law.h"
#include "payroll/schema.h"

namespace cli {

namespace {

using payroll::law::Figure;

std::string text_of(std::string_view s) { return std::string(s); }

// Every figure exactly: the shortest decimal that reads back to the same bits.
std::string csv_table() {
    std::string text;
    RecordWriter writer({"name", "value", "unit", "period", "source", "checked"}, Format::csv);
    writer.header(text);
    for (const Figure& f : payroll::law::kLawTable)
        writer.record(text, {text_of(f.name), brixo95::entry_text(f.value), text_of(f.unit), text_of(f.period),
                             text_of(f.source), text_of(f.checked)});
    return text;
}

nlohmann::ordered_json optional_text(std::string_view s) {
    return s.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(std::string(s));
}

// A whole figure as a JSON integer (12, not 12.0); any other as the shortest double that
// reads back to it.
nlohmann::ordered_json number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 0x1p53) return static_cast<std::int64_t>(v);
    return v;
}

std::string json_table() {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const Figure& f : payroll::law::kLawTable)
        all.push_back({{"name", std::string(f.name)},
                       {"value", number(f.value)},
                       {"unit", std::string(f.unit)},
                       {"period", optional_text(f.period)},
                       {"source", std::string(f.source)},
                       {"checked", optional_text(f.checked)}});
    return all.dump(2) + "\n";
}

}  // namespace

void add_law_command(CLI::App& app, Io& io) {
    auto format = std::make_shared<std::string>("csv");
    CLI::App* cmd = app.add_subcommand("law", "The 1995 law's figures the calculation uses, with their sources");
    cmd->add_option("--format", *format, "Output format: csv (default) or json (one array)")
        ->check(CLI::IsMember({"csv", "json"}));
    cmd->footer(
        "One line per figure: name (stable), value (exact, as the calculation uses it), unit\n"
        "(DM, factor, DM step, months, days), period (year, month, week, day; empty for a\n"
        "factor), source (the paragraph, \"the program's own\" for the 1995 program's own\n"
        "decimals and bounds, or the figures a derived one is made from) and checked (the text\n"
        "the figure was compared with; empty when it was not compared).\n"
        "Example:\n"
        "  brixo95 law --format json");
    cmd->callback([&io, format] {
        write_output(io.out, *format == "json" ? json_table() : csv_table());
        if (!io.out.flush()) throw Failure("the output cannot be written");
        io.status = status_ok;
        io.ran = true;
    });
}

}  // namespace cli

/*
 * Checks a query for a tax table and, for PDF, prints the table into memory. table_request turns
 * the query into a format, a style and arguments, or into a refusal, and bounds the size from row
 * counts before anything is printed. table_pdf takes a table number and range without checking
 * them again, so the limits hold only if table_request has passed them first. It collects the
 * printer's byte stream, control codes included, and hands it on to become the PDF.
 */
#include "web/table_endpoint.h"

#include "printer/printer_codes.h"
#include "tables/table_printout.h"
#include "web/answers.h"
#include "web/limits.h"

namespace web {

namespace {

// A printed table's lines collected as the printer port would write them.
class CollectedLines final : public tables::TablePrintSink {
public:
    std::string bytes;
    void set_width(int) override {}  // no table line reaches the width of 140
    void line(std::string_view cp437) override {
        bytes += cp437;
        bytes += "\r\n";
    }
    // A block's bytes go in as they are, with no line end added, unlike `line`.
    void block(const tables::WageBlock& b) override { bytes += b.bytes(); }
};

}  // namespace

// Stops at the first refusal, leaving later members at their defaults, so `args` and `style` count
// only when `refusal` is empty.
TableRequest table_request(const Query& query, const brixo95::Settings& settings, NumberReading strings) {
    TableRequest t;
    t.format = query_value(query, "format").value_or("csv");
    const std::string& format = t.format;
    if (format != "csv" && format != "jsonl" && format != "pdf") {
        t.refusal = error_answer(400, records::message("format: {1} is not one of {2}", {format, "csv, jsonl, pdf"}), "format");
        return t;
    }
    const std::optional<bool> excel = flag_value(query_value(query, "excel"));
    if (!excel) {
        t.refusal = flag_refusal("excel");
        return t;
    }
    // Must come before the arguments are read: `from` and `to` are then read the German way,
    // whatever the caller passed.
    if (*excel) strings = NumberReading::german;
    t.style = records::DialectOptions{*excel, false, {}}.style(records::format_named(format));
    records::TableArguments& args = t.args;
    try {
        args = records::read_table_arguments(query_value(query, "table").value_or(""), query_value(query, "from").value_or(""),
                                             query_value(query, "to").value_or(""), strings);
    } catch (const records::TableArgumentError& e) {
        // Indexed by the error's `argument`, so the order must match that enumeration.
        static constexpr const char* kNames[] = {"table", "from", "to"};
        const std::string what = e.what();
        const char* name = kNames[static_cast<int>(e.argument)];
        // Replaces what stands before the first colon with the query's own name: "x: bad" for the
        // second argument becomes "from: bad". The message must hold a colon, or substr throws.
        t.refusal = with_message(error_answer(400, records::untranslated(name + what.substr(what.find(':'))), name), e.refusal);
        return t;
    }
    if (records::table_row_count(args) > kMostTableRows) {
        t.refusal = error_answer(
            400, records::message("the table would have more than {1} rows; ask for a shorter range", {std::to_string(kMostTableRows)}),
            "to");
        return t;
    }
    if (format == "pdf") {
        const std::uint64_t per_page = static_cast<std::uint64_t>(tables::printed_rows_per_page(settings.printer_type, args.number));
        // Rounds up to whole pages: 101 rows at 50 a page give (101 + 49) / 50 = 3. Exactly
        // kMostPdfPages pages still pass.
        if ((records::table_row_count(args) + per_page - 1) / per_page > kMostPdfPages)
            t.refusal = error_answer(
                413,
                records::message("the printed table would have more than {1} pages; ask for a shorter range", {std::to_string(kMostPdfPages)}),
                "to");
    }
    return t;
}

Answer table_pdf(int table, double from, double to, const brixo95::Settings& m) {
    PrinterCodes codes;
    SetPrinterCodes(codes, m.printer_type);
    CollectedLines printed;
    payroll::PayrollCase c;
    c.wage_tax_only = true;
    tables::print_tax_table(printed, {codes.PrinterReset, codes.PrinterCondensed, codes.PrinterPitch, codes.PrinterPageEject},
                            m.printer_type, c, table, from, to);
    // Sent through `line`, so a CR LF follows the last page eject.
    printed.line(codes.PrinterPageEject);
    return printed_pdf(printed.bytes, "Tabelle");
}

}  // namespace web

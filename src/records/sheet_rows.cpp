/*
 * Turns a staff list into printed sheets. The header settles the column plan and the column the
 * headings come from; then the rows are read in batches, computed one at a time and handed to the
 * callback as lines. A row whose computation or heading is refused gives no lines, only an entry
 * under its row number. The batch, the field views and the heading text are reused from row to
 * row, so nothing in them may be kept for later.
 */
#include "records/sheet_rows.h"

#include "netpay/proof_sheet.h"
#include "netpay/result_sheet.h"
#include "netpay/sheet_heading.h"
#include "printer/printer_codes.h"
#include "records/entry.h"
#include "records/failure.h"
#include "records/messages.h"

namespace records {

namespace {

constexpr const char* kDefaultHeadingColumn = "heading";
constexpr std::size_t kRowsPerRead = 1024;

// Why a heading cannot be typed into the form's heading field.
brixo95::InputError heading_refusal(const std::string& column, std::string_view text, netpay::HeadingFault fault) {
    using brixo95::RefusalCode;
    // The last branch takes what the two tests before it leave over, so a new kind of fault would
    // be reported as too long until it gets a case here.
    brixo95::Refusal r(fault == netpay::HeadingFault::control_character ? RefusalCode::heading_control_character
                       : fault == netpay::HeadingFault::not_in_code_page ? RefusalCode::heading_not_in_code_page
                                                                         : RefusalCode::heading_too_long,
                       column, text);
    r.limit = netpay::kSheetHeadingLength;
    return brixo95::InputError(std::move(r));
}

}  // namespace

SheetRows sheet_rows(std::istream& in, std::ostream& err, const SheetRowsOptions& o, const payroll::MasterData& m,
                     const std::function<void(const std::vector<std::string>& lines)>& sheet) {
    CsvReader reader(in, dialect_of(o.list));
    RowBatch batch;
    std::string heading_name = o.heading_column.value_or(kDefaultHeadingColumn);
    ColumnPlan plan = read_header(reader, batch, o.list.pass, false, err, heading_name);
    plan.reading = o.list.reading();
    // Only a list read with German numbers passes over its empty rows.
    plan.pass_over_empty_rows = plan.reading == brixo95::NumberReading::german;
    // The column named, else heading (or its German names), else the person's name.
    int heading = -1;
    // The kind of name ranks before the position in the file, and within a kind the leftmost
    // column wins. The two looser kinds are skipped when the caller named a column, so a misspelt
    // name ends in the Failure below and not in the headings of another column.
    for (const char* names : {"", brixo95::kHeadingNames, brixo95::kPersonNames}) {
        for (std::size_t k = 0; k < plan.names.size() && heading < 0; ++k) {
            const std::string name = trimmed(plan.names[k]);
            if (*names ? !o.heading_column && brixo95::heading_is(name, names) : name == heading_name)
                heading = static_cast<int>(k);
        }
        if (heading >= 0) break;
    }
    if (heading < 0 && o.heading_column) throw Failure("the input has no heading column {1}", {in_quotes(heading_name)});
    // From here on a refusal names the column as the file's own header spells it.
    if (heading >= 0) heading_name = trimmed(plan.names[static_cast<std::size_t>(heading)]);

    PrinterCodes codes;
    SetPrinterCodes(codes, o.printer_type != 0 ? o.printer_type : m.printer_type);
    SheetRows done;
    std::vector<std::string_view> fields;
    std::string heading_text;
    std::uint64_t row = 1;  // the header
    // The rows that came with the header first.
    for (std::size_t from = 1; from < batch.rows() || (batch.clear(), from = 0, reader.read(batch, kRowsPerRead));) {
        for (std::size_t r = from; r < batch.rows(); ++r) {
            // Counted before a row can be passed over, so the numbers follow the list: the header
            // is 1 and the first row after it is 2.
            ++row;
            if (passed_over(plan, batch, r, fields, done.refused)) continue;
            payroll::PayrollCase form;
            brixo95::CaseProof proof;
            CaseRow c = compute_batch_row(plan, batch, r, fields, m, &form, o.explain ? &proof : nullptr);
            // The heading is looked at only after the computation succeeded, so the computation's
            // reason comes first. A row too short to reach the heading column is printed without a
            // heading.
            if (c.error.empty() && heading >= 0 && static_cast<std::size_t>(heading) < fields.size()) {
                const std::string_view text = fields[static_cast<std::size_t>(heading)];
                netpay::SheetHeading typed = netpay::sheet_heading(text);
                if (typed.fault != netpay::HeadingFault::none) c.error = heading_refusal(heading_name, text, typed.fault).what();
                heading_text = std::move(typed.cp437);
            } else {
                heading_text.clear();
            }
            if (!c.error.empty()) {
                done.refused.add(row, reason_in(c, message_language()));
                continue;
            }
            std::vector<std::string> lines = netpay::result_sheet(form, m, codes, heading_text);
            // The proof pages join the same lines, so the callback runs once for each accepted row
            // and the count is of rows, not pages.
            if (o.explain)
                for (std::string& line : netpay::proof_sheet(proof, codes, heading_text)) lines.push_back(std::move(line));
            sheet(lines);
            ++done.sheets;
        }
        from = batch.rows();
    }
    return done;
}

}  // namespace records

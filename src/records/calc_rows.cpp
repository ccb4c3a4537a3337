/*
 * Turns parsed rows into output bytes and keeps the tally of refused ones. For each row of a
 * batch, write_calc_rows first lets passed_over drop an empty one, then compute_batch_row yields a
 * CaseRow and CalcRowWriter::row appends it after the input cells. One fields vector is refilled
 * per row and serves both computing and writing. An empty error string marks a computed row
 * throughout. The RefusedRows of separate batches can be merged, then told at the end.
 */
#include "records/calc_rows.h"

#include <ostream>

#include "records/amounts.h"
#include "records/messages.h"
#include "records/proof_json.h"

namespace records {

namespace {

// The names must stand in the order in which CalcRowWriter::row writes its cells, input columns
// first; change both together.
std::vector<std::string> output_names(const ColumnPlan& plan, const CalcStyle& style) {
    std::vector<std::string> out = plan.names;
    for (std::string& name : result_columns(plan.searches(), style.euro, style.headings, plan.employer))
        out.push_back(std::move(name));
    return out;
}

}  // namespace

// The plan is kept by reference and must outlive the writer.
CalcRowWriter::CalcRowWriter(const ColumnPlan& plan, const CalcStyle& style)
    : plan_(plan),
      euro_(style.euro),
      german_(style.headings == Headings::german || style.german_errors),
      explain_(style.explain),
      records_(output_names(plan, style), style.format, style.csv) {
    // Every column's separator and, in JSON, its key; the amounts' digits.
    constexpr std::size_t kPerColumn = 16;
    const std::vector<std::string> names = output_names(plan, style);
    // A column named with 5 characters adds 16 bytes in CSV and 21 in JSON Lines.
    for (const std::string& name : names) overhead_ += kPerColumn + (style.format == Format::jsonl ? name.size() : 0);
    // A proof's steps, about.
    constexpr std::size_t kProofBytes = 40000;
    if (explain_) overhead_ += kProofBytes;
}

void CalcRowWriter::row(std::string& out, const std::vector<std::string_view>& fields, const CaseRow& r) {
    records_.begin(out);
    // A row shorter than the header is filled up with none, and fields beyond the header are
    // dropped, so the results stay under their headings.
    for (std::size_t k = 0; k < plan_.names.size(); ++k) {
        if (k < fields.size()) records_.text(out, fields[k]);
        else records_.none(out);
    }
    const bool computed = r.error.empty();
    const std::size_t shown = brixo95::result_fields(plan_.employer).size();
    for (std::size_t k = 0; k < shown; ++k) amount(out, computed, r.amounts[k]);
    if (plan_.searches()) {
        // Zero trials means that no search ran for this row; its cells are still written, as none,
        // to keep the column count.
        const bool searched = computed && r.trials > 0;
        amount(out, searched, r.found_gross);
        if (searched) records_.count(out, r.trials);
        else records_.none(out);
    }
    // The German text goes into a member because cells() is read after this call has returned. An
    // error without refusals, such as a row too long, is written as it stands.
    if (computed) records_.none(out);
    else if (german_ && !r.refusals.empty()) records_.text(out, german_error_ = german_error(r.refusals));
    else records_.text(out, r.error);
    records_.end(out);
}

// An amount as the sheet shows it, and its euro value after it; none when not shown.
void CalcRowWriter::amount(std::string& out, bool shown, double v) {
    // With euro on, a missing amount takes two cells, just as a shown one does.
    if (!shown) {
        records_.none(out);
        if (euro_) records_.none(out);
        return;
    }
    records_.amount(out, v);
    if (euro_) records_.amount_text(out, euro_amount(sheet_amount(v)));
}

CaseRow compute_batch_row(const ColumnPlan& plan, const RowBatch& rows, std::size_t r,
                          std::vector<std::string_view>& fields, const payroll::MasterData& m,
                          payroll::PayrollCase* form, brixo95::CaseProof* proof) {
    // Filled even for a row too long, since the caller writes the fields before the error.
    rows.fields(r, fields);
    if (!rows.too_long(r)) return compute_row(plan, fields, m, form, nullptr, proof);
    CaseRow row;
    row.error = too_long_row_reason().in_user_language();
    return row;
}

bool passed_over(const ColumnPlan& plan, const RowBatch& rows, std::size_t r, std::vector<std::string_view>& fields,
                 RefusedRows& refused) {
    // A row too long is left to be refused rather than counted as empty.
    if (!plan.pass_over_empty_rows || rows.too_long(r)) return false;
    rows.fields(r, fields);
    for (std::string_view f : fields)
        if (f.find_first_not_of(" \t") != std::string_view::npos) return false;
    ++refused.empty;
    return true;
}

// This follows the messages' language, while the error column follows the writer's style, so the
// two can differ for one row.
std::string reason_in(const CaseRow& row, brixo95::Language language) {
    return language == brixo95::Language::german && !row.refusals.empty() ? german_error(row.refusals) : row.error;
}

void write_calc_rows(std::string& out, CalcRowWriter& writer, const ColumnPlan& plan, const RowBatch& rows,
                     const payroll::MasterData& m, std::uint64_t first_row, RefusedRows& refused) {
    const brixo95::Language language = message_language();
    std::vector<std::string_view> fields;
    brixo95::CaseProof proof;
    for (std::size_t r = 0; r < rows.rows(); ++r) {
        // A row passed over still uses up its number: with first_row 2, r = 3 is row 5 whatever
        // came before.
        if (passed_over(plan, rows, r, fields, refused)) continue;
        const CaseRow row = compute_batch_row(plan, rows, r, fields, m, nullptr, writer.explains() ? &proof : nullptr);
        if (!row.error.empty()) refused.add(first_row + r, reason_in(row, language));
        writer.row(out, fields, row);
        // Needs JSON Lines, where the row just written ends in a brace and a line feed; those two
        // bytes are cut and put back after the steps.
        if (writer.explains()) {
            // The object's steps before its closing brace and line end.
            out.resize(out.size() - 2);
            out += ",\"steps\":";
            // The proof object is reused from row to row, so it is read only when this row was
            // computed.
            out += row.error.empty() ? proof_steps_json(proof).dump() : "null";
            out += "}\n";
        }
    }
}

void RefusedRows::add(std::uint64_t row, const std::string& reason) {
    if (first.size() < kListed) first.emplace_back(row, reason);
    ++count;
}

// Merge in row order, or the list no longer holds the earliest refusals. A row stored as 3 with
// first_row 1002 becomes 1005.
void RefusedRows::add(const RefusedRows& later, std::uint64_t first_row) {
    for (const auto& [row, reason] : later.first)
        if (first.size() < kListed) first.emplace_back(first_row + row, reason);
    count += later.count;
    empty += later.empty;
}

void RefusedRows::tell(std::ostream& err) const {
    const std::string n = std::to_string(empty);
    if (empty > 0)
        err << "brixo95: " << (empty == 1 ? tr("{1} empty row passed over", {n}) : tr("{1} empty rows passed over", {n})) << '\n';
    if (count > 0) err << "brixo95: " << summary() << '\n';
}

std::string RefusedRows::summary() const {
    const std::string n = std::to_string(count);
    std::string out = count == 1 ? tr("{1} row refused (the header is row 1)", {n})
                                 : tr("{1} rows refused (the header is row 1)", {n});
    for (std::size_t k = 0; k < first.size(); ++k)
        out += tr(k == 0 ? ": row {1}: {2}" : "; row {1}: {2}", {std::to_string(first[k].first), first[k].second});
    // With 7 refused, five are listed and the dots stand for the other two.
    if (count > first.size()) out += "; ...";
    return out;
}

}  // namespace records

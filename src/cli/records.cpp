/*
 * Turns values into records one at a time: CSV fields go straight to the output text, while JSON
 * values gather in an ordered object that is written when the record ends. Both ways share
 * column_, which begin() resets and each value advances, so a record needs begin(), its values in
 * the order of the names, then end(). The JSON side looks up its key by that column, so a record
 * must not have more values than names.
 */
#include "cli/records.h"

#include <set>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "format/format.h"

namespace cli {

// Any name other than "jsonl" means CSV, so a misspelt one is not noticed here.
Format format_named(const std::string& name) { return name == "jsonl" ? Format::jsonl : Format::csv; }

namespace {

// Input bytes that are not UTF-8 cannot stand in JSON: they become U+FFFD.
std::string json_text(const nlohmann::ordered_json& j) {
    // Indent -1 keeps the object on one line, as JSON Lines needs; the false leaves valid
    // non-ASCII text unescaped.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

RecordWriter::RecordWriter(std::vector<std::string> names, Format format) : names_(std::move(names)), format_(format) {
    if (format_ != Format::jsonl) return;
    // Names that differ only in such bytes would be one key of the object.
    std::set<std::string> keys;
    // Compares the names as they will be written: "a" followed by byte FE and "a" followed by byte
    // FF both become "a" with U+FFFD.
    for (const std::string& name : names_)
        if (!keys.insert(json_text(name)).second)
            throw Failure("the header names the column " + json_text(name) + " twice (as JSON)");
}

void RecordWriter::header(std::string& out) const {
    if (format_ != Format::csv) return;
    for (std::size_t k = 0; k < names_.size(); ++k) {
        if (k > 0) out += ',';
        append_csv_field(out, names_[k]);
    }
    out += '\n';
}

void RecordWriter::begin(std::string&) {
    column_ = 0;
    if (format_ == Format::jsonl) object_ = nlohmann::ordered_json::object();
}

void RecordWriter::separate(std::string& out) {
    // Counts the column even when no comma is due, so the first value gets none and each later one
    // does.
    if (column_++ > 0) out += ',';
}

void RecordWriter::text(std::string& out, std::string_view value) {
    if (format_ == Format::csv) {
        separate(out);
        append_csv_field(out, value);
    } else {
        object_[names_[column_++]] = value;
    }
}

void RecordWriter::amount(std::string& out, double value, int decimals) {
    if (format_ == Format::csv) {
        separate(out);
        fmt::append_mask_digits(out, value, decimals);  // never needs quotes
    } else {
        // Cleared rather than created anew, so its memory serves the next amount.
        scratch_.clear();
        fmt::append_mask_digits(scratch_, value, decimals);
        object_[names_[column_++]] = scratch_;
    }
}

void RecordWriter::count(std::string& out, std::int64_t value) {
    if (format_ == Format::csv) {
        separate(out);
        out += std::to_string(value);
    } else {
        object_[names_[column_++]] = value;
    }
}

void RecordWriter::none(std::string& out) {
    // In CSV the separator alone leaves the field empty.
    if (format_ == Format::csv) separate(out);
    else object_[names_[column_++]] = nullptr;
}

void RecordWriter::end(std::string& out) {
    if (format_ == Format::jsonl) {
        out += json_text(object_);
    }
    out += '\n';
}

void RecordWriter::record(std::string& out, const std::vector<std::optional<std::string>>& values) {
    begin(out);
    for (const std::optional<std::string>& v : values) {
        if (v) text(out, *v);
        else none(out);
    }
    end(out);
}

}  // namespace cli

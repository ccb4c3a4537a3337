#include "cli/records.h"

#include <nlohmann/json.hpp>

#include "cli/csv.h"

namespace cli {

Format format_named(const std::string& name) { return name == "jsonl" ? Format::jsonl : Format::csv; }

RecordWriter::RecordWriter(std::vector<std::string> names, Format format, std::vector<bool> json_numbers)
    : names_(std::move(names)), format_(format), json_numbers_(std::move(json_numbers)) {
    json_numbers_.resize(names_.size(), false);
}

void RecordWriter::header(std::string& out) const {
    if (format_ != Format::csv) return;
    for (std::size_t k = 0; k < names_.size(); ++k) {
        if (k > 0) out += ',';
        append_csv_field(out, names_[k]);
    }
    out += '\n';
}

void RecordWriter::record(std::string& out, const std::vector<std::optional<std::string>>& values) const {
    if (format_ == Format::csv) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k > 0) out += ',';
            if (values[k]) append_csv_field(out, *values[k]);
        }
        out += '\n';
        return;
    }
    nlohmann::ordered_json object;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!values[k]) object[names_[k]] = nullptr;
        else if (json_numbers_[k]) object[names_[k]] = std::stoll(*values[k]);
        else object[names_[k]] = *values[k];
    }
    // Input bytes that are not UTF-8 cannot stand in JSON: they become U+FFFD.
    out += object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += '\n';
}

}  // namespace cli

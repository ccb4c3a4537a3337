#pragma once
// Output records of every command: CSV with a header row, or JSON Lines with the same
// names. Values are texts (amounts with their two decimals); a missing value is an empty
// CSV field or JSON null; whole-number columns may be written as JSON numbers.
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Format { csv, jsonl };

// The --format option's values.
Format format_named(const std::string& name);

class RecordWriter {
public:
    RecordWriter(std::vector<std::string> names, Format format, std::vector<bool> json_numbers = {});

    const std::vector<std::string>& names() const { return names_; }

    // The CSV header row; nothing for JSON Lines.
    void header(std::string& out) const;
    // One record, the values in the order of the names.
    void record(std::string& out, const std::vector<std::optional<std::string>>& values) const;

private:
    std::vector<std::string> names_;
    Format format_;
    std::vector<bool> json_numbers_;
};

}  // namespace cli

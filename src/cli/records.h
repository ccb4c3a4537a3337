#pragma once
// Output records of every command: CSV with a header row, or JSON Lines with the same
// names. Values are texts (amounts with the decimals of their printed mask); a missing
// value is an empty CSV field or JSON null; a count may be a JSON number. A record is
// written value by value, in the order of the names, straight into the output text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cli {

enum class Format { csv, jsonl };

// The --format option's values.
Format format_named(const std::string& name);

class RecordWriter {
public:
    RecordWriter(std::vector<std::string> names, Format format);

    // The CSV header row; nothing for JSON Lines.
    void header(std::string& out) const;

    void begin(std::string& out);
    void text(std::string& out, std::string_view value);
    void amount(std::string& out, double value, int decimals = 2);  // as printed
    void count(std::string& out, std::int64_t value);
    void none(std::string& out);
    void end(std::string& out);

    // A whole record of texts.
    void record(std::string& out, const std::vector<std::optional<std::string>>& values);

private:
    void separate(std::string& out);
    std::vector<std::string> names_;
    Format format_;
    std::size_t column_ = 0;
    nlohmann::ordered_json object_;
    std::string scratch_;
};

}  // namespace cli

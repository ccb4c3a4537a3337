#pragma once
// Where a face writes: an output stream, or the file of -o NAME or --prn NAME.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "printer/output_file.h"

namespace records {

// Writes bytes to an output; throws Failure when they cannot be written.
void write_output(std::ostream& out, std::string_view bytes);

// The file NAME, opened as printer/output_file.h has it, or `standard_output` for "-" or
// no name.
class CommandOutput {
public:
    CommandOutput(const std::string& name, std::ostream& standard_output);
    bool to_standard_output() const { return !file_; }
    // Its name in messages.
    std::string shown() const { return file_ ? file_->name().string() : "standard output"; }
    std::ostream& stream() { return file_ ? file_->stream() : out_; }
    // A name for a writer that opens its file itself; for standard output a scratch file
    // sent there by finish().
    const std::filesystem::path& file();
    // The output whole where it goes. Throws.
    void finish();

private:
    std::ostream& out_;
    std::optional<output_file::Output> file_;
    std::optional<output_file::Scratch> scratch_;
};

}  // namespace records

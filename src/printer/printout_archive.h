#pragma once
// Every printout, in addition, as a PDF of its own in the working folder:
// Ausdruck-<name>-0001.pdf, numbered on from the highest number already there, never
// replacing a file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vprinter {

class PrintoutArchive {
public:
    explicit PrintoutArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Renders bytes [begin, end) of the print file. A printout with nothing visible on
    // it gives no PDF. Raises nothing: failures are kept for the end of the run.
    void add(const std::filesystem::path& print_file, std::uintmax_t begin, std::uintmax_t end,
             const std::string& name);

    const std::vector<std::filesystem::path>& written() const { return written_; }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    int next_number();

    std::filesystem::path folder_;
    int next_ = 0;  // 0: not looked yet
    std::vector<std::filesystem::path> written_;
    std::vector<std::string> failures_;
};

}  // namespace vprinter

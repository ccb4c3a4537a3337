#include "printer/printout_archive.h"

#include <cstdio>
#include <system_error>

#include "printer/pdf_conversion.h"

namespace vprinter {

namespace {

constexpr std::string_view kPrefix = "Ausdruck-";

// The number of "Ausdruck-<name>-<number>.pdf", or 0.
int number_of(const std::string& file) {
    if (file.rfind(kPrefix, 0) != 0 || file.size() < kPrefix.size() + 6 || !file.ends_with(".pdf")) return 0;
    const std::size_t dash = file.rfind('-', file.size() - 5);
    if (dash < kPrefix.size()) return 0;
    const std::string digits = file.substr(dash + 1, file.size() - 4 - dash - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

}  // namespace

int PrintoutArchive::next_number() {
    if (next_ == 0) {
        int highest = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
            highest = std::max(highest, number_of(e.path().filename().string()));
        next_ = highest + 1;
    }
    return next_++;
}

void PrintoutArchive::add(const std::filesystem::path& print_file, std::uintmax_t begin, std::uintmax_t end,
                          const std::string& name) {
    ConversionOptions options;
    options.begin = begin;
    options.end = end;
    options.replace = false;
    // A file of the next number may turn up meanwhile: then the one after it.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char file[64];
        std::snprintf(file, sizeof file, "-%04d.pdf", next_number());
        const std::filesystem::path target = folder_ / (std::string(kPrefix) + name + file);
        try {
            convert_to_pdf(print_file, target, options);
            written_.push_back(target);
            return;
        } catch (const ConversionError& e) {
            if (e.kind == ConversionError::Kind::Exists) continue;
            if (e.kind == ConversionError::Kind::Empty) --next_;  // no file: the number stays free
            else failures_.push_back(target.filename().string() + ": " + e.what());
            return;
        } catch (const std::exception& e) {
            failures_.push_back(target.filename().string() + ": " + e.what());
            return;
        }
    }
    failures_.push_back(std::string(kPrefix) + name + ": no free number");
}

}  // namespace vprinter

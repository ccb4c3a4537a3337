#pragma once
// Records as an Excel workbook (libxlsxwriter): one sheet, the header row frozen, numbers
// with two decimals, texts as they came, each column as wide as its longest text.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/records.h"

namespace records {

// Excel's limits of a sheet, the header row included.
inline constexpr std::size_t kXlsxMostRows = 1048576;
inline constexpr std::size_t kXlsxMostColumns = 16384;
// The sheet's name under German headings (else Excel's own, Sheet1).
inline constexpr const char* kGermanSheetName = "Ergebnisse";

class XlsxBook {
public:
    // Throws Failure for more columns than a sheet has or a file that cannot be made.
    // `sheet_name`: the sheet's name, or nullptr for Excel's own.
    XlsxBook(const std::filesystem::path& file, const std::vector<std::string>& names, const char* sheet_name = nullptr);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Throws Failure past the sheet's last row or for a text Excel cannot hold.
    void row(const std::vector<Cell>& cells);
    // Writes the file; throws Failure when it cannot.
    void close();

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

}  // namespace records

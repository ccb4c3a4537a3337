/*
 * Writes tabular output as an Excel workbook through libxlsxwriter, one row after the other. The
 * constructor opens the workbook and sends the column names through row() as the header; each
 * further row() fills the next line and keeps track of the widest value per column, and close()
 * turns those widths into column settings and writes the file. Call close() once, after the last
 * row. Too many rows or columns and library errors come out as Failure.
 */
#include "cli/xlsx_writer.h"

#include <clocale>
#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>

#include "cli/commands.h"

namespace cli {

namespace {

// Excel's widest column, in characters.
constexpr double kWidestColumn = 255;

// Characters of a UTF-8 text, as Excel counts a column's width.
std::size_t characters(std::string_view text) {
    // A UTF-8 continuation byte has the form 10xxxxxx and is not counted: "ü" takes two bytes and
    // counts as one.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// libxlsxwriter prints numbers with snprintf: under the C numeric locale in this thread
// only, whatever the program's locale is.
class CNumbers {
public:
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", nullptr)), before_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumbers() {
        if (!c_) return;
        // The earlier locale goes back first, since a locale in use must not be freed.
        uselocale(before_);
        freelocale(c_);
    }

private:
    // Stands ahead of before_: members are set up in this order, and before_ needs c_.
    locale_t c_;
    locale_t before_;
};

}  // namespace

struct XlsxBook::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* amount = nullptr;
    std::vector<std::size_t> widths;
    lxw_row_t next_row = 0;
    std::string file;
};

XlsxBook::XlsxBook(const std::filesystem::path& file, const std::vector<std::string>& names)
    : book_(std::make_unique<Book>()) {
    if (names.size() > kXlsxMostColumns)
        throw Failure("the output has " + std::to_string(names.size()) + " columns, more than the " +
                      std::to_string(kXlsxMostColumns) + " of an Excel sheet");
    Book& b = *book_;
    b.file = file.string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they come
    options.use_zip64 = LXW_TRUE;
    b.workbook = workbook_new_opt(b.file.c_str(), &options);
    if (!b.workbook) throw Failure("the workbook " + b.file + " cannot be made");
    b.sheet = workbook_add_worksheet(b.workbook, nullptr);
    b.amount = workbook_add_format(b.workbook);
    format_set_num_format(b.amount, "0.00");
    // Must come before row(header): row() writes no more cells than widths has entries, so an
    // empty list would drop the header.
    b.widths.assign(names.size(), 0);
    std::vector<Cell> header;
    for (const std::string& name : names) header.push_back({Cell::text, name, 0});
    row(header);
    worksheet_freeze_panes(b.sheet, 1, 0);
}

XlsxBook::~XlsxBook() {
    // A workbook not closed is dropped; its file is the caller's to remove.
    if (book_ && book_->workbook) {
        CNumbers c;
        workbook_close(book_->workbook);
    }
}

// Cells beyond the header's columns are left out; an empty text writes nothing and leaves its cell
// blank.
void XlsxBook::row(const std::vector<Cell>& cells) {
    Book& b = *book_;
    if (b.next_row >= kXlsxMostRows)
        throw Failure("the output has more than the " + std::to_string(kXlsxMostRows) +
                      " rows of an Excel sheet (the header included)");
    CNumbers c;
    for (std::size_t k = 0; k < cells.size() && k < b.widths.size(); ++k) {
        const Cell& cell = cells[k];
        const auto column = static_cast<lxw_col_t>(k);
        lxw_error e = LXW_NO_ERROR;
        if (cell.kind == Cell::text && !cell.text_value.empty()) {
            const std::string text(cell.text_value);
            e = worksheet_write_string(b.sheet, b.next_row, column, text.c_str(), nullptr);
            b.widths[k] = std::max(b.widths[k], characters(cell.text_value));
        } else if (cell.kind == Cell::figure || cell.kind == Cell::whole) {
            e = worksheet_write_number(b.sheet, b.next_row, column, cell.number,
                                       cell.kind == Cell::figure ? b.amount : nullptr);
            // Digits before the point, plus three for the point and two decimals: 1234.5 gives 4 +
            // 3 = 7, as in "1234.50".
            b.widths[k] = std::max(b.widths[k], std::to_string(static_cast<long long>(cell.number)).size() + 3);
        }
        if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw Failure("row " + std::to_string(b.next_row + 1) + " has a value longer than the 32,767 characters "
                          "of an Excel cell");
        if (e != LXW_NO_ERROR)
            throw Failure("row " + std::to_string(b.next_row + 1) + " cannot be written: " + lxw_strerror(e));
    }
    ++b.next_row;
}

void XlsxBook::close() {
    Book& b = *book_;
    CNumbers c;
    for (std::size_t k = 0; k < b.widths.size(); ++k) {
        const auto column = static_cast<lxw_col_t>(k);
        // One character of room, up to the limit: 12 gives 13, 400 gives 255.
        worksheet_set_column(b.sheet, column, column, std::min(kWidestColumn, static_cast<double>(b.widths[k]) + 1), nullptr);
    }
    const lxw_error e = workbook_close(b.workbook);
    // workbook_close frees the workbook even when it fails; cleared before the throw, so the
    // destructor does not close it again.
    b.workbook = nullptr;
    if (e != LXW_NO_ERROR) throw Failure("the workbook " + b.file + " cannot be written: " + lxw_strerror(e));
}

}  // namespace cli

/*
 * Writes records into an Excel workbook through functions loaded from a plugin. The constructor
 * opens the book and sends the column names as its first row, further rows follow one at a time,
 * and close has the file written. A book pointer that is not null means the book still has to be
 * closed or dropped, so whatever gives the book up also clears the pointer. No row may be added,
 * and close not called again, once close has been called.
 */
#include "records/xlsx_writer.h"

#include <cstdio>

#include "records/failure.h"
#include "records/entry.h"
#include "records/xlsx_plugin.h"
#include "payroll/shown_text.h"
#include "plugin/plugin.h"

namespace records {

namespace {

// The plugin is asked for only when a workbook is made, so other output works without it. Its ABI
// number is passed along, and a load error becomes a Failure like the others.
const XlsxPlugin& excel() {
    try {
        return *static_cast<const XlsxPlugin*>(plugin::entry("xlsx", kXlsxPluginAbi));
    } catch (const plugin::LoadError& e) {
        throw Failure("no Excel workbooks: {1}", {e.what()});
    }
}

}  // namespace

struct XlsxBook::Book {
    const XlsxPlugin* plugin = nullptr;
    void* book = nullptr;
    std::size_t rows = 0, columns = 0;
    std::string file;
    // Kept to name the column when a text in a later row is refused.
    std::vector<std::string> names;
};

namespace {

// A workbook's XML is UTF-8: a text that is not (a file of another character set read as
// UTF-8) would leave a workbook no program opens.
void check_utf8(const std::vector<Cell>& cells, std::size_t row, const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].kind != Cell::text) continue;
        const std::size_t at = payroll::utf8_fault(cells[k].text_value);
        if (at == std::string_view::npos) continue;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(cells[k].text_value[at]));
        // Rows count from 0 with the header as 0, but messages count from 1: the first row after
        // the header is shown as row 2. Such a row must not have more cells than there are names.
        const std::string where = row == 0 ? "the header's column " + std::to_string(k + 1)
                                           : "row " + std::to_string(row + 1) + ", column " + in_quotes(names[k]);
        throw Failure(where + ": the byte " + byte +
                      " is not UTF-8; a workbook holds only UTF-8 text: give the file's character set with "
                      "--encoding cp1252 or --encoding latin1");
    }
}

}  // namespace

XlsxBook::XlsxBook(const std::filesystem::path& file, const std::vector<std::string>& names, const char* sheet_name)
    : book_(std::make_unique<Book>()) {
    if (names.size() > kXlsxMostColumns)
        throw Failure("the output has {1} columns, more than the {2} of an Excel sheet",
                      {std::to_string(names.size()), std::to_string(kXlsxMostColumns)});
    Book& b = *book_;
    b.plugin = &excel();
    b.file = file.string();
    b.columns = names.size();
    b.names = names;
    std::string error;
    b.book = b.plugin->open(b.file.c_str(), sheet_name, names.size(), &error);
    if (!b.book) throw Failure("the workbook {1} cannot be made: {2}", {b.file, error});
    // The header takes the same way as the other rows, so its texts are checked and it counts
    // towards the limit.
    std::vector<Cell> header;
    for (const std::string& name : names) header.push_back({Cell::text, name, 0});
    try {
        row(header);
    } catch (...) {
        // No destructor runs for an object not made.
        b.plugin->drop(b.book);
        b.book = nullptr;
        throw;
    }
}

XlsxBook::~XlsxBook() {
    if (book_ && book_->book) book_->plugin->drop(book_->book);
}

void XlsxBook::row(const std::vector<Cell>& cells) {
    Book& b = *book_;
    // The header is included in the count, which leaves 1,048,575 rows for records.
    if (b.rows >= kXlsxMostRows)
        throw Failure("the output has more than the {1} rows of an Excel sheet (the header included)",
                      {std::to_string(kXlsxMostRows)});
    check_utf8(cells, b.rows, b.names);
    std::string error;
    if (!b.plugin->row(b.book, cells.data(), cells.size(), &error))
        throw Failure("row " + std::to_string(b.rows + 1) + " " + error);
    // Counted only once the plugin has taken the row, so a failed row does not use up a number.
    ++b.rows;
}

void XlsxBook::close() {
    Book& b = *book_;
    std::string error;
    void* book = b.book;
    // Cleared before the call because the plugin's close ends the book even when it fails;
    // otherwise the destructor would drop it a second time.
    b.book = nullptr;
    if (!b.plugin->close(book, &error)) throw Failure("the workbook {1} cannot be written: {2}", {b.file, error});
}

}  // namespace records

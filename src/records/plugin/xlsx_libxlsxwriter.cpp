// The Excel plugin: workbooks written with libxlsxwriter, rows streamed to its temporary
// file (constant memory), each column as wide as its longest text. Loaded by XlsxBook;
// nothing else links libxlsxwriter.
#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "records/xlsx_plugin.h"

namespace records {

namespace {

// Excel's widest column, in characters.
constexpr double kWidestColumn = 255;

// Characters of a UTF-8 text, as Excel counts a column's width.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A UTF-8 text for the sheet's XML. libxlsxwriter writes the control characters XML has no
// place for as Excel's escapes (_x001B_); U+FFFE and U+FFFF, which XML has no place for
// either, it leaves as they are: they get the same escapes here.
void assign_xml_text(std::string& out, std::string_view text) {
    out.clear();
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text.compare(k, 2, "\xEF\xBF") == 0 && k + 2 < text.size() &&
            (text[k + 2] == '\xBE' || text[k + 2] == '\xBF')) {
            out += text[k + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            k += 2;
            continue;
        }
        out += text[k];
    }
}

// libxlsxwriter prints numbers with snprintf: under the C numeric locale in this thread
// only, whatever the program's locale is.
class CNumbers {
public:
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", nullptr)), before_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumbers() {
        if (!c_) return;
        uselocale(before_);
        freelocale(c_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t before_;
};

struct Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* amount = nullptr;
    std::vector<std::size_t> widths;
    lxw_row_t next_row = 0;
};

void* open_book(const char* file, const char* sheet, std::size_t columns, std::string* error) {
    CNumbers c;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they come
    options.use_zip64 = LXW_TRUE;
    auto* b = new Book;
    b->workbook = workbook_new_opt(file, &options);
    if (!b->workbook) {
        delete b;
        *error = "the workbook cannot be made";
        return nullptr;
    }
    b->sheet = workbook_add_worksheet(b->workbook, sheet);
    b->amount = workbook_add_format(b->workbook);
    format_set_num_format(b->amount, "0.00");
    b->widths.assign(columns, 0);
    worksheet_freeze_panes(b->sheet, 1, 0);
    return b;
}

bool write_row(void* book, const Cell* cells, std::size_t count, std::string* error) {
    auto& b = *static_cast<Book*>(book);
    CNumbers c;
    std::string text;
    for (std::size_t k = 0; k < count && k < b.widths.size(); ++k) {
        const Cell& cell = cells[k];
        const auto column = static_cast<lxw_col_t>(k);
        lxw_error e = LXW_NO_ERROR;
        if (cell.kind == Cell::text && !cell.text_value.empty()) {
            assign_xml_text(text, cell.text_value);
            e = worksheet_write_string(b.sheet, b.next_row, column, text.c_str(), nullptr);
            b.widths[k] = std::max(b.widths[k], characters(cell.text_value));
        } else if (cell.kind == Cell::figure || cell.kind == Cell::whole) {
            e = worksheet_write_number(b.sheet, b.next_row, column, cell.number,
                                       cell.kind == Cell::figure ? b.amount : nullptr);
            b.widths[k] = std::max(b.widths[k], std::to_string(static_cast<long long>(cell.number)).size() + 3);
        }
        if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            *error = "has a value longer than the 32,767 characters of an Excel cell";
            return false;
        }
        if (e != LXW_NO_ERROR) {
            *error = std::string("cannot be written: ") + lxw_strerror(e);
            return false;
        }
    }
    ++b.next_row;
    return true;
}

bool close_book(void* book, std::string* error) {
    auto* b = static_cast<Book*>(book);
    CNumbers c;
    for (std::size_t k = 0; k < b->widths.size(); ++k) {
        const auto column = static_cast<lxw_col_t>(k);
        worksheet_set_column(b->sheet, column, column, std::min(kWidestColumn, static_cast<double>(b->widths[k]) + 1),
                             nullptr);
    }
    const lxw_error e = workbook_close(b->workbook);
    delete b;
    if (e == LXW_NO_ERROR) return true;
    *error = lxw_strerror(e);
    return false;
}

void drop_book(void* book) {
    auto* b = static_cast<Book*>(book);
    CNumbers c;
    workbook_close(b->workbook);  // its file is the caller's to remove
    delete b;
}

constexpr XlsxPlugin kTable{open_book, write_row, close_book, drop_book};

}  // namespace

}  // namespace records

extern "C" __attribute__((visibility("default"))) const void* brixo95_plugin_xlsx(int abi) {
    return abi == records::kXlsxPluginAbi ? &records::kTable : nullptr;
}

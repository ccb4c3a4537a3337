#pragma once
// The entry table of the Excel plugin (xlsx.so, libxlsxwriter inside): what XlsxBook calls.
// Built with the program from the same headers; kXlsxPluginAbi tells a plugin of another
// build.
#include <cstddef>
#include <string>

#include "records/records.h"

namespace records {

constexpr int kXlsxPluginAbi = 2;

struct XlsxPlugin {
    // A new workbook of one sheet (named `sheet`, or Excel's own for nullptr) with `columns`
    // columns, or nullptr with the reason.
    void* (*open)(const char* file, const char* sheet, std::size_t columns, std::string* error);
    // The next row (the first is the header, frozen); false with the reason.
    bool (*row)(void* book, const Cell* cells, std::size_t count, std::string* error);
    // Sets the widths and writes the file; false with the reason. The book is gone then.
    bool (*close)(void* book, std::string* error);
    // Drops a book not closed.
    void (*drop)(void* book);
};

}  // namespace records

#pragma once
// A printed tax table as its printer lines: the opening control strings, the headings,
// the rows and the page ends of the printer type, without the closing page eject. The
// screens send the lines to the printer port (with F3 looked for and each line guarded);
// the HTTP API collects them for the virtual printer.
#include <string>
#include <string_view>

#include "payroll/payroll_case.h"
#include "tables/wage_rows.h"

namespace tables {

struct TablePrinterCodes {
    std::string reset, condensed, pitch, page_eject;
};

class TablePrintSink {
public:
    virtual ~TablePrintSink() = default;
    virtual void set_width(int columns) = 0;
    virtual void line(std::string_view cp437) = 0;  // one line, without CR LF
    virtual void block(const WageBlock& b) = 0;     // wage tax rows, each line with CR LF
    // Looked for before each block or income tax row: true stops the printout there.
    virtual bool stopped() { return false; }
    // The bytes the sink takes at once, when it gathers blocks into larger writes: the
    // rows are computed far enough ahead for it. 0: a block at a time.
    virtual std::size_t batch_bytes() const { return 0; }
    // Told when the next block is still being computed: a sink that gathers may send what
    // it holds meanwhile.
    virtual void waiting() {}
};

// Prints table 1-10 from..to for the printer type. `c` is the case whose table inputs the
// rows vary (set here from the table); it keeps the wage tax of the last row printed.
void print_tax_table(TablePrintSink& sink, const TablePrinterCodes& codes, double printer_type,
                     payroll::PayrollCase& c, int table, double from, double to);

// The rows on one page of a printed table: its headings come again after so many.
int printed_rows_per_page(double printer_type, int table);

}  // namespace tables

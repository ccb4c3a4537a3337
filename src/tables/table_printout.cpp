/*
 * Turns one tax table into printer lines and passes them to a sink, which can stop the printout
 * before each block or income row. print_tax_table sends the control strings, sets the case's
 * inputs and then branches. Wage tax rows come as finished blocks from a feed that is given the
 * heading, page end and rows per page; income tax rows are formatted and paged here. Headings are
 * written in UTF-8 and converted to CP437 on the way.
 */
#include "tables/table_printout.h"

#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "payroll/quick_masks.h"
#include "tables/table_rows.h"

namespace tables {
namespace {

// The heading's word for the table's pay period, by table number.
constexpr const char* kPeriodWords[table_count] = {
    "  Monat  ", "   Tag   ", "  Woche  ", "  Jahr   ", "  Monat  ",
    "   Tag   ", "  Woche  ", "  Jahr   ", "Grundtabelle    ", "Splittingtabelle",
};

constexpr int kIncomeRowsPerPage = 59;

// `word` appears twice in the third line, as the first column's caption and in the title. It must
// be 9 characters wide to keep that column aligned.
std::vector<std::string> wage_heading(const payroll::PayrollCase& c, const std::string& word) {
    const std::string title = c.table_kind == 2 ? "besondere Tabelle " : "allgemeine Tabelle ";
    std::vector<std::string> lines;
    for (const std::string& l : {
             std::string("┌─────────┬────┬──────────╥────┬─────────────────────────────────────────────────────────────────┐"),
             std::string("│ bis DM  │ St.│  Lohn-   ║ St.│                   Zahl  der  Kinderfreibeträge                  │"),
             "│" + word + "│ Kl.│  Steuer  ║ Kl.│   0,5    │    1     │   1,5    │     2    │   2,5    │    3     │   " +
                 title + word + " '95",
             std::string("└─────────┴────┴──────────╨────┴──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘"),
         })
        lines.push_back(cp437::from_utf8(l));
    return lines;
}

void wage_tax_table(TablePrintSink& sink, const TablePrinterCodes& codes, double printer_type,
                    payroll::PayrollCase& c, const TaxTable& t, const std::string& word, double from, double to) {
    PageLayout pages;
    pages.heading = wage_heading(c, word);
    // The first page's heading is sent here; the feed gets the same lines with `pages`, which is
    // moved from below and must not be used afterwards.
    for (const std::string& l : pages.heading) sink.line(l);
    // The count is the same for every wage tax table, so table 1 stands for them all: 11 rows on
    // printer type 4, otherwise 12.
    pages.rows_per_page = printed_rows_per_page(printer_type, 1);
    if (printer_type == 4) {
        pages.page_end = {codes.page_eject};
    } else {
        pages.page_end.assign(8, "");
    }
    WageRowFeed rows(c, first_bracket(from, t.offset, t.step), t.step, to, table_last_bound, std::move(pages), 0, {},
                     sink.batch_bytes());
    for (;;) {
        // A stop leaves the rows after it unprinted.
        if (sink.stopped()) return;
        // Lets a gathering sink send what it holds before next() is asked for a block that is not
        // there yet.
        if (!rows.ready()) sink.waiting();
        const WageBlock b = rows.next();
        sink.block(b);
        // Of the passes the case keeps the wage tax of the last row's last one.
        c.wage_tax = b.last_wage_tax;
        if (b.last) return;
    }
}

// `word` must be 16 characters wide: with one blank before and two after it fills the 19 of the
// column.
void income_heading(TablePrintSink& sink, const std::string& word) {
    sink.line(cp437::from_utf8("┌────────────────────────────────┬───────────────────┐"));
    sink.line(cp437::from_utf8("│   zu versteuerndes Einkommen   │ Einkommensteuer 95│"));
    sink.line(cp437::from_utf8("│      von               bis     │ " + word + "  │"));
    sink.line(cp437::from_utf8("└────────────────────────────────┴───────────────────┘"));
}

void income_tax_table(TablePrintSink& sink, const TablePrinterCodes& codes, const TaxTable& t,
                      const std::string& word, double from, double to) {
    IncomeTaxRowFeed rows(t, from, to);
    // This reset follows the one in print_tax_table, and only the pitch is sent again after it,
    // not the condensed string.
    sink.line(codes.reset);
    sink.line(codes.pitch);
    income_heading(sink, word);
    std::string line;
    line.reserve(160);
    int row = 1;
    for (;;) {
        if (sink.stopped()) return;
        const IncomeTaxRow r = rows.next();
        line.clear();
        brixo95::append_mask(line, r.lower, 13, 0);
        line.append(7, ' ');
        brixo95::append_mask(line, r.upper, 13, 0);
        line.append(5, ' ');
        brixo95::append_mask(line, r.tax, 12, 0);
        sink.line(line);
        if (r.last) return;
        // Reached only when more rows follow, so the last row is never followed by an empty page's
        // heading. After the 59th row `row` becomes 60 and a new page begins.
        if (++row == kIncomeRowsPerPage + 1) {
            for (int i = 0; i < 10; ++i) sink.line("");
            income_heading(sink, word);
            row = 1;
        }
    }
}

}  // namespace

int printed_rows_per_page(double printer_type, int table) {
    if (tax_table(table).income_tax) return kIncomeRowsPerPage;
    return printer_type == 4 ? 11 : 12;
}

void print_tax_table(TablePrintSink& sink, const TablePrinterCodes& codes, double printer_type,
                     payroll::PayrollCase& c, int table, double from, double to) {
    const TaxTable& t = tax_table(table);
    // `table` must be 1 to 10, as it indexes the words directly.
    const std::string word = kPeriodWords[table - 1];
    sink.line(codes.reset);
    sink.set_width(140);
    sink.line(codes.condensed);
    sink.line(codes.pitch);
    // Has to precede the wage branch, whose heading reads c.table_kind. The inputs are not put
    // back here; the table screen saves and restores them around the printout.
    set_table_inputs(c, t, from);
    if (t.income_tax) {
        income_tax_table(sink, codes, t, word, from, to);
    } else {
        wage_tax_table(sink, codes, printer_type, c, t, word, from, to);
    }
}

}  // namespace tables

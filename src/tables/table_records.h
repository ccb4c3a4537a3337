#pragma once
// A printed table's rows as data, as `brixo95 table` writes them and the Python module
// gives them: the table dialogue's three fields read as it reads them, the columns' names,
// and a printed row's values as the printout shows them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/case_inputs.h"
#include "payroll/schema.h"
#include "tables/table_rows.h"

namespace tables {

// The table dialogue's fields.
inline constexpr payroll::EntryLimits kTableNumberField{2, 2};
inline constexpr payroll::EntryLimits kTableAmountField{11, 7};

// The fields as the dialogue reads them; a value it refuses throws brixo95::InputError
// naming the field by `name`.
int read_table_number(const std::string& name, std::string_view text,
                      brixo95::NumberReading reading = brixo95::NumberReading::point);  // 1 to 10
double read_table_amount(const std::string& name, std::string_view text,
                         brixo95::NumberReading reading = brixo95::NumberReading::point);

// A wage tax table's columns: from, to (the bracket; to is the printed bound), then the 28
// wage taxes in the order the rows compute them (class1_0, class3_0, class5_0, class6_0,
// class1_0.5 ... class4_3).
std::vector<std::string> wage_row_names();
// An income tax table's columns.
inline constexpr const char* kIncomeRowNames[] = {"from", "to", "tax"};
// The German headings, as German Excel's dialect heads the columns: von, bis, then
// "StKl I/0" ... "StKl IV/3"; von, bis, Steuer.
std::vector<std::string> german_wage_row_names();
inline constexpr const char* kGermanIncomeRowNames[] = {"von", "bis", "Steuer"};

// A CSV dialect of the rows: the delimiter, the decimal comma, CR LF.
struct RowDialect {
    char delimiter = ',';
    bool decimal_comma = false;
    bool crlf = false;
};
// Rows of digits, points, minus signs, commas between and LF ends, appended in the dialect.
void append_in_dialect(std::string& out, std::string_view rows, const RowDialect& dialect);

// The bound and the 28 wage taxes of a printed row's four lines, as printed, without
// their padding, in the order of wage_row_names() after from.
using PrintedRowValues = std::array<std::string_view, 29>;
void printed_row_values(const std::array<std::string_view, 4>& lines, PrintedRowValues& values);

// The bracket's from amount: a pfennig above the bound before it (0 for the first), from
// the printed bound (two decimals) and the table's step in pfennigs.
std::string bracket_from(std::string_view printed_bound, std::int64_t step_pfennigs);
std::int64_t step_pfennigs(const TaxTable& t);

}  // namespace tables

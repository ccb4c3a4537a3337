#pragma once
// The rows of the printed tables and of the income tax screen as data, shared by
// `brixo95 table`, `brixo95 income-tax` and the HTTP API, so both give the same bytes.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "payroll/refusals.h"
#include "payroll/schema.h"
#include "records/case_rows.h"
#include "records/records.h"

namespace tables {
struct TaxTable;
}

namespace records {

// The three fields of the table dialogue, read as the dialogue reads them.
struct TableArguments {
    int number = 0;  // 1 to 10
    const tables::TaxTable* table = nullptr;
    double from = 0, to = 0;
};

// Which argument a refusal is about.
enum class TableArgument { number, from, to };

struct TableArgumentError : std::runtime_error {
    TableArgumentError(TableArgument a, const brixo95::InputError& e) : std::runtime_error(e.what()), argument(a), refusal(e.refusal()) {}
    TableArgument argument;
    brixo95::Refusal refusal;
};

// How table and income-tax write their records: the format, CSV's dialect (a German one
// has ; and the decimal comma) and the headings.
struct TableStyle {
    Format format = Format::csv;
    CsvStyle csv;
    Headings headings = Headings::code;
};

// The dialect of --excel (German Excel's: ;, decimal comma, CR LF, German headings) or
// --decimal-comma (;, decimal comma), with --headings; JSON Lines keep the code names.
struct DialectOptions {
    bool excel = false, decimal_comma = false;
    std::string headings;  // "de", "en"; empty: de with --excel
    brixo95::NumberReading reading() const {
        return excel || decimal_comma ? brixo95::NumberReading::german : brixo95::NumberReading::point;
    }
    TableStyle style(Format format) const;
};

// Throws TableArgumentError with the argument's name ("N: ...", "FROM: ...", "TO: ...").
TableArguments read_table_arguments(const std::string& number, const std::string& from, const std::string& to,
                                    brixo95::NumberReading reading = brixo95::NumberReading::point);

// How many rows the table has: the header is not counted.
std::uint64_t table_row_count(const TableArguments& a);

// The header and every row, written as they are computed. Throws Failure when `out`
// cannot be written.
void write_table(std::ostream& out, const TableArguments& a, const TableStyle& style);

// One record per income as the income tax screen computes it; returns whether an income
// was refused (its record names why).
bool write_income_tax(std::string& out, const std::vector<std::string>& incomes, bool splitting, const TableStyle& style,
                      std::optional<brixo95::Refusal>* first_refusal = nullptr,
                      brixo95::NumberReading reading = brixo95::NumberReading::point);

}  // namespace records

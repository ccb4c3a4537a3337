#pragma once
// The rows of the printed tables and of the income tax screen as data, shared by
// `brixo95 table`, `brixo95 income-tax` and the HTTP API, so both give the same bytes.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/records.h"

namespace tables {
struct TaxTable;
}

namespace cli {

// The three fields of the table dialogue, read as the dialogue reads them.
struct TableArguments {
    int number = 0;  // 1 to 10
    const tables::TaxTable* table = nullptr;
    double from = 0, to = 0;
};

// Which argument a refusal is about.
enum class TableArgument { number, from, to };

struct TableArgumentError : std::runtime_error {
    TableArgumentError(TableArgument a, const std::string& what) : std::runtime_error(what), argument(a) {}
    TableArgument argument;
};

// Throws TableArgumentError with the argument's name ("N: ...", "FROM: ...", "TO: ...").
TableArguments read_table_arguments(const std::string& number, const std::string& from, const std::string& to);

// How many rows the table has: the header is not counted.
std::uint64_t table_row_count(const TableArguments& a);

// The header and every row, written as they are computed. Throws Failure when `out`
// cannot be written.
void write_table(std::ostream& out, const TableArguments& a, Format format);

// One record per income as the income tax screen computes it; returns whether an income
// was refused (its record names why).
bool write_income_tax(std::string& out, const std::vector<std::string>& incomes, bool splitting, Format format,
                      std::optional<brixo95::Refusal>* first_refusal = nullptr);

}  // namespace cli

#pragma once
// calc over a CSV: the header planned, the rows read in pieces, parsed and computed on
// every usable core and written in order (CSV, JSON Lines; a workbook in turn), within a
// window of pieces in flight.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "payroll/master_data.h"
#include "records/calc_header.h"
#include "records/csv.h"

namespace records {

class CommandOutput;

// How calc reads and writes the rows: its options but where they come from and the settings.
struct CalcOptions {
    std::string format = "csv";
    std::string output;  // -o: a file, - standard output; empty: standard output
    bool euro = false;
    bool employer = false;  // the employer's shares and total cost after the other results
    CaseListOptions list;
    std::string output_delimiter;  // "," ";" "tab"; empty: the input's
    std::size_t most_row_bytes = kMostRowBytes;
    bool german_values = false;  // values as German writes numbers, whatever the CSV's dialect
    bool german_errors = false;  // the error column in German whatever the headings (JSON Lines too)
    bool explain = false;        // JSON Lines with each case's proof
    unsigned workers = 0;  // threads that read, compute and write the rows; 0: one for each usable core
};

// Where the rows go, and where notices and progress go.
struct CalcStreams {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;  // progress of long runs is shown only on a terminal
};

// Reads, computes and writes every row (a workbook to `out`); returns whether any row was
// refused. Throws Failure as calc fails.
bool calculate(std::istream& in, const CalcStreams& io, const CalcOptions& o, const payroll::MasterData& m,
               CommandOutput* out = nullptr);

}  // namespace records

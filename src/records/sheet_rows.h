#pragma once
// The result sheets of a staff list: each accepted row's sheet exactly as the net pay form
// prints it with D, for every face that prints a staff list (brixo95 sheets, the API).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "payroll/master_data.h"
#include "records/calc_header.h"
#include "records/calc_rows.h"

namespace records {

struct SheetRowsOptions {
    CaseListOptions list;
    std::optional<std::string> heading_column;  // default: heading or its German names, else a person's name
    int printer_type = 0;                       // 0: the settings'
    bool explain = false;                       // each sheet followed by its case's Berechnungsnachweis pages
};

struct SheetRows {
    std::uint64_t sheets = 0;
    RefusedRows refused;
};

// Reads the staff list and gives each accepted row's printed lines (without line ends) to
// `sheet`, in order; a refused row gets none and is counted with its reason in the
// messages' language. Notices on the header go to `err`. Throws Failure as calc does.
SheetRows sheet_rows(std::istream& in, std::ostream& err, const SheetRowsOptions& o, const payroll::MasterData& m,
                     const std::function<void(const std::vector<std::string>& lines)>& sheet);

}  // namespace records

#pragma once
// calc's rows for the other faces (the HTTP API): the same plan, checks and writer as
// `brixo95 calc`, so the bytes agree.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/case_rows.h"
#include "cli/records.h"
#include "payroll/master_data.h"

namespace cli {

class CalcRows {
public:
    // Throws Failure for a header calc refuses.
    CalcRows(std::vector<std::string> header, bool euro, Format format);
    ~CalcRows();
    CalcRows(const CalcRows&) = delete;
    CalcRows& operator=(const CalcRows&) = delete;

    const ColumnPlan& plan() const;
    void header(std::string& out) const;
    // Appends one row as calc writes it: the fields, the results of `row` (or its error).
    void write(std::string& out, const std::vector<std::string_view>& fields, const CaseRow& row);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// calc over a whole CSV: header and rows in, header and rows out. Returns whether a row
// was refused; throws Failure when the input is no CSV calc takes or cannot be written.
bool calculate_csv(std::istream& in, std::ostream& out, Format format, bool euro, const MasterData& m);

}  // namespace cli

#pragma once
// GET /api/v1/table: the query read and checked before any row is computed.
#include <optional>
#include <string>

#include "payroll/settings.h"
#include "records/table_output.h"
#include "web/api.h"
#include "web/query.h"

namespace web {

// The format (csv, jsonl or pdf) and the table's arguments, or the refusal: a format or
// argument the API does not take, more rows than kMostTableRows, more printed pages than
// kMostPdfPages.
struct TableRequest {
    std::optional<Answer> refusal;
    std::string format;
    records::TableArguments args;
    records::TableStyle style;  // ?excel=1: the CSV as table --excel writes it
};
TableRequest table_request(const Query& query, const brixo95::Settings& m, NumberReading strings);

}  // namespace web

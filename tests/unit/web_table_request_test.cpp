// GET /api/v1/table's query checked before any row is computed: the format, the
// arguments as the table dialogue reads them, and the limits of rows and printed pages,
// each at its bound (taken) and one past it (refused).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "payroll/brixo95.h"
#include "records/table_output.h"
#include "tables/table_printout.h"
#include "web/limits.h"
#include "web/table_endpoint.h"

namespace {

const brixo95::Settings& settings() {
    static const brixo95::Settings m = brixo95::read_settings(std::string(BRIXO_DATA_DIR) + "/Stamm.dat");
    return m;
}

web::TableRequest request(const std::string& target) { return web::table_request(web::query_of(target), settings(), brixo95::NumberReading::point); }

std::string amount(std::int64_t pf) {
    return std::to_string(pf / 100) + "." + std::to_string(pf % 100 / 10) + std::to_string(pf % 10);
}

// The smallest TO (in pfennigs) of table 1 from 0 whose table has more than `rows` rows,
// by the rows the command line writes; a pfennig less is the largest TO with `rows`.
std::int64_t first_to_past(std::uint64_t rows) {
    std::int64_t low = 0, high = 900000000;
    while (low < high) {
        const std::int64_t mid = (low + high) / 2;
        if (records::table_row_count(records::read_table_arguments("1", "0", amount(mid))) > rows) high = mid;
        else low = mid + 1;
    }
    return low;
}

TEST(WebTableRequest, RefusalsNameTheArgumentTheyAreAbout) {
    const struct {
        const char* target;
        unsigned status;
        const char* body;
    } kCases[] = {
        {"/api/v1/table?table=1&from=0&to=10&format=xml", 400,
         "{\"error\":\"format: xml is not one of csv, jsonl, pdf\",\"field\":\"format\",\"message\":\"format: xml ist keines von csv, jsonl, pdf\"}\n"},
        {"/api/v1/table?from=0&to=10", 400, nullptr},
        {"/api/v1/table?table=1&to=10", 400, nullptr},
        {"/api/v1/table?table=1&from=0", 400, nullptr},
    };
    const char* fields[] = {"format", "table", "from", "to"};
    for (std::size_t k = 0; k < std::size(kCases); ++k) {
        const web::TableRequest t = request(kCases[k].target);
        ASSERT_TRUE(t.refusal) << kCases[k].target;
        EXPECT_EQ(t.refusal->status, kCases[k].status);
        if (kCases[k].body) { EXPECT_EQ(t.refusal->body, kCases[k].body); }
        EXPECT_NE(t.refusal->body.find(std::string("\"field\":\"") + fields[k] + "\""), std::string::npos) << t.refusal->body;
        EXPECT_EQ(t.refusal->body.rfind(std::string("{\"error\":\"") + fields[k] + ": ", 0), 0u) << t.refusal->body;
    }
    const web::TableRequest csv = request("/api/v1/table?table=10&from=0&to=100");
    EXPECT_FALSE(csv.refusal);
    EXPECT_EQ(csv.format, "csv");
    EXPECT_EQ(csv.args.number, 10);
}

TEST(WebTableRequest, RowsAtTheirBoundAndOnePast) {
    const std::int64_t past = first_to_past(web::kMostTableRows), at = past - 1;
    EXPECT_EQ(amount(at), "4499995.65");  // the monthly table's millionth row, as calc's test finds it
    for (const char* format : {"csv", "jsonl", "pdf"}) {
        const std::string query = std::string("/api/v1/table?table=1&from=0&format=") + format + "&to=";
        const web::TableRequest taken = request(query + amount(at));
        const web::TableRequest refused = request(query + amount(past));
        // A PDF of that many rows is refused for its pages first.
        if (std::string(format) != "pdf") { EXPECT_FALSE(taken.refusal) << format; }
        ASSERT_TRUE(refused.refusal) << format;
        EXPECT_EQ(refused.refusal->status, 400u);
        EXPECT_EQ(refused.refusal->body,
                  "{\"error\":\"the table would have more than 1000000 rows; ask for a shorter range\",\"field\":\"to\",\"message\":\"die Tabelle hätte mehr als 1000000 Zeilen; bitte einen kürzeren Bereich wählen\"}\n");
    }
}

TEST(WebTableRequest, PrintedPagesAtTheirBoundAndOnePast) {
    const std::uint64_t per_page = static_cast<std::uint64_t>(tables::printed_rows_per_page(settings().printer_type, 1));
    const std::int64_t past = first_to_past(web::kMostPdfPages * per_page), at = past - 1;
    const std::string query = "/api/v1/table?table=1&from=0&format=pdf&to=";
    EXPECT_FALSE(request(query + amount(at)).refusal);
    const web::TableRequest refused = request(query + amount(past));
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->status, 413u);
    EXPECT_EQ(refused.refusal->body,
              "{\"error\":\"the printed table would have more than 2000 pages; ask for a shorter range\",\"field\":\"to\",\"message\":\"die gedruckte Tabelle hätte mehr als 2000 Seiten; bitte einen kürzeren Bereich wählen\"}\n");
    // The same rows as CSV are no pages.
    EXPECT_FALSE(request("/api/v1/table?table=1&from=0&format=csv&to=" + amount(past)).refusal);
}

}  // namespace

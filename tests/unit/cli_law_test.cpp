// brixo95 law: the core's table of the law's figures, listed exactly.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "payroll/law.h"

namespace {

using payroll::law::kLawTable;

// The listing as reviewed against the law's texts: a figure, source or name that changes
// shows here (later steps cite the names).
TEST(LawCommand, ListsTheTableAsReviewed) {
    const CliRun r = run_cli({"law"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, read_file(std::filesystem::path(BRIXO_TEST_DATA_DIR) / "law_figures.csv"));
}

double read_double(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

// Both formats give every figure with the bits the calculation uses, not a rounding of it.
TEST(LawCommand, EachValueReadsBackToTheCalculationsBits) {
    const std::vector<Record> csv = csv_records(run_cli({"law"}).out);
    const CliRun j = run_cli({"law", "--format", "json"});
    EXPECT_EQ(j.status, 0);
    const nlohmann::json json = nlohmann::json::parse(j.out);
    ASSERT_EQ(csv.size(), kLawTable.size());
    ASSERT_EQ(json.size(), kLawTable.size());
    for (std::size_t i = 0; i < kLawTable.size(); ++i) {
        const payroll::law::Figure& f = kLawTable[i];
        SCOPED_TRACE(std::string(f.name));
        EXPECT_EQ(csv[i].at("name"), f.name);
        EXPECT_EQ(json[i]["name"], f.name);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read_double(csv[i].at("value"))), std::bit_cast<std::uint64_t>(f.value));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(json[i]["value"].get<double>()), std::bit_cast<std::uint64_t>(f.value));
        EXPECT_EQ(json[i]["source"], f.source);
        // Not checked is null in JSON, an empty field in CSV.
        EXPECT_EQ(csv[i].at("checked"), f.checked);
        if (f.checked.empty()) {
            EXPECT_TRUE(json[i]["checked"].is_null());
        } else {
            EXPECT_EQ(json[i]["checked"], f.checked);
        }
    }
    // The program's own decimals as written, and a whole figure without a point.
    EXPECT_EQ(csv[std::size_t(payroll::law::find_figure("surcharge_rate") - kLawTable.data())].at("value"),
              "0.0750000001");
    EXPECT_NE(j.out.find("\"value\": 0.010000000001,"), std::string::npos);
    EXPECT_NE(j.out.find("\"value\": 93600,"), std::string::npos);
}

TEST(LawCommand, AnUnknownFormatIsRefused) {
    const CliRun r = run_cli({"law", "--format", "jsonl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("brixo95: --format: jsonl not in {csv,json}"), std::string::npos) << r.err;
}

}  // namespace

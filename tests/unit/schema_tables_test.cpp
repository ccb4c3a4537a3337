// The settings' and the results' tables drive every face: Stamm.dat, the API's settings
// answer, calc's columns, the form's record and the result sheet take them in the
// tables' order and by the tables' members.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/case_rows.h"
#include "netpay/result_sheet.h"
#include "payroll/brixo95.h"
#include "web/api.h"

namespace {

// A record with a value of its own in every field: "N0", 1.25, "N2", 3.25, ...
brixo95::Settings distinct_settings() {
    brixo95::Settings m;
    for (std::size_t k = 0; k < brixo95::kSettingValues.size(); ++k) {
        const brixo95::SettingValue& v = brixo95::kSettingValues[k];
        if (std::string* text = brixo95::text_in(m, v)) *text = "N" + std::to_string(k);
        else *brixo95::number_in(m, v) = static_cast<double>(k) + 0.25;
    }
    return m;
}

std::string shown(const brixo95::Settings& m, const brixo95::SettingValue& v) {
    if (const std::string* text = brixo95::text_in(m, v)) return *text;
    return brixo95::plain_number(*brixo95::number_in(m, v));
}

TEST(SettingFields, StammDatHoldsTheTablesValuesInItsOrderOnItsTwoLines) {
    const brixo95::Settings m = distinct_settings();
    const std::string bytes = brixo95::settings_file_bytes(m);
    // The file's values, line by line.
    std::vector<std::vector<std::string>> lines(1);
    std::string value;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == ',' || bytes[i] == '\r') {
            lines.back().push_back(value);
            value.clear();
            if (bytes[i] == '\r' && ++i < bytes.size() - 1) lines.emplace_back();
        } else if (bytes[i] != '"') {
            value += bytes[i];
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 11u);
    EXPECT_EQ(lines[1].size(), 7u);
    std::size_t k = 0;
    for (std::size_t line = 0; line < 2; ++line)
        for (const std::string& v : lines[line]) {
            ASSERT_LT(k, brixo95::kSettingValues.size());
            const brixo95::SettingValue& s = brixo95::kSettingValues[k++];
            EXPECT_EQ(v, shown(m, s)) << s.field->name;
            EXPECT_EQ(s.field->line, static_cast<int>(line) + 1) << s.field->name;
        }
    EXPECT_EQ(k, brixo95::kSettingValues.size());

    // Read back, every value is where it was.
    const std::optional<brixo95::Settings> back = brixo95::parse_settings(bytes);
    ASSERT_TRUE(back);
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) EXPECT_EQ(shown(*back, v), shown(m, v));
}

TEST(SettingFields, TheApiAnswersTheTablesFieldsInItsOrder) {
    const brixo95::Settings m = distinct_settings();
    const auto j = nlohmann::ordered_json::parse(web::settings(m).body);
    std::vector<std::string> keys, fund_keys{"fund_choice"}, expected{"funds"};
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    for (const brixo95::SettingField& f : brixo95::setting_fields())
        (f.per_fund() ? fund_keys : expected).push_back(f.name);
    expected.push_back("file");  // the bytes of the Stamm.dat, for the page's own core
    EXPECT_EQ(keys, expected);
    const std::string bytes = brixo95::settings_file_bytes(m);
    EXPECT_EQ(j["file"], std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_EQ(j["funds"].size(), brixo95::kFunds);
    for (std::size_t fund = 0; fund < brixo95::kFunds; ++fund) {
        std::vector<std::string> given;
        for (const auto& [key, value] : j["funds"][fund].items()) given.push_back(key);
        EXPECT_EQ(given, fund_keys);
        EXPECT_EQ(j["funds"][fund]["fund_choice"], fund + 1);
    }
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) {
        const auto& at = v.field->per_fund() ? j["funds"][v.fund][v.field->name] : j[v.field->name];
        EXPECT_EQ(at.get<std::string>(), shown(m, v)) << v.field->name << " " << v.fund;
    }
}

TEST(ResultFields, TheFormsRecordTheResultAndTheColumnsTakeTheTablesResults) {
    // Each result through its member and its record, none in another's place.
    brixo95::Result r;
    double v = 0;
    for (const brixo95::ResultField& f : brixo95::kResultTable) r.*f.member = ++v;
    payroll::PayrollCase c;
    brixo95::take_result(c, r);
    v = 0;
    for (const brixo95::ResultField& f : brixo95::kResultTable) {
        ++v;
        EXPECT_EQ(r.*f.member, v) << f.name;
        EXPECT_EQ(c.*brixo95::record_of(f), v) << f.name;
    }

    // calc's columns: the shown results in the table's order, then the search's and the error.
    std::vector<std::string> expected;
    for (const brixo95::ResultField& f : brixo95::result_fields()) {
        EXPECT_FALSE(f.on_request) << f.name;
        expected.push_back(f.name);
    }
    expected.insert(expected.end(), {"found_gross", "trials", "error"});
    EXPECT_EQ(records::result_columns(true, false), expected);

    // The sheet's column: the gross wage, the results up to the net wage, the deduction or
    // addition, the payout; each deduction under its label.
    c.deduction_or_addition = -7;
    const netpay::Figures f = netpay::figures_of(c, 4000, 99);
    const std::vector<netpay::PlacedText> column = netpay::figure_column(netpay::result_layout(), f, brixo95::sheet_amount);
    EXPECT_EQ(f.front(), 4000);
    EXPECT_EQ(f[f.size() - 2], -7);
    EXPECT_EQ(f.back(), 99);
    for (std::size_t k = 0; k + 1 < brixo95::result_fields().size(); ++k) {
        const brixo95::ResultField& field = brixo95::result_fields()[k];
        EXPECT_EQ(f[k + 1], c.*brixo95::record_of(field)) << field.name;
        if (k + 2 < brixo95::result_fields().size()) {
            EXPECT_EQ(std::string(netpay::result_layout().labels[k + 1]).find(std::string("- ") + field.label), 0u)
                << field.name;
        }
    }
}

}  // namespace

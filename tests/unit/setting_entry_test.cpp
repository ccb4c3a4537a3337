// A changed setting as the settings screens take it: names to the field's width in code
// page 437, numbers by the field's width and places, the printer's and monitor's choices;
// a refused value leaves the record as it was.
#include <gtest/gtest.h>

#include "payroll/setting_entry.h"
#include "payroll/settings_file.h"

namespace {

using brixo95::NumberReading;
using brixo95::RefusalCode;

TEST(SettingEntry, TakesWhatTheScreensTakeAndRefusesTheRest) {
    const struct {
        const char* field;
        std::size_t fund;
        const char* text;
        NumberReading reading;
        bool taken;
        RefusalCode code;  // when refused
        double value;      // when taken (numbers)
    } kCases[] = {
        {"fund_rate", 2, "14.9", NumberReading::form, true, {}, 14.9},
        {"fund_rate", 0, "-1,5", NumberReading::german, true, {}, -1.5},  // negative rates: any number the field takes
        {"fund_rate", 0, "100", NumberReading::form, false, RefusalCode::too_many_places, 0},  // 2 places before the point
        {"fund_rate", 0, "13.4.1", NumberReading::form, false, RefusalCode::two_points, 0},
        {"care_rate", 0, "1.234567", NumberReading::form, false, RefusalCode::too_long, 0},  // 6 characters
        {"care_rate", 0, "1.7", NumberReading::german, false, RefusalCode::german_number, 0},
        {"care_rate", 0, "", NumberReading::form, false, RefusalCode::no_value, 0},
        {"chamber_threshold", 0, "99.999,99", NumberReading::german, true, {}, 99999.99},  // grouping points are free
        {"chamber_max", 0, "100000", NumberReading::form, false, RefusalCode::too_many_places, 0},
        {"printer_type", 0, "4", NumberReading::form, true, {}, 4},
        {"printer_type", 0, "5", NumberReading::form, false, RefusalCode::not_accepted, 0},
        {"monitor_type", 0, "0", NumberReading::form, true, {}, 0},
        {"monitor_type", 0, "3", NumberReading::form, false, RefusalCode::not_accepted, 0},
        {"fund_name", 4, "Bosch BKK", NumberReading::form, true, {}, 0},  // 9 characters, a blank among them
        {"fund_name", 4, "", NumberReading::form, true, {}, 0},
        {"fund_name", 4, "Barmer GEK", NumberReading::form, false, RefusalCode::setting_name, 0},
        {"fund_name", 4, "A\"B", NumberReading::form, false, RefusalCode::setting_name, 0},  // Stamm.dat ends a name at it
        {"fund_name", 4, "A\tB", NumberReading::form, false, RefusalCode::setting_name, 0},
    };
    const brixo95::Settings before = brixo95::read_settings(BRIXO_DATA_DIR "/Stamm.dat");
    for (const auto& c : kCases) {
        brixo95::Settings m = before;
        const brixo95::SettingValue v{brixo95::find_setting_field(c.field), c.fund};
        const std::optional<brixo95::Refusal> r = brixo95::enter_setting(m, v, c.text, c.reading);
        ASSERT_EQ(!r, c.taken) << c.field << " " << c.text;
        if (!c.taken) {
            EXPECT_EQ(r->code, c.code) << c.field << " " << c.text;
            EXPECT_EQ(r->input, c.field);
            EXPECT_EQ(brixo95::settings_file_bytes(m), brixo95::settings_file_bytes(before)) << c.text;
            continue;
        }
        if (const std::string* name = brixo95::text_in(m, v)) EXPECT_EQ(*name, c.text);
        else EXPECT_EQ(*brixo95::number_in(m, v), c.value) << c.field << " " << c.text;
        // What was taken, Stamm.dat keeps.
        EXPECT_TRUE(brixo95::parse_settings(brixo95::settings_file_bytes(m)).has_value()) << c.text;
    }
}

TEST(SettingEntry, AFundsNameOutsideTheCodePageIsRefused) {
    brixo95::Settings m;
    const auto r = brixo95::enter_setting(m, {brixo95::find_setting_field("fund_name"), 0}, "AOK", NumberReading::form, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(brixo95::words(*r, brixo95::Language::german), "Höchstens 9 Zeichen des PC-Zeichensatzes, ohne Anführungszeichen");
    EXPECT_EQ(m.fund_name[0], "");
}

}  // namespace

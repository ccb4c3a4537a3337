#pragma once
// The fields of the settings, one line each: name, German label, where the record keeps
// the value, the screen field's width and places, the mask the value must fit and the
// accepted values of a choice. Stamm.dat's reader and writer, the settings screens, the
// API's settings answer and the Python module's settings are all made from this table.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "field_rules.h"
#include "settings.h"

namespace brixo95 {

inline constexpr std::size_t kFunds = 5;           // the health insurance funds of the settings
inline constexpr std::size_t kMaxSettingText = 255;  // bytes of a fund name Stamm.dat can hold

struct SettingField {
    const char* name;   // "care_rate"
    const char* label;  // as the settings screens word it
    // Where the value lives: exactly one of the three.
    std::array<std::string, kFunds> Settings::*fund_texts = nullptr;  // a text for each fund
    std::array<double, kFunds> Settings::*fund_numbers = nullptr;     // a number for each fund
    double Settings::*number = nullptr;
    EntryLimits entry{};              // the screen's field: characters, places before the point
    int int_chars = 0, decimals = 0;  // the mask a number must fit, in Stamm.dat too
    std::optional<Accepted> choice{};  // the values the screen accepts; none: any that fits
    int line = 1;                     // Stamm.dat's line (1 or 2)

    constexpr bool is_text() const { return fund_texts != nullptr; }
    constexpr bool per_fund() const { return fund_texts != nullptr || fund_numbers != nullptr; }
    // The mask as the screens' masks are written: "###.##".
    std::string mask() const {
        return std::string(static_cast<std::size_t>(int_chars), '#') +
               (decimals > 0 ? "." + std::string(static_cast<std::size_t>(decimals), '#') : "");
    }
};

inline constexpr EntryLimits kRateEntry{6, 2};
inline constexpr EntryLimits kDmEntry{9, 5};
inline constexpr EntryLimits kChoiceEntry{2, 1};

// The table, in the order of the screens and of the settings answers; Stamm.dat and the
// screens take the per-fund fields fund by fund first, then the others.
inline constexpr SettingField kSettingFields[] = {
    {.name = "fund_name", .label = "Bezeichnung", .fund_texts = &Settings::fund_name, .entry = {9, 0}},
    {.name = "fund_rate", .label = "Prozentsatz", .fund_numbers = &Settings::fund_rate, .entry = kRateEntry,
     .int_chars = 3, .decimals = 2},
    {.name = "care_rate", .label = "Prozentsatz der Pflegeversicherung", .number = &Settings::care_rate,
     .entry = kRateEntry, .int_chars = 3, .decimals = 2},
    {.name = "church_tax_rate", .label = "Kirchensteuersatz in % der Lohnsteuer", .number = &Settings::church_tax_rate,
     .entry = kRateEntry, .int_chars = 3, .decimals = 2, .line = 2},
    {.name = "flat_church_tax_rate", .label = "Pauschal-Kirchensteuersatz (Direktvers.)",
     .number = &Settings::flat_church_tax_rate, .entry = kRateEntry, .int_chars = 3, .decimals = 2, .line = 2},
    {.name = "chamber_rate", .label = "Prozentsatz vom Bruttolohn", .number = &Settings::chamber_rate,
     .entry = kRateEntry, .int_chars = 3, .decimals = 2, .line = 2},
    {.name = "chamber_threshold", .label = "ab wieviel DM vom Bruttolohn", .number = &Settings::chamber_threshold,
     .entry = kDmEntry, .int_chars = 6, .decimals = 2, .line = 2},
    {.name = "chamber_max", .label = "bis wieviel DM höchstens", .number = &Settings::chamber_max,
     .entry = kDmEntry, .int_chars = 6, .decimals = 2, .line = 2},
    // The file keeps any type that fits the two characters; the screen takes only the listed ones.
    {.name = "printer_type", .label = "Druckeranwahl", .number = &Settings::printer_type, .entry = kChoiceEntry,
     .int_chars = 2, .choice = Accepted{1, 4, 1}, .line = 2},
    {.name = "monitor_type", .label = "Monitorwahl", .number = &Settings::monitor_type, .entry = kChoiceEntry,
     .int_chars = 2, .choice = Accepted{0, 2, 1}, .line = 2},
};

inline std::span<const SettingField> setting_fields() { return kSettingFields; }

// The field of that name; nullptr when there is none.
inline const SettingField* find_setting_field(std::string_view name) {
    for (const SettingField& f : kSettingFields)
        if (name == f.name) return &f;
    return nullptr;
}

// One value of a record: a field and, for a per-fund field, the fund (0 to 4).
struct SettingValue {
    const SettingField* field;
    std::size_t fund;
};

inline constexpr std::size_t kSettingValueCount = [] {
    std::size_t n = 0;
    for (const SettingField& f : kSettingFields) n += f.per_fund() ? kFunds : 1;
    return n;
}();

// Every value of a record in Stamm.dat's order, which is the screens' too: each fund's
// name and rate, then the other fields.
inline constexpr std::array<SettingValue, kSettingValueCount> kSettingValues = [] {
    std::array<SettingValue, kSettingValueCount> out{};
    std::size_t n = 0;
    for (std::size_t fund = 0; fund < kFunds; ++fund)
        for (const SettingField& f : kSettingFields)
            if (f.per_fund()) out[n++] = {&f, fund};
    for (const SettingField& f : kSettingFields)
        if (!f.per_fund()) out[n++] = {&f, 0};
    return out;
}();

// Where a record keeps a value (nullptr when the value is of the other kind), const with a
// const record.
template <class S>
auto text_in(S& m, const SettingValue& v) -> decltype(&m.fund_name[0]) {
    return v.field->fund_texts ? &(m.*v.field->fund_texts)[v.fund] : nullptr;
}
template <class S>
auto number_in(S& m, const SettingValue& v) -> decltype(&m.care_rate) {
    if (v.field->fund_numbers) return &(m.*v.field->fund_numbers)[v.fund];
    return v.field->number ? &(m.*v.field->number) : nullptr;
}

}  // namespace brixo95

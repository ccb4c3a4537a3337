/*
 * Takes one typed value into a settings record, or leaves the record as it was and says why: a
 * name is checked here byte by byte, while a number passes read_entry, the choice's list and a
 * trial save on a copy before the copy replaces the record.
 */
#include "payroll/setting_entry.h"

#include "payroll/settings_file.h"

namespace brixo95 {

namespace {

bool name_taken(std::string_view name, std::size_t width) {
    if (name.size() > width) return false;
    for (const char c : name) {
        // Without the cast, a name byte from 0x80 up would be negative where char is signed and
        // count as a control character.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f || c == '"') return false;
    }
    return true;
}

}  // namespace

std::optional<Refusal> enter_setting(Settings& m, const SettingValue& v, std::string_view text, NumberReading reading,
                                     bool in_code_page) {
    const SettingField& f = *v.field;
    if (std::string* name = text_in(m, v)) {
        const std::size_t width = static_cast<std::size_t>(f.entry.width);
        if (!in_code_page || !name_taken(text, width)) {
            Refusal r(RefusalCode::setting_name, f.name, text);
            r.limit = static_cast<double>(width);
            return r;
        }
        *name = text;
        return std::nullopt;
    }
    const Entry e = read_entry(text, f.entry, f.name, reading);
    if (e.refusal) return e.refusal;
    if (!e.given) return Refusal(RefusalCode::no_value, f.name, text);
    if (f.choice && !(*f.choice)(e.value)) return not_accepted(f.name, text, *f.choice);
    // What the field takes fits the file's mask; the file's own reader says so all the same.
    Settings changed = m;
    *number_in(changed, v) = e.value;
    // The whole copy is written and read back, so the masks are tested by the same code that loads
    // the file.
    if (!parse_settings(settings_file_bytes(changed))) return Refusal(RefusalCode::too_many_places, f.name, text);
    m = std::move(changed);
    return std::nullopt;
}

}  // namespace brixo95

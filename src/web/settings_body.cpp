/*
 * Turns the "settings" object of a JSON request body into payroll settings laid over a base the
 * caller passes in. The body is parsed without exceptions, then the object is walked key by key,
 * and each value goes through one helper that hands its text to the payroll code's own entry
 * check. The first value refused ends the walk with a 400 answer naming its path, such as
 * settings.funds[1].fund_rate. Callers must look at the refusal before they use the settings.
 */
#include "web/settings_body.h"

#include "cp437/cp437.h"
#include "payroll/setting_entry.h"
#include "web/answers.h"

namespace web {

namespace {

using nlohmann::json;

Answer refused(const std::string& field, const records::Message& why) {
    return error_answer(400, {field + ": " + why.english, field + ": " + why.german}, field);
}
Answer refused(const std::string& field, const char* why, std::initializer_list<std::string_view> args = {}) {
    return refused(field, records::message(why, args));
}

// One value: a string read as the request's strings are, a number by its own text as the
// form's field reads it; a name converted to code page 437.
std::optional<Answer> enter(brixo95::Settings& m, const brixo95::SettingValue& v, const json& value,
                            const std::string& field, NumberReading strings) {
    std::string text;
    NumberReading reading = strings;
    bool in_code_page = true;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_number() && !v.field->is_text()) {
        // The number's JSON text is read as the form's, whatever reading the request chose for its
        // strings.
        text = value.dump();
        reading = NumberReading::form;
    } else {
        return refused(field, v.field->is_text() ? "give a string" : "give a string or a number");
    }
    if (v.field->is_text()) {
        // A name with no exact form in code page 437 stays UTF-8 and is not refused here;
        // enter_setting is told through in_code_page.
        const std::optional<std::string> cp = cp437::exact_from_utf8(text);
        in_code_page = cp.has_value();
        if (cp) text = *cp;
    }
    std::optional<brixo95::Refusal> r = brixo95::enter_setting(m, v, text, reading, in_code_page);
    if (!r) return std::nullopt;
    // By now text may hold code page 437 bytes, which must not reach a UTF-8 JSON answer.
    if (v.field->is_text()) r->text = value.get<std::string>();  // quoted as given
    return with_message(refused(field, records::untranslated(brixo95::words(*r, brixo95::Language::english))), *r);
}

}  // namespace

RequestSettings settings_of(const json& object, const brixo95::Settings& base, NumberReading strings) {
    // Starting from a copy of base, fields the object leaves out keep their base values. After a
    // refusal the copy may already hold some of the request's values.
    RequestSettings out{std::nullopt, base};
    if (!object.is_object()) {
        out.refusal = refused("settings", "must be an object of the settings' fields");
        return out;
    }
    for (const auto& [key, value] : object.items()) {
        const std::string field = "settings." + key;
        if (key == "funds") {
            if (!value.is_array() || value.size() > brixo95::kFunds) {
                out.refusal = refused(field, "must be an array of at most 5 funds");
                return out;
            }
            // Position decides the fund: a shorter array leaves the later funds as in base, and an
            // empty one changes nothing.
            for (std::size_t k = 0; k < value.size(); ++k) {
                const std::string at = field + "[" + std::to_string(k) + "]";
                if (!value[k].is_object()) {
                    out.refusal = refused(at, "must be an object (fund_name, fund_rate)");
                    return out;
                }
                for (const auto& [name, v] : value[k].items()) {
                    const brixo95::SettingField* f = brixo95::find_setting_field(name);
                    // fund_choice may only repeat the fund's place, counted from 1: in funds[1], 2
                    // is skipped, while 3 or 2.0 is refused with "must be 2".
                    if (name == "fund_choice" && v.is_number_integer() && v.get<long long>() == static_cast<long long>(k + 1))
                        continue;
                    if (!f || !f->per_fund()) {
                        out.refusal = name == "fund_choice" ? refused(at + "." + name, "must be {1}", {std::to_string(k + 1)})
                                                            : refused(at + "." + name, "is not a setting of a fund");
                        return out;
                    }
                    if ((out.refusal = enter(out.settings, {f, k}, v, at + "." + name, strings))) return out;
                }
            }
            continue;
        }
        const brixo95::SettingField* f = brixo95::find_setting_field(key);
        if (!f || f->per_fund()) {
            out.refusal = refused(field, f ? "is a setting of each fund (give it in funds)" : "is not a setting");
            return out;
        }
        if ((out.refusal = enter(out.settings, {f, 0}, value, field, strings))) return out;
    }
    return out;
}

CaseWithSettings case_with_settings(std::string_view body, const brixo95::Settings& server, NumberReading strings) {
    CaseWithSettings out;
    // A refusal of the case comes first; the settings are then not looked at.
    if ((out.refusal = one_case(body, out.given))) return out;
    RequestSettings asked = settings_in_body(body, server, strings);
    out.refusal = std::move(asked.refusal);
    out.settings = std::move(asked.settings);
    return out;
}

RequestSettings settings_in_body(std::string_view body, const brixo95::Settings& base, NumberReading strings) {
    const json j = json::parse(body, nullptr, false);
    // Malformed JSON parses to a discarded value, which is no object, so it yields base without a
    // refusal. "settings": null does count as present and is refused by settings_of.
    if (!j.is_object() || !j.contains("settings")) return {std::nullopt, base};
    return settings_of(j["settings"], base, strings);
}

}  // namespace web

// GET /api/v1/settings: the settings the server was started with.
#include "cp437/cp437.h"
#include "payroll/settings_file.h"
#include "payroll/brixo95.h"
#include "web/answers.h"
#include "web/api.h"

namespace web {

namespace {

// Puts a zero before a leading decimal point: ".5" becomes "0.5" and "-.5" becomes "-0.5". Other
// text passes unchanged.
std::string plain(double v) {
    std::string s = brixo95::plain_number(v);
    if (s.starts_with(".")) s.insert(0, "0");
    else if (s.starts_with("-.")) s.insert(1, "0");
    return s;
}

}  // namespace

Answer settings(const brixo95::Settings& m) {
    // A setting without a text is taken to have a number, which is dereferenced unchecked. Numbers
    // go out as JSON strings too.
    auto value = [&m](const brixo95::SettingValue& v) {
        if (const std::string* text = brixo95::text_in(m, v)) return ojson(cp437::to_utf8(*text));
        return ojson(plain(*brixo95::number_in(m, v)));
    };
    ojson funds = ojson::array();
    for (std::size_t k = 0; k < brixo95::kFunds; ++k) {
        ojson f = ojson::object();
        // Funds count from 1 in the answer but from 0 in the lookup, so k = 0 is fund_choice 1.
        f["fund_choice"] = k + 1;
        for (const brixo95::SettingField& field : brixo95::setting_fields())
            if (field.per_fund()) f[field.name] = value({&field, k});
        funds.push_back(std::move(f));
    }
    ojson j = ojson::object();
    j["funds"] = std::move(funds);
    for (const brixo95::SettingField& field : brixo95::setting_fields())
        if (!field.per_fund()) j[field.name] = value({&field, 0});
    // The settings as Stamm.dat holds them, for the page's own core to read.
    ojson file = ojson::array();
    // Without the cast, a platform with signed char would list byte 0xE4 as -28 instead of 228.
    for (const char byte : brixo95::settings_file_bytes(m)) file.push_back(static_cast<unsigned char>(byte));
    j["file"] = std::move(file);
    return json_answer(200, j);
}

}  // namespace web

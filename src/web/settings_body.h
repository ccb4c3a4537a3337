#pragma once
// A request's `settings` object: the settings a page has changed, sent with the requests
// whose answers are paper (the sheets) or a staff list, so that paper and screen agree.
// The object has the shape GET /api/v1/settings answers (without `file`), every key
// optional: the server's settings, with each value given entered as the settings screens
// take it. The server keeps nothing of it.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "payroll/settings.h"
#include "web/api.h"
#include "web/case_body.h"

namespace web {

struct RequestSettings {
    std::optional<Answer> refusal;  // 400 naming the field: "settings.funds[1].fund_rate"
    brixo95::Settings settings;
};
RequestSettings settings_of(const nlohmann::json& object, const brixo95::Settings& base, NumberReading strings);

// The settings of a JSON body's top-level `settings` key; the server's without one.
RequestSettings settings_in_body(std::string_view body, const brixo95::Settings& base, NumberReading strings);

// The one case of a body and the settings it is computed with (the server's, with the
// body's `settings` entered), or the refusal of either: what the sheet, its figures, the
// comparison and the proof read first.
struct CaseWithSettings {
    std::optional<Answer> refusal;
    Case given;
    brixo95::Settings settings;
};
CaseWithSettings case_with_settings(std::string_view body, const brixo95::Settings& server, NumberReading strings);

}  // namespace web

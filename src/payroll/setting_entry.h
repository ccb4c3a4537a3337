#pragma once
// A value of the settings typed as the settings screens take it: the one check of a
// changed setting for every face that lets one be changed (the page, the API's `settings`
// object), so that nothing is kept that the screens would refuse or Stamm.dat could not hold.
#include <optional>
#include <string_view>

#include "refusals.h"
#include "schema.h"
#include "setting_fields.h"
#include "settings.h"

namespace brixo95 {

// Enters `text` as value v of m: a fund's name as code page 437 bytes (`in_code_page`
// false when the face's text had a character the code page lacks), at most the field's
// width, without control characters or a double quote; a number as the field reads it
// (its width and places, read as `reading` says), then the choice's accepted values. m is
// changed only when the value is taken; the refusal names the field.
std::optional<Refusal> enter_setting(Settings& m, const SettingValue& v, std::string_view text,
                                     NumberReading reading = NumberReading::form, bool in_code_page = true);

}  // namespace brixo95

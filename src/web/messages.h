#pragma once
// The page's words for a refused value, in German as the screens speak: the four texts of
// the field editor's number checks, and otherwise what the field accepts.
#include <optional>
#include <string>

namespace web {

inline constexpr const char* kMessageWrongType = "Bitte eine Zahl eingeben";
inline constexpr const char* kMessageUnknownInput = "Unbekannte oder doppelte Angabe";

// Why the value `raw` of the input `name` is refused (no value: nullopt or blank).
std::string german_message(const std::string& name, const std::optional<std::string>& raw);

}  // namespace web

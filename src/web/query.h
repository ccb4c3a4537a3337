#pragma once
// A request target's path and query: names and values percent-decoded ('+' is a blank),
// the fragment dropped.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

using Query = std::vector<std::pair<std::string, std::string>>;

// The path of a request target (without the query).
std::string_view path_of(std::string_view target);

// The query of a request target: name to value, in their order. A name given twice keeps
// its first value; an empty pair (a&&b) is none.
Query query_of(std::string_view target);
std::optional<std::string> query_value(const Query& q, std::string_view name);

// A flag of the query: absent, empty or "0" is false, "1" is true; anything else is nullopt.
std::optional<bool> flag_value(const std::optional<std::string>& v);

// %XX as its byte ('+' a blank); a % without two hex digits after it stays as it is.
std::string decoded(std::string_view s);

// The first item whose name (`name_of` of it) is `name`; nullptr when none is. For the
// query's pairs and a body's inputs alike.
template <class T, class Name>
const T* first_named(const std::vector<T>& items, std::string_view name, Name name_of) {
    for (const T& item : items)
        if (std::invoke(name_of, item) == name) return &item;
    return nullptr;
}

}  // namespace web

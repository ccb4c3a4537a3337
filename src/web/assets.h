#pragma once
// The page's files, compiled into the program: nothing is served from disk.
#include <string_view>

namespace web {

struct Asset {
    std::string_view path;  // "/", "/app.js", ...
    std::string_view type;  // Content-Type
    std::string_view body;
};

// The asset of a request path; nullptr when there is none.
const Asset* find_asset(std::string_view path);

// The same as compiled in from src/web/page, before the texts it shares with the screens
// are filled in.
const Asset* embedded_asset(std::string_view path);

}  // namespace web

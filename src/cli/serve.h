#pragma once
// brixo95 serve's and brixo95 page's options, handed to the web layer that main links in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ServeOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8095;
    std::optional<std::string> stamm;
    std::optional<std::string> allow_origin;
    std::vector<std::string> hosts;
};

struct PageOptions {
    std::string folder;               // -o: where the page's files go
    std::optional<std::string> stamm;  // the settings embedded in it
};

}  // namespace cli

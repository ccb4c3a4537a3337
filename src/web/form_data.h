#pragma once
// A multipart/form-data body (RFC 7578), as a browser sends a form with a file: its parts
// by name, each a view into the body.
#include <optional>
#include <string>

#include "records/messages.h"
#include <string_view>
#include <vector>

namespace web {

struct FormPart {
    std::string name;
    std::string_view body;
};

// The parts of a body of that Content-Type, or why it is none: no boundary, a part without
// a name, a body that does not end with the closing boundary.
struct FormData {
    std::vector<FormPart> parts;
    records::Message error;  // empty when read
    const FormPart* find(std::string_view name) const;
};
FormData form_data(std::string_view content_type, std::string_view body);

}  // namespace web

#pragma once
// What every endpoint answers with: JSON in calc's dialect, refusals, printed PDFs.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "payroll/refusals.h"
#include "web/api.h"

namespace web {

using ojson = nlohmann::ordered_json;

// Bytes that are not UTF-8 become U+FFFD, as calc's JSON Lines write them.
std::string dump(const ojson& j);

// The JSON value as the body, with a line end.
Answer json_answer(unsigned status, const ojson& j);

// The page's words for a refusal.
std::string german(const brixo95::Refusal& r);

// An error answer with the refusal's German words as its message.
Answer with_message(Answer a, const brixo95::Refusal& r);

// Printer bytes as the virtual printer puts them on PDF pages, as `brixo95 pdf` does.
Answer printed_pdf(std::string_view bytes, const char* title);

}  // namespace web

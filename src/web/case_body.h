#pragma once
// A request's JSON body as cases: each input as the request gave it (a number by its own
// JSON text), read as the net pay form reads it.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/form_case.h"
#include "payroll/case_inputs.h"
#include "web/api.h"

namespace web {

// One input of a case as the request gave it: numbers by their JSON text.
struct Given {
    std::string key;
    std::string text;
    const char* wrong = nullptr;  // what it is when it is neither a string nor a number
    bool number = false;          // a JSON number, read by its own text as the form's field
};

// A JSON number is read by its own text as the form's field reads it, a string as asked.
inline brixo95::NumberReading reading_of(const Given& g, brixo95::NumberReading strings) {
    return g.number ? brixo95::NumberReading::form : strings;
}
using Case = std::vector<Given>;

// The cases of a body (an object is one case, an array holds cases), or why not.
struct CaseBody {
    bool parsed = false;
    std::vector<Case> cases;
    bool array = false;
    records::Message error;    // empty where the body is not refused
    std::size_t position = 0;  // of malformed JSON
    bool malformed = false;
};
CaseBody read_cases(std::string_view body);

// 400 for a body that was not read as cases: why, or `otherwise`; where, for malformed JSON.
Answer body_refusal(const CaseBody& reader, const char* otherwise);

// The one case of a body that must be an object, or why not.
std::optional<Answer> one_case(std::string_view body, Case& out);

// Of a reading's refusals, the first in the form's order (the direction before them all);
// nullptr when there is none.
const brixo95::InputError* first_in_form_order(const std::vector<brixo95::InputError>& errors);

// A JSON value that is neither a string nor a number.
brixo95::InputError wrong_type(const Given& g);

// A case read as the form reads it; `extra` names inputs of the request that are not the
// case's (the heading, the comparison's inputs). With `proof`, the case is computed by its
// proof (the same figures), kept there.
struct ReadCase {
    std::optional<Answer> refusal;
    payroll::PayrollCase c;
    brixo95::Result result;  // taken into c
};
ReadCase read_one_case(const Case& given, std::initializer_list<std::string_view> extra, const brixo95::Settings& m,
                       brixo95::NumberReading strings, brixo95::CaseProof* proof = nullptr);

// The input of that name, or nullptr.
const Given* find_given(const Case& c, std::string_view key);

}  // namespace web

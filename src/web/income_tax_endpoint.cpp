// GET /api/v1/income-tax: the yearly income tax as the income tax screen computes it.
#include "payroll/brixo95.h"
#include "records/records.h"
#include "records/table_output.h"
#include "web/answers.h"
#include "web/api.h"
#include "web/query.h"

namespace web {

// Checks both parameters before computing, then returns the row that write_income_tax wrote.
Answer income_tax(const std::optional<std::string>& income, const std::optional<std::string>& splitting,
                  NumberReading reading) {
    const std::optional<bool> split = flag_value(splitting);
    // Quoting *splitting relies on flag_value returning nothing only for a text that was given.
    if (!split) return refusal_answer(brixo95::InputError(brixo95::not_accepted("splitting", *splitting, {0, 1, 1})));
    // A blank income counts as a missing one.
    if (!income || brixo95::trimmed(*income).empty())
        return refusal_answer(brixo95::InputError({brixo95::RefusalCode::no_value, brixo95::kIncomeName}));
    std::string out;
    std::optional<brixo95::Refusal> refusal;
    const bool refused = records::write_income_tax(out, {*income}, *split, {records::Format::jsonl, {}, {}}, &refusal, reading);
    if (!refused || !refusal) return {200, "application/json", out, {}};
    // One income was passed, so out holds a single JSON Lines row that parses as one object; field
    // and message are added to it.
    ojson j = ojson::parse(out, nullptr, true, false);
    j["field"] = "income";
    j["message"] = german(*refusal);
    return json_answer(400, j);
}

}  // namespace web

// POST /api/v1/explain: the proof of one case (Rechenweg), under the page's changed
// settings where the body carries them (as the sheet's).
#include "records/proof_json.h"
#include "web/answers.h"
#include "web/api.h"
#include "web/case_body.h"
#include "web/settings_body.h"

namespace web {

Answer explain(std::string_view body, const brixo95::Settings& server, NumberReading strings) {
    const CaseWithSettings asked = case_with_settings(body, server, strings);
    if (asked.refusal) return *asked.refusal;
    brixo95::CaseProof proof;
    const ReadCase read = read_one_case(asked.given, {"settings"}, asked.settings, strings, &proof);
    if (read.refusal) return *read.refusal;
    const bool searched = read.c.direction == payroll::Direction::net_to_gross;
    return json_answer(200, records::case_proof_json(proof, searched));
}

}  // namespace web

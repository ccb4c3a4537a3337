// POST /api/v1/pension: the company pension comparison's savings window.

#include "payroll/form_case.h"
#include "web/answers.h"
#include "web/api.h"
#include "web/case_body.h"
#include "web/settings_body.h"

namespace web {

// Answers one pension request: the body is parsed into a case with its settings, the two direct
// insurance inputs are picked out of it, the rest is read as a payroll case, and the comparison
// runs on both. Each stage can refuse, and the first refusal is the answer, so nothing is computed
// from a half-read case. The JSON has the savings at its top level and the wage column with the
// insurance as a nested object.
Answer pension(std::string_view body, const brixo95::Settings& server, NumberReading strings) {
    const CaseWithSettings asked = case_with_settings(body, server, strings);
    if (asked.refusal) return *asked.refusal;
    const Case& given = asked.given;
    const brixo95::Settings& m = asked.settings;
    const brixo95::PensionInput* inputs[] = {&brixo95::kDirectInsuranceContribution, &brixo95::kDirectInsuranceLiable};
    // An input the body leaves out keeps 0 here and an empty text below; its absence alone is no
    // refusal in this loop.
    double values[2] = {0, 0};
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        const Given* g = find_given(given, inputs[k]->name);
        if (!g) continue;
        if (g->wrong) return refusal_answer(wrong_type(*g));
        brixo95::PensionEntry e = brixo95::read_pension_input(*inputs[k], g->text, reading_of(*g, strings));
        if (e.refusal) return refusal_answer(brixo95::InputError(std::move(*e.refusal)));
        texts[k] = std::move(e.text);
        values[k] = e.value;
    }
    ReadCase read = read_one_case(given, {inputs[0]->name, inputs[1]->name, "settings"}, m, strings);
    if (read.refusal) return *read.refusal;
    payroll::PayrollCase& c = read.c;
    brixo95::DirectInsurance d;
    try {
        // The second input is read as a number like the first, and any value but 0 counts as true.
        d = brixo95::compare_direct_insurance(brixo95::inputs_of(c), m, values[0], values[1] != 0);
    } catch (const brixo95::InputError& e) {
        brixo95::Refusal r = e.refusal();
        if (r.code == brixo95::RefusalCode::contribution) r.text = texts[0];  // quoted as given
        return refusal_answer(brixo95::InputError(std::move(r)));
    }

    ojson j = ojson::object();
    for (const brixo95::PensionFigure& f : brixo95::pension_figures()) j[f.name] = brixo95::sheet_amount(d.savings.*f.member);
    // This figure comes from a method, not a data member, so the loop over member pointers above
    // cannot supply it.
    j[brixo95::kEffectiveCostName] = brixo95::sheet_amount(d.savings.effective_cost());
    ojson column = ojson::object();
    column["gross_wage"] = brixo95::sheet_amount(d.with.gross_wage);
    for (const brixo95::ResultField& f : brixo95::result_fields()) column[f.name] = brixo95::sheet_amount(d.with.*f.member);
    j["with_direct_insurance"] = std::move(column);
    return json_answer(200, j);
}

}  // namespace web

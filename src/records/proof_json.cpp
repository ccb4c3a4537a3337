// A proof as JSON.
#include "records/proof_json.h"

#include <charconv>

namespace records {

namespace {

using nlohmann::ordered_json;

std::string exact(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A default ordered_json is null, so an empty text is told apart from a real one.
ordered_json text_or_null(const std::string& s) { return s.empty() ? ordered_json() : ordered_json(s); }

}  // namespace

// An object keyed by input name, in the proof's order; a name that came twice would keep the later
// value.
ordered_json proof_inputs_json(const brixo95::Proof& proof) {
    ordered_json inputs = ordered_json::object();
    for (const brixo95::ProofInput& in : proof.inputs) inputs[in.name] = exact(in.value);
    return inputs;
}

ordered_json proof_steps_json(const brixo95::Proof& proof) {
    ordered_json steps = ordered_json::array();
    for (const brixo95::Step& s : proof.steps) {
        // Operands and operations start as arrays, so a step without them gives [] and not null.
        ordered_json operands = ordered_json::array();
        for (const brixo95::Operand& o : s.operands)
            operands.push_back({{"kind", brixo95::source_kind_name(o.kind)},
                                {"name", text_or_null(o.name)},
                                {"value", exact(o.value)}});
        ordered_json operations = ordered_json::array();
        for (const brixo95::Operation& op : s.operations)
            operations.push_back(
                {{"kind", brixo95::operation_name(op.kind)}, {"args", op.args}, {"result", exact(op.result)}});
        // nlohmann reads a braced list of pairs that each begin with a string as an object. The
        // value stands twice, exact and as shown; unit is null for a step that is no amount.
        steps.push_back({{"group", s.group},
                         {"name", s.name},
                         {"label", s.label},
                         {"value", exact(s.value)},
                         {"shown", brixo95::shown_value(s)},
                         {"unit", s.amount ? ordered_json("DM") : ordered_json()},
                         {"rule", brixo95::rule_text(s)},
                         {"note", text_or_null(s.note)},
                         {"rule_with_note", brixo95::rule_with_note(s)},
                         {"source",
                          {{"kind", brixo95::source_kind_name(s.source_kind)},
                           {"name", text_or_null(s.source)},
                           {"text", brixo95::source_text(s)}}},
                         {"operands", operands},
                         {"operations", operations},
                         {"value_arg", s.value_arg}});
    }
    return steps;
}

// The result's keys and members come from result_fields(), so a field added to that table appears
// here by itself. The caller says whether a search was made; it is not checked against the proof.
ordered_json case_proof_json(const brixo95::CaseProof& proof, bool searched) {
    ordered_json result = ordered_json::object();
    for (const brixo95::ResultField& f : brixo95::result_fields())
        result[f.name] = brixo95::sheet_amount(proof.result.*f.member);
    if (searched) {
        result[brixo95::kFoundGrossName] = brixo95::sheet_amount(proof.result.found_gross);
        // A count, yet written as text like the amounts beside it.
        result[brixo95::kTrialsName] = std::to_string(proof.result.trials);
    }
    return {{"result", result}, {"inputs", proof_inputs_json(proof)}, {"steps", proof_steps_json(proof)}};
}

// The same three parts as a case's proof, but the result's fields are listed by hand: a new one
// has to be added here.
ordered_json income_tax_proof_json(const brixo95::IncomeTaxProof& proof) {
    const brixo95::IncomeTax& t = proof.result;
    ordered_json result = {{brixo95::kIncomeName, brixo95::sheet_amount(t.income)},
                           {"tax", brixo95::sheet_amount(t.tax)},
                           {"solidarity_surcharge", brixo95::sheet_amount(t.solidarity_surcharge)},
                           {"rate", brixo95::sheet_amount(t.rate)}};
    return {{"result", result}, {"inputs", proof_inputs_json(proof)}, {"steps", proof_steps_json(proof)}};
}

}  // namespace records

#pragma once
// A proof as JSON: {"result": ..., "inputs": [...], "steps": [...]}, the structure
// `brixo95 explain --format json`, calc --explain and the API's explain answer give.
#include <nlohmann/json.hpp>

#include "payroll/brixo95.h"

namespace records {

// The steps and inputs of a proof; each value as the shortest text that reads back as the
// double, beside the text the proof shows.
nlohmann::ordered_json proof_steps_json(const brixo95::Proof& proof);
nlohmann::ordered_json proof_inputs_json(const brixo95::Proof& proof);

// A case's proof: its result as calc writes it (amounts with two places; found_gross and
// trials after a search), its inputs and its steps.
nlohmann::ordered_json case_proof_json(const brixo95::CaseProof& proof, bool searched);
// An income tax's proof: its result as income-tax writes it, its inputs and steps.
nlohmann::ordered_json income_tax_proof_json(const brixo95::IncomeTaxProof& proof);

}  // namespace records

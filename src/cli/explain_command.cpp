// brixo95 explain: the proof of one case (Rechenweg), every figure with the steps that
// made it, as German text or as JSON.
#include <CLI/CLI.hpp>
#include <map>

#include "cli/commands.h"
#include "payroll/brixo95.h"
#include "records/case_rows.h"
#include "records/messages.h"
#include "records/proof_json.h"

namespace cli {

namespace {

// Splits NAME=VALUE arguments into a map and picks one of two proofs by its keys: an income entry
// leads to the income tax proof, otherwise a payroll case is proved against the loaded settings.
// Either proof ends as one string, German text or JSON, written only once it is complete. An
// InputError raised on the way is reported on io.err with status_refused; a Failure passes through
// to the caller.
struct ExplainOptions {
    std::vector<std::string> assignments;
    std::optional<std::filesystem::path> stamm;
    std::string format = "text";
};

std::string text_of(const brixo95::Proof& proof) {
    std::string text = "Berechnungsnachweis (Rechenweg)\n";
    for (const std::string& l : brixo95::proof_inputs_lines(proof)) text += l + "\n";
    text += "\n";
    for (const std::string& l : brixo95::proof_lines(proof)) text += l + "\n";
    return text;
}

std::string explain_income(const std::map<std::string, std::string>& given, bool json) {
    brixo95::Tariff tariff = brixo95::Tariff::grundtabelle;
    for (const auto& [name, value] : given) {
        if (name == "splitting") {
            // Only the exact texts 0 and 1 pass, so splitting=2 or splitting=01 is refused as an
            // InputError, which run_explain catches, unlike the Failure for a foreign name below.
            if (value != "0" && value != "1") {
                brixo95::Refusal r(brixo95::RefusalCode::not_accepted, name, value);
                r.rule = {0, 1, 1};
                throw brixo95::InputError(std::move(r));
            }
            if (value == "1") tariff = brixo95::Tariff::splittingtabelle;
        } else if (name != brixo95::kIncomeName) {
            throw Failure("{1}: an income tax takes only income and splitting", {name});
        }
    }
    const brixo95::IncomeTaxProof proof = brixo95::explain_income_tax(given.at(brixo95::kIncomeName), tariff);
    if (json) return income_tax_proof_json(proof).dump(2) + "\n";
    return text_of(proof);
}

void run_explain(Io& io, const ExplainOptions& o) {
    std::map<std::string, std::string> given;
    for (const std::string& a : o.assignments) {
        const std::size_t eq = a.find('=');
        // The first equals sign splits, so a=b=c gives the name a and the value b=c. An empty name
        // (=5) is rejected here, while an empty value (a=) goes on to the proof.
        if (eq == std::string::npos || eq == 0) throw Failure("{1} is not NAME=VALUE", {brixo95::in_quotes(a)});
        // emplace keeps the existing entry and returns false, so a repeated name fails even when
        // both values agree.
        if (!given.emplace(a.substr(0, eq), a.substr(eq + 1)).second)
            throw Failure("{1} is given twice", {a.substr(0, eq)});
    }
    const bool json = o.format == "json";
    std::string text;
    try {
        // Only the other branch loads the settings; an income tax proof is made without them.
        if (given.contains(brixo95::kIncomeName)) {
            text = explain_income(given, json);
        } else {
            const payroll::MasterData m = load_settings(o.stamm, io);
            const brixo95::CaseProof proof = brixo95::explain_named(m, given);
            text = json ? case_proof_json(proof, given.contains(brixo95::kDirectionName)).dump(2) + "\n"
                        : text_of(proof);
        }
    } catch (const brixo95::InputError& e) {
        // In calc's words, as its error column gives them in that language.
        io.err << "brixo95: " << (message_language() == brixo95::Language::german ? german_error({e}) : e.what()) << "\n";
        io.status = status_refused;
        // A refused case still counts as a command that ran, since options alone start the
        // screens.
        io.ran = true;
        return;
    }
    write_output(io.out, text);
    // A write error may show only when the buffer is flushed, so status_ok is set after this
    // check.
    if (!io.out.flush()) throw Failure("the output cannot be written");
    io.status = status_ok;
    io.ran = true;
}

}  // namespace

void add_explain_command(CLI::App& app, Io& io) {
    // The options are bound to fields of this object and filled during parsing, after this
    // function has returned; the callback's copy of the pointer keeps it alive until then.
    auto o = std::make_shared<ExplainOptions>();
    CLI::App* cmd = app.add_subcommand("explain", "The proof of one case (Rechenweg): every step with its rule and source");
    cmd->add_option("NAME=VALUE", o->assignments, "An input of the case as calc's columns name it")->required();
    add_stamm_option(*cmd, o->stamm);
    cmd->add_option("--format", o->format, "Output format: text (default, German) or json")
        ->check(CLI::IsMember({"text", "json"}));
    cmd->footer(
        "Every step from the inputs to each figure: its value, its rule with the numbers\n"
        "filled in and its source (the paragraph of the law table, the program's own rule, or\n"
        "the setting in Stamm.dat). income=X [splitting=1] proves an income tax instead.\n"
        "Examples:\n"
        "  brixo95 explain tax_class=1 gross_wage=4000\n"
        "  brixo95 explain --format json income=40000 splitting=1");
    cmd->callback([&io, o] { run_explain(io, *o); });
}

}  // namespace cli

#pragma once
// The proof of a calculation (Rechenweg): the steps the calculation took, in its order,
// each with its operands, its operations on them, its value and its source. The steps are
// written by the calculation itself as it computes (see trace.h), so a proof shows what
// the program did, not a retelling of it.
#include <string>
#include <vector>

#include "export.h"
#include "settings.h"
#include "types.h"

namespace brixo95 {

// Where an operand's value or a step's rule comes from.
enum class SourceKind {
    law,      // an entry of the law table (payroll::law::kLawTable), by its name
    own,      // the program's own rule or figure (name empty, or the law table's entry)
    setting,  // a field of the settings (Stamm.dat) by its name; "fund_rate:3" for a fund's
    input,    // an input of the case by its name (case_inputs())
    step,     // an earlier step of the proof by its name
    literal,  // a number written in the rule itself (0, 1, 100)
};

struct Operand {
    SourceKind kind = SourceKind::literal;
    std::string name;
    double value = 0;
    bool amount = false;  // an amount in DM
};

// The operations a proof uses; each has one fixed meaning, which check_proof evaluates.
enum class OpKind {
    product,        // a × b
    quotient,       // a / b
    sum,            // a + b
    difference,     // a − b
    min,            // b < a ? b : a (höchstens b)
    max,            // a < b ? b : a (mindestens b)
    positive_part,  // a ≤ 0 ? 0 : a
    floor,          // down to a whole number
    pfennig_down,   // down to the pfennig: floor(100 a) / 100
    half_up,        // half up to the pfennig: floor(100 (0.005 + a)) / 100
    step_down,      // down to a multiple of b: b × floor(a / b)
    step_top,       // up to the top of its step: the least b + c k not below a, k cut to
                    // 1/d first (args a, b, c, d)
    zone,           // the tariff zone of a (args a and the zone bounds: 0 none, 1 lower
                    // proportional, 2 progressive, 3 upper proportional)
};

// An argument of an operation: an operand (index >= 0) or the result of an earlier
// operation of the same step (~index, so -1 is the first operation's).
struct Operation {
    OpKind kind = OpKind::sum;
    std::vector<int> args;
    double result = 0;
};

struct Step {
    std::string group;   // "Lohnsteuer", "Solidaritätszuschlag", ...
    std::string name;    // stable, English: "pension_allowance"; the result fields' names end their groups
    std::string label;   // German: "Versorgungs-Freibetrag"
    bool amount = true;  // an amount in DM (shown with two places), or a plain number
    double value = 0;
    int value_arg = 0;   // the argument that gives the value (an operand or an operation)
    SourceKind source_kind = SourceKind::own;
    std::string source;  // the law table's entry, the setting's name, or empty
    std::vector<Operand> operands;
    std::vector<Operation> operations;
    std::string note;    // German: what the rule decided without arithmetic ("nicht beantragt")
};

// An input as the calculation read it (for net to gross, the last trial's wages).
struct ProofInput {
    std::string name;
    double value = 0;
};

struct Proof {
    std::vector<ProofInput> inputs;
    std::vector<Step> steps;
};

// The proof of a case: its result and the steps of its (last) pass.
struct CaseProof : Proof {
    Result result;
};

// The faults of a proof, in words; empty when it holds. Every operation is evaluated
// again from its arguments (evaluate) and must give its recorded result bit for bit; each
// step's value must be its value argument; every operand must hold its source's value: the
// law table's figure, the setting, the input as read, the earlier step of that name. A
// case's proof must also end each result's group with that result's figure.
BRIXO95_API std::vector<std::string> check_proof(const Proof& proof, const Settings& settings);
BRIXO95_API std::vector<std::string> check_proof(const CaseProof& proof, const Settings& settings);

// The value of an operation of that kind on those arguments, as check_proof evaluates it.
BRIXO95_API double evaluate(OpKind kind, const std::vector<double>& args);

// The step's rule as German text with its numbers filled in:
// "0,4 × 12.000,00 + 0,009 = 4.800,009 → abgerundet 4.800,00, höchstens 3.720,00 → 3.720,00".
BRIXO95_API std::string rule_text(const Step& step);
// The rule with the step's note: "(note)" after a rule without arithmetic, "; note" else.
BRIXO95_API std::string rule_with_note(const Step& step);
// The step's value as the proof shows it: "3.720,00" for an amount, the digits it has else.
BRIXO95_API std::string shown_value(const Step& step);
// A number in German form with its shortest digits and at least `places` places.
BRIXO95_API std::string german_number(double v, int places = 0);
// The step's source in German: "§ 24a EStG", "eigene Regel des Programms",
// "Stamm.dat: Kirchensteuersatz in % der Lohnsteuer".
BRIXO95_API std::string source_text(const Step& step);
// The proof as German text lines of at most `width` columns (characters, not bytes): each
// group under its name, each step a line with its value on the right, its rule and its
// source under it.
// printable: in the signs a printer of code page 437 has (x, -, ->, Par.).
BRIXO95_API std::vector<std::string> proof_lines(const Proof& proof, std::size_t width = 80, bool printable = false);
// The proof's inputs as read and the settings its steps used, as German text lines.
BRIXO95_API std::vector<std::string> proof_inputs_lines(const Proof& proof, std::size_t width = 80,
                                                        bool printable = false);
// A text in those signs.
BRIXO95_API std::string printable_text(std::string_view text);
// The German name of an operation kind, and its stable English one.
BRIXO95_API const char* operation_name(OpKind kind);
BRIXO95_API const char* source_kind_name(SourceKind kind);

}  // namespace brixo95

#pragma once
// The calculation's steps, written as it computes. The calculation is written once, as
// templates over a tracer. NoTrace's steps are the bare arithmetic: each call below is the
// operation itself on doubles, in the same order, so the plain calculation keeps its bits
// and its speed. Trace's steps also write every operation, operand and result into the
// proof's current step.
#include <string>
#include <vector>

#include "payroll.h"
#include "proof.h"
#include "rounding.h"

namespace payroll {

// The smallest offset + k x step not below `amount` (wage_tax.cpp).
double table_step_top(double amount, double offset, double step);

namespace trace {

using brixo95::OpKind;
using brixo95::SourceKind;

// A step's source as the calculation names it.
struct Source {
    SourceKind kind;
    const char* name;
};
constexpr Source law(const char* figure) { return {SourceKind::law, figure}; }
constexpr Source own(const char* figure = "") { return {SourceKind::own, figure}; }
constexpr Source setting(const char* field) { return {SourceKind::setting, field}; }

// The tariff zone of an income x (zone bounds b0 < x < b1: 1, b2 < x < b3: 2, x >= b3: 3,
// else 0); the zones overlap by one DM and the later one wins.
inline double tariff_zone(double x, double b0, double b1, double b2, double b3) {
    double zone = 0;
    if (b0 < x && x < b1) zone = 1;
    if (b2 < x && x < b3) zone = 2;
    if (x >= b3) zone = 3;
    return zone;
}

// ---- The plain calculation ---------------------------------------------------------

struct NoStep {
    static double val(double x) { return x; }
    double law(double v, const char*) const { return v; }
    double own(double v, const char*) const { return v; }
    double setting(double v, const char*) const { return v; }
    double input(double v, const char*) const { return v; }
    double ref(double v, const char*) const { return v; }
    double constant(double v) const { return v; }
    double min(double a, double b) const { return b < a ? b : a; }
    double max(double a, double b) const { return a < b ? b : a; }
    double positive_part(double a) const { return a <= 0 ? 0 : a; }
    double floor(double a) const { return detail::INT(a); }
    double pfennig_down(double a) const { return detail::pfennig_down(a); }
    double half_up(double a) const { return detail::pfennig_half_up(a); }
    double step_down(double a, double step) const { return step * detail::INT(a / step); }
    double step_top(double a, double offset, double step, double) const { return table_step_top(a, offset, step); }
    double zone(double, std::initializer_list<double>, double zone) const { return zone; }
    double done(double v) const { return v; }
    void note(std::string_view) const {}
};

struct NoTrace {
    static constexpr bool on = false;
    NoStep step(const char*, const char*, Source, bool = true) { return {}; }
    void group(const char*) {}
    struct Scope {};
    Scope scope(const char*, const char*) { return {}; }
    void keep_steps() {}
    void trial(double, double) {}
    void search_end(int, bool) {}
};

// ---- The recorded calculation ---------------------------------------------------------

// A value inside a recorded step: the double and which argument of the step holds it.
struct Value {
    double v;
    int arg;
    brixo95::Step* step;
};

Value record(OpKind kind, std::initializer_list<Value> args, double result);

inline Value operator*(Value a, Value b) { return record(OpKind::product, {a, b}, a.v * b.v); }
inline Value operator/(Value a, Value b) { return record(OpKind::quotient, {a, b}, a.v / b.v); }
inline Value operator+(Value a, Value b) { return record(OpKind::sum, {a, b}, a.v + b.v); }
inline Value operator-(Value a, Value b) { return record(OpKind::difference, {a, b}, a.v - b.v); }

class Trace;

class TraceStep {
public:
    TraceStep(Trace& trace, brixo95::Step& step) : trace_(trace), step_(step) {}
    static double val(Value x) { return x.v; }
    Value law(double v, const char* name) { return operand(SourceKind::law, name, v); }
    Value own(double v, const char* name) { return operand(SourceKind::own, name, v); }
    Value setting(double v, const char* name) { return operand(SourceKind::setting, name, v); }
    Value input(double v, const char* name) { return operand(SourceKind::input, name, v); }
    // An earlier step, by its name within the current scope or outside it.
    Value ref(double v, const char* name);
    Value constant(double v) { return operand(SourceKind::literal, "", v); }
    Value min(Value a, Value b) { return record(OpKind::min, {a, b}, b.v < a.v ? b.v : a.v); }
    Value max(Value a, Value b) { return record(OpKind::max, {a, b}, a.v < b.v ? b.v : a.v); }
    Value positive_part(Value a) { return record(OpKind::positive_part, {a}, a.v <= 0 ? 0 : a.v); }
    Value floor(Value a) { return record(OpKind::floor, {a}, detail::INT(a.v)); }
    Value pfennig_down(Value a) { return record(OpKind::pfennig_down, {a}, detail::pfennig_down(a.v)); }
    Value half_up(Value a) { return record(OpKind::half_up, {a}, detail::pfennig_half_up(a.v)); }
    Value step_down(Value a, Value step) {
        return record(OpKind::step_down, {a, step}, step.v * detail::INT(a.v / step.v));
    }
    Value step_top(Value a, Value offset, Value step, Value decimals) {
        return record(OpKind::step_top, {a, offset, step, decimals}, table_step_top(a.v, offset.v, step.v));
    }
    Value zone(Value x, std::initializer_list<Value> bounds, double zone);
    double done(Value v) {
        step_.value = v.v;
        step_.value_arg = v.arg;
        return v.v;
    }
    void note(std::string_view text);

private:
    Value operand(SourceKind kind, std::string name, double v);
    Trace& trace_;
    brixo95::Step& step_;
};

class Trace {
public:
    static constexpr bool on = true;
    explicit Trace(brixo95::Proof& proof) : proof_(proof) {}
    TraceStep step(const char* name, const char* label, Source source, bool amount = true);
    void group(const char* name) { group_ = name; }

    // Steps computed again for another figure (the tariff on another income) carry a
    // prefix to their names and labels while the scope lives.
    class Scope {
    public:
        Scope(Trace& t, std::string name, std::string label);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Trace& t_;
        std::string name_, label_;
    };
    Scope scope(const char* name, const char* label) { return Scope(*this, name, label); }

    // The search: the steps of each trial replace those of the one before.
    void begin_pass(std::vector<brixo95::ProofInput> inputs);
    void keep_steps() { kept_ = proof_.steps.size(); }
    // A trial's gross and net wage, and the search's end: the steps that sum it up.
    void trial(double gross, double net) { trials_.push_back({gross, net}); }
    void search_end(int trials, bool matched);
    std::vector<brixo95::Step>& steps() { return proof_.steps; }
    const brixo95::Step* find(const std::string& name) const;
    const std::string& prefix() const { return name_prefix_; }

private:
    brixo95::Proof& proof_;
    std::string group_, name_prefix_, label_prefix_;
    std::size_t kept_ = 0;
    std::vector<std::pair<double, double>> trials_;
};

// The step type of a tracer.
template <class T>
using StepOf = decltype(std::declval<T&>().step("", "", own()));

}  // namespace trace
// The steps of a pass without a recorder: the plain ones.
inline double period_wage_tax(const WageTaxInputs& in, trace::NoTrace&) { return period_wage_tax(in); }
inline double solidarity_surcharge(const SurchargeInputs& in, trace::NoTrace&) { return solidarity_surcharge(in); }
inline void church_tax_step(PayrollCase& c, const MasterData& m, trace::NoTrace&) { church_tax_step(c, m); }
inline void social_insurance_step(PayrollCase& c, const MasterData& m, trace::NoTrace&) {
    social_insurance_step(c, m);
}
inline void chamber_step(PayrollCase& c, const MasterData& m, trace::NoTrace&) { chamber_step(c, m); }
inline void employer_step(PayrollCase& c, trace::NoTrace&) { employer_step(c); }
inline PassEnd calculate_case(PayrollCase& c, const MasterData& m, trace::NoTrace&) { return calculate_case(c, m); }

}  // namespace payroll

#include "payroll/case_inputs.h"

#include <array>

namespace payroll {
namespace {

constexpr double kAll = std::numeric_limits<double>::infinity();
constexpr Accepted kAnyValue{-kAll, kAll, 0};
constexpr Accepted kFlag{0, 1, 1};
constexpr Accepted kUpToLimit{-kAll, 20000000, 0};
constexpr EntryLimits kDigit{2, 1};
constexpr EntryLimits kAmount{11, 7};

using C = PayrollCase;
constexpr std::array<CaseInput, 17> kInputs{{
    {"pay_period_table", &C::pay_period_table, {0, 4, 1}, kDigit},
    {"period_count", &C::period_count, kAnyValue, {3, 2}},
    {"table_kind", &C::table_kind, {1, 4, 1}, kDigit},
    {"fund_choice", &C::fund_choice, {0, 5, 1}, kDigit},
    {"pension_insured", &C::pension_insured, kFlag, kDigit},
    {"unemployment_insured", &C::unemployment_insured, kFlag, kDigit},
    {"care_insured", &C::care_insured, kFlag, kDigit},
    {"church_taxable", &C::church_taxable, kFlag, kDigit},
    {"age_relief", &C::age_relief, kFlag, kDigit},
    {"tax_class", &C::tax_class, {0, 6, 1}, kDigit},
    {"child_allowances", &C::child_allowances, {0, 12, 0.5}, {5, 2}},
    {"tax_free_allowance", &C::tax_free_allowance, kAnyValue, kAmount},
    {"pension_payments", &C::pension_payments, kAnyValue, kAmount},
    {"gross_wage", &C::gross_wage, kAnyValue, kAmount},
    {"taxable_wage", &C::taxable_wage, kUpToLimit, kAmount},
    {"insurable_wage", &C::insurable_wage, kUpToLimit, kAmount},
    {"deduction_or_addition", &C::deduction_or_addition, kUpToLimit, kAmount},
}};

}  // namespace

std::span<const CaseInput> case_inputs() { return kInputs; }

const CaseInput* find_case_input(std::string_view name) {
    for (const CaseInput& in : kInputs)
        if (name == in.name) return &in;
    return nullptr;
}

const CaseInput* find_case_input(double PayrollCase::*member) {
    for (const CaseInput& in : kInputs)
        if (member == in.member) return &in;
    return nullptr;
}

double adjusted_case_input(double PayrollCase::*member, double value) {
    if (member == &C::period_count && value == 0) return 1;
    if ((member == &C::tax_free_allowance || member == &C::pension_payments) && value < 0)
        return 0;
    return value;
}

}  // namespace payroll

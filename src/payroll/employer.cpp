// The employer's share of the social insurance and the employer's total cost.
#include "payroll/payroll.h"
#include "payroll/trace.h"

namespace payroll {

namespace {

template <class T>
void employer_of(T& t, PayrollCase& c) {
    // The same rule on the same inputs gives the same pfennigs: the employee's shares are
    // taken, not worked out a second time.
    t.group("Arbeitgeberanteile");
    const struct {
        double PayrollCase::*share;
        double PayrollCase::*employee;
        const char* name;
        const char* employee_name;
        const char* label;
    } kShares[] = {
        {&PayrollCase::employer_health_contribution, &PayrollCase::health_contribution, "employer_health_contribution",
         "health_contribution", "Arbeitgeberanteil Krankenversicherung"},
        {&PayrollCase::employer_pension_contribution, &PayrollCase::pension_contribution, "employer_pension_contribution",
         "pension_contribution", "Arbeitgeberanteil Rentenversicherung"},
        {&PayrollCase::employer_unemployment_contribution, &PayrollCase::unemployment_contribution,
         "employer_unemployment_contribution", "unemployment_contribution", "Arbeitgeberanteil Arbeitslosenversicherung"},
        {&PayrollCase::employer_care_contribution, &PayrollCase::care_contribution, "employer_care_contribution",
         "care_contribution", "Arbeitgeberanteil Pflegeversicherung"},
    };
    for (const auto& k : kShares) {
        auto s = t.step(k.name, k.label, trace::own());
        s.note("gleich dem Anteil des Arbeitnehmers");
        c.*k.share = s.done(s.ref(c.*k.employee, k.employee_name));
    }
    auto s = t.step("employer_total_cost", "Gesamtkosten des Arbeitgebers", trace::own());
    c.employer_total_cost = s.done(s.input(c.gross_wage, "gross_wage") +
                                   s.ref(c.employer_health_contribution, "employer_health_contribution") +
                                   s.ref(c.employer_pension_contribution, "employer_pension_contribution") +
                                   s.ref(c.employer_unemployment_contribution, "employer_unemployment_contribution") +
                                   s.ref(c.employer_care_contribution, "employer_care_contribution"));
}

}  // namespace

void employer_step(PayrollCase& c) {
    trace::NoTrace t;
    employer_of(t, c);
}
void employer_step(PayrollCase& c, trace::Trace& t) { employer_of(t, c); }

}  // namespace payroll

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
    // Straight on, no table to walk: without a recorder these are the four copies alone.
    auto share = [&t](const char* name, const char* label, double employee, const char* employee_name) {
        auto s = t.step(name, label, trace::own());
        s.note("gleich dem Anteil des Arbeitnehmers");
        return s.done(s.ref(employee, employee_name));
    };
    c.employer_health_contribution = share("employer_health_contribution", "Arbeitgeberanteil Krankenversicherung",
                                           c.health_contribution, "health_contribution");
    c.employer_pension_contribution = share("employer_pension_contribution", "Arbeitgeberanteil Rentenversicherung",
                                            c.pension_contribution, "pension_contribution");
    c.employer_unemployment_contribution =
        share("employer_unemployment_contribution", "Arbeitgeberanteil Arbeitslosenversicherung",
              c.unemployment_contribution, "unemployment_contribution");
    c.employer_care_contribution = share("employer_care_contribution", "Arbeitgeberanteil Pflegeversicherung",
                                         c.care_contribution, "care_contribution");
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

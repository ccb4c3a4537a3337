// The employer's share of the social insurance and the employer's total cost.
#include "payroll/payroll.h"

namespace payroll {

void employer_step(PayrollCase& c) {
    // The same rule on the same inputs gives the same pfennigs: the employee's shares are
    // taken, not worked out a second time.
    c.employer_health_contribution = c.health_contribution;
    c.employer_pension_contribution = c.pension_contribution;
    c.employer_unemployment_contribution = c.unemployment_contribution;
    c.employer_care_contribution = c.care_contribution;
    c.employer_total_cost = c.gross_wage + c.employer_health_contribution + c.employer_pension_contribution +
                            c.employer_unemployment_contribution + c.employer_care_contribution;
}

}  // namespace payroll

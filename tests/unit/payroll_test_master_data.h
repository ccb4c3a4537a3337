#pragma once
// The settings the payroll tests compute with: fund 1 at 13.4 %, care 1.0 %, church tax
// 9 %, Arbeitskammer 0.15 % from 1000 DM, at most 20 DM.
#include "payroll/master_data.h"
#include "payroll/payroll_case.h"

inline payroll::MasterData payroll_test_master_data() {
    payroll::MasterData m;
    m.fund_rate = {13.4, 0, 0, 0, 0};
    m.care_rate = 1.0;
    m.church_tax_rate = 9;
    m.chamber_rate = 0.15;
    m.chamber_threshold = 1000;
    m.chamber_max = 20;
    return m;
}

// A monthly case in class I, general table, no allowances, all liabilities, fund 1, with
// the same wage for gross, wage tax and insurance.
inline payroll::PayrollCase monthly_class_i_case(double wage) {
    payroll::PayrollCase c;
    c.tax_class = 1;
    c.gross_wage = wage;
    c.taxable_wage = wage;
    c.insurable_wage = wage;
    return c;
}

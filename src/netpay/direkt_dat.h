#pragma once
// Direkt.dat, the export of the company pension comparison.
#include <string>

#include "payroll/pension_savings.h"

namespace netpay {

// The bytes of Direkt.dat: the eight figures in the amount mask, CR LF after each.
std::string direkt_dat(const payroll::Savings& s);

}  // namespace netpay

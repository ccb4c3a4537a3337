/*
 * Builds the export text from pension_figures(), whose order is the order of the lines.
 */
#include "netpay/direkt_dat.h"

#include "format/format.h"
#include "payroll/schema.h"

namespace netpay {

std::string direkt_dat(const payroll::Savings& s) {
    std::string out;
    for (const brixo95::PensionFigure& f : brixo95::pension_figures()) out += format::amount(s.*f.member) + "\r\n";
    return out;
}

}  // namespace netpay

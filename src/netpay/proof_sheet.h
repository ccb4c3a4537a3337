#pragma once
// The proof of a case on paper: A4 pages headed "Berechnungsnachweis" after its result
// sheet, with the case's inputs, the settings used and every step, page numbers per case.
#include <string>
#include <vector>

#include "payroll/proof.h"
#include "printer/printer_codes.h"

namespace netpay {

// Lines of one proof page below its heading, at most.
inline constexpr std::size_t kProofPageLines = 60;

// The printout's lines in CP437, each page ended by a page eject; `heading` (CP437) is the
// sheet's heading, repeated under the title of every page.
std::vector<std::string> proof_sheet(const brixo95::Proof& proof, const PrinterCodes& codes, const std::string& heading);

}  // namespace netpay

// The proof of a case on paper.
#include "netpay/proof_sheet.h"

#include "cp437/cp437.h"

namespace netpay {

// Joins the inputs, a blank line and the proof into one body, then cuts it into pages that each
// repeat the printer codes, title and heading.
std::vector<std::string> proof_sheet(const brixo95::Proof& proof, const PrinterCodes& codes, const std::string& heading) {
    constexpr std::size_t kWidth = 80;
    std::vector<std::string> body = brixo95::proof_inputs_lines(proof, kWidth, true);
    body.emplace_back();
    for (std::string& line : brixo95::proof_lines(proof, kWidth, true)) body.push_back(std::move(line));

    // Rounds up, so a last page partly filled still counts.
    const std::size_t pages = (body.size() + kProofPageLines - 1) / kProofPageLines;
    std::vector<std::string> out;
    for (std::size_t page = 0; page < pages; ++page) {
        const std::string title = "Berechnungsnachweis";
        const std::string number = "Seite " + std::to_string(page + 1) + " von " + std::to_string(pages);
        out.push_back(codes.PrinterReset);
        out.push_back(codes.PrinterPitch);
        // Blanks push the page number to the right edge: 80 - 19 - 13 leaves 48 for "Seite 1 von
        // 3".
        out.push_back(title + std::string(kWidth - title.size() - number.size(), ' ') + number);
        // Goes out as given, while the body lines are converted to CP437.
        out.push_back(heading);
        out.emplace_back();
        for (std::size_t k = page * kProofPageLines; k < body.size() && k < (page + 1) * kProofPageLines; ++k)
            out.push_back(cp437::from_utf8(body[k]));
        out.push_back(codes.PrinterPageEject);
    }
    return out;
}

}  // namespace netpay

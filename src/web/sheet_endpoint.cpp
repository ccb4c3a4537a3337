// POST /api/v1/sheet: the result sheet as the screens print it, as a PDF or its figures.
#include "netpay/proof_sheet.h"
#include "netpay/result_sheet.h"
#include "netpay/sheet_heading.h"
#include "printer/printer_codes.h"
#include "web/answers.h"
#include "web/api.h"
#include "web/case_body.h"
#include "web/settings_body.h"

namespace web {

// Refusals come in a fixed order: the body or its settings, then the heading, then the case. After
// any of them `bytes` is still empty, so callers must look at `refusal` first.
SheetBytes sheet_bytes(std::string_view body, const brixo95::Settings& server, NumberReading strings, bool explain) {
    SheetBytes out;
    const CaseWithSettings asked = case_with_settings(body, server, strings);
    if ((out.refusal = asked.refusal)) return out;
    const Case& given = asked.given;
    const brixo95::Settings& m = asked.settings;
    std::string heading;
    if (const Given* h = find_given(given, "heading")) {
        netpay::SheetHeading typed;
        if (!h->wrong) typed = netpay::sheet_heading(h->text);
        // `h->wrong` is tested first because `typed` is then still default-made and its fault says
        // nothing about the text given.
        if (h->wrong || typed.fault != netpay::HeadingFault::none) {
            brixo95::Refusal r(brixo95::RefusalCode::heading, "heading", h->text);
            r.limit = netpay::kSheetHeadingLength;
            out.refusal = refusal_answer(brixo95::InputError(std::move(r)));
            return out;
        }
        heading = std::move(typed.cp437);
    }
    brixo95::CaseProof proof;
    // Computes with the settings as the body changed them, not the server's own. The proof is
    // collected only when asked for; otherwise a null pointer is passed.
    ReadCase read = read_one_case(given, {"heading", "settings"}, m, strings, explain ? &proof : nullptr);
    if (read.refusal) {
        out.refusal = std::move(read.refusal);
        return out;
    }
    PrinterCodes codes;
    SetPrinterCodes(codes, m.printer_type);
    std::vector<std::string> lines = netpay::result_sheet(read.c, m, codes, heading);
    // The proof's lines join the result sheet's in one list, under the same heading and printer
    // codes, so the loop below ends them alike.
    if (explain)
        for (std::string& line : netpay::proof_sheet(proof, codes, heading)) lines.push_back(std::move(line));
    for (const std::string& line : lines) {
        out.bytes += line;
        out.bytes += "\r\n";
    }
    return out;
}

Answer sheet(std::string_view body, const brixo95::Settings& m, NumberReading strings, bool explain) {
    SheetBytes printed = sheet_bytes(body, m, strings, explain);
    if (printed.refusal) return *printed.refusal;
    return printed_pdf(printed.bytes, "Nettolohn");
}

// Reads the case as sheet_bytes does but formats single amounts instead of printed lines. It does
// not check the heading itself, as no figure here uses it.
Answer sheet_figures(std::string_view body, const brixo95::Settings& server, NumberReading strings, bool employer) {
    const CaseWithSettings asked = case_with_settings(body, server, strings);
    if (asked.refusal) return *asked.refusal;
    ReadCase read = read_one_case(asked.given, {"heading", "settings"}, asked.settings, strings);
    if (read.refusal) return *read.refusal;
    const payroll::PayrollCase& c = read.c;
    ojson j = ojson::object();
    j["gross_wage"] = brixo95::sheet_amount(netpay::sheet_gross(c));
    // Each table entry pairs a JSON name with a pointer to a member of the result, so a result
    // added to the table appears here without further code.
    for (const brixo95::ResultField& f : brixo95::result_fields()) j[f.name] = brixo95::sheet_amount(read.result.*f.member);
    j["deduction_or_addition"] = brixo95::sheet_amount(c.deduction_or_addition);
    // The full list is cut after its first kShownResultCount entries, so the shown results must
    // stand first in it, or the employer's figures would be incomplete.
    if (employer)
        for (const brixo95::ResultField& f : brixo95::result_fields(true).subspan(brixo95::kShownResultCount))
            j[f.name] = brixo95::sheet_amount(read.result.*f.member);
    return json_answer(200, j);
}

}  // namespace web

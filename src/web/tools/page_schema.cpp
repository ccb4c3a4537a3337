// Writes the page's schema, built into its assets: every field's width and accepted values
// and the refusal words the page shows itself, all taken from the program's own tables,
// so the page holds no copy of a rule.
//     brixo_page_schema OUTPUT.js
#include <cmath>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "netpay/sheet_heading.h"
#include "payroll/law.h"
#include "payroll/schema.h"
#include "payroll/setting_fields.h"
#include "tables/table_records.h"

namespace {

using ojson = nlohmann::ordered_json;

ojson bound(double v) { return std::isfinite(v) ? ojson(v) : ojson(nullptr); }

ojson field(const brixo95::EntryLimits& entry, const brixo95::Accepted* rule = nullptr) {
    ojson f = ojson::object();
    f["width"] = entry.width;
    f["integer_places"] = entry.integer_places;
    if (rule) {
        f["min"] = bound(rule->min);
        f["max"] = bound(rule->max);
        f["step"] = rule->step;
    }
    return f;
}

std::string german(const brixo95::Refusal& r) { return brixo95::words(r, brixo95::Language::german); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: brixo_page_schema OUTPUT.js\n";
        return 2;
    }
    ojson fields = ojson::object();
    for (const brixo95::InputField& in : brixo95::input_fields()) fields[in.name] = field(in.entry, &in.accepted);
    for (const brixo95::PensionInput* in : {&brixo95::kDirectInsuranceContribution, &brixo95::kDirectInsuranceLiable})
        fields[in->name] = field(in->entry, &in->accepted);
    fields[brixo95::kIncomeName] = field(brixo95::kIncomeEntry);
    fields["from"] = field(tables::kTableAmountField);
    fields["to"] = field(tables::kTableAmountField);
    fields["heading"] = {{"width", netpay::kSheetHeadingLength}};

    const auto contribution = brixo95::contribution_refusal(-1, 0, "-1");
    brixo95::Refusal heading(brixo95::RefusalCode::heading, "heading");
    heading.limit = netpay::kSheetHeadingLength;
    ojson refusals = ojson::object();
    refusals[brixo95::kDirectInsuranceContribution.name] = german(*contribution);
    refusals["net_to_gross_comparison"] = german({brixo95::RefusalCode::net_to_gross_comparison});
    refusals["heading"] = german(heading);

    // The law's figures by name, for what the page draws and explains (the ceilings, the
    // child allowance of each tax class); every figure is computed by the core.
    ojson law = ojson::object();
    for (const payroll::law::Figure& f : payroll::law::kLawTable) law[std::string(f.name)] = f.value;

    // The settings screens' fields (the page shows and changes them), and the results with
    // their German column headings (the staff list's table).
    ojson settings = ojson::array();
    for (const brixo95::SettingField& f : brixo95::setting_fields())
        settings.push_back({{"name", f.name}, {"label", f.label}, {"width", f.entry.width},
                            {"per_fund", f.per_fund()}, {"text", f.is_text()}});
    ojson results = ojson::array();
    // with the German label and whether a face shows it only when asked (the employer's)
    for (const brixo95::ResultField& f : brixo95::kResultTable)
        results.push_back({{"name", f.name}, {"heading", f.heading}, {"label", f.label}, {"on_request", f.on_request}});

    const ojson schema = {{"fields", fields}, {"refusals", refusals}, {"settings", settings}, {"results", results}, {"law", law}};
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated at build time from the program's schema (src/web/tools/page_schema.cpp).\n"
        << "\"use strict\";\nconst SCHEMA = " << schema.dump(1) << ";\n";
    return out.flush() ? 0 : 1;
}

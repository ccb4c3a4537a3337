#pragma once
// The JSON API's answers that need no connection: each takes what the request gave and
// returns the status, type and body of the answer. The server adds the common headers.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "payroll/schema.h"
#include "payroll/settings.h"
#include "payroll/types.h"
#include "records/messages.h"

namespace web {

struct Answer {
    unsigned status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // Allow, Retry-After, ...
};

// {"error": the English words, "field": field or null, "message": the German words}
Answer error_answer(unsigned status, const records::Message& words, const std::optional<std::string>& field = {});
// "{1}: give 0 or 1" for a flag of the query.
Answer flag_refusal(const std::string& name);
// 400 with a refused input's words and name, and its German words as message.
Answer refusal_answer(const brixo95::InputError& e);

// The faces' strings are read with the point as the decimal separator, or with ?german=1
// as German writes numbers; JSON numbers as the form's field reads their text.
using brixo95::NumberReading;

// Runs part(0) to part(n - 1), some perhaps on other threads at once; returns when all are
// done, and throws what a part threw.
using Spread = std::function<void(std::size_t n, const std::function<void(std::size_t)>& part)>;

// POST /api/v1/calc with a JSON body: one case (an object) or an array of cases, whose
// cases `spread` may compute in parts (empty: one after another here); employer as calc
// --employer.
Answer calc_json(std::string_view body, bool euro, const brixo95::Settings& m,
                 NumberReading strings = NumberReading::point, bool employer = false, const Spread& spread = {});

// POST /api/v1/sheet: the case's inputs and `heading`; the result sheet as the screens
// print it with D, through the virtual printer, as application/pdf; with explain, the
// case's Berechnungsnachweis pages after it (as sheets --explain prints them).
Answer sheet(std::string_view body, const brixo95::Settings& m, NumberReading strings = NumberReading::point,
             bool explain = false);

// POST /api/v1/sheet?format=json: the sheet's column of figures as its amounts: the gross
// wage it prints (the one found, net to gross), the results, deduction_or_addition; with
// employer, the employer's shares and total cost after them (?employer=1).
Answer sheet_figures(std::string_view body, const brixo95::Settings& m,
                     NumberReading strings = NumberReading::point, bool employer = false);

// POST /api/v1/explain: one case as /api/v1/calc takes it; its proof (Rechenweg) as
// {"result": ..., "inputs": ..., "steps": [...]}, the structure of `brixo95 explain
// --format json`.
Answer explain(std::string_view body, const brixo95::Settings& m, NumberReading strings = NumberReading::point);

// The printer bytes of that sheet (what LPT1.PRN would get), or a refusal.
struct SheetBytes {
    std::optional<Answer> refusal;
    std::string bytes;
};
SheetBytes sheet_bytes(std::string_view body, const brixo95::Settings& m,
                       NumberReading strings = NumberReading::point, bool explain = false);

// GET /api/v1/table?...&format=pdf: table 1-10 from..to as the screens print it, for the
// settings' printer type, through the virtual printer, as application/pdf.
Answer table_pdf(int table, double from, double to, const brixo95::Settings& m);

// POST /api/v1/pension: the case's inputs, direct_insurance_contribution and
// direct_insurance_liable; the figures of the comparison's savings window.
Answer pension(std::string_view body, const brixo95::Settings& m, NumberReading strings = NumberReading::point);

// GET /api/v1/income-tax?income=...&splitting=0|1
Answer income_tax(const std::optional<std::string>& income, const std::optional<std::string>& splitting,
                  NumberReading reading = NumberReading::point);

// GET /api/v1/settings: the funds, the rates, and `file`, the bytes of the Stamm.dat
// that holds them
Answer settings(const brixo95::Settings& m);

}  // namespace web

// The cases the page's core is compared on with `brixo95 calc`, under node
// (test_module.mjs) and in Chromium (tests/web/test_offline.py): a table of cases and
// random ones, each an object of input texts by name, and the row calc would write for a
// case from the module's answer.
"use strict";

const Brixo95Cases = (() => {
// Every tax class, every pay period (days and weeks with their count), every table kind
// and fund, the flags, net to gross (one that finds no gross wage), and refused values.
const ALL = ["direction", "pay_period_table", "period_count", "table_kind", "fund_choice", "pension_insured",
  "unemployment_insured", "care_insured", "church_taxable", "age_relief", "tax_class", "child_allowances",
  "tax_free_allowance", "pension_payments", "gross_wage", "taxable_wage", "insurable_wage", "deduction_or_addition"];
function caseOf(given) {
  const row = {};
  for (const name of ALL) row[name] = given[name] ?? "";
  return row;
}
const TABLE = [];
for (let tax_class = 0; tax_class <= 6; ++tax_class)
  for (const pay_period_table of ["0", "1", "2", "3", "4"])
    for (const table_kind of ["1", "2", "3", "4"])
      TABLE.push(caseOf({tax_class: String(tax_class), pay_period_table, table_kind, period_count: "5",
        gross_wage: pay_period_table === "4" ? "48000" : "4000", child_allowances: tax_class <= 4 ? "1.5" : ""}));
for (const fund_choice of ["0", "1", "2", "3", "4", "5"])
  TABLE.push(caseOf({fund_choice, tax_class: "1", gross_wage: "9000", age_relief: "1", pension_payments: "300"}));
for (const flags of ["0", "1"])
  TABLE.push(caseOf({tax_class: "4", gross_wage: "3000,50", pension_insured: flags, unemployment_insured: flags,
    care_insured: flags, church_taxable: flags, tax_free_allowance: "250", deduction_or_addition: "-200"}));
TABLE.push(
  caseOf({direction: "1", tax_class: "1", gross_wage: "2364.63"}),
  caseOf({direction: "1", tax_class: "3", gross_wage: "2000", child_allowances: "2", pay_period_table: "2", period_count: "3"}),
  caseOf({direction: "1", tax_class: "1", gross_wage: "-50000"}),
  caseOf({tax_class: "1", gross_wage: "4000", taxable_wage: "3500", insurable_wage: "3000"}),
  caseOf({tax_class: "8", gross_wage: "4000"}),
  caseOf({tax_class: "1", gross_wage: "12345678"}),
  caseOf({tax_class: "1", gross_wage: "1.2.3"}),
  caseOf({tax_class: "1", gross_wage: "5-"}),
  caseOf({tax_class: "1", gross_wage: "abc"}),
  caseOf({tax_class: "1", gross_wage: ""}),
  caseOf({tax_class: "", gross_wage: "4000"}),
  caseOf({direction: "2", tax_class: "1", gross_wage: "4000"}),
  caseOf({tax_class: "1", gross_wage: "4000", child_allowances: "0.3", fund_choice: "9", pay_period_table: "7"}),
  caseOf({tax_class: "1", gross_wage: "4000", pay_period_table: "2", period_count: "-4"}),
  caseOf({tax_class: "1", gross_wage: "4000", taxable_wage: "30000000"}),
  caseOf({tax_class: "1", gross_wage: " 4 000 "}),
  caseOf({tax_class: "1", gross_wage: "Müller"}),
  // Texts longer than the page's slots for them so far, in UTF-8 and in ASCII (padded, which
  // the form takes), the neighbouring slot's text unchanged from the case before.
  caseOf({tax_class: "1", gross_wage: "ÄÖÜäöüß".repeat(4), pension_payments: "300"}),
  caseOf({tax_class: "1", gross_wage: "4000", tax_free_allowance: "250" + " ".repeat(100), pension_payments: "300"}),
  caseOf({tax_class: "1", gross_wage: "4000", tax_free_allowance: "1234567890".repeat(20)}),
);

// Random cases: mostly valid, now and then a value the form refuses.
let seed = 0x2545f491;
function random() {
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
function amount(most) {
  const v = Math.floor(random() * most * 100) / 100;
  const text = pick([v.toFixed(2), String(Math.floor(v)), v.toFixed(1), v.toFixed(2).replace(".", ",")]);
  return random() < 0.02 ? pick(["1.2.3", "--5", "12345678", "4e3", "", "-" + text]) : text;
}
function sometimes(p, wrong, right) {
  return random() < p ? pick(wrong) : right;
}
function randomCase() {
  const n2g = random() < 0.12;
  const table = sometimes(0.01, ["5", "x"], pick(["0", "1", "1", "1", "2", "3", "4"]));
  const flag = () => sometimes(0.005, ["2"], pick(["0", "1", "1"]));
  return caseOf({
    direction: sometimes(0.005, ["2", "x"], n2g ? "1" : pick(["0", ""])),
    pay_period_table: table,
    period_count: sometimes(0.01, ["-3", "123", "1.5"], String(Math.floor(random() * 31))),
    table_kind: sometimes(0.005, ["0", "5"], pick(["1", "2", "3", "4"])),
    fund_choice: sometimes(0.005, ["6"], String(Math.floor(random() * 6))),
    pension_insured: flag(), unemployment_insured: flag(), care_insured: flag(), church_taxable: flag(), age_relief: flag(),
    tax_class: sometimes(0.01, ["7", "", "1,5"], String(Math.floor(random() * 7))),
    child_allowances: sometimes(0.01, ["0.3", "13", "-1"], String(Math.floor(random() * 9) / 2)),
    tax_free_allowance: random() < 0.7 ? "" : amount(3000),
    pension_payments: random() < 0.85 ? "" : amount(2000),
    gross_wage: table === "4" ? amount(200000) : table === "2" ? amount(800) : amount(n2g ? 9000 : 25000),
    taxable_wage: random() < 0.85 ? "" : amount(20000),
    insurable_wage: random() < 0.85 ? "" : amount(20000),
    deduction_or_addition: random() < 0.8 ? "" : (random() < 0.5 ? "-" : "") + amount(500),
  });
}

// n random cases, the same on every run.
function randomCases(n) {
  seed = 0x2545f491;
  return Array.from({length: n}, randomCase);
}

// The row calc would write, from the module's answer.
function moduleRow(core, row) {
  const names = Object.keys(row);
  const answer = core.calc(names.map((n) => [n, row[n]]));
  const out = {...row};
  for (const name of core.results) out[name] = answer.ok ? answer.amounts[name] : null;
  if (names.includes("direction")) {
    out.found_gross = answer.ok && answer.found_gross !== "" ? answer.found_gross : null;
    out.trials = answer.ok && answer.trials !== "" ? Number(answer.trials) : null;
  }
  out.error = answer.ok ? null : answer.error;
  return out;
}

return {TABLE, randomCases, moduleRow, random};
})();

if (typeof module !== "undefined") module.exports = Brixo95Cases;

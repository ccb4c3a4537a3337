// The WebAssembly module through the page's own wrapper against the native `brixo95 calc`:
// a table of cases and 20,000 random ones, under two settings files, must give every
// column of calc's output, refusals and their words included.
//   BRIXO95=build/brixo95 BRIXO_WASM_MODULE=build/wasm/brixo95.js BRIXO_DATA=data node --test tests/wasm/test_module.mjs
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import {fileURLToPath} from "node:url";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const {Brixo95Core} = require(path.join(here, "../../src/web/page/core.js"));
const factory = require(path.resolve(process.env.BRIXO_WASM_MODULE));
const wasm = require(path.resolve(process.env.BRIXO_WASM_MODULE.replace(/\.js$/, "-wasm.js")));
const BRIXO95 = process.env.BRIXO95;
const DATA = process.env.BRIXO_DATA;

const core = await Brixo95Core.start(factory, wasm);
const stamm = fs.readFileSync(path.join(DATA, "Stamm.dat"));
// Other rates everywhere: every fund, care, church tax (full and flat), the Arbeitskammer.
const otherStamm = Buffer.from('"AOK",14.9,"BKK",11.1,"IKK",12.2,"DAK",13.65,"BEK",15,1.7\r\n8,6,.25,2000,30,1,0\r\n');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "brixo95-wasm-"));
const otherPath = path.join(scratch, "Stamm.dat");
fs.writeFileSync(otherPath, otherStamm);

function csvField(text) {
  return /[",\n\r]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

// calc's JSON Lines of the rows (objects of texts, all with the same names).
function nativeRows(rows, stammPath) {
  const names = Object.keys(rows[0]);
  const csv = [names, ...rows.map((r) => names.map((n) => r[n]))].map((r) => r.map(csvField).join(",")).join("\n") + "\n";
  let out;
  try {
    out = execFileSync(BRIXO95, ["calc", "--format", "jsonl", "--stamm", stammPath], {input: csv, stdio: ["pipe", "pipe", "ignore"],
      maxBuffer: 1 << 30});
  } catch (e) {
    if (e.status !== 1) throw e;  // 1: some rows refused
    out = e.stdout;
  }
  return out.toString().trim().split("\n").map((line) => JSON.parse(line));
}

// The row calc would write, from the module's answer.
function moduleRow(row) {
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

function sameAsNative(rows, stammBytes, stammPath) {
  assert.ok(core.settings(stammBytes));
  const native = nativeRows(rows, stammPath);
  assert.equal(native.length, rows.length);
  let computed = 0;
  for (let k = 0; k < rows.length; ++k) {
    const mine = moduleRow(rows[k]);
    assert.deepEqual(Object.entries(mine), Object.entries(native[k]), "row " + (k + 1) + ": " + JSON.stringify(rows[k]));
    if (mine.error === null) ++computed;
  }
  return computed;
}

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
);

test("the table of cases gives calc's rows under two settings files", () => {
  assert.ok(sameAsNative(TABLE, stamm, path.join(DATA, "Stamm.dat")) > 150);
  assert.ok(sameAsNative(TABLE, otherStamm, otherPath) > 150);
});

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

test("20,000 random cases give calc's rows under two settings files", () => {
  const rows = Array.from({length: 20000}, randomCase);
  assert.ok(sameAsNative(rows, stamm, path.join(DATA, "Stamm.dat")) > 15000);
  assert.ok(sameAsNative(rows.slice(0, 5000), otherStamm, otherPath) > 3500);
});

test("a damaged Stamm.dat is refused and the settings before it stay", () => {
  assert.ok(core.settings(stamm));
  const four = core.calc([["tax_class", "1"], ["gross_wage", "4000"]]);
  assert.equal(four.amounts.net_wage, "2364.63");
  for (const damaged of ['"AOK",13.4\r\n', '"AOK",13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,x,1000,20,1,0\r\n', ""])
    assert.equal(core.settings(Buffer.from(damaged)), false);
  assert.deepEqual(core.calc([["tax_class", "1"], ["gross_wage", "4000"]]), four);
});

test("the module answers the page's extra figures: the gross wage the sheet prints and the deduction", () => {
  assert.ok(core.settings(stamm));
  const found = core.calc([["direction", "1"], ["tax_class", "1"], ["gross_wage", "2364.63"], ["deduction_or_addition", "-200"]]);
  assert.equal(found.gross, found.found_gross);
  assert.equal(found.addition, "-200.00");
  const refused = core.calc([["tax_class", "9"], ["gross_wage", "4000"]]);
  assert.deepEqual([refused.field, refused.error], ["tax_class", 'tax_class: "9" is not accepted (0 to 6)']);
  assert.match(refused.message, /Zulässig/);
  assert.throws(() => core.calc([["Steuerklasse", "1"]]), /no input/);
});

test("the income tax of typed incomes gives brixo95 income-tax's rows, by both tables", () => {
  const incomes = ["0", "5616", "5670", "50000", "50000,50", "120000", "999999999", "-5", "1.2.3", "x", "  ", "1234567890"];
  for (let k = 0; k < 300; ++k) incomes.push(String(Math.floor(random() * 300000000) / 100));
  for (const splitting of [false, true]) {
    let out;
    try {
      out = execFileSync(BRIXO95, ["income-tax", "--format", "jsonl", ...(splitting ? ["--splitting"] : []), "--", ...incomes],
        {stdio: ["ignore", "pipe", "ignore"]});
    } catch (e) {
      if (e.status !== 1) throw e;
      out = e.stdout;
    }
    const native = out.toString().trim().split("\n").map((line) => JSON.parse(line));
    incomes.forEach((income, k) => {
      const t = core.incomeTax(income, splitting);
      const row = native[k];
      if (t.ok) assert.deepEqual([t.tax, t.solidarity_surcharge, t.rate, null], [row.tax, row.solidarity_surcharge, row.rate, row.error]);
      else assert.deepEqual([t.error, t.field], [row.error, "income"], income);
    });
  }
});

function nativeOutput(args) {
  try {
    return execFileSync(BRIXO95, args, {stdio: ["ignore", "pipe", "pipe"], maxBuffer: 1 << 30}).toString();
  } catch (e) {
    return {status: e.status, stderr: e.stderr.toString()};
  }
}

test("the tables made in the browser are the bytes of brixo95 table", () => {
  assert.ok(core.settings(stamm));
  const asked = [["1", "4000", "4100"], ["2", "0", "40"], ["3", "1000", "1010,5"], ["4", "50000", "51000"],
    ["5", "4000", "4100"], ["6", "100", "120"], ["7", "777.77", "800"], ["8", "8999000", "9000000"],
    ["9", "0", "6000"], ["10", "50000", "52000"], ["9", "8999000", "9000000"], ["1", "0", "0"], ["1", "5000", "4000"]];
  for (const [n, from, to] of asked) {
    const t = core.table(n, from, to);
    assert.ok(t.ok, n + " " + from + " " + to);
    assert.equal(t.csv, nativeOutput(["table", n, from, to, "--stamm", path.join(DATA, "Stamm.dat")]), n + " " + from + " " + to);
  }
  for (const [n, from, to] of [["11", "0", "10"], ["1", "x", "10"], ["1", "0", "9000001"], ["1,5", "0", "10"]]) {
    const t = core.table(n, from, to);
    const native = nativeOutput(["table", n, from, to, "--stamm", path.join(DATA, "Stamm.dat")]);
    assert.equal(t.ok, false);
    assert.equal(native.status, 2);
    assert.equal("brixo95: " + t.error + "\n", native.stderr);
  }
  assert.equal(core.table("1", "0", "9000000").field, "TO");  // beyond the rows the page makes
});

test.after(() => fs.rmSync(scratch, {recursive: true, force: true}));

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
const {TABLE, randomCases, moduleRow, random} = require(path.join(here, "cases.js"));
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

function sameAsNative(rows, stammBytes, stammPath) {
  assert.ok(core.settings(stammBytes));
  const native = nativeRows(rows, stammPath);
  assert.equal(native.length, rows.length);
  let computed = 0;
  for (let k = 0; k < rows.length; ++k) {
    const mine = moduleRow(core, rows[k]);
    assert.deepEqual(Object.entries(mine), Object.entries(native[k]), "row " + (k + 1) + ": " + JSON.stringify(rows[k]));
    if (mine.error === null) ++computed;
  }
  return computed;
}

test("the table of cases gives calc's rows under two settings files", () => {
  assert.ok(sameAsNative(TABLE, stamm, path.join(DATA, "Stamm.dat")) > 150);
  assert.ok(sameAsNative(TABLE, otherStamm, otherPath) > 150);
});

test("20,000 random cases give calc's rows under two settings files", () => {
  const rows = randomCases(20000);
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
  assert.throws(() => core.calc([["tax_class", "1"], ["gross_wage", "4000"], ["tax_class", "3"]]), /twice/);
});

// The page forms the texts of most amounts itself, by the core's quick steps; every kind of
// double must give the core's own text (sheet_amount): the everyday amounts, those next to a
// rounding tie of the pfennig (1.005, 0.125), tiny and huge ones, -0, NaN and infinities.
test("the page's texts of amounts are the core's", () => {
  const values = [0, -0, NaN, Infinity, -Infinity, 5e-324, -5e-324, 0.004999, -0.004999, 0.005, -0.005, 0.0050001, -0.0050001,
    999999999.99, 999999999.995, 1e9, 1e11, 1e12, 1e15, 1e16, 1e20, 1e300, 9007199254740993];
  for (let k = 0; k < 20000; ++k) {
    values.push(Math.round(random() * 1e9) / 100, k / 1000, (2 * k + 1) / 8, random() * 10 ** (random() * 14 - 3));
    values.push(Math.round(random() * 2e6) / 1000 * 1.0000000001);
  }
  core.m._bx_amount(0);  // the glue's first call puts the export itself in its place
  const long = core.m._bx_amount;
  let asked = 0;
  core.m._bx_amount = (v) => (++asked, long(v));
  const all = [...values, ...values.map((v) => -v)];
  try {
    for (const v of all) assert.equal(core.amount(v), core.ascii(long(v)), String(v));
  } finally {
    core.m._bx_amount = long;
  }
  // The core's way only where the quick steps end (the eighths are all ties of the pfennig).
  assert.ok(asked > 1000 && asked < all.length / 2, String(asked));
});

test("a case after the module's memory has grown", () => {
  assert.ok(core.settings(stamm));
  const four = core.calc([["tax_class", "1"], ["gross_wage", "4000"]]);
  const before = core.m.HEAPU8.length;
  assert.ok(core.table("1", "0", "300000").ok);  // some 18 MB of CSV
  assert.ok(core.m.HEAPU8.length > before);
  assert.deepEqual(core.calc([["tax_class", "1"], ["gross_wage", "4000"]]), four);
  assert.deepEqual(core.calc({tax_class: "1", gross_wage: "4000"}), four);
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
  // German Excel's dialect, as table --excel writes it
  for (const [n, from, to] of [["1", "4000", "4100"], ["3", "1000", "1010,5"], ["9", "0", "6000"], ["10", "50000", "52000"]]) {
    const t = core.table(n, from, to, true);
    assert.equal(t.csv, nativeOutput(["table", n, from, to, "--excel", "--stamm", path.join(DATA, "Stamm.dat")]), n + " " + from + " " + to);
  }
});

test.after(() => fs.rmSync(scratch, {recursive: true, force: true}));

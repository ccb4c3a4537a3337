// The proof (Rechenweg) through the page's module against the native `brixo95 calc
// --explain`: for the table of cases and 2,000 random ones, every step as the page shows
// it (group, name, label, value, unit, rule with its note, source), and every refusal.
//   BRIXO95=build/brixo95 BRIXO_WASM_MODULE=build/wasm/brixo95.js BRIXO_DATA=data node --test tests/wasm/test_proof.mjs
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import path from "node:path";
import test from "node:test";
import {fileURLToPath} from "node:url";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const {Brixo95Core} = require(path.join(here, "../../src/web/page/core.js"));
const {TABLE, randomCases} = require(path.join(here, "cases.js"));
const factory = require(path.resolve(process.env.BRIXO_WASM_MODULE));
const wasm = require(path.resolve(process.env.BRIXO_WASM_MODULE.replace(/\.js$/, "-wasm.js")));
const stammPath = path.join(process.env.BRIXO_DATA, "Stamm.dat");

const core = await Brixo95Core.start(factory, wasm);
assert.ok(core.settings(fs.readFileSync(stammPath)));

function csvField(text) {
  return /[",\n\r]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

// calc --explain's objects of the rows: calc's columns and the steps (null when refused).
function nativeProofs(rows) {
  const names = Object.keys(rows[0]);
  const csv = [names, ...rows.map((r) => names.map((n) => r[n]))].map((r) => r.map(csvField).join(",")).join("\n") + "\n";
  let out;
  try {
    out = execFileSync(process.env.BRIXO95, ["calc", "--explain", "--stamm", stammPath],
      {input: csv, stdio: ["pipe", "pipe", "ignore"], maxBuffer: 1 << 30});
  } catch (e) {
    if (e.status !== 1) throw e;  // 1: some rows refused
    out = e.stdout;
  }
  return out.toString().trim().split("\n").map((line) => JSON.parse(line));
}

function sameAsNative(rows) {
  const native = nativeProofs(rows);
  assert.equal(native.length, rows.length);
  let proved = 0;
  for (let k = 0; k < rows.length; ++k) {
    const mine = core.explain(Object.entries(rows[k]));
    const theirs = native[k];
    const what = "row " + (k + 1) + ": " + JSON.stringify(rows[k]);
    if (theirs.steps === null) {
      assert.equal(mine.ok, false, what);
      assert.equal(mine.error, theirs.error, what);
      continue;
    }
    assert.ok(mine.ok, what + " " + mine.error);
    assert.deepEqual(mine.steps, theirs.steps.map((s) => ({group: s.group, name: s.name, label: s.label, shown: s.shown,
      unit: s.unit, rule_with_note: s.rule_with_note, source: {text: s.source.text}})), what);
    // The proof ends each figure's group with the figure calc writes.
    for (const name of core.results)
      assert.equal(mine.steps.filter((s) => s.name === name).pop().shown.replaceAll(".", "").replace(",", "."),
        theirs[name], what + " " + name);
    ++proved;
  }
  return proved;
}

test("the table of cases gives calc --explain's steps and refusals", () => {
  assert.ok(sameAsNative(TABLE) > 150);
});

test("2,000 random cases give calc --explain's steps and refusals", () => {
  assert.ok(sameAsNative(randomCases(2000)) > 1500);
});

test("the printed proof follows the sheet, each page ended by a page eject", () => {
  const plain = core.sheet([["tax_class", "1"], ["gross_wage", "4000"]], "Lohn");
  const proved = core.sheet([["tax_class", "1"], ["gross_wage", "4000"]], "Lohn", true);
  assert.ok(plain.ok && proved.ok);
  assert.deepEqual(proved.lines.slice(0, plain.lines.length), plain.lines);
  const pages = proved.lines.slice(plain.lines.length).join("\n").split("\f").slice(1, -1);
  assert.ok(pages.length >= 2);
  pages.forEach((page, k) => assert.match(page, new RegExp(`^\\nBerechnungsnachweis +Seite ${k + 1} von ${pages.length}\\nLohn\\n`, "m")));
});

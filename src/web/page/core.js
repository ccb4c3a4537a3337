// The core compiled to WebAssembly (brixo95.js), as the page and its tests call it: a case
// goes in as the texts of its inputs by index, kept in the module's memory from case to
// case; its figures come back as doubles, which become the texts `brixo95 calc` writes here
// (the core writes the few that need its long way). The names are the core's own, read
// from the module.
"use strict";

class Brixo95Core {
  // After a case's amounts in the module's table of figures (module.cpp's `figures`).
  static FIGURES = {found_gross: 0, trials: 1, gross: 2, addition: 3, searched: 4};
  // The point and two places of 0 to 99 pfennigs.
  static CENTS = Array.from({length: 100}, (_, k) => (k < 10 ? ".0" : ".") + k);

  // A Brixo95Core once the module has started: the factory brixo95.js defines, and the
  // base64 text of its WebAssembly (brixo95-wasm.js), so that nothing is fetched.
  static async start(factory, wasm) {
    return new Brixo95Core(await factory({wasmBinary: Uint8Array.from(atob(wasm), (c) => c.charCodeAt(0))}));
  }

  constructor(module) {
    this.m = module;
    this.decoder = new TextDecoder();
    this.views();
    this.inputs = this.lines(module._bx_input_names()).slice(0, -1);
    this.results = this.lines(module._bx_result_names()).slice(0, -1);
    this.employerResults = this.lines(module._bx_employer_names()).slice(0, -1);
    this.withEmployer = false;
    // The index of each input by name (without a prototype, which would answer other names).
    this.index = Object.assign(Object.create(null), Object.fromEntries(this.inputs.map((name, k) => [name, k])));
    this.encoder = new TextEncoder();
    this.size = 0;
    this.buffer = 0;
    // The case area (module.cpp's named_texts), kept from case to case: each input's slot is
    // rewritten only when its text changes.
    this.slot = 0;
    this.area = 0;
    this.written = [];
    this.grow(32);
    // The figures of a case, by index: the amounts, then the five of FIGURES.
    this.figuresAt = module._bx_figures_at() / 8;
  }

  // The typed views of the module's memory, made again when the memory has grown (the
  // views of the memory before it are then empty).
  views() {
    this.u8 = this.m.HEAPU8;
    this.u32 = this.m.HEAPU32;
    this.f64 = this.m.HEAPF64;
  }
  heap() {
    if (this.u8.length === 0) this.views();
    return this.u8;
  }

  // The lines of an answer (UTF-8, ending in a zero byte).
  lines(pointer) {
    const heap = this.heap();
    return this.decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer))).split("\n");
  }

  // Room for n bytes in the module's memory, kept from call to call.
  room(n) {
    if (n > this.size) {
      if (this.buffer) this.m._free(this.buffer);
      this.size = Math.max(n, 2 * this.size, 1024);
      this.buffer = this.m._malloc(this.size);
    }
    return this.buffer;
  }

  // A new case area whose slots take texts of at least `bytes` bytes; every slot is to be
  // written again. Returns false, for put.
  grow(bytes) {
    const n = this.inputs.length;
    if (this.area) this.m._free(this.area);
    this.slot = Math.max(bytes, 2 * this.slot, 32);
    this.area = this.m._malloc(4 * (2 + 2 * n) + n * this.slot);
    this.written = new Array(n).fill(null);
    this.heap();
    this.u32[this.area / 4] = this.slot;
    return false;
  }

  // The case of inputs by name (an object of texts, or [name, text] pairs) in the case
  // area; returns where it is.
  caseArea(inputs) {
    if (Array.isArray(inputs)) {
      const named = Object.fromEntries(inputs);
      if (Object.keys(named).length !== inputs.length) throw new Error("an input is given twice");
      inputs = named;
    }
    const order = this.area / 4 + 1;
    let at = 0;
    this.heap();
    for (const name in inputs) {
      const k = this.index[name];
      if (k === undefined) throw new Error(name + " is no input of a case");
      const text = inputs[name];
      // A text too long for its slot makes a larger area (perhaps at the same place): all again.
      if (text !== this.written[k] && !this.put(k, text)) return this.caseArea(inputs);
      this.u32[order + at++] = k + 1;
    }
    this.u32[order + at] = 0;
    return this.area;
  }

  // The text of input k into its slot; false where it does not fit, after making an area
  // whose slots it fits.
  put(k, text) {
    const n = this.inputs.length;
    if (text.length > this.slot) return this.grow(text.length);
    const heap = this.u8;
    const p = this.area + 4 * (2 + 2 * n) + k * this.slot;
    let i = 0;
    for (; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c >= 0x80) break;  // not ASCII: the rest by the encoder
      heap[p + i] = c;
    }
    let length = i;
    if (i < text.length) {
      const done = this.encoder.encodeInto(text.slice(i), heap.subarray(p + i, p + this.slot));
      if (done.read < text.length - i) return this.grow(3 * text.length);  // UTF-8: at most 3 bytes a unit
      length += done.written;
    }
    this.u32[this.area / 4 + 2 + n + k] = length;
    this.written[k] = text;
    return true;
  }

  // The settings from the bytes of a Stamm.dat; false when the core's reader finds it damaged.
  settings(bytes) {
    const at = this.room(bytes.length + 1);
    this.heap().set(bytes, at);
    return this.m._bx_settings(at, bytes.length) === 0;
  }

  // The case of inputs by name (as caseArea takes them) in the case area, then each
  // further text with a zero byte into the module's memory. Returns where the case and each
  // text begin.
  pack(inputs, texts = []) {
    const starts = [this.caseArea(inputs)];
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    let n = 0;
    for (const text of texts) n += 3 * text.length + 1;
    let p = this.room(n);
    const heap = this.heap();
    for (const text of texts) {
      starts.push(p);
      p += this.encoder.encodeInto(text, heap.subarray(p)).written;
      heap[p++] = 0;
    }
    return starts;
  }

  // An amount as the result sheet and calc write it (sheet_amount), formed here by the
  // core's own quick steps (quick_units in quick_masks.h, then the digits), which are the
  // same IEEE operations in JavaScript; where those steps leave it to the long way (a
  // rounding tie, a huge value or NaN, a negative one rounding to zero) the core writes it.
  amount(v) {
    const scaled = Math.abs(v) * 100;
    if (scaled < 1e11) {
      const whole = Math.trunc(scaled);
      const frac = scaled - whole;
      if (frac < 0.499 || frac > 0.501) {
        const units = whole + (frac > 0.5 ? 1 : 0);
        if (v >= 0 || units !== 0) {
          const marks = Math.trunc(units / 100);
          return (v < 0 ? "-" : "") + marks + Brixo95Core.CENTS[units - 100 * marks];
        }
      }
    }
    return this.ascii(this.m._bx_amount(v));
  }

  // A text of the module in ASCII, ending in a zero byte.
  ascii(pointer) {
    const heap = this.heap();
    let out = "";
    for (let p = pointer; heap[p] !== 0; ++p) out += String.fromCharCode(heap[p]);
    return out;
  }

  // An answer of the module: its lines after "ok", or the refusal {ok: false, error, field, message}.
  answer(pointer) {
    const out = this.lines(pointer);
    if (out[0] !== "ok") return {lines: null, refusal: {ok: false, error: out[1], field: out[2], message: out[3]}};
    return {lines: out.slice(1, -1), refusal: null};
  }

  // Whether the texts given from now on are German numbers (4.000,00).
  german(on) { this.m._bx_german(on ? 1 : 0); }

  // What the page's result column shows of a case of inputs by name (as caseArea takes
  // them): {ok, column: {the amounts by name, gross_wage (as the sheet prints it: the found
  // one from net to gross), deduction_or_addition}} or a refusal.
  column(inputs) {
    if (this.m._bx_calc(this.caseArea(inputs)) !== 0) return this.answer(this.m._bx_answer()).refusal;
    const f = this.figures();
    const at = this.figuresAt;
    const r = this.results.length;
    const column = {};
    for (let k = 0; k < r; ++k) column[this.results[k]] = this.amount(f[at + k]);
    column.gross_wage = this.amount(f[at + r + Brixo95Core.FIGURES.gross]);
    column.deduction_or_addition = this.amount(f[at + r + Brixo95Core.FIGURES.addition]);
    // after the figures above, the employer's (bx_employer)
    const employerAt = at + r + Object.keys(Brixo95Core.FIGURES).length;
    if (this.withEmployer) this.employerResults.forEach((name, k) => { column[name] = this.amount(f[employerAt + k]); });
    return {ok: true, column};
  }

  // The doubles of the module's memory, after a call into it (which may have grown it).
  figures() {
    this.heap();
    return this.f64;
  }

  // Whether a case's figures from now on hold the employer's shares and total cost too.
  employer(on) {
    this.withEmployer = on;
    this.m._bx_employer(on ? 1 : 0);
  }

  // A case: {ok, amounts by name, found_gross, trials (both "" from gross to net), gross
  // (as the sheet prints it), addition (deduction_or_addition)} or a refusal.
  calc(inputs) {
    const shown = this.column(inputs);
    if (!shown.ok) return shown;
    const {gross_wage, deduction_or_addition, ...amounts} = shown.column;
    const {FIGURES} = Brixo95Core;
    const f = this.figures();
    const at = this.figuresAt + this.results.length;
    const searched = f[at + FIGURES.searched] === 1;
    return {ok: true, amounts, found_gross: searched ? this.amount(f[at + FIGURES.found_gross]) : "",
      trials: searched ? String(f[at + FIGURES.trials]) : "", gross: gross_wage, addition: deduction_or_addition};
  }

  // A two-decimal DM text ("2364.63") in euro as `calc --euro` converts it ("1209.02").
  euro(dm) {
    const [, text] = this.pack([], [dm]);
    return this.lines(this.m._bx_euro(text))[0];
  }

  // The yearly income tax of an income as typed: {ok, tax, solidarity_surcharge, rate} or a refusal.
  incomeTax(income, splitting) {
    const [, text] = this.pack([], [income]);
    const {lines, refusal} = this.answer(this.m._bx_income_tax(text, splitting ? 1 : 0));
    if (refusal) return refusal;
    return {ok: true, tax: lines[0], solidarity_surcharge: lines[1], rate: lines[2]};
  }

  // The settings' funds: [{fund_choice, fund_name, fund_rate}], as the server's settings name them.
  funds() {
    return this.lines(this.m._bx_funds()).slice(0, -1).map((line, k) => {
      const [name, rate] = line.split("\t");
      return {fund_choice: k + 1, fund_name: name, fund_rate: rate.replace(/^(-?)\./, "$10.")};
    });
  }

  // The result sheet's lines of a case with its heading: {ok, lines} or a refusal; with
  // explain, its Berechnungsnachweis pages after it, each ended by a line "\f".
  sheet(inputs, heading, explain = false) {
    const [at, h] = this.pack(inputs, [heading]);
    const {lines, refusal} = this.answer((explain ? this.m._bx_explain_sheet : this.m._bx_sheet)(at, h));
    if (refusal) return refusal;
    return {ok: true, lines};
  }

  // The proof of a case (Rechenweg): {ok, steps: [{group, name, label, shown, unit, rule_with_note,
  // source: {text}}]} as the API's explain answer names them, or a refusal.
  explain(inputs) {
    const {lines, refusal} = this.answer(this.m._bx_explain(this.caseArea(inputs)));
    if (refusal) return refusal;
    return {ok: true, steps: lines.map((line) => {
      const [group, name, label, shown, unit, rule, source] = line.split("\t");
      return {group, name, label, shown, unit: unit || null, rule_with_note: rule, source: {text: source}};
    })};
  }

  // The rows of printed table 1-10 as `brixo95 table` writes them (excel: as `brixo95 table
  // --excel` does): {ok, csv} or a refusal.
  table(number, from, to, excel = false) {
    const [, n, f, t] = this.pack([], [number, from, to]);
    const pointer = this.m._bx_table(n, f, t, excel ? 1 : 0);
    const {lines, refusal} = this.answer(pointer);
    if (refusal) return refusal;
    return {ok: true, csv: lines.join("\n") + "\n"};
  }

  // The company pension comparison of a case: {ok, figures by name} or a refusal.
  pension(inputs, contribution, liable) {
    const [at, c, l] = this.pack(inputs, [contribution, liable]);
    const {lines, refusal} = this.answer(this.m._bx_pension(at, c, l));
    if (refusal) return refusal;
    return {ok: true, figures: Object.fromEntries(lines.map((line) => line.split("\t")))};
  }

  // The settings' values: [{name, fund (0-4; 0 for the others), value}], names in UTF-8,
  // numbers as typed ("13.4").
  settingValues() {
    const {lines} = this.answer(this.m._bx_setting_values());
    return (lines || []).map((line) => {
      const [name, fund, value] = line.split("\t");
      return {name, fund: Number(fund), value};
    });
  }

  // One value of the settings as typed, entered as the settings screens take it: {ok} or a
  // refusal; the settings change only when it is taken.
  setting(name, fund, text) {
    const [, n, t] = this.pack([], [name, text]);
    const {refusal} = this.answer(this.m._bx_setting(n, fund, t));
    return refusal || {ok: true};
  }
}

if (typeof module !== "undefined") module.exports = {Brixo95Core};

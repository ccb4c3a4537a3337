// The core compiled to WebAssembly (brixo95.js), as the page and its tests call it: a case
// goes in as the texts of its inputs by index, its figures come back as the texts
// `brixo95 calc` writes. The names are the core's own, read from the module.
"use strict";

class Brixo95Core {
  // A Brixo95Core once the module has started: the factory brixo95.js defines, and the
  // base64 text of its WebAssembly (brixo95-wasm.js), so that nothing is fetched.
  static async start(factory, wasm) {
    return new Brixo95Core(await factory({wasmBinary: Uint8Array.from(atob(wasm), (c) => c.charCodeAt(0))}));
  }

  constructor(module) {
    this.m = module;
    this.decoder = new TextDecoder();
    this.inputs = this.lines(module._bx_input_names()).slice(0, -1);
    this.results = this.lines(module._bx_result_names()).slice(0, -1);
    this.index = new Map(this.inputs.map((name, k) => [name, k]));
    this.encoder = new TextEncoder();
    this.size = 0;
    this.buffer = 0;
  }

  // The lines of an answer (UTF-8, ending in a zero byte).
  lines(pointer) {
    const heap = this.m.HEAPU8;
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

  // The settings from the bytes of a Stamm.dat; false when the core's reader finds it damaged.
  settings(bytes) {
    const at = this.room(bytes.length + 1);
    this.m.HEAPU8.set(bytes, at);
    return this.m._bx_settings(at, bytes.length) === 0;
  }

  // Into the module's memory: the texts of a case from [name, text] pairs of inputs (each
  // as the index + 1 of its input in a byte, then its text and a zero byte; a zero byte
  // ends them), then each further text with a zero byte. Returns where each begins.
  pack(pairs, texts = []) {
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    let n = 1;
    for (const [, text] of pairs) n += 3 * text.length + 2;
    for (const text of texts) n += 3 * text.length + 1;
    const at = this.room(n);
    const heap = this.m.HEAPU8;
    let p = at;
    const put = (text) => {
      for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        if (c >= 0x80) {  // not ASCII: the whole text by the encoder
          p += this.encoder.encodeInto(text.slice(i), heap.subarray(p)).written;
          break;
        }
        heap[p++] = c;
      }
      heap[p++] = 0;
    };
    for (const [name, text] of pairs) {
      const k = this.index.get(name);
      if (k === undefined) throw new Error(name + " is no input of a case");
      heap[p++] = k + 1;
      put(text);
    }
    heap[p++] = 0;
    const starts = [at];
    for (const text of texts) {
      starts.push(p);
      put(text);
    }
    return starts;
  }

  // An answer of the module: its lines after "ok", or the refusal {ok: false, error, field, message}.
  answer(pointer) {
    const out = this.lines(pointer);
    if (out[0] !== "ok") return {lines: null, refusal: {ok: false, error: out[1], field: out[2], message: out[3]}};
    return {lines: out.slice(1, -1), refusal: null};
  }

  // Whether the texts given from now on are German numbers (4.000,00).
  german(on) { this.m._bx_german(on ? 1 : 0); }

  // A case: {ok, amounts by name, found_gross, trials (both "" from gross to net), gross
  // (as the sheet prints it), addition (deduction_or_addition)} or a refusal.
  calc(pairs) {
    const {lines, refusal} = this.answer(this.m._bx_calc(this.pack(pairs)[0]));
    if (refusal) return refusal;
    const amounts = {};
    this.results.forEach((name, k) => { amounts[name] = lines[k]; });
    const r = this.results.length;
    return {ok: true, amounts, found_gross: lines[r], trials: lines[r + 1], gross: lines[r + 2], addition: lines[r + 3]};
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
  sheet(pairs, heading, explain = false) {
    const [at, h] = this.pack(pairs, [heading]);
    const {lines, refusal} = this.answer((explain ? this.m._bx_explain_sheet : this.m._bx_sheet)(at, h));
    if (refusal) return refusal;
    return {ok: true, lines};
  }

  // The proof of a case (Rechenweg): {ok, steps: [{group, name, label, shown, unit, rule_with_note,
  // source: {text}}]} as the API's explain answer names them, or a refusal.
  explain(pairs) {
    const {lines, refusal} = this.answer(this.m._bx_explain(this.pack(pairs)[0]));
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
  pension(pairs, contribution, liable) {
    const [at, c, l] = this.pack(pairs, [contribution, liable]);
    const {lines, refusal} = this.answer(this.m._bx_pension(at, c, l));
    if (refusal) return refusal;
    return {ok: true, figures: Object.fromEntries(lines.map((line) => line.split("\t")))};
  }
}

if (typeof module !== "undefined") module.exports = {Brixo95Core};

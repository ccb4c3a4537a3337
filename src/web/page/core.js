// The core compiled to WebAssembly (brixo95.js), as the page and its tests call it: a case
// goes in as the texts of its inputs by index, its figures come back as the texts
// `brixo95 calc` writes. The names are the core's own, read from the module.
"use strict";

class Brixo95Core {
  // A Brixo95Core once the module (the factory brixo95.js defines) has started.
  static async start(factory) {
    return new Brixo95Core(await factory());
  }

  constructor(module) {
    this.m = module;
    this.inputs = this.lines(module._bx_input_names()).slice(0, -1);
    this.results = this.lines(module._bx_result_names()).slice(0, -1);
    this.index = new Map(this.inputs.map((name, k) => [name, k]));
    this.encoder = new TextEncoder();
    this.size = 0;
    this.buffer = 0;
  }

  lines(pointer) {
    return this.m.UTF8ToString(pointer).split("\n");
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

  // A case from [name, text] pairs of inputs (in that order): {ok, amounts by name,
  // found_gross, trials, gross, addition} or {ok: false, error, field, message}.
  calc(pairs) {
    const parts = [];
    let n = 1;
    for (const [name, text] of pairs) {
      const k = this.index.get(name);
      if (k === undefined) throw new Error(name + " is no input of a case");
      const bytes = this.encoder.encode(text);
      parts.push(k + 1, bytes);
      n += bytes.length + 2;
    }
    const at = this.room(n);
    const heap = this.m.HEAPU8;
    let p = at;
    for (let i = 0; i < parts.length; i += 2) {
      heap[p++] = parts[i];
      heap.set(parts[i + 1], p);
      p += parts[i + 1].length;
      heap[p++] = 0;
    }
    heap[p] = 0;
    const out = this.lines(this.m._bx_calc(at));
    if (out[0] !== "ok") return {ok: false, error: out[1], field: out[2], message: out[3]};
    const amounts = {};
    this.results.forEach((name, k) => { amounts[name] = out[1 + k]; });
    const r = 1 + this.results.length;
    return {ok: true, amounts, found_gross: out[r], trials: out[r + 1], gross: out[r + 2], addition: out[r + 3]};
  }
}

if (typeof module !== "undefined") module.exports = {Brixo95Core};

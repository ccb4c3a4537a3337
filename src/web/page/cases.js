// Saved and shared cases: named cases in the browser's local storage (nothing goes to a
// server), all of them exported as a JSON file and imported again, and the case's inputs in
// the address's fragment (#tax_class=1&gross_wage=4000), which the browser never sends, so
// that a link or a bookmark opens exactly that case. An imported case is checked by the
// core as every case is, through the module or the API; a bad file changes nothing.
"use strict";

(window.Brixo95Features = window.Brixo95Features || []).push((page) => {
  const $ = page.$;
  const form = $("case");
  const STORE = "brixo95.cases";
  const FORMAT = "brixo95-cases";
  const MOST_NAME = 100;

  // The form's controls of a case and their start values.
  const controls = [...form.elements].filter((c) => c.name);
  const start = Object.fromEntries(controls.map((c) => [c.name,
    c.tagName === "SELECT" ? ([...c.options].find((o) => o.defaultSelected) || c.options[0] || {value: ""}).value : c.defaultValue]));

  function stored() {
    try {
      const cases = JSON.parse(localStorage.getItem(STORE) || "[]");
      return Array.isArray(cases) ? cases : [];
    } catch (e) {
      return [];
    }
  }
  function keep(cases) { localStorage.setItem(STORE, JSON.stringify(cases)); }

  // The case into the form: every control its value, or its start value.
  function open(inputs) {
    for (const c of controls) c.value = Object.prototype.hasOwnProperty.call(inputs, c.name) ? inputs[c.name] : start[c.name];
    form.dispatchEvent(new Event("change"));
  }

  // The address of the case: the inputs that differ from the start, and the two every case needs.
  function fragment(inputs) {
    const q = new URLSearchParams();
    for (const [name, text] of Object.entries(inputs))
      if (text !== start[name] || name === "tax_class" || name === "gross_wage") q.set(name, text);
    return q.toString();
  }
  function showAddress() {
    const inputs = page.caseInputs();
    if (inputs.gross_wage === "") return;
    history.replaceState(null, "", "#" + fragment(inputs));
  }
  // A fragment with inputs (#nettolohn and the other parts' anchors have none).
  function openAddress() {
    const text = location.hash.slice(1);
    if (!text.includes("=")) return;
    const inputs = {};
    for (const [name, value] of new URLSearchParams(text)) if (name in start) inputs[name] = value;
    open(inputs);
  }

  function status(text) {
    $("cases-status").textContent = text;
    page.showError($("cases-error"), null, "");
  }
  function refuse(control, text) {
    $("cases-status").textContent = "";
    page.showError($("cases-error"), control, text);
  }

  function list(selected) {
    const select = $("case-list");
    select.replaceChildren(...stored().map((c) => new Option(c.name, c.name)));
    if (selected !== undefined) select.value = selected;
    for (const id of ["case-open", "case-rename", "case-delete", "case-export"]) $(id).disabled = select.options.length === 0;
  }
  const chosen = () => stored().find((c) => c.name === $("case-list").value);

  function save(event) {
    event.preventDefault();
    const name = $("case-name").value.trim();
    if (!name) return refuse($("case-name"), "Bitte einen Namen für den Fall eingeben");
    const inputs = page.caseInputs();
    const cases = stored().filter((c) => c.name !== name);
    cases.push({name, inputs});
    cases.sort((a, b) => a.name.localeCompare(b.name, "de"));
    keep(cases);
    list(name);
    status(`Fall „${name}“ gespeichert`);
  }

  function openChosen() {
    const c = chosen();
    if (!c) return;
    open(c.inputs);
    $("case-name").value = c.name;
    status(`Fall „${c.name}“ geöffnet`);
  }

  function rename() {
    const c = chosen();
    const name = $("case-name").value.trim();
    if (!c) return;
    if (!name) return refuse($("case-name"), "Bitte den neuen Namen eingeben");
    if (name !== c.name && stored().some((o) => o.name === name))
      return refuse($("case-name"), `Ein Fall „${name}“ ist schon gespeichert`);
    keep(stored().map((o) => (o.name === c.name ? {name, inputs: o.inputs} : o)));
    list(name);
    status(`Fall „${c.name}“ heißt jetzt „${name}“`);
  }

  function remove() {
    const c = chosen();
    if (!c) return;
    keep(stored().filter((o) => o.name !== c.name));
    list();
    status(`Fall „${c.name}“ gelöscht`);
  }

  function exportAll() {
    const text = JSON.stringify({format: FORMAT, version: 1, cases: stored()}, null, 1);
    page.download(new Blob([text + "\n"], {type: "application/json"}), "Faelle.json");
  }

  // The refusal of each case of a file: by the module, or by the API.
  async function refusals(cases) {
    if (page.core) {
      return cases.map((c) => {
        try {
          const r = page.core.calc(Object.entries(c.inputs));
          return r.ok ? null : r.message || r.error;
        } catch (e) {
          return "Unbekannte Angabe";
        }
      });
    }
    // One request a case: a refusal answers the form's German words.
    return Promise.all(cases.map(async (c) => {
      const answer = await (await page.post("/api/v1/calc", c.inputs)).json();
      return answer.error ? answer.message || answer.error : null;
    }));
  }

  // The cases of an exported file, or the reason the file is refused.
  function casesOf(text) {
    let file;
    try {
      file = JSON.parse(text);
    } catch (e) {
      return "Die Datei ist kein JSON";
    }
    if (!file || file.format !== FORMAT || file.version !== 1 || !Array.isArray(file.cases))
      return "Die Datei ist keine Fälle-Datei dieser Seite";
    for (const [k, c] of file.cases.entries()) {
      const where = `Fall ${k + 1}`;
      if (!c || typeof c.name !== "string" || !c.name.trim() || c.name.length > MOST_NAME)
        return `${where}: der Name fehlt oder ist länger als ${MOST_NAME} Zeichen`;
      if (!c.inputs || typeof c.inputs !== "object" || Array.isArray(c.inputs))
        return `Fall „${c.name}“: die Eingaben fehlen`;
      for (const [name, value] of Object.entries(c.inputs))
        if (!(name in start) || typeof value !== "string") return `Fall „${c.name}“: ${name} ist keine Eingabe eines Falls`;
    }
    return file.cases.map((c) => ({name: c.name.trim(), inputs: c.inputs}));
  }

  async function importFile() {
    const input = $("case-import");
    const file = input.files[0];
    if (!file) return;
    const cases = casesOf(await file.text());
    input.value = "";
    if (typeof cases === "string") return refuse(input, `${file.name}: ${cases}; nichts importiert`);
    let reasons;
    try {
      reasons = await refusals(cases);
    } catch (e) {
      return refuse(input, "Der Server antwortet nicht; nichts importiert");
    }
    const bad = reasons.findIndex((r) => r);
    if (bad >= 0) return refuse(input, `${file.name}: Fall „${cases[bad].name}“: ${reasons[bad]}; nichts importiert`);
    // A name already kept gets a number: nothing kept is lost.
    const kept = stored();
    const names = new Set(kept.map((c) => c.name));
    for (const c of cases) {
      let name = c.name;
      for (let n = 2; names.has(name); n++) name = `${c.name} (${n})`;
      names.add(name);
      kept.push({name, inputs: c.inputs});
    }
    kept.sort((a, b) => a.name.localeCompare(b.name, "de"));
    keep(kept);
    list(cases.length ? $("case-list").value : undefined);
    status(`${cases.length} ${cases.length === 1 ? "Fall" : "Fälle"} importiert`);
  }

  $("cases-form").addEventListener("submit", save);
  $("case-open").addEventListener("click", openChosen);
  $("case-rename").addEventListener("click", rename);
  $("case-delete").addEventListener("click", remove);
  $("case-export").addEventListener("click", exportAll);
  $("case-import").addEventListener("change", importFile);
  form.addEventListener("input", showAddress);
  form.addEventListener("change", showAddress);
  window.addEventListener("hashchange", openAddress);
  list();
  openAddress();
});

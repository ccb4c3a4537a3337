// The page of brixo95 serve: every figure comes from the core, which computes as the
// screens and `brixo95 calc` do: in the browser through the WebAssembly module where the
// page has it (core.js), else from the server's API. The page only reads the form and
// shows the answers; the server still makes the PDFs and the tables.
"use strict";

const RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
  "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"];
const PENSION = ["taxes_without_direct_insurance", "taxes_with_direct_insurance", "tax_advantage",
  "payout_without_direct_insurance", "payout_with_direct_insurance", "flat_taxes", "effective_cost"];

const $ = (id) => document.getElementById(id);
const caseForm = $("case");

// The module, once started and given the settings; null while the server computes.
let core = null;
// The page written by `brixo95 page` has no server: its settings come with it
// (settings.js), and it computes, prints and makes its tables in the browser alone.
const OFFLINE = typeof Brixo95Settings !== "undefined";
// The screens' words for a settings file they cannot read (error 62).
const DAMAGED_SETTINGS = "Die Dateien sind nicht in Ordnung";

function netToGross() { return $("f-direction").value === "1"; }

// The inputs of the case as the API takes them: names of the schema, texts as typed; of
// the net pay form or of another case's form (the comparison's), whose controls that do
// not apply are disabled.
function caseInputs(form = caseForm) {
  const inputs = {};
  const n2g = form.elements.direction ? form.elements.direction.value === "1" : false;
  for (const control of form.elements) {
    if (!control.name || control.disabled || control.closest("[hidden]")) continue;
    if (n2g && control.closest(".gross-only")) continue;
    const text = control.value.trim();
    if (control.tagName === "INPUT" && text === "" && control.name !== "gross_wage") continue;
    inputs[control.name] = text;
  }
  return inputs;
}

// Every value the page sends is read as German writes numbers (4.000,00): the API's german=1.
function german(path) { return path + (path.includes("?") ? "&" : "?") + "german=1"; }

async function post(path, body) {
  if (Page.withSettings) body = Page.withSettings(path, body);
  const response = await fetch(german(path), {method: "POST", headers: {"Content-Type": "application/json"},
    body: JSON.stringify(body)});
  return response;
}

// One message at a time, placed after the refused field.
function showError(box, control, message) {
  for (const marked of document.querySelectorAll("[aria-invalid=true]")) marked.removeAttribute("aria-invalid");
  if (!message) {
    box.hidden = true;
    box.textContent = "";
    return;
  }
  box.textContent = message;
  box.hidden = false;
  if (control) {
    control.setAttribute("aria-invalid", "true");
    control.setAttribute("aria-errormessage", box.id);
    (control.closest(".field") || control).after(box);
  }
}

// An amount as the page shows it, from the API's text with two decimals ("-200.00"): every
// figure of the page passes here, and each has the decimal comma ("-200,00", "2364,63").
function shownAmount(text) {
  return text.replace(".", ",");
}

// Amounts into the elements of the ids, from the fields of the same names (or those
// `names` gives for some of them).
function fill(ids, values, names = {}) {
  for (const id of ids) {
    const value = values ? values[names[id] || id] : null;
    $(id).textContent = value != null ? shownAmount(value) : "";
  }
}

// The result column: the figures of the sheet; calc's answer gives the form's words for a
// refused input.
const COLUMN = RESULTS.concat(["gross", "found_gross", "addition"]);
const COLUMN_NAMES = {gross: "gross_wage", found_gross: "gross_wage", addition: "deduction_or_addition"};

// The server's answer for the case: calc's row for the refusal's words, the sheet's column
// for the figures, in the module's form.
async function askServer(inputs) {
  const [answer, sheet] = await Promise.all([post("/api/v1/calc", inputs),
    post("/api/v1/sheet?format=json&employer=1", inputs)].map(async (asking) => (await asking).json()));
  if (answer.error || sheet.error)
    return {ok: false, field: answer.field || sheet.field,
      message: answer.message || answer.error || sheet.message || sheet.error};
  return {ok: true, column: sheet};
}

function computed(inputs) { return core.column(inputs); }

// The result column shown, or emptied (null); other parts of the page (employer.js) show
// more of it on the event.
function showColumn(column) {
  fill(COLUMN, column, COLUMN_NAMES);
  document.dispatchEvent(new CustomEvent("brixo95-result", {detail: column}));
}

let asked = 0;
async function calculate() {
  const mine = ++asked;
  const inputs = caseInputs();
  if (inputs.gross_wage === "") {
    showColumn(null);
    showError($("error"), null, "");
    computedCase(null);
    return;
  }
  let answer;
  try {
    answer = core ? computed(inputs) : await askServer(inputs);
  } catch (e) {
    if (mine === asked) showError($("error"), null, "Der Server antwortet nicht");
    return;
  }
  if (mine !== asked) return;  // a later input has been sent meanwhile
  if (!answer.ok) {
    showColumn(null);
    if (Page.settingsRefused && Page.settingsRefused(answer)) return;
    showError($("error"), caseForm.elements[answer.field] || null, answer.message);
    computedCase(null);
    return;
  }
  showError($("error"), null, "");
  showColumn(answer.column);
  if (!netToGross()) pension();
  computedCase(inputs);
}

// The features below the result (euro, the bar on a phone, the chart) follow the case.
function computedCase(inputs) {
  document.dispatchEvent(new CustomEvent("brixo95:case", {detail: inputs}));
}

function debounced(action) {
  let timer = 0;
  return () => {
    clearTimeout(timer);
    timer = setTimeout(action, 150);
  };
}

// The form's own rows: the day or week count only for those tables, the two wages only
// from gross to net.
function arrange() {
  const table = $("f-pay_period_table").value;
  $("row-period_count").hidden = table !== "2" && table !== "3";
  $("l-period_count").textContent = table === "3" ? "Wochen" : "Tage";
  const n2g = netToGross();
  for (const row of document.querySelectorAll(".gross-only")) row.hidden = n2g;
  $("l-gross_wage").textContent = n2g ? "NETTOLOHN" : "BRUTTOLOHN";
  $("h-gross_wage").textContent = n2g ? "Bitte geben Sie den Nettolohn ein"
    : "Gesamter Bruttoarbeitslohn einschl. steuerfreien Bezügen wie z.B. Fahrgeld";
  $("row-gross").hidden = n2g;
  $("row-found_gross").hidden = !n2g;
}

// Enter moves on to the next field, as in the form; on the last one it computes.
function nextOnEnter(form, last) {
  form.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.target.tagName === "BUTTON") return;
    event.preventDefault();
    const fields = [...form.elements].filter((c) => c.name && !c.closest("[hidden]") && !c.disabled);
    const at = fields.indexOf(event.target);
    if (at >= 0 && at + 1 < fields.length) fields[at + 1].focus();
    else last();
  });
}

// A refusal of the print dialogue: at the heading, or at the case's refused field.
function printRefused(answer) {
  if (Page.settingsRefused && Page.settingsRefused(answer)) return;
  const control = answer.field === "heading" ? $("heading") : caseForm.elements[answer.field];
  showError($("error"), control || null,
    answer.field === "heading" ? SCHEMA.refusals.heading : answer.message || answer.error);
}

// A download of bytes made here or answered by the server.
function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// With explain, the sheet's Berechnungsnachweis pages after it (proof.js). Not named print:
// a script's function of that name would take the place of the browser's window.print.
async function printSheet(event, explain = false) {
  event.preventDefault();
  const body = caseInputs();
  if (OFFLINE) {
    // The browser prints the sheet's lines in the print style sheet's layout.
    const sheet = core.sheet(Object.entries(body), $("heading").value, explain);
    if (!sheet.ok) return printRefused(sheet);
    showPrintout(sheet.lines);
    // the sheet alone, this once; Ctrl+P prints the page
    document.body.classList.add("sheet-print");
    window.addEventListener("afterprint", () => document.body.classList.remove("sheet-print"), {once: true});
    window.print();
    return;
  }
  body.heading = $("heading").value;
  const response = await post(explain ? "/api/v1/sheet?explain=1" : "/api/v1/sheet", body);
  if (!response.ok) return printRefused(await response.json());
  download(await response.blob(), "Nettolohn.pdf");
}

// Without a server the table's CSV is made here, when it is asked for: as German Excel
// reads it, or with the decimal point.
function tableCsv(event, excel) {
  if (!OFFLINE) return;
  event.preventDefault();
  const t = core.table($("t-table").value, $("t-from").value.trim(), $("t-to").value.trim(), excel);
  if (!t.ok) {
    const control = {N: "t-table", FROM: "t-from", TO: "t-to"}[t.field];
    showError($("table-error"), control ? $(control) : null, t.message);
    return;
  }
  showError($("table-error"), null, "");
  download(new Blob([t.csv], {type: "text/csv"}), excel ? "Tabelle.csv" : "Tabelle-Punkt.csv");
}

// The CSV as German Excel reads it, and as plain CSV with the decimal point.
function tableLinks() {
  const q = new URLSearchParams({table: $("t-table").value, from: $("t-from").value.trim(), to: $("t-to").value.trim()});
  for (const format of ["csv", "jsonl", "pdf"]) {
    q.set("format", format);
    $("table-" + format).href = german("/api/v1/table?" + q.toString()) + (format === "csv" ? "&excel=1" : "");
  }
  q.set("format", "csv");
  $("table-csv-point").href = german("/api/v1/table?" + q.toString());
}

async function incomeTax() {
  const income = $("i-income").value.trim();
  if (income === "") {
    fill(["income_tax", "income_solidarity_surcharge", "income_rate"], null);
    showError($("income-error"), null, "");
    return;
  }
  const splitting = $("i-splitting").value;
  let answer;
  if (core) {
    answer = core.incomeTax(income, splitting === "1");
  } else {
    const q = new URLSearchParams({income: income, splitting: splitting});
    answer = await (await fetch(german("/api/v1/income-tax?" + q.toString()))).json();
  }
  if (answer.error) {
    fill(["income_tax", "income_solidarity_surcharge", "income_rate"], null);
    showError($("income-error"), $("i-income"), answer.message || answer.error);
    return;
  }
  showError($("income-error"), null, "");
  fill(["income_tax", "income_solidarity_surcharge", "income_rate"], answer,
    {income_tax: "tax", income_solidarity_surcharge: "solidarity_surcharge", income_rate: "rate"});
}

async function pension() {
  const contribution = $("p-contribution").value.trim();
  if (contribution === "" || netToGross() || caseInputs().gross_wage === "") {
    fill(PENSION, null);
    showError($("pension-error"), null, netToGross() && contribution !== ""
      ? SCHEMA.refusals.net_to_gross_comparison : "");
    return;
  }
  const body = caseInputs();
  let answer;
  if (core) {
    const r = core.pension(Object.entries(body), contribution, $("p-liable").value);
    answer = r.ok ? r.figures : r;
  } else {
    body.direct_insurance_contribution = contribution;
    body.direct_insurance_liable = $("p-liable").value;
    answer = await (await post("/api/v1/pension", body)).json();
  }
  if (answer.error) {
    fill(PENSION, null);
    const control = answer.field === "direct_insurance_contribution" ? $("p-contribution") : null;
    showError($("pension-error"), control,
      control ? SCHEMA.refusals.direct_insurance_contribution : "Bitte zuerst den Fall vollständig eingeben");
    return;
  }
  showError($("pension-error"), null, "");
  fill(PENSION, answer);
}

// The module where the page has it, with the settings of that Stamm.dat; else null.
async function startCore(file) {
  if (typeof Brixo95Module === "undefined" || typeof Brixo95Wasm === "undefined") return null;
  const started = await Brixo95Core.start(Brixo95Module, Brixo95Wasm);
  if (!started.settings(Uint8Array.from(file))) return null;
  started.german(true);  // the page reads every number as German writes it
  started.employer(true);  // and shows the employer's figures (employer.js)
  return started;
}

function showFunds(funds) {
  for (const fund of funds) {
    const option = $("f-fund_choice").querySelector(`option[value="${fund.fund_choice}"]`);
    option.textContent = `${fund.fund_choice} ${fund.fund_name} (${fund.fund_rate.replace(".", ",")} %)`;
  }
}

async function settings() {
  if (OFFLINE) {
    core = await startCore(Brixo95Settings);
    showFunds(core.funds());
    $("stammdaten").hidden = false;
    $("nav-stammdaten").hidden = false;
    for (const format of ["jsonl", "pdf"]) $("table-" + format).hidden = true;
    startFeatures();
    return;
  }
  const s = await (await fetch("/api/v1/settings")).json();
  Page.serverSettings = s;
  core = await startCore(s.file);
  showFunds(s.funds);
  startFeatures();
}

// What the page's feature scripts (cases.js, staff.js, settings_panel.js) use of it; each
// adds its start to window.Brixo95Features, called once the settings are there.
const Page = {
  get core() { return core; }, OFFLINE, $, post, german, download, showError, shownAmount, showFunds, caseInputs,
  refigure() { calculate(); incomeTax(); },
  withSettings: null,   // (path, body) => body with the page's changed settings
  serverSettings: null, // GET /api/v1/settings
};
function startFeatures() {
  for (const start of window.Brixo95Features || []) start(Page);
}

// Another Stamm.dat, read here and checked by the core's reader; a damaged one leaves the
// settings as they were.
async function loadSettings() {
  const file = $("stamm-file").files[0];
  if (!file) return;
  if (!core.settings(new Uint8Array(await file.arrayBuffer()))) {
    showError($("stamm-error"), $("stamm-file"), DAMAGED_SETTINGS);
    return;
  }
  showError($("stamm-error"), null, "");
  $("stamm-name").textContent = "Geladen: " + file.name;
  showFunds(core.funds());
  if (Page.settingsLoaded) Page.settingsLoaded();
  calculate();
  incomeTax();
}

// The fields as the program's schema has them: each text field as wide as the form's
// field, the child allowances' choices its accepted values.
function fieldsOfSchema() {
  for (const control of document.querySelectorAll("input[name]")) {
    const f = SCHEMA.fields[control.name];
    // and the points that group its places before the comma (1.234.567,89)
    if (f) control.maxLength = f.width + Math.floor(((f.integer_places || 1) - 1) / 3);
  }
  const children = SCHEMA.fields.child_allowances;
  const steps = Math.round((children.max - children.min) / children.step);
  for (let k = 0; k <= steps; k++) {
    const v = children.min + k * children.step;
    $("f-child_allowances").add(new Option(String(v).replace(".", ","), String(v).replace(".", ",")));
  }
}

function start() {
  fieldsOfSchema();
  const later = debounced(calculate);
  caseForm.addEventListener("input", later);
  caseForm.addEventListener("change", () => {
    arrange();
    later();
  });
  caseForm.addEventListener("submit", (event) => {
    event.preventDefault();
    calculate();
  });
  nextOnEnter(caseForm, calculate);
  $("print-form").addEventListener("submit", printSheet);
  startProof();
  $("stamm-file").addEventListener("change", loadSettings);
  $("table-form").addEventListener("input", tableLinks);
  $("table-form").addEventListener("change", tableLinks);
  $("table-form").addEventListener("submit", (event) => event.preventDefault());
  $("table-csv").addEventListener("click", (event) => tableCsv(event, true));
  $("table-csv-point").addEventListener("click", (event) => tableCsv(event, false));
  const laterIncome = debounced(incomeTax);
  $("income-form").addEventListener("input", laterIncome);
  $("income-form").addEventListener("change", laterIncome);
  $("income-form").addEventListener("submit", (event) => { event.preventDefault(); incomeTax(); });
  const laterPension = debounced(pension);
  $("pension-form").addEventListener("input", laterPension);
  $("pension-form").addEventListener("change", laterPension);
  $("pension-form").addEventListener("submit", (event) => { event.preventDefault(); pension(); });
  arrange();
  tableLinks();
  settings();
}

start();

// The page of brixo95 serve: every figure comes from the server's API, which computes as
// the screens and `brixo95 calc` do; the page only reads the form and shows the answers.
"use strict";

const RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
  "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"];
const PENSION = ["taxes_without_direct_insurance", "taxes_with_direct_insurance", "tax_advantage",
  "payout_without_direct_insurance", "payout_with_direct_insurance", "flat_taxes", "effective_cost"];

const $ = (id) => document.getElementById(id);
const caseForm = $("case");

function netToGross() { return $("f-direction").value === "1"; }

// The inputs of the case as the API takes them: names of the schema, texts as typed.
function caseInputs() {
  const inputs = {};
  for (const control of caseForm.elements) {
    if (!control.name || control.closest("[hidden]")) continue;
    if (netToGross() && control.closest(".gross-only")) continue;
    const text = control.value.trim();
    if (control.tagName === "INPUT" && text === "" && control.name !== "gross_wage") continue;
    inputs[control.name] = text;
  }
  return inputs;
}

async function post(path, body) {
  const response = await fetch(path, {method: "POST", headers: {"Content-Type": "application/json"},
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
// figure of the page passes here.
function shownAmount(text) {
  return text;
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

let asked = 0;
async function calculate() {
  const mine = ++asked;
  const inputs = caseInputs();
  if (inputs.gross_wage === "") {
    fill(COLUMN, null);
    $("proof").hidden = true;
    showError($("error"), null, "");
    return;
  }
  let answer, sheet;
  try {
    [answer, sheet] = await Promise.all([post("/api/v1/calc", inputs), post("/api/v1/sheet?format=json", inputs)]
      .map(async (asking) => (await asking).json()));
  } catch (e) {
    if (mine === asked) showError($("error"), null, "Der Server antwortet nicht");
    return;
  }
  if (mine !== asked) return;  // a later input has been sent meanwhile
  if (answer.error || sheet.error) {
    fill(COLUMN, null);
    $("proof").hidden = true;
    showError($("error"), caseForm.elements[answer.field || sheet.field] || null,
      answer.message || answer.error || sheet.error);
    return;
  }
  showError($("error"), null, "");
  fill(COLUMN, sheet, COLUMN_NAMES);
  // The open Rechenweg follows the case when it changed.
  if (!$("proof").hidden && JSON.stringify(inputs) !== proofInputs) showProof(shownProof);
  if (!netToGross()) pension();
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

async function print(event, explain = false) {
  event.preventDefault();
  const body = caseInputs();
  body.heading = $("heading").value;
  const response = await post(explain ? "/api/v1/sheet?explain=1" : "/api/v1/sheet", body);
  if (!response.ok) {
    const answer = await response.json();
    const control = answer.field === "heading" ? $("heading") : caseForm.elements[answer.field];
    showError($("error"), control || null,
      answer.field === "heading" ? SCHEMA.refusals.heading : answer.message || answer.error);
    return;
  }
  const url = URL.createObjectURL(await response.blob());
  const link = document.createElement("a");
  link.href = url;
  link.download = "Nettolohn.pdf";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The Rechenweg of a figure of the result column: the steps of its group as the server's
// proof gives them, each with its value, rule and source, below the result.
const PROOF_FIGURES = RESULTS.concat(["found_gross"]);
let shownProof = "", proofInputs = "";
async function showProof(id) {
  shownProof = id;
  const inputs = caseInputs();
  proofInputs = JSON.stringify(inputs);
  const box = $("proof");
  if ($(id).textContent === "") return;
  let answer;
  try {
    answer = await (await post("/api/v1/explain", inputs)).json();
  } catch (e) {
    return;
  }
  if (id !== shownProof) return;  // another figure asked meanwhile
  const figure = answer.steps ? answer.steps.filter((step) => step.name === id).pop() : null;
  if (!figure) {
    box.hidden = true;
    return;
  }
  $("proof-title").textContent = "Rechenweg: " + figure.group;
  const items = answer.steps.filter((step) => step.group === figure.group).map((step) => {
    const item = document.createElement("li");
    const parts = [["label", step.label], ["value", step.shown + (step.unit ? " " + step.unit : "")],
      ["rule", step.rule + (step.note ? (step.operations.length ? "; " : " (") + step.note +
        (step.operations.length ? "" : ")") : "")], ["source", step.source.text]];
    for (const [kind, text] of parts) {
      const span = document.createElement("span");
      span.className = kind;
      span.textContent = text;
      item.append(span);
    }
    return item;
  });
  $("proof-steps").replaceChildren(...items);
  box.hidden = false;
  for (const other of PROOF_FIGURES) $(other).setAttribute("aria-expanded", String(other === id));
}

// Each figure opens its Rechenweg by mouse, Enter or the space bar.
function proofFigures() {
  for (const id of PROOF_FIGURES) {
    const cell = $(id);
    cell.tabIndex = 0;
    cell.setAttribute("role", "button");
    cell.setAttribute("aria-controls", "proof");
    cell.setAttribute("aria-expanded", "false");
    cell.title = "Rechenweg";
    cell.addEventListener("click", () => showProof(id));
    cell.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      showProof(id);
    });
  }
}

function tableLinks() {
  const q = new URLSearchParams({table: $("t-table").value, from: $("t-from").value.trim(), to: $("t-to").value.trim()});
  for (const format of ["csv", "jsonl", "pdf"]) {
    q.set("format", format);
    $("table-" + format).href = "/api/v1/table?" + q.toString();
  }
}

async function incomeTax() {
  const income = $("i-income").value.trim();
  if (income === "") {
    fill(["income_tax", "income_solidarity_surcharge", "income_rate"], null);
    showError($("income-error"), null, "");
    return;
  }
  const q = new URLSearchParams({income: income, splitting: $("i-splitting").value});
  const answer = await (await fetch("/api/v1/income-tax?" + q.toString())).json();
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
  body.direct_insurance_contribution = contribution;
  body.direct_insurance_liable = $("p-liable").value;
  const answer = await (await post("/api/v1/pension", body)).json();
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

async function settings() {
  const s = await (await fetch("/api/v1/settings")).json();
  for (const fund of s.funds) {
    const option = $("f-fund_choice").querySelector(`option[value="${fund.fund_choice}"]`);
    option.textContent = `${fund.fund_choice} ${fund.fund_name} (${fund.fund_rate.replace(".", ",")} %)`;
  }
}

// The fields as the program's schema has them: each text field as wide as the form's
// field, the child allowances' choices its accepted values.
function fieldsOfSchema() {
  for (const control of document.querySelectorAll("input[name]")) {
    const f = SCHEMA.fields[control.name];
    if (f) control.maxLength = f.width;
  }
  const children = SCHEMA.fields.child_allowances;
  const steps = Math.round((children.max - children.min) / children.step);
  for (let k = 0; k <= steps; k++) {
    const v = children.min + k * children.step;
    $("f-child_allowances").add(new Option(String(v).replace(".", ","), String(v)));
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
  $("print-form").addEventListener("submit", print);
  $("print-explain").addEventListener("click", (event) => print(event, true));
  proofFigures();
  $("table-form").addEventListener("input", tableLinks);
  $("table-form").addEventListener("change", tableLinks);
  $("table-form").addEventListener("submit", (event) => event.preventDefault());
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

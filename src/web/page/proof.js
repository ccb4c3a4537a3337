// The Rechenweg of the result column: each figure opens, below the result, the steps of its
// group as the core's proof gives them (the module where the page has it, else the
// server's POST /api/v1/explain), each with its value, rule and source. And the printed
// sheet with its Berechnungsnachweis pages.
"use strict";

const PROOF_FIGURES = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
  "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout", "found_gross"];
let shownProof = "", proofInputs = "";

// The case's steps: {ok, steps} or a refusal.
async function proofOf(inputs) {
  if (core) return core.explain(Object.entries(inputs));
  const answer = await (await post("/api/v1/explain", inputs)).json();
  return answer.steps ? {ok: true, steps: answer.steps} : {ok: false};
}

function closeProof() {
  document.getElementById("proof").hidden = true;
  for (const id of PROOF_FIGURES) document.getElementById(id).setAttribute("aria-expanded", "false");
}

async function showProof(id) {
  shownProof = id;
  const inputs = caseInputs();
  proofInputs = JSON.stringify(inputs);
  if (document.getElementById(id).textContent === "") return closeProof();
  let answer;
  try {
    answer = await proofOf(inputs);
  } catch (e) {
    return closeProof();
  }
  if (id !== shownProof || proofInputs !== JSON.stringify(inputs)) return;  // asked again meanwhile
  const figure = answer.ok ? answer.steps.filter((step) => step.name === id).pop() : null;
  if (!figure) return closeProof();
  document.getElementById("proof-title").textContent = "Rechenweg: " + figure.group;
  const items = answer.steps.filter((step) => step.group === figure.group).map((step) => {
    const item = document.createElement("li");
    const parts = [["label", step.label], ["value", step.shown + (step.unit ? " " + step.unit : "")],
      ["rule", step.rule_with_note], ["source", step.source.text]];
    for (const [kind, text] of parts) {
      const span = document.createElement("span");
      span.className = kind;
      span.textContent = text;
      item.append(span);
    }
    return item;
  });
  document.getElementById("proof-steps").replaceChildren(...items);
  document.getElementById("proof").hidden = false;
  for (const other of PROOF_FIGURES) document.getElementById(other).setAttribute("aria-expanded", String(other === id));
}

// After the case was computed (the page's brixo95:case): an open Rechenweg follows a changed
// case; without figures it closes.
function proofFollows(inputs) {
  if (inputs === null) return closeProof();
  if (!document.getElementById("proof").hidden && JSON.stringify(inputs) !== proofInputs) showProof(shownProof);
}

// The printout's lines into the print style sheet's block, a page at each line "\f".
function showPrintout(lines) {
  const pages = [[]];
  for (const line of lines) {
    if (line === "\f") pages.push([]);
    else pages[pages.length - 1].push(line);
  }
  if (pages.length > 1 && pages[pages.length - 1].length === 0) pages.pop();
  const box = document.getElementById("printout");
  if (pages.length === 1) {
    box.textContent = lines.join("\n");
    return;
  }
  box.replaceChildren(...pages.map((page) => {
    const part = document.createElement("span");
    part.className = "printed-page";
    part.textContent = page.join("\n");
    return part;
  }));
}

// Each figure opens its Rechenweg by mouse, Enter or the space bar; "Drucken mit Rechenweg"
// prints the sheet with its proof.
function startProof() {
  for (const id of PROOF_FIGURES) {
    const cell = document.getElementById(id);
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
  document.getElementById("print-explain").addEventListener("click", (event) => printSheet(event, true));
  document.addEventListener("brixo95:case", (event) => proofFollows(event.detail));
}

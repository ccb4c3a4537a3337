// "Vergleichen": the case of the net pay form as column A beside up to three copies (B, C,
// D) whose inputs the user changes; every figure of each case with its difference to A,
// the inputs that differ from A marked.
"use strict";

const compare = (() => {
  const LETTERS = ["A", "B", "C", "D"];
  const section = featureSection("vergleich", `
<h2 id="vergleich-title">Fälle vergleichen</h2>
<p class="note">Fall A ist der Fall der Nettolohnberechnung; B, C und D beginnen als seine Kopie.
Geänderte Eingaben sind mit ≠ markiert, unter jedem Betrag steht der Unterschied zu A.</p>
<div class="wide" role="region" tabindex="0" aria-label="Die Fälle nebeneinander"><table class="cases" id="compare-table"><thead></thead><tbody></tbody></table></div>
<p class="tools"><button type="button" id="compare-add">Fall hinzufügen</button>
<button type="button" id="compare-remove">Letzten Fall entfernen</button>
<button type="button" id="compare-close">Vergleich schließen</button></p>
<p id="compare-error" class="error" role="alert" hidden></p>`);
  const table = section.querySelector("table");
  let columns = 1;  // A and the copies shown

  const formOf = (letter) => $("compare-" + letter);

  // The copies' forms: empty, their controls sit in the table's cells.
  for (const letter of LETTERS.slice(1)) {
    const form = document.createElement("form");
    form.id = "compare-" + letter;
    form.addEventListener("submit", (event) => event.preventDefault());
    section.append(form);
  }

  function build() {
    const letters = LETTERS.slice(0, columns);
    table.tHead.innerHTML = "<tr><th scope=\"col\">Fall</th>" +
      letters.map((l) => `<th scope="col" id="compare-head-${l}">${l}</th>`).join("") + "</tr>";
    const body = table.tBodies[0];
    const kept = {};  // the copies' values, kept when a column is added or removed
    for (const letter of letters.slice(1))
      for (const control of formOf(letter).elements) kept[letter + control.name] = control;
    body.innerHTML = "";
    for (const name of inputNames()) {
      const row = body.insertRow();
      row.className = "input";
      row.dataset.input = name;
      // the wage is the wanted net where a case searches net to gross
      row.innerHTML = `<th scope="row">${name === "gross_wage" ? "Bruttolohn (Netto ──> Brutto: Nettolohn)" : inputLabel(name)}</th>`;
      for (const letter of letters) {
        const cell = row.insertCell();
        cell.dataset.case = letter;
        if (letter === "A") continue;
        const [control, shown] = caseControl(name, "compare-" + letter, "Fall " + letter,
          kept[letter + name] || caseForm.elements[name]);
        const mark = document.createElement("span");
        mark.className = "mark";
        mark.innerHTML = "≠<span class=\"visually-hidden\"> geändert gegenüber A</span>";
        cell.append(control, shown, mark);
      }
    }
    for (const name of AMOUNTS) {
      const row = body.insertRow();
      row.className = "figure" + (name === "net_wage" || name === "payout" ? " total" : "");
      row.dataset.result = name;
      row.innerHTML = `<th scope="row">${name === "found_gross" ? "Bruttolohn (gefunden)" : resultLabel(name)}</th>`;
      for (const letter of letters) {
        const cell = row.insertCell();
        cell.dataset.case = letter;
        cell.innerHTML = "<span class=\"amount\"></span>" + (letter === "A" ? "" : "<span class=\"diff\"></span>");
      }
    }
    const message = body.insertRow();
    message.className = "message";
    message.innerHTML = "<th scope=\"row\">Hinweis</th>" + letters.map((l) => `<td data-case="${l}"></td>`).join("");
    for (const letter of letters.slice(1)) arrangeCase(formOf(letter));
    $("compare-add").disabled = columns === LETTERS.length;
    $("compare-remove").disabled = columns === 2;
    refresh();
  }

  const cell = (kind, name, letter) => table.querySelector(`tr[data-${kind}="${name}"] td[data-case="${letter}"]`);

  async function refresh() {
    if (section.hidden) return;
    const letters = LETTERS.slice(0, columns);
    // A as the form holds it now, the copies' differences from it marked.
    for (const name of inputNames()) {
      cell("input", name, "A").textContent = caseForm.elements[name].closest("[hidden]") ? "–" : shownValue(caseForm.elements[name]);
      for (const letter of letters.slice(1)) {
        const control = formOf(letter).elements[name];
        cell("input", name, letter).classList.toggle("changed", control.value !== caseForm.elements[name].value);
      }
    }
    const cases = letters.map((l) => (l === "A" ? caseInputs() : caseInputs(formOf(l))));
    const rows = await computedOrSaid(cases, $("compare-error"), {euro: euroShown()});
    if (!rows) return;
    const a = rows[0];
    letters.forEach((letter, k) => {
      const row = rows[k];
      const refused = cases[k].gross_wage === "" ? "Bitte den Bruttolohn eingeben" : row.error ? row.message : "";
      table.querySelector(`tr.message td[data-case="${letter}"]`).textContent = refused;
      for (const name of inputNames()) {
        const c = cell("input", name, letter);
        if (letter !== "A") c.querySelector("[name]").setAttribute("aria-invalid", String(!!refused && row.field === name));
      }
      for (const name of AMOUNTS) {
        const c = cell("result", name, letter);
        const value = refused ? null : row[name];
        c.querySelector(".amount").textContent = value ? shownAmount(value) + euroBeside(row[name + "_eur"]) : "";
        if (letter === "A") continue;
        const base = a && !a.error && cases[0].gross_wage !== "" ? a[name] : null;
        c.querySelector(".diff").textContent = value && base ? shownDifference(pfennig(value) - pfennig(base)) : "";
      }
    });
    table.querySelector('tr[data-result="found_gross"]').hidden = !rows.some((r, k) => !r.error && r.found_gross && cases[k].gross_wage !== "");
  }

  const refreshLater = debounced(refresh);
  function changed(event) {
    const form = event.target.form;
    if (form && form.id.startsWith("compare-")) arrangeCase(form);
    refreshLater();
  }
  table.addEventListener("input", changed);
  table.addEventListener("change", changed);
  caseForm.addEventListener("input", refreshLater);
  caseForm.addEventListener("change", refreshLater);
  document.addEventListener("brixo95:euro", refresh);

  $("compare-add").addEventListener("click", () => {
    columns = Math.min(columns + 1, LETTERS.length);
    build();
    table.querySelector(`td[data-case="${LETTERS[columns - 1]}"] [name]`).focus();
  });
  $("compare-remove").addEventListener("click", () => {
    columns = Math.max(columns - 1, 2);
    for (const control of [...formOf(LETTERS[columns]).elements]) control.remove();
    build();
  });
  openAndClose(section, "compare-open", "Vergleichen", "compare-close", () => {
    if (columns === 1) {
      columns = 2;
      build();
    } else {
      refresh();
    }
    table.querySelector('td[data-case="B"] [name]').focus();
  });
  return {refresh};
})();

// "Steuerklassenwahl": a married couple who both earn, each with a wage and inputs of their
// own, in the combinations III/V, V/III and IV/IV side by side; the couple's child
// allowances are entered once, and each class uses them as the wage tax does (III all of
// them, IV each spouse all of them at half the amount, V none). The combination with the
// higher net of the couple is marked.
"use strict";

const couple = (() => {
  const SPOUSES = ["1", "2"];
  const COMBINATIONS = [["3", "5"], ["5", "3"], ["4", "4"]];
  const CLASS_NAMES = {3: "III", 4: "IV", 5: "V"};
  const OWN = (name) => !["direction", "tax_class", "child_allowances"].includes(name);
  const TAXES = ["wage_tax", "solidarity_surcharge", "church_tax"];
  const CONTRIBUTIONS = ["health_contribution", "pension_contribution", "unemployment_contribution",
    "care_contribution", "chamber_contribution"];

  const section = featureSection("steuerklassen", `
<h2 id="steuerklassen-title">Steuerklassenwahl</h2>
<p class="note">Für Ehegatten, die beide Arbeitslohn beziehen. Die Lohnsteuer ist eine Vorauszahlung:
die Steuer des Paares für das Jahr ergibt sich erst bei der Veranlagung zur Einkommensteuer,
die hier nicht berechnet wird.</p>
<div class="field"><label for="couple-children">Kinderfreibeträge des Paares</label>
<select id="couple-children" name="couple_children"></select></div>
<div class="wide" role="region" tabindex="0" aria-label="Die Eingaben der Ehegatten"><table class="cases" id="couple-inputs"><thead><tr><th scope="col">Eingabe</th>
<th scope="col">Ehegatte 1</th><th scope="col">Ehegatte 2</th></tr></thead><tbody></tbody></table></div>
<div class="wide" role="region" tabindex="0" aria-label="Die Steuerklassen nebeneinander"><table class="cases" id="couple-table"><thead></thead><tbody></tbody></table></div>
<p class="tools"><button type="button" id="couple-close">Steuerklassenwahl schließen</button></p>
<p id="couple-error" class="error" role="alert" hidden></p>`);
  const inputs = section.querySelector("#couple-inputs");
  const table = section.querySelector("#couple-table");
  for (const spouse of SPOUSES) {
    const form = document.createElement("form");
    form.id = "couple-" + spouse;
    form.addEventListener("submit", (event) => event.preventDefault());
    section.append(form);
  }
  const formOf = (spouse) => $("couple-" + spouse);
  let built = false;

  function build() {
    for (const option of $("f-child_allowances").options) $("couple-children").add(new Option(option.text, option.value));
    $("couple-children").value = caseForm.elements.child_allowances.value;
    const body = inputs.tBodies[0];
    for (const name of inputNames().filter(OWN)) {
      const row = body.insertRow();
      row.className = "input";
      row.dataset.input = name;
      row.innerHTML = `<th scope="row">${inputLabel(name)}</th>`;
      for (const spouse of SPOUSES) {
        const [control, shown] = caseControl(name, "couple-" + spouse, "Ehegatte " + spouse, caseForm.elements[name]);
        row.insertCell().append(control, shown);
      }
    }
    for (const spouse of SPOUSES) arrangeCase(formOf(spouse));
    table.tHead.innerHTML = "<tr><th scope=\"col\">Steuerklassen (Ehegatte 1/2)</th>" + COMBINATIONS.map(([a, b], k) =>
      `<th scope="col" data-combination="${k}">${CLASS_NAMES[a]}/${CLASS_NAMES[b]}<span class="best"></span></th>`).join("") + "</tr>";
    const rows = [];
    for (const spouse of SPOUSES) {
      rows.push([`Ehegatte ${spouse}: Steuerklasse`, `class-${spouse}`],
        [`Ehegatte ${spouse}: Kinderfreibeträge`, `children-${spouse}`],
        ...TAXES.map((name) => [`Ehegatte ${spouse}: ${resultLabel(name)}`, `${name}-${spouse}`]),
        [`Ehegatte ${spouse}: Sozialversicherung und Arbeitskammer`, `contributions-${spouse}`],
        [`Ehegatte ${spouse}: Nettolohn`, `net_wage-${spouse}`]);
    }
    rows.push(["Steuern des Paares", "taxes"], ["Nettolohn des Paares", "net"]);
    table.tBodies[0].innerHTML = rows.map(([label, key]) =>
      `<tr data-row="${key}"${key === "net" || key.startsWith("net_wage") ? " class=\"total\"" : ""}><th scope="row">${label}</th>` +
      COMBINATIONS.map((_, k) => `<td data-combination="${k}"></td>`).join("") + "</tr>").join("");
    built = true;
  }

  // The child allowances a class uses from the couple's: the number on its tax card and the
  // yearly Kinderfreibetrag they give.
  function allowances(taxClass, children) {
    const n = taxClass === "5" ? 0 : Number(children.replace(",", "."));
    const each = taxClass === "4" ? SCHEMA.law.kinderfreibetrag_class_iv : SCHEMA.law.kinderfreibetrag;
    return {count: taxClass === "5" ? "0" : children, yearly: n * each};
  }

  const put = (key, k, text) => { table.querySelector(`tr[data-row="${key}"] td[data-combination="${k}"]`).textContent = text; };
  const sum = (row, names) => names.reduce((total, name) => total + pfennig(row[name]), 0);

  async function refresh() {
    if (section.hidden || !built) return;
    const children = $("couple-children").value;
    const cases = [];
    for (const pair of COMBINATIONS)
      SPOUSES.forEach((spouse, s) => cases.push({...caseInputs(formOf(spouse)), direction: "0",
        tax_class: pair[s], child_allowances: allowances(pair[s], children).count}));
    const rows = await computedOrSaid(cases, $("couple-error"), {euro: euroShown()});
    if (!rows) return;
    const refused = rows.find((r) => r.error);
    const missing = cases.find((c) => c.gross_wage === "");
    showError($("couple-error"), null, missing ? "Bitte beide Bruttolöhne eingeben" : refused ? refused.message : "");
    const nets = [];
    COMBINATIONS.forEach((pair, k) => {
      let taxes = 0, net = 0;
      SPOUSES.forEach((spouse, s) => {
        const row = missing || refused ? null : rows[2 * k + s];
        const used = allowances(pair[s], children);
        put(`class-${spouse}`, k, CLASS_NAMES[pair[s]]);
        put(`children-${spouse}`, k, `${used.count} (${shownAmount(amountOfPfennig(Math.round(used.yearly * 100)))} DM im Jahr)`);
        for (const name of TAXES) put(`${name}-${spouse}`, k, row ? shownAmount(row[name]) + euroBeside(row[name + "_eur"]) : "");
        put(`contributions-${spouse}`, k, row ? shownAmount(amountOfPfennig(sum(row, CONTRIBUTIONS))) : "");
        put(`net_wage-${spouse}`, k, row ? shownAmount(row.net_wage) + euroBeside(row.net_wage_eur) : "");
        if (row) {
          taxes += sum(row, TAXES);
          net += pfennig(row.net_wage);
        }
      });
      put("taxes", k, missing || refused ? "" : shownAmount(amountOfPfennig(taxes)));
      put("net", k, missing || refused ? "" : shownAmount(amountOfPfennig(net)));
      nets.push(missing || refused ? null : net);
    });
    const best = Math.max(...nets.filter((n) => n !== null));
    COMBINATIONS.forEach((_, k) => {
      const marked = nets[k] !== null && nets[k] === best;
      for (const c of section.querySelectorAll(`[data-combination="${k}"]`)) c.classList.toggle("better", marked);
      table.querySelector(`th[data-combination="${k}"] .best`).textContent = marked ? " – höchster Nettolohn" : "";
    });
  }

  const refreshLater = debounced(refresh);
  section.addEventListener("input", (event) => {
    if (event.target.form) arrangeCase(event.target.form);
    refreshLater();
  });
  section.addEventListener("change", refreshLater);
  document.addEventListener("brixo95:euro", refresh);
  openAndClose(section, "couple-open", "Steuerklassenwahl", "couple-close", () => {
    if (!built) build();
    refresh();
    $("couple-children").focus();
  });
  return {refresh};
})();

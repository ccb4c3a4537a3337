// The employer's shares and total cost under the result ("Arbeitgeberanteile"), as
// `brixo95 calc --employer` gives them: the rows are the schema's results shown on request,
// the figures come with the case's answer (the module after core.employer(true), the
// server's calc with ?employer=1), shown whenever app.js shows the result column.
"use strict";

(() => {
  const rows = SCHEMA.results.filter((r) => r.on_request);
  const total = rows[rows.length - 1];
  const box = document.createElement("div");
  box.className = "employer";
  box.id = "employer";
  box.setAttribute("role", "group");
  box.setAttribute("aria-labelledby", "employer-title");
  box.innerHTML = `<h3 id="employer-title">Arbeitgeberanteile</h3>
<table><tbody></tbody></table>
<p class="note" id="employer-note">Je Versicherung die andere Hälfte des Beitrags, nach derselben Regel wie der
Anteil des Arbeitnehmers (dieselbe Bemessungsgrundlage bis zur Beitragsbemessungsgrenze, der halbe
Beitragssatz, derselbe Faktor und dieselbe Rundung; die Quellen wie für die Arbeitnehmeranteile in der
Tabelle des Gesetzes, <code>brixo95 law</code>); zur Arbeitskammer zahlt der Arbeitgeber nichts. Die
Gesamtkosten sind der Bruttolohn (bei Netto ──&gt; Brutto der gefundene) und die vier Anteile, ohne
Abzug/Zuzahlung. Nicht berücksichtigt, wie im Programm von 1995: Löhne unter der Geringverdienergrenze,
für die der Arbeitgeber die Beiträge allein trug, und geringfügige Beschäftigung.</p>`;
  const body = box.querySelector("tbody");
  // The gross wage the total starts from, as the sheet prints it.
  body.insertRow().innerHTML = "<th scope=\"row\">Bruttoarbeitslohn</th><td id=\"employer-gross\"></td>";
  for (const r of rows) {
    const row = body.insertRow();
    if (r === total) {
      row.className = "total";
      const rule = document.createElement("tr");
      rule.className = "rule";
      rule.innerHTML = "<th scope=\"row\"></th><td>──────────</td>";
      body.insertBefore(rule, row);
    }
    const th = document.createElement("th");
    th.scope = "row";
    th.textContent = r === total ? r.label : "+ " + r.label;
    row.append(th);
    row.insertCell().id = r.name;
  }
  const result = document.querySelector("#nettolohn .result table");
  result.after(box);

  const ids = ["employer-gross"].concat(rows.map((r) => r.name));
  document.addEventListener("brixo95-result", (event) => fill(ids, event.detail, {"employer-gross": "gross_wage"}));
})();

// A staff list in the page: the CSV file goes to the server as it is, with the page's
// changed settings, and the server reads it with calc's own reader (as `brixo95 calc
// --excel` reads it) and answers its rows; the page shows them, one an employee, the refused
// ones with their reason, and a sum row. "CSV speichern" and "Lohnzettel (PDF)" ask the
// server again for calc's German CSV and for every row's result sheet. Without a server
// the page cannot read a staff list, and says so.
"use strict";

(window.Brixo95Features = window.Brixo95Features || []).push((page) => {
  const $ = page.$;
  const results = SCHEMA.results.filter((r) => !r.on_request);
  let file = null;

  if (page.OFFLINE) {
    $("staff-note").textContent = "Eine Personalliste braucht den Server (brixo95 serve): " +
      "diese Seite ohne Server rechnet nur einzelne Fälle.";
    for (const control of ["staff-file", "staff-csv", "staff-pdf"]) $(control).disabled = true;
    return;
  }

  // The form of a request: the file as it is and the settings the page has changed.
  function body() {
    const form = new FormData();
    form.append("csv", file, file.name);
    const settings = page.settingsObject ? page.settingsObject() : null;
    if (settings) form.append("settings", JSON.stringify(settings));
    return form;
  }

  async function ask(path) {
    const response = await fetch(page.german(path), {method: "POST", body: body()});
    if (response.ok) return response;
    let answer;
    try {
      answer = await response.json();
    } catch (e) {
      answer = {error: `Der Server antwortet ${response.status}`};
    }
    if (!(page.settingsRefused && page.settingsRefused(answer)))
      page.showError($("staff-error"), $("staff-file"), answer.message || answer.error);
    return null;
  }

  // Whole pfennigs of an amount's text ("-1234.50"), exactly.
  const pfennigs = (text) => BigInt(text.replace(".", ""));
  function amount(p) {
    const sign = p < 0n ? "-" : "";
    const digits = (p < 0n ? -p : p).toString().padStart(3, "0");
    return page.shownAmount(`${sign}${digits.slice(0, -2)}.${digits.slice(-2)}`);
  }

  function cell(row, tag, text, className) {
    const c = document.createElement(tag);
    c.textContent = text;
    if (className) c.className = className;
    if (tag === "th") c.scope = row.parentElement && row.parentElement.tagName === "THEAD" ? "col" : "row";
    row.append(c);
    return c;
  }

  function show(rows) {
    const names = new Set(results.map((r) => r.name).concat(["error", "found_gross", "trials"]));
    const columns = rows.length ? Object.keys(rows[0]).filter((k) => !names.has(k)) : [];
    const table = $("staff-table");
    const head = document.createElement("tr");
    table.tHead.replaceChildren(head);
    for (const name of columns) cell(head, "th", name);
    for (const r of results) cell(head, "th", r.heading, "amount");
    cell(head, "th", "Fehler");
    const sums = results.map(() => 0n);
    const lines = rows.map((row) => {
      const tr = document.createElement("tr");
      if (row.error) tr.className = "refused";
      columns.forEach((name, k) => cell(tr, k === 0 ? "th" : "td", row[name] == null ? "" : row[name]));
      if (row.error) {
        // A refused row has no figures: its reason stands in their place.
        cell(tr, "td", row.error, "reason").colSpan = results.length + 1;
        return tr;
      }
      results.forEach((r, k) => {
        cell(tr, "td", page.shownAmount(row[r.name]), "amount");
        sums[k] += pfennigs(row[r.name]);
      });
      cell(tr, "td", "", "reason");
      return tr;
    });
    table.tBodies[0].replaceChildren(...lines);
    const total = document.createElement("tr");
    total.className = "total";
    cell(total, "th", "Summe");
    for (let k = 1; k < columns.length; k++) cell(total, "td", "");
    sums.forEach((s) => cell(total, "td", amount(s), "amount"));
    cell(total, "td", "");
    table.tFoot.replaceChildren(total);
    const refused = rows.filter((r) => r.error).length;
    $("staff-caption").textContent = `${file.name}: ${rows.length} ${rows.length === 1 ? "Mitarbeiter" : "Mitarbeiter"}` +
      (refused ? `, davon ${refused} abgelehnt (ohne Zahlen, nicht in der Summe)` : "");
    $("staff-result").hidden = false;
  }

  async function read() {
    if (!file) return;
    page.showError($("staff-error"), null, "");
    let response;
    try {
      response = await ask("/api/v1/calc?excel=1&format=jsonl");
    } catch (e) {
      page.showError($("staff-error"), null, "Der Server antwortet nicht");
      return;
    }
    if (!response) {
      $("staff-result").hidden = true;
      return;
    }
    const text = await response.text();
    show(text.split("\n").filter((line) => line).map((line) => JSON.parse(line)));
    $("staff-csv").disabled = false;
    $("staff-pdf").disabled = false;
  }

  async function save(path, name) {
    if (!file) return;
    page.showError($("staff-error"), null, "");
    const response = await ask(path);
    if (response) page.download(await response.blob(), name);
  }

  $("staff-file").addEventListener("change", () => {
    file = $("staff-file").files[0] || null;
    read();
  });
  $("staff-csv").addEventListener("click", () => save("/api/v1/calc?excel=1", "Personalliste-Ergebnis.csv"));
  $("staff-pdf").addEventListener("click", () => save("/api/v1/sheets?excel=1", "Lohnzettel.pdf"));
  // Changed settings give other figures: the list is computed anew.
  const refigure = page.refigure;
  page.refigure = () => {
    refigure();
    read();
  };
});

// "DM / €": the euro beside each amount that `calc --euro` converts (the results, the found
// gross), converted by the core, never here.
"use strict";

let euroOn = false;
function euroShown() { return euroOn; }
// The euro text shown after a DM amount, or nothing when the switch is off.
function euroBeside(eur) { return euroOn && eur ? ` (${shownAmount(eur)} €)` : ""; }

(() => {
  const NAMES = AMOUNTS;
  // A cell beside each figure of the result column.
  for (const name of NAMES) {
    const cell = document.createElement("td");
    cell.className = "eur";
    cell.id = name + "_eur";
    cell.hidden = true;
    $(name).after(cell);
  }

  let asked = 0;
  async function show(inputs) {
    const mine = ++asked;
    let row = null;
    if (euroOn && inputs) {
      try {
        [row] = await computeMany([inputs], {euro: true});
      } catch (e) {
        row = null;
      }
    }
    if (mine !== asked) return;
    for (const name of NAMES) {
      const eur = row && !row.error ? row[name + "_eur"] : null;
      $(name + "_eur").textContent = eur ? shownAmount(eur) + " €" : "";
      $(name + "_eur").hidden = !euroOn;
    }
  }

  let last = null;
  document.addEventListener("brixo95:case", (event) => {
    last = event.detail;
    show(last);
  });
  const button = toolButton("euro-switch", "DM / €", () => {
    euroOn = !euroOn;
    button.setAttribute("aria-pressed", String(euroOn));
    $("net_wage").closest("table").classList.toggle("with-euro", euroOn);
    show(last);
    document.dispatchEvent(new CustomEvent("brixo95:euro"));
  });
  button.setAttribute("aria-pressed", "false");
  button.title = "Euro neben DM zeigen (1 € = 1,95583 DM)";
})();

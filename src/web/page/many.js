// Several cases at once, for the comparison, the couple's tax classes and the chart: their
// figures through the module where the page has it, else in one request to the API's array
// route; and the columns of inputs those features build from the net pay form.
"use strict";

const AMOUNTS = RESULTS.concat(["found_gross"]);

// calc's row of each case: the amounts by name (found_gross when searched; with euro each
// amount's ..._eur as `calc --euro` gives it), or {error, field, message} when refused
// (without words, as the chart needs them, the server is not asked for the message).
async function computeMany(list, {euro = false, words = true} = {}) {
  if (core) {
    return list.map((inputs) => {
      const r = core.calc(Object.entries(inputs));
      if (!r.ok) return {error: r.error, field: r.field, message: r.message};
      const row = {...r.amounts, found_gross: r.found_gross || null};
      if (euro) for (const name of AMOUNTS) if (row[name]) row[name + "_eur"] = core.euro(row[name]);
      return row;
    });
  }
  if (list.length === 0) return [];
  const rows = await (await post("/api/v1/calc" + (euro ? "?euro=1" : ""), list)).json();
  if (!Array.isArray(rows)) throw new Error(rows.message || rows.error);
  // The array's rows give calc's English error; the form's German words come with the case alone.
  return Promise.all(rows.map(async (row, k) => {
    if (!row.error || !words) return row;
    const single = await (await post("/api/v1/calc", list[k])).json();
    return {error: row.error, field: single.field, message: single.message || row.error};
  }));
}

// computeMany's rows, or null when the server does not answer, which `box` then says.
async function computedOrSaid(list, box, options) {
  try {
    const rows = await computeMany(list, options);
    showError(box, null, "");
    return rows;
  } catch (e) {
    showError(box, null, "Der Server antwortet nicht");
    return null;
  }
}

// Amounts in pfennig, from the API's text ("-200.00") and back as the page shows them.
function pfennig(text) {
  const [whole, cents = "0"] = text.replace("-", "").split(".");
  const pf = Number(whole) * 100 + Number(cents.padEnd(2, "0"));
  return text.startsWith("-") ? -pf : pf;
}
function amountOfPfennig(pf) {
  const whole = Math.abs(pf);
  const text = Math.floor(whole / 100) + "." + String(whole % 100).padStart(2, "0");
  return pf < 0 ? "-" + text : text;
}
// A difference as the page shows it: with its sign, "+12,34", "-0,50", "0,00".
function shownDifference(pf) {
  return (pf > 0 ? "+" : "") + shownAmount(amountOfPfennig(pf));
}

// The words of a result's row in the result column ("Lohnsteuer" of "- Lohnsteuer.....").
function resultLabel(name) {
  const id = name === "found_gross" ? "found_gross" : name;
  return $(id).closest("tr").querySelector("th").textContent.replace(/^[-+]\s*/, "").replace(/\.+$/, "").trim();
}

// The form's label of an input, without the screen's upper case where it has one.
function inputLabel(name) {
  const text = caseForm.querySelector(`label[for="f-${name}"]`).textContent.trim();
  return name === "gross_wage" ? "Bruttolohn" : text;
}

// The inputs of the net pay form in its order.
function inputNames() {
  return [...caseForm.elements].filter((c) => c.name).map((c) => c.name);
}

// What an input holds as the user reads it: a choice's text, or the text typed.
function shownValue(control) {
  if (control.tagName !== "SELECT") return control.value;
  const chosen = control.selectedOptions[0];
  return chosen ? chosen.dataset.words || chosen.textContent : "";
}

// A choice of long words shows in a case column by its number alone, as the 1995 form's
// field holds it; its words stay in the option's title and beside it on paper.
const LONG_CHOICE = 20;
function shortChoices(select) {
  if (Math.max(...[...select.options].map((o) => o.text.length)) <= LONG_CHOICE) return;
  for (const option of select.options) {
    option.dataset.words = option.title = option.text;
    option.text = option.text.split(" ")[0];
  }
}

// A copy of the form's control of an input for a case column: owned by the form `formId`,
// holding the value of `from` (a control of the same input), named for the reader by its
// label and the column's name. Beside it its value as text, which prints in place of a select.
function caseControl(name, formId, column, from) {
  const original = caseForm.elements[name];
  const control = original.cloneNode(true);
  control.removeAttribute("id");
  control.removeAttribute("aria-describedby");
  control.removeAttribute("aria-invalid");
  control.setAttribute("form", formId);
  control.setAttribute("aria-label", `${inputLabel(name)}, ${column}`);
  if (control.tagName === "SELECT") shortChoices(control);
  control.value = from.value;
  const shown = document.createElement("span");
  shown.className = "shown";
  shown.setAttribute("aria-hidden", "true");
  const update = () => { shown.textContent = shownValue(control); };
  control.addEventListener("input", update);
  control.addEventListener("change", update);
  update();
  return [control, shown];
}

// The rules of the form for a column: the day or week count only for those tables, the
// two wages only from gross to net; a control that does not apply is disabled.
function arrangeCase(form) {
  const e = form.elements;
  const table = e.pay_period_table ? e.pay_period_table.value : "1";
  if (e.period_count) e.period_count.disabled = table !== "2" && table !== "3";
  const n2g = e.direction && e.direction.value === "1";
  for (const name of ["taxable_wage", "insurable_wage"]) if (e[name]) e[name].disabled = n2g;
}

// A button for the tool bar under the result.
function toolButton(id, text, action) {
  const button = document.createElement("button");
  button.type = "button";
  button.id = id;
  button.textContent = text;
  button.addEventListener("click", action);
  $("tools").append(button);
  return button;
}

// A section of its own after the net pay form, made from its HTML.
function featureSection(id, html) {
  const section = document.createElement("section");
  section.id = id;
  section.setAttribute("aria-labelledby", id + "-title");
  section.hidden = true;
  section.innerHTML = html;
  $("tabellen").before(section);
  return section;
}

// The tool bar's button that opens a feature's section, and the section's button that
// closes it again, back at the first; `opened` runs each time it opens.
function openAndClose(section, openId, openText, closeId, opened) {
  const open = toolButton(openId, openText, () => {
    section.hidden = false;
    opened();
    section.scrollIntoView();
  });
  $(closeId).addEventListener("click", () => {
    section.hidden = true;
    open.focus();
  });
}

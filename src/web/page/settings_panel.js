// The settings the page computes and prints with, shown and changeable until the page is
// closed (kept in the session's storage, never on the server). Each value typed is checked
// as the settings screens check it: by the core through the module, which takes it only
// then; without the module by the server, which gets the changed values as the `settings`
// object of the requests for figures, sheets and staff lists.
"use strict";

(window.Brixo95Features = window.Brixo95Features || []).push((page) => {
  const $ = page.$;
  const STORE = "brixo95.settings";
  const FUNDS = 5;
  const fields = SCHEMA.settings;
  // The texts typed, by the input's id; the original values to go back to.
  let changed = {};
  let original = {};

  // A refusal at its field; below the funds' table for a fund's field.
  function refuse(control, message) {
    page.showError($("settings-error"), control, message);
    const table = control && control.closest("table");
    if (table) table.after($("settings-error"));
  }

  const id = (f, fund) => `s-${f.name}${f.per_fund ? "-" + fund : ""}`;
  const shown = (f, value) => (f.text ? value : value.replace(".", ","));

  // The values the page started with: the module's, or the server's answer.
  function values() {
    if (page.core) return page.core.settingValues();
    const s = page.serverSettings;
    const out = [];
    for (const f of fields) {
      if (f.per_fund) s.funds.forEach((fund, k) => out.push({name: f.name, fund: k, value: fund[f.name]}));
      else out.push({name: f.name, fund: 0, value: s[f.name]});
    }
    return out;
  }

  function input(f, fund) {
    const control = document.createElement("input");
    control.id = id(f, fund);
    control.dataset.name = f.name;
    control.dataset.fund = fund;
    control.autocomplete = "off";
    control.maxLength = f.text ? f.width : f.width + 1;
    if (!f.text) control.inputMode = "decimal";
    return control;
  }

  function build() {
    const funds = $("settings-funds");
    for (let k = 0; k < FUNDS; k++) {
      const row = document.createElement("tr");
      const number = document.createElement("th");
      number.scope = "row";
      number.textContent = String(k + 1);
      row.append(number);
      for (const f of fields.filter((f) => f.per_fund)) {
        const cell = document.createElement("td");
        const label = document.createElement("label");
        label.className = "visually-hidden";
        label.htmlFor = id(f, k);
        label.textContent = `Krankenkasse ${k + 1}: ${f.label}`;
        cell.append(label, input(f, k));
        row.append(cell);
      }
      funds.append(row);
    }
    const others = $("settings-others");
    for (const f of fields.filter((f) => !f.per_fund)) {
      const field = document.createElement("div");
      field.className = "field";
      const label = document.createElement("label");
      label.htmlFor = id(f, 0);
      label.textContent = f.label;
      field.append(label, input(f, 0));
      others.append(field);
    }
  }

  // The values the settings had before any change here.
  function load() {
    original = {};
    for (const v of values()) {
      const f = fields.find((x) => x.name === v.name);
      original[id(f, v.fund)] = shown(f, v.value);
    }
  }
  function fill() {
    for (const [key, text] of Object.entries(original)) $(key).value = key in changed ? changed[key] : text;
  }

  // The changed values as the API's `settings` object (the shape of GET /api/v1/settings).
  function object() {
    const out = {};
    for (const [key, text] of Object.entries(changed)) {
      const control = $(key);
      const name = control.dataset.name;
      const fund = Number(control.dataset.fund);
      if (fields.find((f) => f.name === name).per_fund) {
        out.funds = out.funds || Array.from({length: FUNDS}, () => ({}));
        out.funds[fund][name] = text;
      } else {
        out[name] = text;
      }
    }
    return Object.keys(out).length ? out : null;
  }

  // The field a server's refusal names: "settings.funds[1].fund_rate", "settings.care_rate".
  function controlOf(field) {
    const m = /^settings\.(?:funds\[(\d)\]\.)?(\w+)$/.exec(field || "");
    return m ? $(`s-${m[2]}${m[1] !== undefined ? "-" + m[1] : ""}`) : null;
  }

  function remember() {
    sessionStorage.setItem(STORE, JSON.stringify(changed));
  }

  function funds() {
    if (page.core) return page.showFunds(page.core.funds());
    page.showFunds(Array.from({length: FUNDS}, (_, k) => ({fund_choice: k + 1,
      fund_name: $(`s-fund_name-${k}`).value, fund_rate: $(`s-fund_rate-${k}`).value.replace(",", ".")})));
  }

  // A value typed: taken by the core (or kept for the server to check), then every figure anew.
  function enter(control) {
    const text = control.value.trim();
    if (page.core) {
      const r = page.core.setting(control.dataset.name, Number(control.dataset.fund), text);
      if (!r.ok) return refuse(control, r.message || r.error);
    }
    page.showError($("settings-error"), null, "");
    if (text === original[control.id]) delete changed[control.id];
    else changed[control.id] = text;
    remember();
    funds();
    page.refigure();
  }

  function reset() {
    changed = {};
    remember();
    if (page.core) {
      // The settings the page started with, read again by the core.
      for (const [key, text] of Object.entries(original)) {
        const control = $(key);
        page.core.setting(control.dataset.name, Number(control.dataset.fund), text);
      }
    }
    fill();
    page.showError($("settings-error"), null, "");
    funds();
    page.refigure();
  }

  // Requests for sheets, comparisons, proofs and staff lists carry the changed settings; a
  // refusal of them is shown at its field.
  page.withSettings = (path, body) => {
    const s = object();
    return s && /\/api\/v1\/(sheet|pension|explain)\b/.test(path) ? {...body, settings: s} : body;
  };
  page.settingsObject = object;
  page.settingsRefused = (answer) => {
    const control = controlOf(answer.field);
    if (!control) return false;
    refuse(control, answer.message || answer.error);
    $("einstellungen").scrollIntoView({block: "nearest"});
    return true;
  };
  // Another Stamm.dat loaded offline: its values are the page's now.
  page.settingsLoaded = () => {
    changed = {};
    remember();
    load();
    fill();
  };

  build();
  try {
    changed = JSON.parse(sessionStorage.getItem(STORE) || "{}") || {};
  } catch (e) {
    changed = {};
  }
  load();
  fill();
  // The values kept from before a reload, entered again.
  const kept = Object.keys(changed);
  for (const key of kept) if (!$(key)) delete changed[key];
  if (page.core) {
    for (const key of Object.keys(changed)) {
      const control = $(key);
      const r = page.core.setting(control.dataset.name, Number(control.dataset.fund), changed[key]);
      if (!r.ok) delete changed[key];
    }
    fill();
  }
  if (kept.length) {
    funds();
    page.refigure();
  }
  $("settings-form").addEventListener("change", (event) => {
    if (event.target.dataset && event.target.dataset.name) enter(event.target);
  });
  $("settings-form").addEventListener("submit", (event) => event.preventDefault());
  $("settings-reset").addEventListener("click", reset);
});

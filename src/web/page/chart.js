// "Bild": the case's net wage, its taxes (wage tax, surcharge, church tax) and the
// employee's contributions over the gross wage from 0 to twice the case's gross (at least
// to the pension ceiling), the other inputs as the case has them, and below it the
// marginal burden: how much of the next 100 DM is deducted. Every point is a case computed
// by the core; the page draws the SVG itself.
"use strict";

const chart = (() => {
  const SVG = "http://www.w3.org/2000/svg";
  const STEPS = 100;      // intervals of the gross wage
  const NEXT = 10000;     // the next 100 DM, in pfennig
  const TAXES = ["wage_tax", "solidarity_surcharge", "church_tax"];
  const CONTRIBUTIONS = ["health_contribution", "pension_contribution", "unemployment_contribution",
    "care_contribution", "chamber_contribution"];
  const LINES = [
    {key: "net", label: "Nettolohn", className: "line-net"},
    {key: "taxes", label: "Lohnsteuer, Solidaritätszuschlag und Kirchensteuer", className: "line-taxes"},
    {key: "contributions", label: "Beiträge des Arbeitnehmers (KV, RV, AV, PV, Arbeitskammer)", className: "line-contributions"},
  ];
  const HEIGHT = 300, LEFT = 78, RIGHT = 36, TOP = 16, BOTTOM = 42;

  const section = featureSection("bild", `
<h2 id="bild-title">Bild des Falls</h2>
<p class="note" id="bild-note"></p>
<figure><svg id="chart-amounts" role="img" aria-labelledby="chart-amounts-title chart-amounts-desc"></svg>
<figcaption><ul class="legend">${LINES.map((l) =>
    `<li><svg viewBox="0 0 30 10" aria-hidden="true"><line x1="0" y1="5" x2="30" y2="5" class="${l.className}"/></svg>${l.label}</li>`).join("")}
<li><svg viewBox="0 0 30 10" aria-hidden="true"><line x1="0" y1="5" x2="30" y2="5" class="ceiling"/></svg>Beitragsbemessungsgrenzen</li></ul></figcaption></figure>
<figure><svg id="chart-marginal" role="img" aria-labelledby="chart-marginal-title chart-marginal-desc"></svg>
<figcaption>Grenzbelastung: Abzüge von den nächsten 100 DM Bruttolohn, in Prozent</figcaption></figure>
<p class="tools"><button type="button" id="chart-close">Bild schließen</button></p>
<p id="chart-error" class="error" role="alert" hidden></p>`);

  const element = (name, attributes = {}, text = "") => {
    const e = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
    if (text) e.textContent = text;
    return e;
  };
  const german = (pf) => shownAmount(amountOfPfennig(pf));
  const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  // A step of 1, 2 or 5 times a power of ten that cuts `range` into at most `count` parts.
  function tickStep(range, count) {
    const raw = range / count;
    const power = 10 ** Math.floor(Math.log10(raw));
    return [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw);
  }

  // The contribution ceilings of the case's pay period, in pfennig (none for table 0).
  function ceilings(inputs) {
    const n = Number(inputs.period_count || "1");
    const law = SCHEMA.law;
    const of = (kind) => ({1: law[kind + "_ceiling_month"], 2: law[kind + "_ceiling_day"] * n,
      3: law[kind + "_ceiling_week"] * n, 4: law[kind + "_ceiling_year"]})[inputs.pay_period_table || "1"] || 0;
    return {health: Math.round(of("health") * 100), pension: Math.round(of("pension") * 100)};
  }

  // One panel: axes with ticks, the lines (points in DM and percent as drawn), marks.
  function panel(svg, title, desc, {xMax, yMax, yMin = 0, yUnit, lines, marks, caseX}) {
    svg.replaceChildren(element("title", {id: svg.id + "-title"}, title), element("desc", {id: svg.id + "-desc"}, desc));
    // As wide as the page gives it room, so that its texts keep their size on a phone.
    const WIDTH = Math.round(Math.min(720, Math.max(360, svg.getBoundingClientRect().width || 720)));
    svg.setAttribute("viewBox", `0 0 ${WIDTH} ${HEIGHT}`);
    const w = WIDTH - LEFT - RIGHT, h = HEIGHT - TOP - BOTTOM;
    const px = (x) => LEFT + (x / xMax) * w;
    const py = (y) => TOP + h - ((y - yMin) / (yMax - yMin)) * h;
    const axes = element("g", {class: "axes"});
    const xStep = tickStep(xMax / 100, 6) * 100;
    for (let x = 0; x <= xMax + 1e-9; x += xStep) {
      axes.append(element("line", {x1: px(x), y1: TOP + h, x2: px(x), y2: TOP + h + 5}));
      axes.append(element("text", {x: px(x), y: TOP + h + 18, "text-anchor": "middle"}, grouped(Math.round(x / 100))));
    }
    axes.append(element("text", {x: LEFT + w, y: HEIGHT - 4, "text-anchor": "end"}, "Bruttolohn in DM"));
    const yStep = tickStep(yMax - yMin, 5);
    for (let y = Math.ceil(yMin / yStep) * yStep; y <= yMax + 1e-9; y += yStep) {
      axes.append(element("line", {x1: LEFT, y1: py(y), x2: LEFT + w, y2: py(y), class: "grid"}));
      axes.append(element("text", {x: LEFT - 6, y: py(y) + 4, "text-anchor": "end"}, grouped(Math.round(y)) + yUnit));
    }
    axes.append(element("line", {x1: LEFT, y1: TOP, x2: LEFT, y2: TOP + h}));
    axes.append(element("line", {x1: LEFT, y1: TOP + h, x2: LEFT + w, y2: TOP + h}));
    svg.append(axes);
    for (const mark of marks) {
      svg.append(element("line", {x1: px(mark.x), y1: TOP, x2: px(mark.x), y2: TOP + h, class: mark.className}));
      // the label on the side of the line where it has room
      const right = mark.x < 0.6 * xMax;
      svg.append(element("text", {x: px(mark.x) + (right ? 4 : -4), y: TOP + 12 + (mark.row || 0) * 14, class: "mark-label",
        "text-anchor": right ? "start" : "end"}, mark.label));
    }
    // The lines in the data's own units (x pfennig / 100 = DM), so the drawing is the figures.
    const data = element("g", {transform: `translate(${LEFT} ${TOP + h}) scale(${w / (xMax / 100)} ${-h / (yMax - yMin)}) translate(0 ${-yMin})`});
    for (const line of lines)
      data.append(element("polyline", {class: line.className, "data-line": line.key, "vector-effect": "non-scaling-stroke",
        points: line.points.map(([x, y]) => `${x / 100},${y}`).join(" ")}));
    svg.append(data);
    for (const line of lines) {
      const at = line.points.find(([x]) => x === caseX);
      if (at) svg.append(element("circle", {cx: px(caseX), cy: py(at[1]), r: 4, class: line.className + " case-point"}));
    }
  }

  let asked = 0;
  async function draw() {
    if (section.hidden) return;
    const mine = ++asked;
    const inputs = caseInputs();
    const shownGross = (inputs.direction === "1" ? $("found_gross") : $("gross")).textContent;
    if (inputs.gross_wage === "" || $("net_wage").textContent === "") {
      for (const svg of section.querySelectorAll("figure > svg")) svg.replaceChildren();
      $("bild-note").textContent = "Das Bild zeigt den Fall, sobald er vollständig eingegeben ist.";
      return;
    }
    const gross = pfennig(shownGross.replace(",", "."));
    const limits = ceilings(inputs);
    const xMax = Math.max(2 * gross, limits.pension, 10000);
    const step = Math.ceil(xMax / STEPS / 100) * 100;
    const xs = new Set([gross, limits.health, limits.pension, xMax].filter((x) => x > 0 && x <= xMax));
    for (let k = 0; k * step <= xMax; ++k) xs.add(k * step);
    const grosses = [...xs].sort((a, b) => a - b);
    // The case's other inputs; the taxable and insurable wage follow the gross wage.
    const base = {...inputs, direction: "0"};
    delete base.taxable_wage;
    delete base.insurable_wage;
    const text = (pf) => amountOfPfennig(pf).replace(".", ",");
    const cases = grosses.flatMap((x) => [{...base, gross_wage: text(x)}, {...base, gross_wage: text(x + NEXT)}]);
    const rows = await computedOrSaid(cases, $("chart-error"), {words: false});
    if (!rows || mine !== asked) return;
    const sum = (row, names) => names.reduce((t, name) => t + pfennig(row[name]), 0);
    const points = {net: [], taxes: [], contributions: [], marginal: []};
    grosses.forEach((x, k) => {
      const [row, next] = [rows[2 * k], rows[2 * k + 1]];
      if (row.error) return;
      points.net.push([x, pfennig(row.net_wage) / 100]);
      points.taxes.push([x, sum(row, TAXES) / 100]);
      points.contributions.push([x, sum(row, CONTRIBUTIONS) / 100]);
      if (!next.error) points.marginal.push([x, (NEXT - (pfennig(next.net_wage) - pfennig(row.net_wage))) / 100]);
    });
    const marks = [{x: gross, className: "case-line", label: `Fall: ${german(gross)} DM`}];
    if (limits.health > 0) marks.push({x: limits.health, className: "ceiling", label: `KV/PV ${german(limits.health)}`, row: 1});
    if (limits.pension > 0) marks.push({x: limits.pension, className: "ceiling", label: `RV/AV ${german(limits.pension)}`, row: 2});
    const atCase = (key) => (points[key].find(([x]) => x === gross) || [0, 0])[1];
    const top = Math.max(...LINES.flatMap((l) => points[l.key].map(([, y]) => y)), 1);
    panel($("chart-amounts"), "Nettolohn, Steuern und Beiträge über dem Bruttolohn",
      `Beim Bruttolohn des Falls von ${german(gross)} DM: Nettolohn ${german(Math.round(atCase("net") * 100))} DM, ` +
      `Steuern ${german(Math.round(atCase("taxes") * 100))} DM, Beiträge ${german(Math.round(atCase("contributions") * 100))} DM.`,
      {xMax, yMax: top + tickStep(top, 5) / 2, yUnit: "", marks, caseX: gross,
        lines: LINES.map((l) => ({...l, points: points[l.key]}))});
    const shares = points.marginal.map(([, y]) => y);
    panel($("chart-marginal"), "Grenzbelastung der nächsten 100 DM",
      `Von den nächsten 100 DM über ${german(gross)} DM werden ${shownAmount(atCase("marginal").toFixed(2))} DM abgezogen.`,
      {xMax, yMin: Math.min(0, ...shares), yMax: Math.max(100, ...shares), yUnit: " %", marks, caseX: gross,
        lines: [{key: "marginal", className: "line-marginal", points: points.marginal}]});
    $("bild-note").textContent = `Bruttolohn 0 bis ${german(xMax)} DM, die übrigen Eingaben wie im Fall; ` +
      "steuerpflichtiger und sozialversicherungspflichtiger Lohn gleich dem Bruttolohn.";
  }

  document.addEventListener("brixo95:case", draw);
  openAndClose(section, "chart-open", "Bild", "chart-close", draw);
  return {draw};
})();

// The rounds both runners time (speed.mjs under node, chromium_speed.py in the page): each
// case through the page's entry, the best of 15 rounds in nanoseconds per case; then,
// untimed, the cases computed and the sum of their net wages in pfennigs, for the
// benchmark to check against native.
"use strict";

function timedRounds(core, cases, nanoseconds) {
  let best = Infinity;
  for (let round = 0; round < 15; ++round) {
    const start = nanoseconds();
    for (const inputs of cases) core.column(inputs);
    best = Math.min(best, (nanoseconds() - start) / cases.length);
  }
  let computed = 0, net = 0;
  for (const inputs of cases) {
    const shown = core.column(inputs);
    if (!shown.ok) continue;
    ++computed;
    net += Math.round(Number(shown.column.net_wage) * 100);
  }
  return [best.toFixed(1), computed, net];
}

if (typeof module !== "undefined") module.exports = {timedRounds};

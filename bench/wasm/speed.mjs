// The page's core under node: nanoseconds per case through the page's wrapper, the best
// of a few rounds over the cases.
//   node speed.mjs brixo95.js cases.json Stamm.dat
import fs from "node:fs";
import {createRequire} from "node:module";
import path from "node:path";
import {fileURLToPath} from "node:url";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const {Brixo95Core} = require(path.join(here, "../../src/web/page/core.js"));
const [modulePath, casesPath, stammPath] = process.argv.slice(2);
const factory = require(path.resolve(modulePath));
const wasm = require(path.resolve(modulePath.replace(/\.js$/, "-wasm.js")));
const core = await Brixo95Core.start(factory, wasm);
if (!core.settings(fs.readFileSync(stammPath))) throw new Error("damaged settings");
const cases = JSON.parse(fs.readFileSync(casesPath, "utf8"));
let best = Infinity;
for (let round = 0; round < 7; ++round) {
  const start = process.hrtime.bigint();
  for (const pairs of cases) core.calc(pairs);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / cases.length);
}
console.log(best.toFixed(1));

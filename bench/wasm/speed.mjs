// The page's core under node: nanoseconds per case through the entry the page computes a
// case by (core.js's column, which forms every text the result column shows), the best of
// 15 rounds over the cases; then the cases computed and their net wages' sum in pfennigs.
//   node speed.mjs brixo95.js cases.json Stamm.dat
import fs from "node:fs";
import {createRequire} from "node:module";
import path from "node:path";
import {fileURLToPath} from "node:url";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const {Brixo95Core} = require(path.join(here, "../../src/web/page/core.js"));
const {timedRounds} = require(path.join(here, "rounds.js"));
const [modulePath, casesPath, stammPath] = process.argv.slice(2);
const factory = require(path.resolve(modulePath));
const wasm = require(path.resolve(modulePath.replace(/\.js$/, "-wasm.js")));
const core = await Brixo95Core.start(factory, wasm);
if (!core.settings(fs.readFileSync(stammPath))) throw new Error("damaged settings");
core.german(false);  // the texts as calc reads them, as native gets them
const cases = JSON.parse(fs.readFileSync(casesPath, "utf8"));
console.log(timedRounds(core, cases, () => Number(process.hrtime.bigint())).join(" "));

#!/usr/bin/env python3
"""Differential check: every face's output for a fixed set of cases, from two builds.

Builds two revisions of the program (each in a scratch worktree, with ccache when it is
installed), runs the same fixed cases through every face of each build and compares what
came out byte for byte:

- the command line: calc as CSV, with --euro, as JSON Lines, as German Excel CSV and as an
  xlsx workbook (its sheet XML); sheets as printer bytes and as PDF; table, income-tax and
  pdf; exit status and standard error included;
- brixo95 serve: the API's answers (status, content type and body) for objects, arrays, CSV
  bodies, refusals, the table, the income tax, the settings, the sheet and the pension;
- the Python module: calculate, calculate_batch, table_rows, income_tax_details and
  result_sheet's printer bytes;
- the screens in an 80 x 25 tmux: the main menu, the net pay form and result screen of a
  case (text and colours) and the bytes the D printout appends to LPT1.PRN; the pension
  comparison and its Direkt.dat; net to gross on the day table; the income tax screen.

Not part of CI: it builds twice. A difference is printed with the face that showed it and
makes the exit status 1. Faces a build does not have (a command added later) are reported
as such and compared no further.

  scripts/differential.py                      # HEAD~1 against the working tree
  scripts/differential.py --before main~5 --after main
  scripts/differential.py --before main~5 --after-dir /path/to/other/checkout
"""
import argparse
import difflib
import json
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

INPUTS = ["direction", "pay_period_table", "period_count", "table_kind", "fund_choice",
          "pension_insured", "unemployment_insured", "care_insured", "church_taxable",
          "age_relief", "tax_class", "child_allowances", "tax_free_allowance",
          "pension_payments", "gross_wage", "taxable_wage", "insurable_wage",
          "deduction_or_addition"]


def cases(count, seed=1995):
    """Fixed cases over every input, with a few the form refuses."""
    rng = random.Random(seed)
    rows = []
    for i in range(count):
        period = rng.choice([1, 1, 1, 2, 3, 4])
        gross = rng.choice([rng.randint(0, 9000), rng.randint(0, 200000) / 100,
                            rng.randint(9000, 60000)])
        row = {
            "direction": rng.choice([0, 0, 0, 1]),
            "pay_period_table": period,
            "period_count": rng.randint(1, 6) if period in (2, 3) else 0,
            "table_kind": rng.choice([1, 2]),
            "fund_choice": rng.randint(1, 3),
            "pension_insured": rng.randint(0, 1),
            "unemployment_insured": rng.randint(0, 1),
            "care_insured": rng.randint(0, 1),
            "church_taxable": rng.randint(0, 1),
            "age_relief": rng.randint(0, 1),
            "tax_class": rng.randint(1, 6),
            "child_allowances": rng.choice([0, 0, 0.5, 1, 2, 3.5]),
            "tax_free_allowance": rng.choice([0, 0, 150, 64.26, 97233.65]),
            "pension_payments": rng.choice([0, 0, 0, 500]),
            "gross_wage": gross,
            "deduction_or_addition": rng.choice([0, 0, -200, 35.5]),
        }
        if i % 37 == 5:
            row["tax_class"] = 7            # refused
        if i % 53 == 7:
            row["gross_wage"] = "4000,5"    # decimal comma
        rows.append(row)
    # And a grid: every class, table kind and period, wages from 0 to past the ceilings,
    # both directions.
    for cls in range(7):
        for kind in range(1, 5):
            for period in range(1, 5):
                for wage in (0, 150, 900, 1500, 1700, 4000, 9000, 12000, 48000, 250000):
                    for direction in (0, 1):
                        rows.append(dict(rows[0], direction=direction, pay_period_table=period,
                                         period_count=3 if period in (2, 3) else 0, table_kind=kind,
                                         tax_class=cls, child_allowances=1.5 if direction == 0 else 0,
                                         tax_free_allowance=100 if direction == 0 else 0,
                                         age_relief=wage % 2, pension_payments=wage // 10,
                                         church_taxable=cls % 2, gross_wage=wage,
                                         deduction_or_addition=0))
    return rows


def csv_text(rows, sep=","):
    names = ["emp"] + [n for n in INPUTS if n in rows[0]]
    lines = [sep.join(names)]
    for i, row in enumerate(rows):
        cells = [f"E{i:04d}"] + [str(row[n]) for n in names[1:]]
        if sep == ";":
            cells = [c.replace(".", ",") for c in cells]
        lines.append(sep.join(cells))
    return "\n".join(lines) + "\n"


def build(source, build_dir, log):
    """Configures and builds the program, its plugins and the Python module."""
    configure = ["cmake", "-S", str(source), "-B", str(build_dir), "-DBRIXO_BENCH=OFF",
                 "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    if shutil.which("ccache"):
        configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
    with open(log, "w") as out:
        subprocess.run(configure, check=True, stdout=out, stderr=subprocess.STDOUT)
        subprocess.run(["cmake", "--build", str(build_dir), "-j", str(min(8, os.cpu_count() or 2)),
                        "--target", "brixo95"], check=True, stdout=out, stderr=subprocess.STDOUT)
        # The module's target name has changed over time; build it where there is one.
        subprocess.run(["cmake", "--build", str(build_dir), "-j", str(min(8, os.cpu_count() or 2)),
                        "--target", "brixo95_python"], stdout=out, stderr=subprocess.STDOUT)


class Faces:
    """Runs every face of one build in a working folder of its own; collects the outputs."""

    def __init__(self, build_dir, source, work):
        self.program = build_dir / "brixo95"
        self.build_dir = build_dir
        self.source = source
        self.work = work
        self.out = {}
        work.mkdir(parents=True)
        shutil.copy(ROOT / "data" / "Stamm.dat", work / "Stamm.dat")

    def run(self, name, args, stdin=b"", files=()):
        """One command; its status, output, errors and the files it wrote."""
        for f in files:
            (self.work / f).unlink(missing_ok=True)
        p = subprocess.run([str(self.program)] + args, input=stdin, cwd=self.work,
                           capture_output=True, timeout=300,
                           env=dict(os.environ, LANG="C.UTF-8", LC_ALL=""))
        self.out[name + " status"] = str(p.returncode).encode()
        self.out[name + " stdout"] = p.stdout
        self.out[name + " stderr"] = p.stderr
        for f in files:
            path = self.work / f
            data = path.read_bytes() if path.exists() else b"(absent)"
            if f.endswith(".xlsx") and path.exists():
                with zipfile.ZipFile(path) as z:
                    data = b"".join(n.encode() + b"\n" + z.read(n) for n in sorted(z.namelist())
                                    if n.startswith("xl/") and not n.endswith("styles.xml"))
            self.out[f"{name} {f}"] = data

    def command_line(self, rows):
        (self.work / "cases.csv").write_text(csv_text(rows))
        (self.work / "excel.csv").write_bytes(csv_text(rows[:200], ";").replace("\n", "\r\n")
                                              .encode("cp1252"))
        self.run("calc", ["calc", "cases.csv"])
        self.run("calc euro", ["calc", "cases.csv", "--euro"])
        self.run("calc jsonl", ["calc", "cases.csv", "--format", "jsonl"])
        self.run("calc excel", ["calc", "excel.csv", "--excel"])
        self.run("calc decimal comma", ["calc", "cases.csv", "--decimal-comma"])
        self.run("calc stdin", ["calc", "-"], stdin=b"tax_class,gross_wage\n1,4000\n3,5210.7\n")
        self.run("calc xlsx", ["calc", "cases.csv", "--format", "xlsx", "-o", "out.xlsx"],
                 files=["out.xlsx"])
        few = csv_text(rows[:40])
        (self.work / "few.csv").write_text(few)
        self.run("sheets prn", ["sheets", "few.csv", "--prn", "sheets.prn"], files=["sheets.prn"])
        self.run("sheets pdf", ["sheets", "few.csv", "-o", "sheets.pdf"], files=["sheets.pdf"])
        for table, low, high in [(1, 0, 3000), (2, 4000, 4400), (3, 100, 300), (4, 20, 70),
                                 (5, 5000, 60000), (6, 10000, 250000)]:
            self.run(f"table {table}", ["table", str(table), str(low), str(high)])
        self.run("income-tax", ["income-tax", "0", "5616", "5617", "8153", "8154", "60000",
                                "120041", "120042", "250000", "--splitting"])
        self.run("income-tax plain", ["income-tax", "80000", "12345"])
        if (self.work / "sheets.prn").exists():
            shutil.copy(self.work / "sheets.prn", self.work / "in.prn")
            self.run("pdf", ["pdf", "in.prn", "-o", "in.pdf"], files=["in.pdf"])
        self.run("bad option", ["calc", "--no-such-option"])
        self.run("bad column", ["calc", "-"], stdin=b"tax_class,gros_wage\n1,4000\n")

    def server(self, rows):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        proc = subprocess.Popen([str(self.program), "serve", "--port", str(port)], cwd=self.work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            base = f"http://127.0.0.1:{port}"
            for _ in range(100):
                try:
                    urllib.request.urlopen(base + "/healthz", timeout=1).read()
                    break
                except OSError:
                    time.sleep(0.05)
            case = {"tax_class": 1, "gross_wage": 4000}
            requests = [
                ("object", "POST", "/api/v1/calc", json.dumps(case), "application/json"),
                ("array", "POST", "/api/v1/calc",
                 json.dumps([{k: v for k, v in r.items()} for r in rows[:300]]), "application/json"),
                ("csv body", "POST", "/api/v1/calc", csv_text(rows[:300]), "text/csv"),
                ("refused", "POST", "/api/v1/calc", json.dumps({"tax_class": 9, "gross_wage": 1}),
                 "application/json"),
                ("refused de", "POST", "/api/v1/calc?german=1",
                 json.dumps({"tax_class": 1, "gross_wage": "1,2,3"}), "application/json"),
                ("net to gross", "POST", "/api/v1/calc",
                 json.dumps({"direction": 1, "tax_class": 1, "gross_wage": 2000}), "application/json"),
                ("table", "GET", "/api/v1/table?table=1&from=1000&to=1300", None, None),
                ("table jsonl", "GET", "/api/v1/table?table=5&from=5000&to=9000&format=jsonl", None, None),
                ("income tax", "GET", "/api/v1/income-tax?income=60000&splitting=1", None, None),
                ("settings", "GET", "/api/v1/settings", None, None),
                ("sheet", "POST", "/api/v1/sheet", json.dumps(dict(case, heading="Muster")),
                 "application/json"),
                ("calc null", "POST", "/api/v1/calc", '{"tax_class": null, "gross_wage": "4000"}',
                 "application/json"),
                ("calc twice", "POST", "/api/v1/calc", '{"tax_class": 1, "tax_class": 2, "gross_wage": 1}',
                 "application/json"),
                ("pension null", "POST", "/api/v1/pension",
                 json.dumps(dict(case, direct_insurance_contribution=None)), "application/json"),
                ("pension net to gross", "POST", "/api/v1/pension",
                 json.dumps(dict(case, direction=1, direct_insurance_contribution=100)), "application/json"),
            ] + [
                (f"pension {c} {liable}", "POST", "/api/v1/pension",
                 json.dumps(dict(case, direct_insurance_contribution=c, direct_insurance_liable=liable)),
                 "application/json")
                for c in (-1, 0, 200, "300,5", 4000, 4001, 4200, 4201) for liable in (0, 1)
            ] + [
                ("app.js", "GET", "/app.js", None, None),
                ("style.css", "GET", "/style.css", None, None),
                ("unknown", "GET", "/api/v1/nothing", None, None),
                ("page", "GET", "/", None, None),
            ]
            for name, method, path, body, kind in requests:
                req = urllib.request.Request(base + path, method=method,
                                             data=body.encode() if body is not None else None)
                if kind:
                    req.add_header("Content-Type", kind)
                try:
                    with urllib.request.urlopen(req, timeout=60) as r:
                        status, ctype, data = r.status, r.headers.get("Content-Type"), r.read()
                except urllib.error.HTTPError as e:
                    status, ctype, data = e.code, e.headers.get("Content-Type"), e.read()
                self.out[f"serve {name}"] = f"{status} {ctype}\n".encode() + data
        finally:
            proc.terminate()
            proc.wait(timeout=10)

    def module(self, rows):
        script = r"""
import json, sys, brixo95
rows = json.load(open(sys.argv[1]))
s = brixo95.read_settings("Stamm.dat")
out = []
for r in rows:
    try:
        out.append({k: str(v) for k, v in brixo95.calculate(s, **r).items()})
    except ValueError as e:
        out.append({"error": str(e)})
cols = {k: [r[k] for r in rows] for k in rows[0]}
batch = brixo95.calculate_batch(s, cols, errors="return")
out.append({k: list(v) for k, v in batch.items()})
out.append(brixo95.table_rows(s, 1, 1000, 1200))
out.append({k: str(v) for k, v in brixo95.income_tax_details(60000, True).items()})
sys.stdout.write(json.dumps(out, sort_keys=True))
sys.stdout.buffer.write(brixo95.result_sheet(s, heading="Muster", printer_bytes=True,
                                             tax_class=1, gross_wage=4000, tax_free_allowance=64.26))
"""
        pkg = self.build_dir / "python"
        if not (pkg / "brixo95").exists():
            self.out["module"] = b"(no module in this build)"
            return
        (self.work / "rows.json").write_text(json.dumps(rows[:300]))
        p = subprocess.run([sys.executable, "-c", script, "rows.json"], cwd=self.work,
                           capture_output=True, env=dict(os.environ, PYTHONPATH=str(pkg)), timeout=300)
        self.out["module status"] = str(p.returncode).encode()
        self.out["module stdout"] = p.stdout
        self.out["module stderr"] = p.stderr

    def tmux(self, name, steps):
        """The screens in an 80 x 25 tmux: steps of keys, each followed by a settled screen
        (text and colours); the settings file, LPT1.PRN and Direkt.dat at the end."""
        if not shutil.which("tmux"):
            self.out[name] = b"(no tmux)"
            return
        work = self.work / name.replace(" ", "-")
        work.mkdir()
        shutil.copy(self.work / "Stamm.dat", work / "Stamm.dat")
        sock = f"brixo_diff_{os.getpid()}_{self.work.name}_{work.name}"
        tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
        subprocess.run(tmux + ["new-session", "-d", "-s", "main", "-x", "80", "-y", "25", "-c",
                               str(work), "env", "TERM=xterm-256color", "LANG=C.UTF-8",
                               str(self.program)], check=True)

        def capture():
            return subprocess.run(tmux + ["capture-pane", "-p", "-N", "-e", "-t", "main"],
                                  capture_output=True).stdout

        def settle():
            last, since, deadline = capture(), time.time(), time.time() + 5
            while time.time() < deadline:
                time.sleep(0.05)
                now = capture()
                if now != last:
                    last, since = now, time.time()
                elif time.time() - since > 0.3:
                    break
            return last

        shots = [settle()]
        try:
            for step in steps:
                for key in step:
                    literal = key.startswith("=")
                    subprocess.run(tmux + ["send-keys", "-t", "main"] + (["-l", "--", key[1:]] if literal else [key]))
                    time.sleep(0.03)
                shots.append(settle())
        finally:
            subprocess.run(tmux + ["kill-server"], capture_output=True)
        for f in ("Stamm.dat", "LPT1.PRN", "Direkt.dat"):
            path = work / f
            shots.append(f"===== {f}\n".encode() + (path.read_bytes() if path.exists() else b"(absent)"))
        self.out[name] = b"\n=====\n".join(shots)

    def screens(self):
        # The net pay form: class I, a typed allowance whose double has no short 16 digits,
        # 4000 DM, a deduction; the result screen and its D printout.
        self.tmux("screens net pay", [
            ["Enter"], ["Enter"] * 8, ["=1", "Enter"], ["Enter", "=64.26", "Enter", "Enter"],
            ["=4000", "Enter", "Enter", "Enter", "=-200", "Enter"], ["=d"], ["Enter"]])
        # The pension comparison of that case: the panel, the figures, the savings window
        # saved to Direkt.dat, another comparison, Esc back to the form drawn anew.
        self.tmux("screens pension", [
            ["Enter"], ["Enter"] * 8, ["=1", "Enter"], ["Enter"] * 3, ["=4000", "Enter", "Enter", "Enter", "Enter"],
            ["=v"], ["=200", "Enter"], ["=0", "Enter"], ["=e"], ["=s"], ["Enter"], ["Up", "Enter"],
            ["=150", "Enter"], ["=1", "Enter"], ["Escape"], ["Escape"]])
        # Net to gross on the day table: the count's label, the wages not asked, the search.
        self.tmux("screens net to gross", [
            ["Down"] * 4 + ["Enter"], ["=2", "Enter"], ["=5", "Enter"], ["Enter"] * 7, ["=7", "Enter"],
            ["=3", "Enter"], ["Enter"] * 3, ["=150", "Enter"], ["Enter"], ["Enter"], ["Up"], ["Escape"]])
        # The income tax screen: a refused table, both tables, a line past the screen's last.
        self.tmux("screens income tax", [
            ["Down"] * 2 + ["Enter"], ["=3", "Enter"], ["=1", "Enter"], ["=50000", "Enter"], ["=-5", "Enter"],
            ["Up"], ["=2", "Enter"]] + [[f"={25000 + 9000 * k}", "Enter"] for k in range(9)] + [["Escape"]])
        # The settings screens page by page, saved.
        self.tmux("screens settings", [
            ["Down", "Enter"], ["Enter"] * 10, ["w"], ["Enter"] * 6, ["w"], ["Enter", "Enter"],
            ["w"], ["j"]])


def collect(build_dir, source, work, rows):
    faces = Faces(build_dir, source, work)
    faces.command_line(rows)
    faces.server(rows)
    faces.module(rows)
    faces.screens()
    return faces.out


def show(data):
    try:
        return data.decode("utf-8").splitlines()
    except UnicodeDecodeError:
        return [repr(data[i:i + 80]) for i in range(0, len(data), 80)]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--before", default="HEAD~1", help="revision to compare against (default HEAD~1)")
    ap.add_argument("--after", help="revision to compare (default: the working tree)")
    ap.add_argument("--after-dir", help="an already built checkout's source folder to compare")
    ap.add_argument("--cases", type=int, default=2000, help="number of random cases beside the grid (default 2000)")
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = ap.parse_args()

    scratch = Path(tempfile.mkdtemp(prefix="brixo_diff."))
    rows = cases(args.cases)
    results = {}
    worktrees = []
    try:
        for side, rev in (("before", args.before), ("after", args.after)):
            if side == "after" and args.after_dir:
                source = Path(args.after_dir).resolve()
            elif rev is None:
                source = ROOT
            else:
                source = scratch / f"src-{side}"
                subprocess.run(["git", "-C", str(ROOT), "worktree", "add", "--detach", str(source), rev],
                               check=True, capture_output=True)
                worktrees.append(source)
            build_dir = scratch / f"build-{side}"
            print(f"{side}: building {rev or source} ...", flush=True)
            build(source, build_dir, scratch / f"build-{side}.log")
            print(f"{side}: running the faces ...", flush=True)
            results[side] = collect(build_dir, source, scratch / f"work-{side}", rows)

        before, after = results["before"], results["after"]
        differ = 0
        for key in sorted(set(before) | set(after)):
            a, b = before.get(key), after.get(key)
            if a == b:
                continue
            differ += 1
            print(f"--- differs: {key}")
            if a is None or b is None:
                print("    only in", "after" if a is None else "before")
                continue
            for line in list(difflib.unified_diff(show(a), show(b), "before", "after", lineterm=""))[:40]:
                print("    " + line)
        same = len(set(before) & set(after)) - differ
        print(f"{same} outputs equal, {differ} differ ({len(rows)} cases)")
        return 1 if differ else 0
    finally:
        for w in worktrees:
            subprocess.run(["git", "-C", str(ROOT), "worktree", "remove", "--force", str(w)],
                           capture_output=True)
        if args.keep:
            print("kept", scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

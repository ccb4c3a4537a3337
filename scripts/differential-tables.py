#!/usr/bin/env python3
"""Every face that shows settings or results, run by two builds and compared byte for byte.

    python3 scripts/differential-tables.py OLD_BUILD NEW_BUILD

OLD_BUILD and NEW_BUILD are build folders (with brixo95 and python/brixo95) of the commit
before a change and after it, e.g. one made from `git worktree add /tmp/old REV`. For a
fixed set of settings files and cases it records, per build: `calc` in every format,
`sheets --prn`, the module's settings and results and its refusals, the API's settings,
calc and pension answers, and the settings screens in an 80 x 25 tmux (each page, the save
question and the Stamm.dat they save). Exit status 0 when both builds gave the same bytes
everywhere; otherwise the differing outputs are named. Not part of CI: it needs two builds.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

STAMM = {
    "shipped": b'"AOK",13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n',
    # Blanks, LF line ends, a byte order mark, the widest values, names cut on the screen,
    # a printer type outside its list.
    "edge": b'\xef\xbb\xbf "M\x81ller BKK Nord" , 999.99,"",-99.99,  IKK  ,0.005,"D",1E2,"B E K",13.5,-9.99\n'
            b'999.99 ,  7.5,.15, 999999.99,-99999.99,7,-1\n',
    "chamber": b'"A",10,"B",11,"C",12,"D",13,"E",14,1.7\r\n8,6,.3,300,35.5,4,2\r\n',
    "damaged_short": b'"AOK",13.4,"BKK",12.8\r\n',
    "damaged_wide": b'"AOK",1000,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n',
    "damaged_quote": b'"AOK,13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n',
    "damaged_printer": b'"AOK",13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,100,0\r\n',
}
VALID = ["shipped", "edge", "chamber"]

CASES = [
    dict(tax_class=1, gross_wage=4000),
    dict(tax_class=3, gross_wage=6543.21, child_allowances=1.5, fund_choice=2, church_taxable=0),
    dict(tax_class=5, gross_wage=1234.56, fund_choice=0, pension_insured=0, deduction_or_addition=-50),
    dict(tax_class=2, gross_wage=250, pay_period_table=2, period_count=3, fund_choice=5),
    dict(tax_class=4, gross_wage=90000, pay_period_table=4, fund_choice=4, care_insured=0),
    dict(tax_class=6, gross_wage=3000, table_kind=2, age_relief=1, pension_payments=500, fund_choice=3),
    dict(direction=1, tax_class=1, gross_wage=2500),
    dict(direction=1, tax_class=1, gross_wage=-100),
    dict(tax_class=9, gross_wage=4000),
    dict(tax_class=1, gross_wage="abc"),
]
COLUMNS = sorted({k for c in CASES for k in c}, key=lambda k: (k != "direction", k))

PYTHON_CODE = r'''
import json, sys
import brixo95
stamm, cases = sys.argv[1], json.loads(sys.argv[2])
def show(f):
    try:
        return repr(f())
    except Exception as e:
        return type(e).__name__ + ": " + str(e)
s = None
print(show(lambda: dict(brixo95.read_settings(stamm))))
try:
    s = brixo95.read_settings(stamm)
except Exception:
    sys.exit(0)
for c in cases:
    print(show(lambda: brixo95.calculate(s, **c)))
    print(show(lambda: brixo95.calculate_raw(s, **c)))
print(show(lambda: {k: list(v) if not isinstance(v, list) else v
                    for k, v in brixo95.calculate_batch(s, [c for c in cases if "abc" not in str(c)][:6]).items()}))
d = dict(s)
for change in [dict(care_rate=1000), dict(chamber_max=1e7), dict(printer_type=100), dict(monitor_type=-10),
               dict(fund_rate=[1, 2, 3, 4, 1000]), dict(fund_name=["A", "B", "C", "D", "x" * 300]),
               dict(fund_name=["A", "B", "C", "D", 'E"']), dict(care_rate="1"), dict(fund_rate=[1, 2]),
               dict(extra=1)]:
    print(show(lambda: dict(brixo95.Settings(dict(d, **change)))))
for key in list(d):
    print(show(lambda: brixo95.Settings({k: v for k, v in d.items() if k != key})))
'''


def run(args, **kw):
    done = subprocess.run(args, capture_output=True, timeout=120, **kw)
    return b"status %d\n--- stdout\n" % done.returncode + done.stdout + b"\n--- stderr\n" + done.stderr


def cases_csv():
    lines = [",".join(COLUMNS)]
    for c in CASES:
        lines.append(",".join(str(c.get(k, "")) for k in COLUMNS))
    return ("\r\n".join(lines) + "\r\n").encode()


def tmux_screens(program, work, out):
    """The settings screens of the shipped program in an 80 x 25 tmux, page by page."""
    session = "brixo_diff_%d" % os.getpid()
    subprocess.run(["tmux", "-L", session, "new-session", "-d", "-x", "80", "-y", "25", "-c", str(work),
                    "env", "TERM=xterm-256color", "LANG=C.UTF-8", str(program)], check=True)

    def capture():
        return subprocess.run(["tmux", "-L", session, "capture-pane", "-p", "-e", "-t", "0"],
                              capture_output=True, check=True).stdout

    def settle():
        last, since = capture(), time.time()
        deadline = time.time() + 5
        while time.time() < deadline:
            time.sleep(0.05)
            now = capture()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since > 0.3:
                break
        return last

    def keys(*k):
        for key in k:
            subprocess.run(["tmux", "-L", session, "send-keys", "-t", "0", key], check=True)
            time.sleep(0.03)
        return settle()

    shots = [settle()]
    try:
        shots.append(keys("Down", "Enter"))
        shots.append(keys(*["Enter"] * 10))
        shots.append(keys("w"))
        shots.append(keys(*["Enter"] * 6))
        shots.append(keys("w"))
        shots.append(keys("Enter", "Enter"))
        shots.append(keys("w"))
        shots.append(keys("j"))
    finally:
        subprocess.run(["tmux", "-L", session, "kill-server"], capture_output=True)
    out.write_bytes(b"\n=====\n".join(shots) + b"\n===== Stamm.dat\n" + (work / "Stamm.dat").read_bytes())


def api(program, stamm, out):
    server = subprocess.Popen([str(program), "serve", "--port", "0", "--stamm", str(stamm)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        line = server.stdout.readline().decode()
        port = re.search(r":(\d+)", line).group(1)
        base = "http://127.0.0.1:%s" % port

        def ask(path, body=None):
            req = urllib.request.Request(base + path, data=body, headers={"Content-Type": "application/json"})
            try:
                with urllib.request.urlopen(req, timeout=30) as r:
                    return b"%d\n" % r.status + r.read()
            except urllib.error.HTTPError as e:
                return b"%d\n" % e.code + e.read()
        answers = [ask("/api/v1/settings"),
                   ask("/api/v1/calc", json.dumps(CASES).encode()),
                   ask("/api/v1/calc?euro=1", json.dumps(CASES[:3]).encode())]
        for c in CASES[:6]:
            if "direction" not in c:
                answers.append(ask("/api/v1/pension", json.dumps(dict(c, direct_insurance_contribution=200,
                                                                       direct_insurance_liable=1)).encode()))
        out.write_bytes(b"\n=====\n".join(answers))
    finally:
        server.terminate()
        server.wait(timeout=10)


def record(build, out):
    build = pathlib.Path(build).resolve()
    program = build / "brixo95"
    out.mkdir(parents=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="brixo_diff_"))
    try:
        (work / "cases.csv").write_bytes(cases_csv())
        env = dict(os.environ, PYTHONPATH=str(build / "python"), LC_ALL="C.UTF-8")
        for name, bytes_ in STAMM.items():
            stamm = work / ("%s.dat" % name)
            stamm.write_bytes(bytes_)
            for label, extra in [("csv", []), ("jsonl", ["--format", "jsonl"]), ("euro", ["--euro"]),
                                 ("excel", ["--excel"]), ("comma", ["--decimal-comma"])]:
                (out / ("calc_%s_%s" % (name, label))).write_bytes(
                    run([str(program), "calc", "--stamm", stamm.name, *extra, "cases.csv"], cwd=work))
            (out / ("sheets_%s" % name)).write_bytes(
                run([str(program), "sheets", "--stamm", stamm.name, "cases.csv", "--prn", "-"], cwd=work))
            (out / ("python_%s" % name)).write_bytes(
                run([sys.executable, "-c", PYTHON_CODE, stamm.name, json.dumps(CASES)], env=env, cwd=work))
            if name in VALID:
                api(program, stamm, out / ("api_%s" % name))
                screens = work / ("screens_%s" % name)
                screens.mkdir()
                shutil.copy(stamm, screens / "Stamm.dat")
                tmux_screens(program, screens, out / ("screens_%s" % name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    top = pathlib.Path(tempfile.mkdtemp(prefix="brixo_differential_"))
    record(sys.argv[1], top / "old")
    record(sys.argv[2], top / "new")
    names = sorted(p.name for p in (top / "old").iterdir())
    differing = [n for n in names if (top / "old" / n).read_bytes() != (top / "new" / n).read_bytes()]
    print("%d outputs compared, %d differ; both kept in %s" % (len(names), len(differing), top))
    for n in differing:
        print("differs:", n)
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()

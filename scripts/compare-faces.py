#!/usr/bin/env python3
"""Runs a fixed set of cases, many of them refused, through the command line and the API
of two builds and shows where their bytes differ. Not part of the CI: run it by hand
across a change that must keep every face's output.

    python3 scripts/compare-faces.py OLD/brixo95 NEW/brixo95
"""
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# Inputs of one case each, as texts: accepted, refused by the field's checks, by a rule,
# missing, unknown, net to gross without a match.
CASES = [
    {"tax_class": "1", "gross_wage": "4000"},
    {"tax_class": "7", "gross_wage": "4000"},
    {"tax_class": "2.5", "gross_wage": "4000"},
    {"tax_class": "-1", "gross_wage": "4000"},
    {"tax_class": "x", "gross_wage": "4000"},
    {"tax_class": "--", "gross_wage": "4000"},
    {"tax_class": ".", "gross_wage": "4000"},
    {"tax_class": "1", "gross_wage": "1.2.3"},
    {"tax_class": "1", "gross_wage": "40-00"},
    {"tax_class": "1", "gross_wage": "4e3"},
    {"tax_class": "1", "gross_wage": "10000000"},
    {"tax_class": "1", "gross_wage": "1234567.8901"},
    {"tax_class": "1", "gross_wage": "1.2.3.4.5.6.7.8"},
    {"tax_class": "1", "gross_wage": "..--..--..--"},
    {"tax_class": "1", "gross_wage": " "},
    {"gross_wage": "4000"},
    {"tax_class": "1"},
    {"tax_class": "1", "gross_wage": "4000", "child_allowances": "0.25"},
    {"tax_class": "1", "gross_wage": "4000", "church_taxable": "2"},
    {"tax_class": "1", "gross_wage": "4000", "pay_period_table": "5"},
    {"tax_class": "1", "gross_wage": "4000", "pay_period_table": "2", "period_count": "123"},
    {"tax_class": "1", "gross_wage": "4000", "direction": "2"},
    {"tax_class": "1", "gross_wage": "4000", "direction": "x"},
    {"tax_class": "1", "gross_wage": "4000", "direction": "--"},
    {"tax_class": "1", "gross_wage": "9999999", "direction": "1"},
    {"tax_class": "1", "gross_wage": "-100", "direction": "1"},
    {"tax_class": "1", "gross_wage": "2364.63", "direction": "1"},
    {"tax_class": "1", "gross_wage": "4000", "taxable_wage": "-5", "deduction_or_addition": "-200"},
]

PENSION = [
    ("100", "0"), ("-1", "0"), ("4200", "1"), ("4201", "0"), ("5000", "0"), ("abc", "0"), ("1.2.3", "0"),
    ("100", "2"), ("3999", "0"), ("4000", "0"), (None, "0"), ("100", None),
]

INCOMES = ["50000", "viel", "1.2.3", "12345678901234", "-", "-1"]

TABLES = [("1", "4000", "4100"), ("11", "0", "10"), ("1", "x", "10"), ("1", "0", "9000001"), ("0", "1", "2")]


def cli(exe, folder, *args, stdin=""):
    r = subprocess.run([exe, *args], cwd=folder, input=stdin.encode(), capture_output=True)
    return f"status {r.returncode}\n--- out\n{r.stdout.decode(errors='replace')}--- err\n{r.stderr.decode(errors='replace')}"


def csv_of(case):
    names = list(case)
    return ",".join(names) + "\n" + ",".join('"' + case[n].replace('"', '""') + '"' for n in names) + "\n"


class Server:
    def __init__(self, exe, folder):
        self.proc = subprocess.Popen([exe, "serve", "--port", "0"], cwd=folder, stderr=subprocess.PIPE, text=True)
        for line in self.proc.stderr:
            m = re.search(r"listening on http://[^ ]+:(\d+)/", line)
            if m:
                self.port = int(m.group(1))
                return
        raise RuntimeError("the server did not start")

    def ask(self, method, path, body=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        c.request(method, path, body=body, headers={"Content-Type": "application/json"} if body else {})
        r = c.getresponse()
        data = r.read()
        c.close()
        if r.getheader("Content-Type", "").startswith("application/pdf"):
            data = b"%d bytes of PDF" % len(data)
        return f"{r.status} {data.decode(errors='replace')}"

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def outputs(exe):
    folder = tempfile.mkdtemp(prefix="brixo95-faces-")
    shutil.copy(os.path.join(DATA, "Stamm.dat"), folder)
    out = {}
    for k, case in enumerate(CASES):
        out[f"calc {k} {case}"] = cli(exe, folder, "calc", stdin=csv_of(case))
        out[f"calc jsonl {k}"] = cli(exe, folder, "calc", "--format", "jsonl", stdin=csv_of(case))
    for income in INCOMES:
        out[f"income-tax {income}"] = cli(exe, folder, "income-tax", "--", income)
    for t in TABLES:
        out[f"table {t}"] = cli(exe, folder, "table", *t)
    with open(os.path.join(folder, "staff.csv"), "w") as f:
        f.write("heading,tax_class,gross_wage\n" + "x" * 48 + ",1,4000\nLohn\x01,1,4000\n5 \u20ac,1,4000\nok,9,4000\n")
    out["sheets headings"] = cli(exe, folder, "sheets", "staff.csv", "--prn", "out.prn")
    server = Server(exe, folder)
    try:
        for k, case in enumerate(CASES):
            out[f"api calc {k} {case}"] = server.ask("POST", "/api/v1/calc", json.dumps(case))
            out[f"api sheet {k}"] = server.ask("POST", "/api/v1/sheet", json.dumps(case))
        out["api calc null"] = server.ask("POST", "/api/v1/calc", '{"tax_class": null, "gross_wage": "4000"}')
        out["api calc array"] = server.ask("POST", "/api/v1/calc", json.dumps(CASES))
        out["api calc twice"] = server.ask("POST", "/api/v1/calc", '{"tax_class": 1, "tax_class": 2, "gross_wage": 1}')
        for contribution, liable in PENSION:
            body = {"tax_class": "1", "gross_wage": "4000"}
            if contribution is not None:
                body["direct_insurance_contribution"] = contribution
            if liable is not None:
                body["direct_insurance_liable"] = liable
            out[f"api pension {contribution} {liable}"] = server.ask("POST", "/api/v1/pension", json.dumps(body))
        out["api pension null"] = server.ask("POST", "/api/v1/pension",
                                             '{"tax_class": "1", "gross_wage": "4000", "direct_insurance_contribution": null}')
        out["api pension net to gross"] = server.ask(
            "POST", "/api/v1/pension", '{"direction": "1", "tax_class": "1", "gross_wage": "2000", "direct_insurance_contribution": "100"}')
        for income in INCOMES:
            out[f"api income-tax {income}"] = server.ask("GET", "/api/v1/income-tax?income=" + income)
        for t in TABLES:
            out[f"api table {t}"] = server.ask("GET", "/api/v1/table?table=%s&from=%s&to=%s" % t)
        for path in ["/", "/app.js", "/style.css"]:
            out[f"asset {path}"] = server.ask("GET", path)
    finally:
        server.stop()
    shutil.rmtree(folder)
    return out


def main():
    old, new = outputs(os.path.abspath(sys.argv[1])), outputs(os.path.abspath(sys.argv[2]))
    differ = [k for k in old if old[k] != new.get(k)]
    for k in differ:
        print(f"=== {k}\n--- before\n{old[k]}\n--- after\n{new[k]}\n")
    print(f"{len(old)} outputs compared, {len(differ)} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

"""The shared case tables of tests/data/cases/ (see its README.md) through the API: the payroll
cases as JSON, the CSV dialects as a text/csv body, the settings files as serve's --stamm."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

from server import running

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "data" / "cases"))
from case_tables import cases, inputs_of, numbers_of, unescaped, wage_tax_cases  # noqa: E402

NOT_FIGURES = {"case", "inputs", "working", "code"}


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


@pytest.mark.parametrize("case", cases("payroll_cases.csv"), ids=lambda c: c["case"])
def test_payroll_cases(srv, case):
    inputs = inputs_of(case["inputs"])
    status, _, body = srv.request("POST", "/api/v1/calc?euro=1", json.dumps(inputs).encode(),
                                  {"Content-Type": "application/json"})
    answer = json.loads(body)
    assert status == (400 if case["error"] else 200), body
    for name, expected in case.items():
        if name in NOT_FIGURES or not expected:
            continue
        got = answer[name]
        assert (str(got) if name == "trials" else got) == expected, (name, case["working"])


def test_employer_shares(srv):
    table = cases("employer_shares.csv")
    status, _, body = srv.request("POST", "/api/v1/calc?employer=1", json.dumps([inputs_of(c["inputs"]) for c in table]),
                                  {"Content-Type": "application/json"})
    assert status == 200, body
    for case, answer in zip(table, json.loads(body), strict=True):
        for name, expected in case.items():
            if name not in NOT_FIGURES:
                assert answer[name] == expected, (case["case"], name, case["working"])


@pytest.mark.parametrize("inputs,shown,working", wage_tax_cases())
def test_wage_tax_rows(srv, inputs, shown, working):
    status, _, body = srv.request("POST", "/api/v1/calc", json.dumps(inputs).encode(), {"Content-Type": "application/json"})
    assert status == 200, body
    assert json.loads(body)["wage_tax"] == shown, working


@pytest.mark.parametrize("case", [c for c in cases("tariff.csv") if c["tariff_class"] in ("1", "3")],
                         ids=lambda c: f"{c['income']} class {c['tariff_class']}")
def test_tariff_rows(srv, case):
    splitting = "1" if case["tariff_class"] == "3" else "0"
    status, _, body = srv.request("GET", f"/api/v1/income-tax?income={case['income']}&splitting={splitting}")
    assert status == 200, body
    assert json.loads(body)["tax"] == case["tax"] + ".00", case["working"]


@pytest.mark.parametrize("case", [c for c in cases("csv_dialects.csv") if not c["options"]], ids=lambda c: c["case"])
def test_csv_dialects(srv, case):
    status, _, body = srv.request("POST", "/api/v1/calc", unescaped(case["input"]), {"Content-Type": "text/csv"})
    assert status == 200, body
    first = unescaped(case["first_line"])
    assert body[body.index(b"\n") + 1:].startswith(first), case["working"]


@pytest.mark.parametrize("case", cases("settings_files.csv"), ids=lambda c: c["case"])
def test_settings_files(tmp_path, case):
    path = tmp_path / "settings.dat"
    path.write_bytes(unescaped(case["file"]))
    if case["numbers"] == "damaged":
        r = subprocess.run([os.environ["BRIXO95"], "serve", "--port", "0", "--stamm", str(path)], cwd=tmp_path,
                           capture_output=True, text=True, timeout=30)
        assert r.returncode == 2
        assert "damaged" in r.stderr
        return
    with running("--stamm", str(path)) as s:
        status, _, body = s.request("GET", "/api/v1/settings")
    assert status == 200
    answer = json.loads(body)
    assert "|".join(f["fund_name"] for f in answer["funds"]) == unescaped(case["fund_names"]).decode()
    for name, value in numbers_of(case["numbers"]):
        got = answer["funds"][int(name[-1]) - 1]["fund_rate"] if name.startswith("fund_rate_") else answer[name]
        assert float(got) == value, (name, case["working"])

# The shared case tables of tests/data/cases/ (see its README.md) through the module: the
# same figures, refusals and settings as the library and `brixo95 calc` give.
import csv
import pathlib
import re

import pytest

import brixo95

CASES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "cases"
NOT_FIGURES = {"case", "inputs", "working", "error"}


def cases(name):
    with open(CASES / name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def unescaped(s):
    r"""The tables' escapes: \r \n \t, \q for a quote, \\, \xHH, and {N*X} for N times X, as bytes."""
    s = re.sub(r"\{(\d+)\*([^}]*)\}", lambda m: m.group(2) * int(m.group(1)), s)
    out, i = bytearray(), 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            c = s[i + 1]
            if c == "x":
                out.append(int(s[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"r": b"\r", "n": b"\n", "t": b"\t", "q": b'"'}.get(c, c.encode())
            i += 2
        else:
            out += s[i].encode()
            i += 1
    return bytes(out)


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


@pytest.mark.parametrize("case", cases("payroll_cases.csv"), ids=lambda c: c["case"])
def test_payroll_cases(settings, case):
    inputs = dict(pair.split("=", 1) for pair in case["inputs"].split())
    if case["error"]:
        with pytest.raises(ValueError) as refused:
            brixo95.calculate(settings, **inputs)
        assert str(refused.value) == case["error"]
        return
    got = brixo95.calculate(settings, **inputs)
    for name, expected in case.items():
        if name in NOT_FIGURES or name.endswith("_eur") or not expected:
            continue
        assert str(got[name]) == expected, (name, case["working"])


@pytest.mark.parametrize("case", cases("settings_files.csv"), ids=lambda c: c["case"])
def test_settings_files(tmp_path, case):
    path = tmp_path / "Stamm.dat"
    path.write_bytes(unescaped(case["file"]))
    if case["numbers"] == "damaged":
        with pytest.raises(ValueError, match="damaged"):
            brixo95.read_settings(str(path))
        return
    s = brixo95.read_settings(str(path))
    assert "|".join(s["fund_name"]) == unescaped(case["fund_names"]).decode()
    for pair in case["numbers"].split():
        name, value = pair.split("=")
        got = s["fund_rate"][int(name[-1]) - 1] if name.startswith("fund_rate_") else s[name]
        assert float(got) == float(value), (name, case["working"])

# The shared case tables of tests/data/cases/ (see its README.md) through the module: the
# same figures, refusals and settings as the library and `brixo95 calc` give.
import pathlib
import sys

import pytest

import brixo95

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "cases"))
from case_tables import cases, inputs_of, numbers_of, unescaped, wage_tax_cases  # noqa: E402

NOT_FIGURES = {"case", "inputs", "working", "error", "code"}


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


@pytest.mark.parametrize("case", cases("payroll_cases.csv"), ids=lambda c: c["case"])
def test_payroll_cases(settings, case):
    inputs = inputs_of(case["inputs"])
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


@pytest.mark.parametrize("case", cases("employer_shares.csv"), ids=lambda c: c["case"])
def test_employer_shares(settings, case):
    inputs = inputs_of(case["inputs"])
    got = brixo95.calculate(settings, employer=True, **inputs)
    batch = brixo95.calculate_batch(settings, [inputs], employer=True)
    for name, expected in case.items():
        if name in NOT_FIGURES:
            continue
        assert str(got[name]) == expected, (name, case["working"])
        assert batch[name][0] == int(got[name] * 100), name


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
    for name, value in numbers_of(case["numbers"]):
        got = s["fund_rate"][int(name[-1]) - 1] if name.startswith("fund_rate_") else s[name]
        assert float(got) == value, (name, case["working"])


@pytest.mark.parametrize("case", [c for c in cases("tariff.csv") if c["tariff_class"] in ("1", "3")],
                         ids=lambda c: f"{c['income']} class {c['tariff_class']}")
def test_tariff_rows(case):
    assert brixo95.income_tax(case["income"], case["tariff_class"] == "3") == int(case["tax"]), case["working"]


@pytest.mark.parametrize("inputs,shown,working", wage_tax_cases())
def test_wage_tax_rows(settings, inputs, shown, working):
    assert str(brixo95.calculate(settings, **inputs)["wage_tax"]) == shown, working

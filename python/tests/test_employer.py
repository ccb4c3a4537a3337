"""The employer's figures in the module only when asked: employer=True adds them after the
amounts and changes nothing else (their values against the hand-worked table are in
test_cases.py); a flag that is no flag is refused."""
import pathlib
import sys

import pytest

import brixo95

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "cases"))
from case_tables import cases, inputs_of  # noqa: E402

EMPLOYER = ["employer_health_contribution", "employer_pension_contribution", "employer_unemployment_contribution",
            "employer_care_contribution", "employer_total_cost"]
TABLE = [inputs_of(c["inputs"]) for c in cases("employer_shares.csv")]


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


def test_calculate_adds_them_after_the_amounts_and_nothing_else(settings):
    for inputs in TABLE:
        for call in (brixo95.calculate, brixo95.calculate_raw):
            got = call(settings, employer=True, **inputs)
            keys = list(got)
            assert keys[keys.index("payout") + 1:keys.index("payout") + 6] == EMPLOYER
            assert {k: v for k, v in got.items() if k not in EMPLOYER} == call(settings, **inputs)


def test_calculate_batch_adds_their_columns_and_nothing_else(settings):
    for call in (brixo95.calculate_batch, brixo95.calculate_batch_raw):
        got = call(settings, TABLE, employer=True, errors="return")
        plain = call(settings, TABLE, errors="return")
        assert [k for k in got if k not in plain] == EMPLOYER
        assert {k: list(v) for k, v in got.items() if k not in EMPLOYER} == {k: list(v) for k, v in plain.items()}


@pytest.mark.parametrize("value", ["yes", "no", 2, None, 1.0])
def test_a_flag_that_is_no_flag_is_refused(settings, value):
    with pytest.raises(ValueError, match="^employer must be True or False"):
        brixo95.calculate(settings, employer=value, tax_class=1, gross_wage=4000)
    with pytest.raises(ValueError, match="^employer must be True or False"):
        brixo95.calculate_batch(settings, {"tax_class": [1], "gross_wage": [4000]}, employer=value)

"""The employer's shares and total cost in the module: the cases of
tests/data/employer_shares.csv (worked by hand at and above each ceiling) through
calculate(employer=True) and calculate_batch(employer=True); a flag that is no flag refused;
nothing added unasked."""
import csv
import os
from decimal import Decimal

import pytest

import brixo95

TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "employer_shares.csv")
EMPLOYER = ["employer_health_contribution", "employer_pension_contribution", "employer_unemployment_contribution",
            "employer_care_contribution", "employer_total_cost"]
INPUTS = ["direction", "pay_period_table", "period_count", "fund_choice", "pension_insured", "unemployment_insured",
          "care_insured", "tax_class", "gross_wage", "insurable_wage", "deduction_or_addition"]

with open(TABLE, newline="", encoding="utf-8") as f:
    ROWS = list(csv.DictReader(f))


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


def inputs_of(row):
    return {k: row[k] for k in INPUTS if row[k] != ""}


@pytest.mark.parametrize("row", ROWS, ids=lambda r: r["case"])
def test_calculate_gives_the_hand_worked_shares(settings, row):
    got = brixo95.calculate(settings, employer=True, **inputs_of(row))
    assert {k: got[k] for k in EMPLOYER} == {k: Decimal(row[k]) for k in EMPLOYER}
    # After the amounts and before the search's figures; the rest as without the flag.
    plain = brixo95.calculate(settings, **inputs_of(row))
    keys = list(got)
    assert keys[keys.index("payout") + 1:keys.index("payout") + 6] == EMPLOYER
    assert {k: v for k, v in got.items() if k not in EMPLOYER} == plain
    raw = brixo95.calculate_raw(settings, employer=True, **inputs_of(row))
    assert Decimal(raw["employer_total_cost"]).quantize(Decimal("0.01")) == Decimal(row["employer_total_cost"])


def test_calculate_batch_gives_them_in_pfennigs(settings):
    columns = {k: [row[k] or None for row in ROWS] for k in INPUTS}
    got = brixo95.calculate_batch(settings, columns, employer=True)
    for k in EMPLOYER:
        assert list(got[k]) == [int(Decimal(row[k]) * 100) for row in ROWS], k
    plain = brixo95.calculate_batch(settings, columns)
    assert not any(k in plain for k in EMPLOYER)
    assert {k: list(v) for k, v in got.items() if k not in EMPLOYER} == {k: list(v) for k, v in plain.items()}
    raw = brixo95.calculate_batch_raw(settings, [inputs_of(ROWS[0])], employer=True)
    assert list(raw["employer_total_cost"]) == [4790.0]


@pytest.mark.parametrize("value", ["yes", "no", 2, None, 1.0])
def test_a_flag_that_is_no_flag_is_refused(settings, value):
    with pytest.raises(ValueError, match="^employer must be True or False"):
        brixo95.calculate(settings, employer=value, tax_class=1, gross_wage=4000)
    with pytest.raises(ValueError, match="^employer must be True or False"):
        brixo95.calculate_batch(settings, {"tax_class": [1], "gross_wage": [4000]}, employer=value)

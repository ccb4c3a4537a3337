# The table of entered values that the net pay form and `brixo95 calc` are tested with
# (tests/data/input_rules.csv): the module accepts and refuses the same texts with calc's
# words.
import csv
import pathlib

import pytest

import brixo95

RULES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "input_rules.csv"


def input_rules():
    with open(RULES, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


@pytest.mark.parametrize("rule", input_rules(), ids=lambda r: f"{r['field']}={r['text']}")
def test_the_module_accepts_and_refuses_as_calc(settings, rule):
    inputs = {"tax_class": "1", "gross_wage": "4000"}
    if rule["context"]:
        name, text = rule["context"].split("=")
        inputs[name] = text
    inputs[rule["field"]] = rule["text"]
    if not rule["refusal"]:
        assert brixo95.calculate(settings, **inputs)["net_wage"]
        return
    with pytest.raises(ValueError) as refused:
        brixo95.calculate(settings, **inputs)
    assert str(refused.value) == f"{rule['field']}: {rule['refusal']}"

"""German numbers in the module: the table of spellings (tests/data/german_numbers.csv)
through calculate(german=True) and through texts read with the point as the decimal
separator; numbers keep their reading."""
import csv
import os
from decimal import Decimal

import pytest

import brixo95

TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "german_numbers.csv")


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


def spellings():
    with open(TABLE, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def is_value(outcome):
    return outcome[:1] == "-" or outcome[:1].isdigit()


@pytest.mark.parametrize("german", [True, False])
@pytest.mark.parametrize("row", spellings(), ids=lambda r: r["text"])
def test_each_spelling_is_read_or_refused_as_the_table_says(settings, row, german):
    outcome = row["german" if german else "point"]
    if is_value(outcome):
        got = brixo95.calculate(settings, german=german, tax_class=1, gross_wage=row["text"])
        assert got == brixo95.calculate(settings, tax_class=1, gross_wage=Decimal(outcome))
        batch = brixo95.calculate_batch(settings, {"tax_class": [1], "gross_wage": [row["text"]]}, german=german)
        assert batch["net_wage"][0] == int(got["net_wage"] * 100)
    else:
        with pytest.raises(ValueError, match='^gross_wage: "%s"' % row["text"].replace(".", r"\.")):
            brixo95.calculate(settings, german=german, tax_class=1, gross_wage=row["text"])
        batch = brixo95.calculate_batch(settings, [{"tax_class": 1, "gross_wage": row["text"]}],
                                        german=german, errors="return")
        assert batch["error"][0].startswith('gross_wage: "%s"' % row["text"])


@pytest.mark.parametrize("german", [True, False])
def test_numbers_keep_their_reading(settings, german):
    four = brixo95.calculate(settings, tax_class=1, gross_wage=4)
    for value in (Decimal("4.000"), 4.0, 4):
        assert brixo95.calculate(settings, german=german, tax_class=1, gross_wage=value) == four


def test_german_flags_take_ja_and_nein(settings):
    ja = brixo95.calculate(settings, german=True, tax_class=1, gross_wage="4.000,00", church_taxable="Ja")
    nein = brixo95.calculate(settings, german=True, tax_class=1, gross_wage="4.000,00", church_taxable="nein")
    assert ja == brixo95.calculate(settings, tax_class=1, gross_wage=4000, church_taxable=1)
    assert nein == brixo95.calculate(settings, tax_class=1, gross_wage=4000, church_taxable=0)
    with pytest.raises(ValueError, match="not a number"):
        brixo95.calculate(settings, tax_class=1, gross_wage=4000, church_taxable="ja")

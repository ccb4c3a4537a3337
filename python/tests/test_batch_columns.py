# calculate_batch by the kind of its columns (a frame's typed columns, their missing
# values, names given twice, keys a message must show whole), with errors="raise" and
# errors="return".
import pytest

import brixo95

pandas = pytest.importorskip("pandas")
numpy = pytest.importorskip("numpy")

PLAIN = {"tax_class": [1, 3], "gross_wage": [4000, 4000]}
NO_INPUT = "a\\x00b: is no input of a case (tax_class, gross_wage, ...)"
NOT_GIVEN = "tax_class: no value given (every case needs one)"
TWICE = "tax_class: is given as two columns"
DATES = "church_taxable: must be a column of numbers or their texts, not datetime64[ns]"
COMPLEX = "tax_class: must be a column of numbers or their texts, not complex128"


def frame(**columns):
    return pandas.DataFrame({**PLAIN, **columns})


def two_tax_classes():
    return pandas.DataFrame([[1, 3, 4000]], columns=["tax_class", "tax_class", "gross_wage"])


def nul_in_a_column_name():
    return {**PLAIN, "a\0b": [1, 1]}


def nul_in_a_case_key():
    return [{"tax_class": 1, "gross_wage": 4000, "a\0b": 1}]


def dates():
    return frame(church_taxable=pandas.to_datetime(["1995-01-01", "1995-02-01"]))


def booleans():
    return frame(church_taxable=[True, False], care_insured=pandas.array([False, None], dtype="boolean"))


def nullable_tax_class():
    return frame(tax_class=pandas.array([1, None], dtype="Int64"))


def complex_tax_class():
    return frame(tax_class=[1 + 0j, 3 + 1j])


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


def kind(value):
    if callable(value):
        return value.__name__
    if value in ("raise", "return"):
        return value
    return {str: "ValueError", list: "errors", dict: "computed"}[type(value)]


# The outcome: a ValueError's words (str), the error column (list; a refused case's
# amounts are 0), or the plain columns the cases compute as (dict).
@pytest.mark.parametrize("cases, errors, outcome", [
    (two_tax_classes, "raise", TWICE),
    (two_tax_classes, "return", TWICE),
    (nul_in_a_column_name, "raise", NO_INPUT),
    (nul_in_a_case_key, "return", [NO_INPUT]),
    (dates, "raise", DATES),
    (dates, "return", [DATES, DATES]),
    # numpy's bool and pandas' boolean alike; pd.NA is a value not given.
    (booleans, "raise", {**PLAIN, "church_taxable": [1, 0], "care_insured": [0, None]}),
    (booleans, "return", {**PLAIN, "church_taxable": [1, 0], "care_insured": [0, None]}),
    (nullable_tax_class, "raise", "case 1: " + NOT_GIVEN),
    (nullable_tax_class, "return", [None, NOT_GIVEN]),
    (complex_tax_class, "raise", COMPLEX),
    (complex_tax_class, "return", [COMPLEX, COMPLEX]),
], ids=kind)
def test_batch_reads_a_column_by_its_kind(settings, cases, errors, outcome):
    if isinstance(outcome, str):
        with pytest.raises(ValueError) as refused:
            brixo95.calculate_batch(settings, cases(), errors=errors)
        assert str(refused.value) == outcome
    elif isinstance(outcome, list):
        result = brixo95.calculate_batch(settings, cases(), errors=errors)
        assert result["error"] == outcome
        assert all(result["net_wage"][i] == 0 for i, error in enumerate(outcome) if error)
    else:
        assert brixo95.calculate_batch(settings, cases(), errors=errors) == \
            brixo95.calculate_batch(settings, outcome, errors=errors)


@pytest.mark.parametrize("inputs, message", [
    (dict(tax_class=pandas.NA), NOT_GIVEN),
    (dict(tax_class=numpy.complex128(1 + 2j)), "tax_class: must be a number or its text, not (1+2j)"),
    ({"a\0b": 1}, NO_INPUT),
    ({"\x1b]0;T\x07\x9b": 1}, "\\x1b]0;T\\x07\\x9b: is no input of a case (tax_class, gross_wage, ...)"),
    (dict(gross_wage="4\x000"), 'gross_wage: "4\\x000" is not a number'),
])
def test_calculate_refuses_as_a_column_does(settings, inputs, message):
    with pytest.raises(ValueError) as refused:
        brixo95.calculate(settings, **{"tax_class": 1, "gross_wage": 4000, **inputs})
    assert str(refused.value) == message

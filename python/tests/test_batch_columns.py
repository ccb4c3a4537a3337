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


# A typed column (float64, float32, int64, int32, uint8) is read straight from its buffer;
# what it gives must be what the same numbers give as Python numbers in a list, which are
# read from their texts as calc reads its cells: the same figures, the same refusals in the
# same words. Every input is tried with the table of entered values that calc is tested
# with (tests/data/input_rules.csv) and with random values of every size and number of
# places, besides NaN, the infinities, -0 and the field's edges.
def numbers_of_the_rules_table():
    from test_input_rules import input_rules
    numbers = {}
    for rule in input_rules():
        try:
            numbers.setdefault(rule["field"], []).append(float(rule["text"]))
        except ValueError:
            pass
    return numbers


def awkward_doubles(rng, count):
    scale = 10.0 ** rng.integers(-12, 12, count)
    places = rng.integers(0, 12, count)
    values = numpy.array([round(v, int(p)) for v, p in zip(rng.normal(0, 1, count) * scale, places)])
    edges = [numpy.nan, numpy.inf, -numpy.inf, 0.0, -0.0, 5e-324, 1e300, -1e300, 0.1 + 0.2, 1e7, 1e7 - 0.5,
             9999999.99, 999999.999, 99999.9999, -999999.5, 20000000, 20000000.01, 12, 12.5, 11.75, 0.5, -0.5,
             1.0, 2.0, 4.0, 6.0, 7.0, 1e-5, 123456.7, 1234567.8, 1234567.0, 2 ** 53, 2 ** 53 + 2]
    return numpy.concatenate([values, edges, rng.integers(-20, 20, count) / 4])


def awkward_wholes(rng, count):
    big = numpy.iinfo(numpy.int64)
    edges = [0, 1, -1, 6, 7, 12, 13, 10 ** 7 - 1, 10 ** 7, -10 ** 6, 20000000, 20000001, big.max, big.min,
             2 ** 53 + 1, -(2 ** 53) - 1]
    return numpy.concatenate([rng.integers(-10, 10, count), rng.integers(-10 ** 9, 10 ** 9, count), edges])


INPUTS = ["direction", "pay_period_table", "period_count", "table_kind", "fund_choice", "pension_insured",
          "unemployment_insured", "care_insured", "church_taxable", "age_relief", "tax_class", "child_allowances",
          "tax_free_allowance", "pension_payments", "gross_wage", "taxable_wage", "insurable_wage",
          "deduction_or_addition"]


@pytest.mark.parametrize("field", INPUTS)
def test_a_typed_column_reads_as_its_numbers_in_a_list(settings, field):
    rng = numpy.random.default_rng(sum(map(ord, field)))
    doubles = numpy.concatenate([awkward_doubles(rng, 400), numbers_of_the_rules_table().get(field, [])])
    wholes = awkward_wholes(rng, 200)
    # Day tables, so that period_count counts; net to gross once in a while.
    context = {"pay_period_table": 2} if field == "period_count" else {}
    for array, as_python in [
        (doubles, float),
        (doubles.astype(numpy.float32), float),
        (wholes, int),
        (numpy.clip(wholes, -2 ** 31, 2 ** 31 - 1).astype(numpy.int32), int),
        (numpy.clip(wholes, 0, 255).astype(numpy.uint8), int),
    ]:
        n = len(array)
        base = {"tax_class": numpy.full(n, 1, numpy.int64), "gross_wage": numpy.full(n, 4000.0)}
        base.update({name: numpy.full(n, value) for name, value in context.items()})
        typed = {**base, field: array}
        listed = {name: [as_python(v) for v in values] for name, values in typed.items()}
        assert brixo95.calculate_batch(settings, typed, errors="return") == \
            brixo95.calculate_batch(settings, listed, errors="return")
        assert brixo95.calculate_batch(settings, pandas.DataFrame(typed), errors="return") == \
            brixo95.calculate_batch(settings, listed, errors="return")


def test_a_typed_column_raises_as_a_list_does(settings):
    typed = {"tax_class": numpy.array([1, 3, 9]), "gross_wage": numpy.array([4000.0, 123.456789012, 1.0])}
    listed = {name: list(values.tolist()) for name, values in typed.items()}
    messages = []
    for cases in (typed, listed):
        with pytest.raises(ValueError) as refused:
            brixo95.calculate_batch(settings, cases)
        messages.append(str(refused.value))
    assert messages[0] == messages[1] == \
        'case 1: gross_wage: "123.456789012" is longer than the form\'s field of 11 characters ' \
        "(round the number to fit the field)"

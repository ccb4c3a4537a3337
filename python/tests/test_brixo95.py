# The Python module against the published 1995 figures and the form's accepted values.
import csv
import io
import os
import pathlib
import math
import random
import re
import json
import subprocess
from array import array
from collections.abc import Mapping
from decimal import Decimal

import pytest

import brixo95

D = Decimal


@pytest.fixture(scope="session")
def settings(stamm):
    return brixo95.read_settings(stamm)


def test_read_settings_gives_the_shipped_record(settings):
    assert settings["fund_name"] == ["AOK", "BKK", "IKK", "DAK", "BEK"]
    assert settings["fund_rate"] == [13.4, 12.8, 13.2, 13.6, 13.5]
    assert (settings["care_rate"], settings["church_tax_rate"], settings["flat_church_tax_rate"]) == (1, 9, 7)
    assert (settings["chamber_rate"], settings["chamber_threshold"], settings["chamber_max"]) == (0.15, 1000, 20)


@pytest.mark.parametrize("content, error", [
    (b'"AOK",13.4,"BKK",12.8\r\n', ValueError),            # too few values
    (b'"AOK,13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n', ValueError),
    (b'"AOK",x,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n', ValueError),
])
def test_read_settings_refuses_a_damaged_file(tmp_path, content, error):
    path = tmp_path / "Stamm.dat"
    path.write_bytes(content)
    with pytest.raises(error, match="damaged"):
        brixo95.read_settings(str(path))


def test_read_settings_of_no_file_or_a_folder(tmp_path):
    with pytest.raises(FileNotFoundError):
        brixo95.read_settings(str(tmp_path / "Stamm.dat"))
    with pytest.raises(ValueError, match="damaged settings file .* or not a regular file"):
        brixo95.read_settings(str(tmp_path))


def test_read_settings_takes_a_path_as_open_does(stamm, settings):
    assert brixo95.read_settings(os.fsencode(stamm)) == settings
    assert brixo95.read_settings(pathlib.Path(stamm)) == settings
    with pytest.raises(ValueError, match="embedded null byte"):
        brixo95.read_settings(stamm + "\0junk")
    with pytest.raises(ValueError, match="embedded null byte"):
        brixo95.read_settings(os.fsencode(stamm) + b"\0")
    with pytest.raises(TypeError):
        brixo95.read_settings(3)


def test_read_settings_keeps_a_fund_name_with_a_typed_blank(tmp_path):
    # The name field stores a typed blank as byte 255.
    path = tmp_path / "Stamm.dat"
    path.write_bytes(b'"A\xffB",13.4,"",0,"",0,"",0,"",0,1\r\n9,7,.15,1000,20,1,0\r\n')
    names = brixo95.read_settings(str(path))["fund_name"]
    assert names == ["A\u00a0B", "", "", "", ""]


MONTHLY_4000 = dict(tax_class=1, gross_wage=4000)


@pytest.mark.parametrize("inputs, expected", [
    (MONTHLY_4000, dict(wage_tax="720.50", solidarity_surcharge="54.03", church_tax="64.84",
                        health_contribution="268.00", pension_contribution="372.00",
                        unemployment_contribution="130.00", care_contribution="20.00",
                        chamber_contribution="6.00", net_wage="2364.63", payout="2364.63")),
    (dict(MONTHLY_4000, deduction_or_addition=-200), dict(net_wage="2364.63", payout="2164.63")),
    (dict(MONTHLY_4000, church_taxable=0), dict(church_tax="0.00", net_wage="2429.47")),
    # Daily table, 5 days: the insurance ceilings of five days do not bite.
    (dict(pay_period_table=2, period_count=5, tax_class=1, gross_wage=750),
     dict(pension_contribution="69.75", unemployment_contribution="24.38")),
])
def test_calculate_gives_the_sheet_amounts(settings, inputs, expected):
    result = brixo95.calculate(settings, **inputs)
    for name, amount in expected.items():
        assert result[name] == D(amount), name
        assert str(result[name]) == amount, name
    assert "found_gross" not in result


def test_calculate_raw_gives_the_doubles_behind_the_sheet(settings):
    raw = brixo95.calculate_raw(settings, **MONTHLY_4000)
    # The chamber contribution is stored a trifle above 6.00, so the net wage lies below.
    assert 6.0 < raw["chamber_contribution"] < 6.000001
    assert 2364.629999 < raw["net_wage"] < 2364.63
    assert raw["wage_tax"] == 720.5


def test_net_to_gross(settings):
    result = brixo95.calculate(settings, direction=1, tax_class=1, gross_wage=2000)
    assert result["found_gross"] == D("3236.20")
    assert result["trials"] == 20
    assert result["net_wage"] == D("2000.00")


def test_a_search_without_a_match_is_refused_with_its_trials(settings):
    with pytest.raises(ValueError) as single:
        brixo95.calculate(settings, direction="1", tax_class=1, gross_wage=-100)
    assert re.match(r"gross_wage: no gross wage gives the net wage -100.00 \(the search gave up after [1-9]\d* trials\)$",
                    str(single.value))
    with pytest.raises(ValueError) as batch:
        brixo95.calculate_batch(settings, {"direction": [0, 1], "tax_class": [1, 1], "gross_wage": [100, -100]})
    assert str(batch.value) == "case 1: " + str(single.value)


ROUND = " (round the number to fit the field)"


def cell_text(value):
    """The text calc finds in a cell for a value the module gets as it is."""
    if value is None:
        return ""
    if isinstance(value, float) and math.isfinite(value):
        # The shortest decimal that reads back to the float, without an exponent.
        text = format(Decimal(repr(value)), "f")
        return text.rstrip("0").rstrip(".") if "." in text else text
    return str(value).lower() if isinstance(value, float) else str(value)


# One value per case, given to the module as it is and to calc as its cell's text, in a
# case of class I with 4000 DM.
VALUES = [
    ("tax_class", 7), ("tax_class", "7"), ("tax_class", ""), ("tax_class", None), ("tax_class", " 3 "),
    ("tax_class", 3.0), ("tax_class", Decimal("3")), ("pay_period_table", 5), ("period_count", 0),
    ("child_allowances", 0.25), ("child_allowances", 12.5), ("child_allowances", "1,5"), ("child_allowances", -12),
    ("taxable_wage", 20000000.01), ("gross_wage", 10000000), ("gross_wage", "4000,50"),
    ("gross_wage", Decimal("4000.50")), ("gross_wage", 1234567.891), ("gross_wage", 0.1 + 0.2),
    ("gross_wage", 1e16), ("gross_wage", float("nan")), ("gross_wage", "abc"), ("gross_wage", "1e3"),
    ("gross_wage", "-"), ("gross_wage", "4.000.00"), ("gross_wage", "40-00"), ("gross_wage", ""),
    ("deduction_or_addition", -1000000), ("deduction_or_addition", -200), ("pension_insured", 2),
    ("direction", 2), ("direction", "1"), ("direction", "x"), ("gross_wage", "4.000"), ("gross_wage", Decimal("4.000")),
]


def test_the_module_takes_and_refuses_what_calc_does(settings, calc):
    cases = [{"tax_class": 1, "gross_wage": 4000, name: value} for name, value in VALUES]
    rows = calc([{name: cell_text(value) for name, value in case.items()} for case in cases])
    for (_, value), case, row in zip(VALUES, cases, rows):
        try:
            result = brixo95.calculate(settings, **case)
        except ValueError as refused:
            assert row["error"], (case, str(refused))
            assert str(refused).replace(ROUND, "") == row["error"], case
        else:
            if "is ambiguous" in row["error"] and not isinstance(value, str):
                continue  # a number's text is read as the form reads it, "4.000" as 4
            assert not row["error"], (case, row["error"])
            assert {name: str(amount) for name, amount in result.items()} == \
                {name: row[name] for name in result}, case


def test_a_number_too_long_for_its_field_is_to_be_rounded(settings):
    with pytest.raises(ValueError) as refused:
        brixo95.calculate(settings, tax_class=1, gross_wage=0.1 + 0.2)
    assert '"0.30000000000000004" is longer than the form\'s field of 11 characters' + ROUND in str(refused.value)
    assert brixo95.calculate(settings, tax_class=1, gross_wage=round(0.1 + 0.2, 2)) == \
        brixo95.calculate(settings, tax_class=1, gross_wage="0.3")


@pytest.mark.parametrize("inputs, message", [
    (dict(gross_wage=True), "gross_wage: must be a number or its text, not True"),
    (dict(gross_wage=b"4000"), "gross_wage: must be a number or its text"),
    (dict(gross_wage=[4000]), "gross_wage: must be a number or its text"),
    (dict(wage=4000), "wage: is no input of a case (tax_class, gross_wage, ...)"),
    (dict(gross_wage=4000), "tax_class: no value given (every case needs one)"),
])
def test_values_only_python_can_give(settings, inputs, message):
    with pytest.raises(ValueError) as refused:
        brixo95.calculate(settings, **(inputs if "tax_class" in message else {"tax_class": 1, **inputs}))
    assert str(refused.value) == message


@pytest.mark.parametrize("changes, message", [
    (dict(fund_rate="13.4"), "fund_rate: must be a list of 5 entries"),
    (dict(fund_rate=[13.4] * 4), "fund_rate: must be a list of 5 entries, not 4"),
    (dict(fund_rate=[13.4, "x", 1, 1, 1]), "fund_rate[1]: must be a number"),
    (dict(fund_rate=[13.4, float("nan"), 1, 1, 1]), "fund_rate[1]: must be a finite number"),
    (dict(fund_rate=[1e308] * 5), "fund_rate[0]: 1E+308 does not fit the settings field ###.##"),
    (dict(chamber_max=10.0 ** 300), "chamber_max: 1E+300 does not fit the settings field ######.##"),
    (dict(chamber_threshold=1000000), "chamber_threshold: 1000000 does not fit the settings field ######.##"),
    (dict(printer_type=100), "printer_type: 100 does not fit the settings field ##"),
    (dict(monitor_type=-10), "monitor_type: -10 does not fit the settings field ##"),
    (dict(care_rate=float("inf")), "care_rate: must be a finite number"),
    (dict(fund_name=['A"B', "", "", "", ""]), "fund_name[0]: cannot be kept in Stamm.dat"),
    (dict(fund_name=["", "x" * 256, "", "", ""]), "fund_name[1]: cannot be kept in Stamm.dat"),
    (dict(fund_name=["\u20ac", "", "", "", ""]), "fund_name[0]: has a character outside code page 437"),
    (dict(care=1), "care: is not a setting"),
])
def test_refused_settings(settings, changes, message):
    with pytest.raises(ValueError) as refused:
        brixo95.calculate(dict(settings, **changes), gross_wage=1)
    assert str(refused.value).startswith(message)


def test_the_settings_keys_and_values_follow_stamm_dat(settings, stamm):
    # Fund by fund its name and rate, then the other numbers: the file's values in its order.
    d = dict(settings)
    assert list(d) == ["fund_name", "fund_rate", *SHIPPED_NUMBERS]
    in_order = [v for fund in zip(d["fund_name"], d["fund_rate"]) for v in fund] + [d[k] for k in SHIPPED_NUMBERS]
    with open(stamm, encoding="cp437", newline="") as f:
        values = f.read().replace("\r\n", ",").rstrip(",").split(",")
    assert [v.strip('"') if isinstance(w, str) else float(v) for v, w in zip(values, in_order)] == in_order


def test_the_result_keys_are_calcs_result_columns_in_their_order(settings, calc):
    for case in (dict(tax_class=1, gross_wage=4000), dict(direction=1, tax_class=1, gross_wage=2500)):
        row = calc([{k: str(v) for k, v in case.items()}])[0]
        columns = [k for k in row if k not in case and k != "error"]
        assert list(brixo95.calculate(settings, **case)) == columns
    # A batch has the search's columns always.
    assert list(brixo95.calculate_batch(settings, [case])) == columns


def test_every_setting_must_be_given(settings):
    for key in settings:
        partial = {k: v for k, v in settings.items() if k != key}
        with pytest.raises(ValueError, match=f"^{key}: is missing from the settings"):
            brixo95.calculate(partial, gross_wage=1)


# The shipped file's numbers after its fund names, as text.
SHIPPED_NUMBERS = dict(care_rate="1", church_tax_rate="9", flat_church_tax_rate="7", chamber_rate=".15",
                       chamber_threshold="1000", chamber_max="20", printer_type="1", monitor_type="0")


def stamm_file(**numbers):
    t = {k: v.encode() for k, v in dict(SHIPPED_NUMBERS, **numbers).items()}
    return (b'"AOK",13.4,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,' + t.pop("care_rate") + b"\r\n" +
            b",".join(t.values()) + b"\r\n")


@pytest.mark.parametrize("key, text", [
    ("care_rate", "999.99"), ("care_rate", "999.995"), ("care_rate", "-99.99"), ("care_rate", "-100"),
    ("care_rate", "0.001"), ("care_rate", "1e308"), ("chamber_rate", "0.30000000000000004"),
    ("chamber_max", "999999.99"), ("chamber_max", "999999.995"), ("printer_type", "99"), ("printer_type", "-9.5"),
])
def test_a_settings_dict_is_refused_where_the_file_is_damaged(tmp_path, settings, key, text):
    path = tmp_path / "Stamm.dat"
    path.write_bytes(stamm_file(**{key: text}))
    values = dict(settings, **{key: float(text)})
    try:
        from_file = brixo95.read_settings(str(path))
    except ValueError:
        with pytest.raises(ValueError, match=f"^{key}: .* does not fit"):
            brixo95.calculate(values, gross_wage=1)
    else:
        # The dict's values count as the file holds them (16 significant digits).
        assert brixo95.calculate_raw(values, tax_class=1, gross_wage=4000) == \
            brixo95.calculate_raw(from_file, tax_class=1, gross_wage=4000)


def test_the_form_adjusts_accepted_values(settings):
    # A day count of 0 counts as 1; a negative Freibetrag counts as 0.
    one_day = dict(pay_period_table=2, tax_class=1, gross_wage=150)
    assert brixo95.calculate(settings, **one_day, period_count=0) == \
        brixo95.calculate(settings, **one_day, period_count=1)
    assert brixo95.calculate(settings, **MONTHLY_4000, tax_free_allowance=-100) == \
        brixo95.calculate(settings, **MONTHLY_4000)


@pytest.mark.parametrize("income, splitting, tax", [
    (10000, False, 836), (9990, False, 836), (20000, False, 2943), (120042, False, 40780),
    (20000, True, 1672), (100000, True, 22168), (-5, False, 0),
])
def test_income_tax(income, splitting, tax):
    assert brixo95.income_tax(income, splitting=splitting) == D(tax)


def varied_cases(count):
    rng = random.Random(1995)
    cases = []
    for _ in range(count):
        period = rng.choice([0, 1, 2, 3, 4])
        case = dict(
            direction=rng.choice([0, 0, 0, 1]), pay_period_table=period, tax_class=rng.randint(0, 6),
            table_kind=rng.randint(1, 4), fund_choice=rng.randint(0, 5), pension_insured=rng.randint(0, 1),
            unemployment_insured=rng.randint(0, 1), care_insured=rng.randint(0, 1),
            church_taxable=rng.randint(0, 1), age_relief=rng.randint(0, 1),
            child_allowances=rng.randint(0, 8) / 2, tax_free_allowance=rng.choice([0, 0, 120.5]),
            period_count=rng.randint(0, 7),
            gross_wage=round(rng.uniform(0, 12000 if period != 4 else 150000), 2))
        case["pension_payments"] = rng.choice([0, round(case["gross_wage"] / 3, 2)])
        if rng.random() < 0.5:
            case["taxable_wage"] = case["insurable_wage"] = case["gross_wage"]
        cases.append(case)
    return cases


def test_batch_equals_single_calls(settings):
    cases = varied_cases(300)
    singles = [brixo95.calculate(settings, **case) for case in cases]
    raw_singles = [brixo95.calculate_raw(settings, **case) for case in cases]
    by_rows = brixo95.calculate_batch(settings, cases)
    raw_rows = brixo95.calculate_batch_raw(settings, cases)
    for i, (single, raw_single) in enumerate(zip(singles, raw_singles)):
        for name, amount in single.items():
            if name == "trials":
                assert by_rows["trials"][i] == amount
            else:
                assert by_rows[name][i] == amount * 100, (i, name)
                assert raw_rows[name][i] == raw_single[name], (i, name)
        if "found_gross" not in single:
            assert by_rows["found_gross"][i] == 0 and by_rows["trials"][i] == 1


def test_batch_by_columns_equals_batch_by_rows(settings):
    # Half the cases take taxable and insurable wage from the gross wage, so give every
    # case all its columns.
    cases = [dict(c, taxable_wage=c["gross_wage"], insurable_wage=c["gross_wage"]) for c in varied_cases(200)]
    by_rows = brixo95.calculate_batch(settings, cases)
    lists = {name: [c[name] for c in cases] for name in cases[0]}
    doubles = {name: array("d", values) for name, values in lists.items()}
    assert brixo95.calculate_batch(settings, lists) == by_rows
    assert brixo95.calculate_batch(settings, doubles) == by_rows
    assert brixo95.calculate_batch(settings, {"gross_wage": []})["net_wage"] == array("q")


def test_batch_over_several_chunks_keeps_each_case_in_its_place(settings):
    # More cases than the batch reads and computes at a time, the last chunk short, with
    # refusals and searches (one finding no gross wage) among them: every row as the single
    # call gives it, a refused row with its words and amounts of 0.
    cases = [dict(c, taxable_wage=c["gross_wage"], insurable_wage=c["gross_wage"]) for c in varied_cases(1100)]
    for i in range(5, len(cases), 101):
        cases[i]["tax_class"] = 9
    cases[700].update(direction=1, gross_wage=-100)
    columns = {name: array("d", [c[name] for c in cases]) for name in cases[0]}
    result = brixo95.calculate_batch(settings, columns, errors="return")
    for i, case in enumerate(cases):
        try:
            single = brixo95.calculate(settings, **case)
        except ValueError as refused:
            assert result["error"][i] == str(refused), i
            assert result["net_wage"][i] == result["trials"][i] == 0, i
            continue
        assert result["error"][i] is None, i
        assert result["net_wage"][i] == single["net_wage"] * 100 and result["wage_tax"][i] == single["wage_tax"] * 100, i
        assert result["trials"][i] == single.get("trials", 1), i


@pytest.mark.parametrize("cases, message", [
    ({"tax_class": [1, 1, 9], "gross_wage": [1, 1, 1]}, 'case 2: tax_class: "9" is not accepted (0 to 6)'),
    ({"tax_class": array("d", [1, 9]), "gross_wage": [1, 1]}, 'case 1: tax_class: "9" is not accepted'),
    ([{"tax_class": 1, "gross_wage": 1}, {"tax_class": 1, "gross_wage": "a"}], 'case 1: gross_wage: "a" is not a number'),
    ([{"tax_class": 1, "gross_wage": 1}, {"tax_class": 1}], "case 1: gross_wage: no value given"),
    ({"tax_class": [1, 1], "gross_wage": [1]}, "gross_wage: has 1 values, the first column 2"),
    ({"tax_class": [1], "gross": [1]}, "gross: is no input of a case"),
    ({"direction": [0, 1], "gross_wage": [100, -100], "tax_class": [1, 1]}, "case 1: gross_wage: no gross wage"),
])
def test_batch_refusals_name_the_case(settings, cases, message):
    with pytest.raises(ValueError) as refused:
        brixo95.calculate_batch(settings, cases)
    assert str(refused.value).startswith(message)


def test_settings_object_is_read_once_and_reads_as_a_dict(stamm, settings):
    assert isinstance(settings, brixo95.Settings)
    as_dict = dict(settings)
    assert brixo95.Settings(as_dict) == settings == as_dict
    assert sorted(settings) == sorted(as_dict) and len(settings) == 10
    # A caller's change to a list it was given changes nothing in the settings.
    settings["fund_rate"][0] = 99
    assert settings["fund_rate"][0] == 13.4
    case = dict(tax_class=1, gross_wage=4000, fund_choice=2)
    assert brixo95.calculate(settings, **case) == brixo95.calculate(as_dict, **case) == \
        brixo95.calculate(brixo95.Settings(settings), **case)
    assert brixo95.calculate_batch(as_dict, [case]) == brixo95.calculate_batch(settings, [case])
    with pytest.raises(ValueError, match="^chamber_max: .* does not fit"):
        brixo95.Settings(dict(as_dict, chamber_max=1e7))


def test_the_calls_have_python_signatures_and_a_version():
    import inspect
    import pydoc
    assert re.fullmatch(r"\d+\.\d+\.\d+", brixo95.__version__)
    expected = {
        "read_settings": ["path"], "calculate": ["settings", "german", "employer", "inputs"],
        "calculate_raw": ["settings", "german", "employer", "inputs"],
        "calculate_batch": ["settings", "cases", "errors", "german", "employer"],
        "calculate_batch_raw": ["settings", "cases", "errors", "german", "employer"],
        "income_tax": ["income", "splitting"], "income_tax_details": ["income", "splitting"],
        "result_sheet": ["settings", "heading", "printer_bytes", "inputs"],
        "table_rows": ["settings", "table", "low", "high"],
    }
    for name, parameters in expected.items():
        call = getattr(brixo95, name)
        signature = inspect.signature(call)
        assert list(signature.parameters) == parameters, name
        assert all(p.annotation is not inspect.Parameter.empty for p in signature.parameters.values()), name
        assert call.__doc__ and name in brixo95.__all__
    assert ("calculate(settings: 'SettingsLike', /, *, german: 'bool' = False, employer: 'bool' = False, "
            "**inputs: 'Number')") in pydoc.render_doc(brixo95.calculate, renderer=pydoc.plaintext)


def test_batch_keeps_refused_cases_with_errors_return(settings, calc):
    cases = [dict(tax_class=1, gross_wage=4000), dict(tax_class=9, gross_wage=4000),
             dict(tax_class=1, gross_wage="x"), dict(direction=1, tax_class=1, gross_wage=-100),
             dict(direction=1, tax_class=3, gross_wage=2500)]
    rows = calc([{name: str(value) for name, value in case.items()} for case in cases])
    result = brixo95.calculate_batch(settings, cases, errors="return")
    assert result["error"] == [row["error"] or None for row in rows]
    for i, row in enumerate(rows):
        for name in ("wage_tax", "net_wage", "payout", "found_gross"):
            assert result[name][i] == (round(D(row[name]) * 100) if row[name] else 0), (i, name)
    assert brixo95.calculate_batch_raw(settings, cases, errors="return")["error"] == result["error"]
    with pytest.raises(ValueError, match="^case 1: tax_class"):
        brixo95.calculate_batch(settings, cases)
    with pytest.raises(ValueError, match="errors must be 'raise' or 'return'"):
        brixo95.calculate_batch(settings, cases, errors="ignore")


def test_batch_takes_a_data_frame_and_any_mapping_of_columns(settings):
    pandas = pytest.importorskip("pandas")
    cases = [dict(c, taxable_wage=c["gross_wage"], insurable_wage=c["gross_wage"]) for c in varied_cases(50)]
    expected = brixo95.calculate_batch(settings, cases)
    frame = pandas.DataFrame(cases)
    assert brixo95.calculate_batch(settings, frame) == expected

    class Columns(Mapping):
        def __init__(self, columns):
            self.columns = columns
        def __getitem__(self, name):
            return self.columns[name]
        def __iter__(self):
            return iter(self.columns)
        def __len__(self):
            return len(self.columns)
    assert brixo95.calculate_batch(settings, Columns({name: list(frame[name]) for name in frame})) == expected
    # A missing cell of a frame is NaN, which is no number.
    frame.loc[3, "tax_class"] = float("nan")
    refused = brixo95.calculate_batch(settings, frame, errors="return")["error"]
    assert refused[3] == 'tax_class: "nan" is not a number'
    assert refused.count(None) == 49


@pytest.mark.parametrize("splitting", [False, True])
def test_income_tax_details_as_the_command_line_gives_them(program, splitting):
    incomes = ["0", "5616", "9990.50", "50000", "120042", "1e12", "-5"]
    done = subprocess.run([program, "income-tax", *(["--splitting"] if splitting else []), *incomes],
                          capture_output=True, text=True)
    for income, row in zip(incomes, csv.DictReader(io.StringIO(done.stdout))):
        if row["error"]:
            with pytest.raises(ValueError) as refused:
                brixo95.income_tax_details(income, splitting=splitting)
            assert str(refused.value) == row["error"]
            continue
        details = brixo95.income_tax_details(income, splitting=splitting)
        assert details == {name: D(row[name]) for name in ("tax", "solidarity_surcharge", "rate")}, income
        assert brixo95.income_tax(float(income), splitting=splitting) == details["tax"]


@pytest.mark.parametrize("case", [dict(tax_class=1, gross_wage=4000),
                                  dict(tax_class=3, gross_wage="5000,50", child_allowances=1.5),
                                  dict(direction=1, tax_class=1, gross_wage=2000)])
def test_explain_gives_the_command_lines_proof(program, stamm, settings, case):
    proof = brixo95.explain(settings, **case)
    done = subprocess.run([program, "explain", "--stamm", stamm, "--format", "json",
                           *(f"{k}={v}" for k, v in case.items())], capture_output=True, text=True)
    expected = json.loads(done.stdout)
    assert proof["result"] == brixo95.calculate(settings, **case)
    assert [s["name"] for s in proof["steps"]] == [s["name"] for s in expected["steps"]]
    for got, want in zip(proof["steps"], expected["steps"]):
        assert got["value"] == D(want["value"])
        assert (got["label"], got["shown"], got["rule"], got["source"]["text"]) == \
            (want["label"], want["shown"], want["rule"], want["source"]["text"])
        assert [o["value"] for o in got["operands"]] == [D(o["value"]) for o in want["operands"]]
    last = {s["name"]: s["value"] for s in proof["steps"]}
    assert float(last["net_wage"]) == float(brixo95.calculate_raw(settings, **case)["net_wage"])


def test_explain_refuses_as_calculate_does(settings):
    with pytest.raises(ValueError, match="tax_class"):
        brixo95.explain(settings, tax_class=9, gross_wage=4000)
    # German numbers as calculate(german=True) reads them: "4.000" is 4000 there, ambiguous here.
    assert brixo95.explain(settings, german=True, tax_class=1, gross_wage="4.000,00") == \
        brixo95.explain(settings, tax_class=1, gross_wage=4000)
    with pytest.raises(ValueError, match="ambiguous"):
        brixo95.explain(settings, tax_class=1, gross_wage="4.000")

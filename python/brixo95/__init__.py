"""The German 1995 payroll calculation of BRIXO 95, exact to the pfennig.

Wage tax, solidarity surcharge, church tax, social insurance, Arbeitskammer and net wage
of a payroll case, as the 1995 program computes them; the yearly income tax by the
Grundtabelle or the Splittingtabelle.

    import brixo95
    settings = brixo95.read_settings("Stamm.dat")
    brixo95.calculate(settings, tax_class=1, gross_wage=4000)["net_wage"]   # Decimal('2364.63')

Amounts come as decimal.Decimal in DM, rounded as the printed result sheet rounds them
(the calls ending in _raw give the raw doubles of the calculation). A value the net pay
form would refuse raises ValueError naming the input and the rule.
"""
from __future__ import annotations

import os
from array import array
from collections.abc import Iterator, Mapping, Sequence
from decimal import Decimal
from typing import Any, Literal, Union

from . import _core

__version__: str = _core.__version__

__all__ = [
    "explain",
    "Settings", "read_settings", "calculate", "calculate_raw", "calculate_batch", "calculate_batch_raw",
    "result_sheet", "table_rows", "income_tax", "income_tax_details", "__version__",
]

#: A number as an input takes it.
Number = Union[int, float, Decimal, str]
#: A path as open() takes it.
StrPath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class Settings(Mapping[str, Any]):
    """The settings of Stamm.dat, checked once for many calls.

    A read-only mapping of fund_name and fund_rate (five each: the health insurance funds'
    names and total contribution rates in percent), care_rate, church_tax_rate,
    flat_church_tax_rate, chamber_rate (percent), chamber_threshold, chamber_max (DM),
    printer_type and monitor_type. Settings(values) takes a mapping with every one of these
    keys and refuses (ValueError naming the key) what Stamm.dat could not hold: a rate
    that does not fit ###.##, an amount that does not fit ######.##, a type wider than two
    characters, a name with a double quote or longer than 255 characters, a value that is
    not a finite number. The values count as the file holds them (16 significant digits).
    """

    __slots__ = ("_record", "_values")

    def __init__(self, values: Mapping[str, Any]) -> None:
        if isinstance(values, Settings):
            self._record: Any = values._record
        else:
            self._record = _core.Settings(values if isinstance(values, dict) else dict(values))
        self._values: dict[str, Any] = self._record.as_dict()

    @classmethod
    def _of(cls, record: Any) -> Settings:
        settings = cls.__new__(cls)
        settings._record = record
        settings._values = record.as_dict()
        return settings

    def __getitem__(self, key: str) -> Any:
        value = self._values[key]
        return list(value) if isinstance(value, list) else value

    def __iter__(self) -> Iterator[str]:
        return iter(self._values)

    def __len__(self) -> int:
        return len(self._values)

    def __repr__(self) -> str:
        return f"brixo95.Settings({self._values!r})"

    def __reduce__(self) -> tuple[Any, ...]:
        # By its values, checked again where it is unpickled (a Dask worker, say).
        return (Settings, (self._values,))


SettingsLike = Union[Settings, Mapping[str, Any]]


def _record(settings: SettingsLike) -> Any:
    if type(settings) is Settings:
        return settings._record
    if isinstance(settings, Settings) or not isinstance(settings, dict):
        return Settings(settings)._record
    return settings


def read_settings(path: StrPath) -> Settings:
    """The settings of a Stamm.dat file, read as the program reads it at start-up.

    The path is anything open() takes (str, bytes, os.PathLike). A missing file raises
    FileNotFoundError; a damaged one, or one that is not a regular file, ValueError.
    """
    return Settings._of(_core.read_settings(path))


def _employer(employer: object) -> bool:
    # A flag, never a text: "no" would count as true.
    if not (employer is True or employer is False or (type(employer) is int and employer in (0, 1))):
        raise ValueError(f"employer must be True or False, not {employer!r}")
    return bool(employer)


def calculate(settings: SettingsLike, /, *, german: bool = False, employer: bool = False,
              **inputs: Number) -> dict[str, Any]:
    """One payroll case from its inputs by name.

    direction is 0 (gross to net) or 1 (net to gross: gross_wage is the wanted net wage);
    the other inputs are pay_period_table, period_count, tax_class, table_kind,
    fund_choice, pension_insured, unemployment_insured, care_insured, church_taxable,
    age_relief, child_allowances, tax_free_allowance, pension_payments, gross_wage,
    taxable_wage, insurable_wage, deduction_or_addition. Every case needs tax_class and
    gross_wage. Another missing input takes the program's start value, a missing
    taxable_wage the gross_wage and a missing insurable_wage the taxable_wage, as Enter on
    the untouched fields of the form does.

    Each value is read as `brixo95 calc` reads its cell, as the form's field takes it: a
    text as it is ("4000,50" too; "4.000", a point and three places, is refused as
    ambiguous: write 4000 or 4.0), an int by its digits, a Decimal by its text, a float by
    the shortest decimal text that reads back to it (so 0.1 + 0.2 is
    0.30000000000000004, too long for most fields: round it first); None (or pandas'
    pd.NA) counts as not given. A bool, a complex number, a date or a time is refused.
    With german=True a text is read as German writes numbers (`brixo95 calc --excel`): the
    comma is the decimal separator, points group three digits ("4.000,00" is 4000; "4.5"
    is refused), and a 0-or-1 input takes "ja" and "nein"; numbers are read as before.

    Returns wage_tax, solidarity_surcharge, church_tax, health_contribution,
    pension_contribution, unemployment_contribution, care_contribution,
    chamber_contribution, net_wage and payout as decimal.Decimal in DM, rounded as the
    printed result sheet rounds them; employer=True adds after them the employer's shares
    employer_health_contribution, employer_pension_contribution,
    employer_unemployment_contribution, employer_care_contribution (each by the rule of
    the employee's share, none to the Arbeitskammer) and employer_total_cost (the gross
    wage, the one found net to gross, and those four shares), as `brixo95 calc --employer`;
    net to gross adds found_gross and trials. A value the net pay form refuses, or a
    search that finds no gross wage, raises ValueError with the words of calc's error
    column; so does an employer other than True or False.
    """
    return _core.calculate(_record(settings), inputs, german, _employer(employer))


def calculate_raw(settings: SettingsLike, /, *, german: bool = False, employer: bool = False,
                  **inputs: Number) -> dict[str, Any]:
    """As calculate(), with the raw doubles the calculation holds (not rounded)."""
    return _core.calculate_raw(_record(settings), inputs, german, _employer(employer))


Cases = Union[Mapping[str, Any], Sequence[Mapping[str, Any]]]
Errors = Literal["raise", "return"]


def explain(settings: SettingsLike, /, *, german: bool = False, **inputs: Number) -> dict[str, Any]:
    """The proof of one case (Rechenweg): its result and the steps that made it.

    Takes and refuses the inputs as calculate() does (german=True too). Returns {"result": ..., "steps":
    [...]}: result as calculate() gives it; each step a dict with group, name (stable,
    English), label (German), value (the double the calculation used, as the Decimal of
    the shortest text that reads back as it), shown (the text the proof displays), unit
    ("DM" or None), rule (German, with the numbers filled in), note, source (kind "law",
    "own" or "setting", name and German text) and operands (kind, name, value), in the
    order the calculation took them.
    """
    return _core.explain(_record(settings), inputs, german)


def _keep_errors(errors: str) -> bool:
    if errors not in ("raise", "return"):
        raise ValueError(f"errors must be 'raise' or 'return', not {errors!r}")
    return errors == "return"


def calculate_batch(settings: SettingsLike, cases: Cases, *, errors: Errors = "raise", german: bool = False,
                    employer: bool = False) -> dict[str, Any]:
    """Many cases at once.

    cases is a mapping of columns (input name -> a list, array('d') or other sequence of
    one value per case; a dict, a pandas DataFrame) or a list of dicts (one per case, as
    calculate() takes them). Each value is read as calculate() reads it, except in a typed
    column of booleans (numpy's bool, pandas' boolean), which is read as 0 and 1. A column
of doubles, floats or whole numbers in a buffer (array('d'), a numpy array, a DataFrame's
float64 or int64 column) is read straight from it, with the same outcome. A name
    given to two columns raises ValueError. Returns a dict of array('q') columns: each
    amount of calculate() in whole pfennigs, rounded as the result sheet rounds it, with
    found_gross (0 for gross to net) and trials. The columns are read whole before the
    first case is computed, so changing them meanwhile changes nothing.

    With errors="raise" a refused case raises ValueError naming the case by its index; with
    errors="return" every case is computed and the result has an error list besides: None
    for a computed case, the refusal for a refused one, whose amounts are then 0. A typed
    column of complex numbers, dates or times is refused whole: with errors="raise" a
    ValueError names it before any case is computed, with errors="return" every case
    carries its refusal. german=True reads texts as calculate(german=True) does;
    employer=True adds the employer's columns of calculate(employer=True) after the
    amounts.
    """
    return _core.calculate_batch(_record(settings), cases, _keep_errors(errors), german, _employer(employer))


def calculate_batch_raw(
    settings: SettingsLike, cases: Cases, *, errors: Errors = "raise", german: bool = False, employer: bool = False
) -> dict[str, Any]:
    """As calculate_batch(), with array('d') columns of the raw doubles in DM."""
    return _core.calculate_batch_raw(_record(settings), cases, _keep_errors(errors), german, _employer(employer))


def result_sheet(settings: SettingsLike, /, heading: str = "", *, printer_bytes: bool = False,
                 **inputs: Number) -> bytes:
    """The result sheet of one case as the result screen prints it with D: its PDF pages.

    The inputs are those of calculate(). heading is the print dialogue's Ueberschrift,
    taken as if typed into its field (at most 47 characters, code page 437 only). The
    sheet is printed for the settings' printer type; with printer_bytes=True the bytes that
    printer gets (as LPT1.PRN receives them) come back instead of the PDF.
    """
    return _core.result_sheet(_record(settings), heading, inputs, printer_bytes)


def table_rows(settings: SettingsLike, table: Number, low: Number, high: Number) -> list[dict[str, str]]:
    """The rows of a printed tax table, as `brixo95 table` gives them.

    table is 1 to 4 (allgemeine Monats-, Tages-, Wochen-, Jahreslohnsteuertabelle), 5 to 8
    (the besondere ones), 9 (Einkommensteuer Grundtabelle) or 10 (Splittingtabelle); low
    and high are the from and to amounts in DM (at most 9000000), the table ending with
    the first row at or above high. Each row is a dict of texts: for a wage tax table from,
    to (the bracket; to is the printed bound) and the 28 printed wage taxes class1_0,
    class3_0, class5_0, class6_0, class1_0.5 ... class4_3 (classes with child allowances
    0.5 to 3); for an income tax table from, to and tax (whole DM). A value the table
    dialogue refuses raises ValueError.
    """
    return _core.table_rows(_record(settings), table, low, high)


def income_tax(income: Number, splitting: bool = False) -> Decimal:
    """The yearly income tax in whole DM of a yearly taxable income in DM.

    By the Grundtabelle, or with splitting=True by the Splittingtabelle. The income is read
    as the income tax screen's field reads it (as calculate() reads its values); one the
    field cannot take raises ValueError.
    """
    return _core.income_tax(income, splitting)


def income_tax_details(income: Number, splitting: bool = False) -> dict[str, Decimal]:
    """The income tax of income_tax() with its Solidaritaetszuschlag and rate.

    A dict of tax, solidarity_surcharge (DM per year) and rate (both together in percent
    of the income), as decimal.Decimal with two decimals, as `brixo95 income-tax` gives them.
    """
    return _core.income_tax_details(income, splitting)

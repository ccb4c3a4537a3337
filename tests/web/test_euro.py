"""DM / €: the euro beside each figure of the result that `calc --euro` converts, as calc
converts it, through the module and through the server; off again, no euro shown."""
import pytest
from selenium.webdriver.support.ui import WebDriverWait

from test_page import browser, downloads, srv  # noqa: F401
from workbench import PATHS, calc_euro_row, de, opened, text_of, tool

RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]

CASES = [
    ({"tax_class": "1"}, {"gross_wage": "4000"}),
    # a payout below zero: converted away from zero, as calc does
    ({"tax_class": "3"}, {"gross_wage": "1.234,56", "deduction_or_addition": "-5000"}),
    ({"direction": "1", "tax_class": "4"}, {"gross_wage": "2364,63"}),
]


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("chosen,entered", CASES)
def test_euro_beside_each_result_as_calc_converts(browser, srv, path, chosen, entered):
    opened(browser, srv, path, chosen, entered)
    tool(browser, "euro-switch")
    row = calc_euro_row({**chosen, **entered})
    names = RESULTS + (["found_gross"] if chosen.get("direction") == "1" else [])
    shown = lambda: {n: text_of(browser, n + "_eur") for n in names}
    expected = {n: de(row[n + "_eur"]) + " €" for n in names}
    WebDriverWait(browser, 20).until(lambda d: shown() == expected, shown())
    assert text_of(browser, "payout") == de(row["payout"])  # the DM column stays as it was
    tool(browser, "euro-switch")
    WebDriverWait(browser, 20).until(lambda d: all(text_of(d, n + "_eur") == "" for n in names))

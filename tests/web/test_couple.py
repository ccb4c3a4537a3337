"""Steuerklassenwahl: a couple's wages in III/V, V/III and IV/IV, each spouse's taxes and
net against `brixo95 calc` with the class and the child allowances it uses (III all of
the couple's, IV each all of them at the half amount, V none), the couple's sums and the
higher net marked."""
import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from test_page import browser, downloads, srv  # noqa: F401
from workbench import PATHS, calc_row, de, opened, set_control, text_of, tool

COMBINATIONS = [("3", "5"), ("5", "3"), ("4", "4")]
NAMES = {"3": "III", "4": "IV", "5": "V"}
TAXES = ["wage_tax", "solidarity_surcharge", "church_tax"]
CONTRIBUTIONS = ["health_contribution", "pension_contribution", "unemployment_contribution", "care_contribution",
                 "chamber_contribution"]
# The yearly Kinderfreibetrag of one child allowance: 4104 DM, in class IV 2052 DM, in V none.
YEARLY = {"3": 4104, "4": 2052, "5": 0}


def control(browser, spouse, name):
    return browser.find_element(By.CSS_SELECTOR, f'#couple-inputs [form="couple-{spouse}"][name="{name}"]')


def cell(browser, row, k):
    return browser.find_element(By.CSS_SELECTOR, f'#couple-table tr[data-row="{row}"] td[data-combination="{k}"]').text


def pf(text):
    return round(float(text) * 100)


def amount(pfennig):
    return f"{pfennig // 100},{pfennig % 100:02d}"


COUPLES = [
    # the couple's child allowances, then each spouse's own inputs
    ("0", {"gross_wage": "5000"}, {"gross_wage": "2000"}),
    ("1,5", {"gross_wage": "4.200,00", "church_taxable": "0"}, {"gross_wage": "3900", "fund_choice": "3"}),
    ("2", {"gross_wage": "3000"}, {"gross_wage": "3000", "tax_free_allowance": "200"}),
]


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("children,first,second", COUPLES)
def test_three_combinations_against_calc(browser, srv, path, children, first, second):
    opened(browser, srv, path)
    tool(browser, "couple-open")
    Select(browser.find_element(By.ID, "couple-children")).select_by_value(children)
    for spouse, own in (("1", first), ("2", second)):
        for name, value in own.items():
            set_control(control(browser, spouse, name), value)
    nets = []
    expected = {}
    for k, pair in enumerate(COMBINATIONS):
        net = taxes = 0
        for spouse, (tax_class, own) in enumerate(zip(pair, (first, second)), start=1):
            used = "0" if tax_class == "5" else children
            row = calc_row({"tax_class": tax_class, "child_allowances": used, **own})
            assert row["error"] is None
            yearly = YEARLY[tax_class] * float(children.replace(",", "."))
            expected[f"class-{spouse}", k] = NAMES[tax_class]
            expected[f"children-{spouse}", k] = f"{used} ({amount(round(yearly * 100))} DM im Jahr)"
            for name in TAXES + ["net_wage"]:
                expected[f"{name}-{spouse}", k] = de(row[name])
            expected[f"contributions-{spouse}", k] = amount(sum(pf(row[n]) for n in CONTRIBUTIONS))
            net += pf(row["net_wage"])
            taxes += sum(pf(row[n]) for n in TAXES)
        expected["net", k] = amount(net)
        expected["taxes", k] = amount(taxes)
        nets.append(net)
    shown = lambda: {key: cell(browser, *key) for key in expected}
    WebDriverWait(browser, 20).until(lambda d: shown() == expected, shown())
    best = [k for k, n in enumerate(nets) if n == max(nets)]
    heads = browser.find_elements(By.CSS_SELECTOR, "#couple-table thead th[data-combination]")
    assert [k for k, h in enumerate(heads) if "höchster Nettolohn" in h.text] == best
    assert [k for k, h in enumerate(heads) if "better" in h.get_attribute("class")] == best
    assert text_of(browser, "couple-error") == ""


def test_the_page_says_the_wage_tax_is_a_prepayment_and_asks_for_both_wages(browser, srv):
    opened(browser, srv, PATHS[0])
    tool(browser, "couple-open")
    note = browser.find_element(By.CSS_SELECTOR, "#steuerklassen .note").text
    assert "Die Lohnsteuer ist eine Vorauszahlung" in note and "Einkommensteuer" in note
    set_control(control(browser, "2", "gross_wage"), "")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "couple-error") == "Bitte beide Bruttolöhne eingeben")
    assert cell(browser, "net", 0) == ""
    set_control(control(browser, "2", "gross_wage"), "4.5")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "couple-error").startswith('"4.5" ist keine Zahl'))

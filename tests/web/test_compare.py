"""Vergleichen: the net pay form's case as A beside changed copies, each column's figures
against `brixo95 calc`, the differences to A, the changed inputs marked, a refusal in its
own column, and A following the form."""
import shutil
import subprocess
import tempfile

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from server import BRIXO95, DATA
from test_offline import only_own_files
from test_offline import opened as opened_offline
from test_page import browser, downloads, srv  # noqa: F401
from workbench import IN_BROWSER, PATHS, calc_euro_row, calc_row, de, opened, set_control, text_of, tool, typed, wait_text

AMOUNTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]


def control(browser, letter, name):
    return browser.find_element(By.CSS_SELECTOR, f'#compare-table td[data-case="{letter}"] [name="{name}"]')


def figure(browser, letter, name, part="amount"):
    return browser.find_element(By.CSS_SELECTOR, f'#compare-table tr[data-result="{name}"] td[data-case="{letter}"] .{part}').text


def difference(b, a):
    pf = lambda t: round(float(t) * 100)
    d = pf(b) - pf(a)
    return ("+" if d > 0 else "-" if d < 0 else "") + f"{abs(d) // 100},{abs(d) % 100:02d}"


def changed_inputs(browser, letter):
    return [c.find_element(By.XPATH, "..").get_attribute("data-input")
            for c in browser.find_elements(By.CSS_SELECTOR, f'#compare-table tr.input td.changed[data-case="{letter}"]')]


A = {"tax_class": "1", "gross_wage": "4000"}
B_CHANGES = [
    # what B changes of A; the German spelling as typed
    {"tax_class": "3", "child_allowances": "1,5", "gross_wage": "5.000,50"},
    {"direction": "1", "gross_wage": "2364,63", "church_taxable": "0"},
    {"pay_period_table": "3", "period_count": "2", "gross_wage": "1800", "deduction_or_addition": "-100"},
]


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("changes", B_CHANGES)
def test_two_cases_show_calcs_figures_and_the_differences(browser, srv, path, changes):
    opened(browser, srv, path, {"tax_class": "1"}, {"gross_wage": "4000"})
    tool(browser, "compare-open")
    for name, value in changes.items():
        set_control(control(browser, "B", name), value)
    a, b = calc_row(A), calc_row({**A, **changes})
    names = AMOUNTS + (["found_gross"] if "direction" in changes else [])
    shown = lambda letter, ns: {n: figure(browser, letter, n) for n in ns}
    WebDriverWait(browser, 20).until(lambda d: shown("B", names) == {n: de(b[n]) for n in names}, shown("B", names))
    assert shown("A", AMOUNTS) == {n: de(a[n]) for n in AMOUNTS}
    assert {n: figure(browser, "B", n, "diff") for n in AMOUNTS} == {n: difference(b[n], a[n]) for n in AMOUNTS}
    assert sorted(changed_inputs(browser, "B")) == sorted(changes)
    found = browser.find_element(By.CSS_SELECTOR, '#compare-table tr[data-result="found_gross"]')
    assert found.is_displayed() == ("direction" in changes)


def test_up_to_four_cases_a_refusal_in_its_column_and_a_following_the_form(browser, srv):
    opened(browser, srv, PATHS[0])
    tool(browser, "compare-open")
    tool(browser, "compare-add")
    tool(browser, "compare-add")
    assert browser.find_element(By.ID, "compare-add").get_attribute("disabled") == "true"
    heads = [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#compare-table thead th")]
    assert heads == ["Fall", "A", "B", "C", "D"]
    set_control(control(browser, "C", "gross_wage"), "1,2,3")
    set_control(control(browser, "D", "tax_class"), "6")
    d = calc_row({"tax_class": "6", "gross_wage": "4000"})
    WebDriverWait(browser, 20).until(lambda dr: figure(dr, "D", "net_wage") == de(d["net_wage"]))
    wait_text(browser, '#compare-table tr.message td[data-case="C"]', "Nur 1 Komma kann eingegeben werden")
    assert figure(browser, "C", "net_wage") == "" and figure(browser, "C", "net_wage", "diff") == ""
    assert control(browser, "C", "gross_wage").get_attribute("aria-invalid") == "true"
    assert figure(browser, "B", "net_wage") == de(calc_row(A)["net_wage"])
    # A is the form's case: a change there moves A and every difference to it.
    typed(browser, "gross_wage", "3000")
    a = calc_row({"tax_class": "1", "gross_wage": "3000"})
    WebDriverWait(browser, 20).until(lambda dr: figure(dr, "A", "net_wage") == de(a["net_wage"]))
    b = calc_row(A)
    wait_text(browser, '#compare-table tr[data-result="net_wage"] td[data-case="B"] .diff',
              difference(b["net_wage"], a["net_wage"]))
    assert changed_inputs(browser, "B") == ["gross_wage"]
    assert changed_inputs(browser, "D") == ["tax_class", "gross_wage"]
    # Removing the last case keeps the others as they were.
    tool(browser, "compare-remove")
    assert [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#compare-table thead th")] == ["Fall", "A", "B", "C"]
    assert control(browser, "C", "gross_wage").get_attribute("value") == "1,2,3"
    assert text_of(browser, "error") == ""


def test_the_page_without_a_server_compares_too(browser):
    """The folder `brixo95 page` writes carries the workbench's files: offline, the comparison
    and its euro come from the page's own core, with no request and no policy error."""
    if not IN_BROWSER:
        pytest.skip("built without the WebAssembly module: no offline page")
    folder = tempfile.mkdtemp(prefix="brixo95-page-")
    subprocess.run([BRIXO95, "page", "-o", folder, "--stamm", DATA + "/Stamm.dat"], check=True, capture_output=True)
    opened_offline(browser, folder)
    typed(browser, "gross_wage", "4000")
    tool(browser, "euro-switch")
    tool(browser, "compare-open")
    set_control(control(browser, "B", "tax_class"), "3")
    b = calc_euro_row({"tax_class": "3", "gross_wage": "4000"})
    wait_text(browser, '#compare-table tr[data-result="net_wage"] td[data-case="B"] .amount',
              f'{de(b["net_wage"])} ({de(b["net_wage_eur"])} €)')
    only_own_files(browser, folder)
    shutil.rmtree(folder, ignore_errors=True)

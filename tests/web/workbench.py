"""What the tests of the page's workbench share: opening a feature from the tool bar, the
case columns' controls and figures, and the page computing through the server instead of
the module (as a build without the WebAssembly core does)."""
import csv
import io
import json

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import cli
from test_page import IN_BROWSER, calc_row, de, field, fresh, text_of, typed, wait_figures  # noqa: F401

# Through the module where the build has it, and through the API's array route always.
PATHS = ["module", "server"] if IN_BROWSER else ["server"]


def opened(browser, srv, path, chosen=None, entered=None):
    """The page with a case typed into the net pay form and its figures shown."""
    fresh(browser, srv)
    if path == "server":
        browser.execute_script("core = null")
    for name, value in (chosen or {}).items():
        Select(field(browser, name)).select_by_value(value)
    for name, value in (entered or {"gross_wage": "4000"}).items():
        typed(browser, name, value)
    wait_figures(browser)


def tool(browser, id_):
    browser.find_element(By.ID, id_).click()


def set_control(control, value):
    """A value into a control of a case column: a choice by its value, or typed text."""
    if control.tag_name == "select":
        Select(control).select_by_value(value)
    else:
        control.clear()
        control.send_keys(value)


def wait_text(browser, css, expected, timeout=20):
    WebDriverWait(browser, timeout).until(
        lambda d: d.find_element(By.CSS_SELECTOR, css).text == expected,
        f"{css} never showed {expected!r}")


def calc_euro_row(inputs):
    """calc --euro's row of the inputs, read as German numbers as the page reads them."""
    text = io.StringIO()
    w = csv.writer(text, lineterminator="\n")
    w.writerow(inputs.keys())
    w.writerow(inputs.values())
    code, out = cli("calc", "--format", "jsonl", "--decimal-comma", "--euro", stdin=text.getvalue().encode())
    return json.loads(out)

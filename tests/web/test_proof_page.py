"""The Rechenweg on the page, served and opened from file:// in headless Chromium: a figure
of the result column opens its steps (mouse and keyboard), as `brixo95 explain` gives them,
computed in the browser where the page has the module; the open proof follows the case;
"Drucken mit Rechenweg" prints the sheet with its Berechnungsnachweis pages."""
import base64
import json
import os
import re
import subprocess

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.print_page_options import PrintOptions
from selenium.webdriver.support.ui import WebDriverWait

from server import cli
from test_a11y import axe, violations  # noqa: F401
from test_offline import in_browser_only, only_own_files, opened, page  # noqa: F401
from test_page import (IN_BROWSER, browser, downloads, focused, fresh, requests_sent, srv,  # noqa: F401
                       text_of, typed, wait_download, wait_figures)


def explained(*inputs):
    code, out = cli("explain", "--format", "json", *inputs)
    assert code == 0
    return json.loads(out)["steps"]


def group_steps(steps, figure):
    group = [s for s in steps if s["name"] == figure][-1]["group"]
    return group, [s for s in steps if s["group"] == group]


def shown_steps(browser):
    """The steps the open Rechenweg shows, read at one moment."""
    return browser.execute_script(
        "return [...document.querySelectorAll('#proof-steps li')].map((li) => Object.fromEntries("
        "['label', 'value', 'rule', 'source'].map((k) => [k, li.querySelector('.' + k).textContent])));")


def as_shown(steps):
    return [{"label": s["label"], "value": s["shown"] + (" DM" if s["unit"] else ""), "rule": s["rule_with_note"],
             "source": s["source"]["text"]} for s in steps]


def opens(browser, figure, expected):
    """The figure's Rechenweg is open and shows exactly the steps of its group."""
    group, steps = group_steps(expected, figure)
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.ID, "proof").is_displayed()
                                     and text_of(d, "proof-title") == "Rechenweg: " + group
                                     and shown_steps(d) == as_shown(steps))
    assert browser.find_element(By.ID, figure).get_attribute("aria-expanded") == "true"
    return steps


def test_a_figure_opens_its_rechenweg_by_mouse_and_keyboard_and_follows_the_case(browser, srv):
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    requests_sent(browser)
    browser.find_element(By.ID, "wage_tax").click()
    steps = opens(browser, "wage_tax", explained("tax_class=1", "gross_wage=4000"))
    assert steps[0]["label"] == "Jahresarbeitslohn" and steps[-1]["shown"] == "720,50"
    # By keyboard: the net wage's figure, Enter; then the space bar on the church tax.
    browser.execute_script("arguments[0].focus()", browser.find_element(By.ID, "net_wage"))
    focused(browser).send_keys(Keys.ENTER)
    opens(browser, "net_wage", explained("tax_class=1", "gross_wage=4000"))
    browser.execute_script("arguments[0].focus()", browser.find_element(By.ID, "church_tax"))
    focused(browser).send_keys(" ")
    opens(browser, "church_tax", explained("tax_class=1", "gross_wage=4000"))
    assert browser.find_element(By.ID, "net_wage").get_attribute("aria-expanded") == "false"
    # Another wage: the open Rechenweg is that of the new case; a refused one closes it.
    typed(browser, "gross_wage", "5.000,50")
    opens(browser, "church_tax", explained("tax_class=1", "gross_wage=5000.50"))
    if IN_BROWSER:  # the proof is computed in the browser: no request for it
        assert [u for u in requests_sent(browser) if "/api/" in u] == []
    typed(browser, "gross_wage", "x")
    WebDriverWait(browser, 20).until(lambda d: not d.find_element(By.ID, "proof").is_displayed())


@pytest.mark.parametrize("width,height", [(1280, 800), (390, 844)])
def test_the_open_rechenweg_has_no_serious_accessibility_violation(browser, srv, axe, width, height):
    browser.set_window_size(width, height)
    try:
        fresh(browser, srv)
        typed(browser, "gross_wage", "4000")
        wait_figures(browser)
        browser.find_element(By.ID, "wage_tax").click()
        opens(browser, "wage_tax", explained("tax_class=1", "gross_wage=4000"))
        assert violations(browser, axe) == []
    finally:
        browser.set_window_size(1280, 800)


def test_net_to_gross_proves_the_found_gross(browser, srv):
    fresh(browser, srv)
    browser.execute_script("const s = document.getElementById('f-direction'); s.value = '1';"
                           "s.dispatchEvent(new Event('change', {bubbles: true}));")
    typed(browser, "gross_wage", "2364,63")
    wait_figures(browser, "found_gross")
    browser.find_element(By.ID, "found_gross").click()
    steps = opens(browser, "found_gross", explained("direction=1", "tax_class=1", "gross_wage=2364.63"))
    # The proof groups the thousands, the result column (the sheet's layout) does not.
    assert steps[-1]["shown"].replace(".", "") == text_of(browser, "found_gross")


def test_drucken_mit_rechenweg_gives_the_sheet_and_its_proof_as_pdf(browser, srv, downloads):
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    browser.find_element(By.ID, "print-explain").click()
    pdf = wait_download(downloads, "Nettolohn.pdf")
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    assert "2364.63" in text and "Berechnungsnachweis" in text and "Seite 1 von" in text
    for step in explained("tax_class=1", "gross_wage=4000"):
        assert step["shown"] in text, step["name"]


@in_browser_only
def test_offline_the_rechenweg_and_its_printout_come_from_the_module(browser, page):
    opened(browser, page)
    # The page's scripts leave the browser's print as it is (a function print of theirs would replace it).
    assert browser.execute_script("return window.print.toString()") == "function print() { [native code] }"
    browser.execute_script("window.print = () => { window.printed = (window.printed || 0) + 1; };")
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == "2364,63")
    browser.find_element(By.ID, "wage_tax").click()
    opens(browser, "wage_tax", explained("tax_class=1", "gross_wage=4000"))
    browser.find_element(By.ID, "print-explain").click()
    WebDriverWait(browser, 20).until(lambda d: d.execute_script("return window.printed") == 1)
    # On A4: the sheet on its own page, then the proof's pages, each whole, every step's value.
    options = PrintOptions()
    options.page_width, options.page_height = 21.0, 29.7
    pdf = os.path.join(page, "print-proof.pdf")
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(browser.print_page(options)))
    pages = int(re.search(r"^Pages: +(\d+)$", subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout,
                          re.M).group(1))
    texts = [subprocess.run(["pdftotext", "-layout", "-f", str(k), "-l", str(k), pdf, "-"], capture_output=True,
                            text=True).stdout for k in range(1, pages + 1)]
    assert "AUSZAHLUNG" in texts[0] and "Berechnungsnachweis" not in texts[0]
    proof_pages = pages - 1
    assert proof_pages >= 2
    for k, text in enumerate(texts[1:], 1):
        assert re.search(rf"^Berechnungsnachweis +Seite {k} von {proof_pages}$", text, re.M), text[:200]
    proof_text = "".join(texts[1:])
    for step in explained("tax_class=1", "gross_wage=4000"):
        assert step["shown"] in proof_text, step["name"]
    only_own_files(browser, page)

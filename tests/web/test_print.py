"""Ctrl+P: the print style sheet's A4 pages of the case with its result, the comparison,
the couple's tax classes and the chart, as Chromium's printToPDF makes them: no word's box
over another's (`pdftotext -bbox`), nothing cut at the paper's edge, no control or other
section printed."""
import base64
import re
import shutil
import subprocess
import tempfile

import pytest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import BRIXO95, DATA
from test_offline import opened as opened_offline
from test_page import browser, downloads, srv  # noqa: F401
from workbench import IN_BROWSER, PATHS, opened, set_control, tool, typed, wait_figures, wait_text

WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">')


def pages_of(pdf_bytes):
    """Each page's size and words with their boxes."""
    with tempfile.NamedTemporaryFile(suffix=".pdf") as f:
        f.write(pdf_bytes)
        f.flush()
        html = subprocess.run(["pdftotext", "-bbox", f.name, "-"], capture_output=True, text=True, check=True).stdout
    out = []
    for chunk in html.split("<page ")[1:]:
        w, h = map(float, PAGE.match("<page " + chunk).groups())
        out.append(((w, h), [(tuple(map(float, m.groups()[:4])), m.group(5)) for m in WORD.finditer(chunk)]))
    return out


def overlaps(words, slack=0.5):
    """The pairs of words whose boxes cover each other by more than `slack` points both ways."""
    found = []
    ordered = sorted(words, key=lambda w: w[0][1])
    for i, ((x0, y0, x1, y1), a) in enumerate(ordered):
        for (u0, v0, u1, v1), b in ordered[i + 1:]:
            if v0 >= y1 - slack:
                break
            if min(x1, u1) - max(x0, u0) > slack and min(y1, v1) - max(y0, v0) > slack:
                found.append((a, b))
    return found


def test_the_printed_page_has_no_overlapping_text(browser, srv):
    opened(browser, srv, PATHS[0])
    tool(browser, "euro-switch")
    tool(browser, "compare-open")
    set_control(browser.find_element(By.CSS_SELECTOR, '#compare-table td[data-case="B"] [name="tax_class"]'), "3")
    tool(browser, "compare-add")
    tool(browser, "compare-add")
    set_control(browser.find_element(By.CSS_SELECTOR, '#compare-table td[data-case="D"] [name="table_kind"]'), "4")
    wait_text(browser, '#compare-table tr[data-result="wage_tax"] td[data-case="B"] .amount', "436,16 (223,01 €)")
    tool(browser, "couple-open")
    tool(browser, "chart-open")
    WebDriverWait(browser, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#chart-marginal polyline"))
    pdf = base64.b64decode(browser.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True})["data"])
    pages = pages_of(pdf)
    text = " ".join(word for _, words in pages for _, word in words)
    for (w, h), words in pages:
        assert (round(w), round(h)) == (595, 842)  # A4
        assert overlaps(words) == []
        assert all(0 <= x0 and x1 <= w and 0 <= y0 and y1 <= h for (x0, y0, x1, y1), _ in words)
    for shown in ["NETTOLOHN", "2364,63", "(1209,02", "vergleichen", "Steuerklassenwahl", "Vorauszahlung", "Grenzbelastung",
                  "-284,34", "höchster"]:
        assert shown in text, shown
    # No control, no tool and no other section on paper.
    for absent in ["Drucken", "Vergleichen", "hinzufügen", "Überschrift", "Tabellen", "Direktversicherung"]:
        assert absent not in text.split(), absent
    assert len(pages) <= 5


def test_after_drucken_without_a_server_ctrl_p_prints_the_page_again(browser):
    """The page's own "Drucken" prints the 1995 sheet alone; once that print is done, Ctrl+P
    prints the page's case and result again."""
    if not IN_BROWSER:
        pytest.skip("built without the WebAssembly module: no offline page")
    folder = tempfile.mkdtemp(prefix="brixo95-page-")
    try:
        subprocess.run([BRIXO95, "page", "-o", folder, "--stamm", DATA + "/Stamm.dat"], check=True, capture_output=True)
        opened_offline(browser, folder)
        typed(browser, "gross_wage", "4000")
        wait_figures(browser)
        browser.execute_script("window.print = () => { window.printed = (window.printed || 0) + 1; };")
        browser.find_element(By.ID, "print").click()
        WebDriverWait(browser, 20).until(lambda d: d.execute_script("return window.printed") == 1)
        printed = lambda: " ".join(w for _, words in pages_of(base64.b64decode(
            browser.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True})["data"])) for _, w in words)
        # the sheet prints its amounts with the point, the page with the comma
        sheet = printed().split()
        assert "2364.63" in sheet and "2364,63" not in sheet
        browser.execute_script("window.dispatchEvent(new Event('afterprint'))")
        page = printed().split()
        assert "2364,63" in page and "2364.63" not in page
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_a_staff_list_shown_prints_as_its_table(browser, srv):
    """A staff list on the page goes onto paper as its table (names, figures, the refused row's
    reason, the sums), within A4 and with no word over another; its controls do not."""
    from test_staff import STAFF
    opened(browser, srv, PATHS[0])
    with tempfile.TemporaryDirectory() as folder:
        path = folder + "/Personal.csv"
        with open(path, "wb") as f:
            f.write(STAFF)
        browser.find_element(By.ID, "staff-file").send_keys(path)
        WebDriverWait(browser, 30).until(lambda d: d.find_element(By.ID, "staff-result").is_displayed())
    pdf = base64.b64decode(browser.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True})["data"])
    pages = pages_of(pdf)
    text = " ".join(word for _, words in pages for _, word in words)
    for (w, h), words in pages:
        assert (round(w), round(h)) in ((595, 842), (842, 595))  # A4, the list's pages across
        assert overlaps(words) == []
        assert all(0 <= x0 and x1 <= w and 0 <= y0 and y1 <= h for (x0, y0, x1, y1), _ in words)
    assert (842, 595) in [(round(w), round(h)) for (w, h), _ in pages]
    for shown in ["Müller", "Schröder", "5.200,50", "720,50", "Summe", "1671,33", "Zulässig"]:
        assert shown in text, shown
    for absent in ["CSV speichern", "Lohnzettel (PDF)", "Semikolon", "Gespeicherte", "Einstellungen"]:
        assert absent not in text, absent

"""The page of `brixo95 page`, opened from file:// in headless Chromium with no server at
all: typed cases against `brixo95 calc`, another Stamm.dat loaded and a damaged one
refused, "Drucken" through the browser's print, a table's CSV made in the browser, and
the browser's logs: no request but for the page's own files, no policy error."""
import base64
import csv
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
from urllib.parse import unquote, urlparse

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.print_page_options import PrintOptions
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import BRIXO95, DATA, cli
from test_page import (IN_BROWSER, RESULTS, browser, calc_row, de, downloads, field, printed_sheet,  # noqa: F401
                       requests_sent, text_of, typed, wait_download)

in_browser_only = pytest.mark.skipif(not IN_BROWSER, reason="built without the WebAssembly module: no offline page")

# Other rates in every fund, care, church tax and the Arbeitskammer.
OTHER_STAMM = b'"Nord",14.9,"Sued",11.1,"West",12.2,"Ost",13.65,"Mitte",15,1.7\r\n8,6,.25,2000,30,1,0\r\n'


@pytest.fixture(scope="module")
@in_browser_only
def page():
    folder = tempfile.mkdtemp(prefix="brixo95-page-")
    r = subprocess.run([BRIXO95, "page", "-o", folder, "--stamm", os.path.join(DATA, "Stamm.dat")],
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    with open(os.path.join(folder, "other.dat"), "wb") as f:
        f.write(OTHER_STAMM)
    with open(os.path.join(folder, "damaged.dat"), "wb") as f:
        f.write(b'"AOK",13.4,"BKK",12.8\r\n9,7\r\n')
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


def opened(browser, page):
    browser.get("file://" + page + "/index.html")
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    requests_sent(browser)
    browser.get_log("browser")


def only_own_files(browser, page):
    """Every request since the last look was for a file of the page, and the console is clean."""
    for url in requests_sent(browser):
        u = urlparse(url)
        assert u.scheme == "file" and os.path.dirname(unquote(u.path)) == page, url
    assert [e["message"] for e in browser.get_log("browser")] == []


def calc_with(stamm_bytes, inputs):
    with tempfile.NamedTemporaryFile(suffix=".dat") as f:
        f.write(stamm_bytes)
        f.flush()
        text = io.StringIO()
        w = csv.writer(text, lineterminator="\n")
        w.writerow(inputs.keys())
        w.writerow(inputs.values())
        r = subprocess.run([BRIXO95, "calc", "--format", "jsonl", "--stamm", f.name], input=text.getvalue().encode(),
                           capture_output=True, timeout=60)
        return json.loads(r.stdout)


CASES_JS = os.path.join(os.path.dirname(__file__), "..", "wasm", "cases.js")


def calc_rows(rows, stamm_path):
    """calc's JSON Lines rows for cases of texts by name (all with the same names)."""
    text = io.StringIO()
    w = csv.writer(text, lineterminator="\n")
    w.writerow(rows[0].keys())
    for row in rows:
        w.writerow(row.values())
    r = subprocess.run([BRIXO95, "calc", "--format", "jsonl", "--stamm", stamm_path], input=text.getvalue().encode(),
                       capture_output=True, timeout=300)
    assert r.returncode in (0, 1), r.stderr
    return [json.loads(line) for line in r.stdout.splitlines()]


@in_browser_only
def test_the_table_of_cases_and_20000_random_ones_give_calcs_rows_in_chromium(browser, page):
    """The cases under node's test, here through the page's core in the browser."""
    opened(browser, page)
    with open(CASES_JS) as f:
        cases = f.read()
    table, random_cases = browser.execute_script(cases + "\nreturn [Brixo95Cases.TABLE, Brixo95Cases.randomCases(20000)];")
    for rows, stamm in [(table, os.path.join(DATA, "Stamm.dat")), (random_cases, os.path.join(DATA, "Stamm.dat")),
                        (table, os.path.join(page, "other.dat")), (random_cases[:5000], os.path.join(page, "other.dat"))]:
        with open(stamm, "rb") as f:
            mine = browser.execute_script(
                cases + "\nif (!core.settings(Uint8Array.from(arguments[1]))) throw new Error('settings');"
                "\ncore.german(false);  // calc's reading, as the cases are written for it"
                "\nreturn arguments[0].map((row) => Object.entries(Brixo95Cases.moduleRow(core, row)));",
                rows, list(f.read()))
        native = calc_rows(rows, stamm)
        assert len(mine) == len(native) == len(rows)
        for k, (m, n) in enumerate(zip(mine, native)):
            assert [tuple(pair) for pair in m] == list(n.items()), (k, rows[k])
        assert sum(1 for n in native if n["error"] is None) > 0.85 * len(rows)
    only_own_files(browser, page)


def shown(browser):
    return {r: text_of(browser, r) for r in RESULTS}


@in_browser_only
def test_the_page_loads_only_its_own_files_and_computes(browser, page):
    browser.get("file://" + page + "/index.html")
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == "2364,63")
    Select(field(browser, "tax_class")).select_by_value("3")
    typed(browser, "gross_wage", "3500,50")
    expected = calc_row({"tax_class": "3", "gross_wage": "3500,50"})
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
    assert shown(browser) == {r: de(expected[r]) for r in RESULTS}
    browser.find_element(By.ID, "i-income").send_keys("50000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "income_tax") == "11084,00")
    only_own_files(browser, page)


@in_browser_only
def test_another_stamm_dat_changes_the_figures_as_calc_stamm_does(browser, page):
    opened(browser, page)
    Select(field(browser, "fund_choice")).select_by_value("2")
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") != "")
    before = shown(browser)
    browser.find_element(By.ID, "stamm-file").send_keys(os.path.join(page, "other.dat"))
    expected = calc_with(OTHER_STAMM, {"tax_class": "1", "fund_choice": "2", "gross_wage": "4000"})
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
    assert shown(browser) == {r: de(expected[r]) for r in RESULTS} != before
    assert "Sued (11,1 %)" in browser.find_element(By.ID, "f-fund_choice").text
    assert text_of(browser, "stamm-name") == "Geladen: other.dat"
    only_own_files(browser, page)


@in_browser_only
def test_a_damaged_stamm_dat_is_refused_with_the_screens_message(browser, page):
    opened(browser, page)
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == "2364,63")
    browser.find_element(By.ID, "stamm-file").send_keys(os.path.join(page, "damaged.dat"))
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "stamm-error") == "Die Dateien sind nicht in Ordnung")
    assert text_of(browser, "net_wage") == "2364,63"
    assert "AOK" in browser.find_element(By.ID, "f-fund_choice").text
    only_own_files(browser, page)


def sheet_lines(inputs, heading):
    """The sheet as `brixo95 sheets --prn` prints it, printer control strings left out."""
    lines = [line.replace("\xa0", " ") for line in printed_sheet({**inputs, "heading": heading})]  # 255, a typed blank
    return ["" if line.startswith("\x1b") else line for line in lines if line != "\x0c"]


@in_browser_only
def test_drucken_prints_the_1995_sheet_through_the_browser(browser, page):
    opened(browser, page)
    browser.execute_script("window.print = () => { window.printed = (window.printed || 0) + 1; };")
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == "2364,63")
    browser.find_element(By.ID, "heading").send_keys("Lohn Dezember")
    browser.find_element(By.ID, "print").click()
    WebDriverWait(browser, 20).until(lambda d: d.execute_script("return window.printed") == 1)
    printout = browser.execute_script("return document.getElementById('printout').textContent").split("\n")
    expected = sheet_lines({"tax_class": "1", "gross_wage": "4000"}, "Lohn Dezember")
    assert [line.rstrip() for line in printout] == [line.rstrip() for line in expected[:len(printout)]]
    assert all(line == "" for line in expected[len(printout):])
    # What the print gives on A4: the sheet alone on one page, every line whole.
    options = PrintOptions()
    options.page_width, options.page_height = 21.0, 29.7
    pdf = os.path.join(page, "print.pdf")
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(browser.print_page(options)))
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    assert re.search(r"^Pages: +1$", info, re.M)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    printed = [" ".join(line.split()) for line in text.splitlines() if line.strip()]
    assert printed == [" ".join(line.split()) for line in expected if line.strip()]
    only_own_files(browser, page)


@in_browser_only
def test_a_table_downloads_as_csv_made_in_the_browser(browser, page, downloads):
    opened(browser, page)
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    Select(browser.find_element(By.ID, "t-table")).select_by_value("2")
    for id_, value in [("t-from", "100"), ("t-to", "120")]:
        browser.find_element(By.ID, id_).clear()
        browser.find_element(By.ID, id_).send_keys(value)
    assert not browser.find_element(By.ID, "table-pdf").is_displayed()
    browser.find_element(By.ID, "table-csv").click()
    with open(wait_download(downloads, "Tabelle.csv"), "rb") as f:
        made = f.read()
    code, expected = cli("table", "2", "100", "120", "--excel")
    assert code == 0 and made == expected
    browser.find_element(By.ID, "table-csv-point").click()
    with open(wait_download(downloads, "Tabelle-Punkt.csv"), "rb") as f:
        made = f.read()
    code, expected = cli("table", "2", "100", "120")
    assert code == 0 and made == expected
    browser.find_element(By.ID, "t-to").send_keys("0000")
    browser.find_element(By.ID, "table-csv").click()
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "table-error").startswith("Höchstens 100000 Zeilen"))
    only_own_files(browser, page)


def test_page_needs_the_module_and_settings():
    with tempfile.TemporaryDirectory() as folder:
        r = subprocess.run([BRIXO95, "page", "-o", os.path.join(folder, "page")], cwd=folder, capture_output=True, text=True,
                           timeout=60)
        assert r.returncode == 2
        assert r.stderr == ("brixo95: no settings: Stamm.dat is not in the current folder (give --stamm FILE, or start a "
                            "working folder with brixo95 --init)\n" if IN_BROWSER else
                            "brixo95: page: this program was built without the page's WebAssembly core (emscripten)\n")
        assert not os.path.exists(os.path.join(folder, "page", "index.html"))

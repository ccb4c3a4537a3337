"""Saved and shared cases in headless Chromium: a case saved under a name, still there after
a reload, opened with its figures as `brixo95 calc` gives them, renamed and deleted; all of
them exported as a JSON file and imported again, a bad file refused with its reason and
nothing lost; a link whose fragment carries the inputs opening exactly that case."""
import json
import os

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import running
from test_staff import shots
from test_page import RESULTS, browser, calc_row, de, downloads, field, text_of, typed, wait_download  # noqa: F401

MUELLER = {"tax_class": "3", "child_allowances": "1,5", "church_taxable": "0", "gross_wage": "3.500,50"}
SCHULZ = {"tax_class": "5", "pay_period_table": "3", "period_count": "2", "gross_wage": "1234,56",
          "deduction_or_addition": "-100"}


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


def fresh(browser, url):
    browser.get(url)
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    WebDriverWait(browser, 20).until(lambda d: d.execute_script("return document.getElementById('case-list') !== null"))


def forget(browser, srv):
    fresh(browser, srv.url)
    browser.execute_script("localStorage.clear()")
    fresh(browser, srv.url)


def enter(browser, inputs):
    for name, value in inputs.items():
        control = field(browser, name)
        if control.tag_name == "select":
            Select(control).select_by_value(value)
    for name, value in inputs.items():
        if field(browser, name).tag_name == "input":
            typed(browser, name, value)


def shows(browser, inputs):
    expected = calc_row(inputs)
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
    assert {r: text_of(browser, r) for r in RESULTS} == {r: de(expected[r]) for r in RESULTS}
    for name, value in inputs.items():
        assert field(browser, name).get_attribute("value") == value, name


def save_as(browser, srv, name, inputs):
    fresh(browser, srv.url)  # the form at its start values
    enter(browser, inputs)
    shows(browser, inputs)
    box = browser.find_element(By.ID, "case-name")
    box.clear()
    box.send_keys(name)
    browser.find_element(By.ID, "case-save").click()
    WebDriverWait(browser, 20).until(lambda d: f"„{name}“ gespeichert" in text_of(d, "cases-status"))


def kept(browser):
    return [o.text for o in Select(browser.find_element(By.ID, "case-list")).options]


def test_saved_kept_over_a_reload_opened_renamed_deleted(browser, srv):
    forget(browser, srv)
    save_as(browser, srv, "Müller", MUELLER)
    fresh(browser, srv.url)  # a reload: the form is empty again, the case is kept
    assert field(browser, "gross_wage").get_attribute("value") == ""
    assert kept(browser) == ["Müller"]
    Select(browser.find_element(By.ID, "case-list")).select_by_visible_text("Müller")
    browser.find_element(By.ID, "case-open").click()
    shows(browser, MUELLER)
    shots(browser, "faelle", "cases-opened")
    shots(browser, "nettolohn", "cases-opened-form")
    # Another case saved beside it, then renamed onto a taken name (refused) and a free one.
    save_as(browser, srv, "Schulz", SCHULZ)
    assert kept(browser) == ["Müller", "Schulz"]
    browser.find_element(By.ID, "case-name").clear()
    browser.find_element(By.ID, "case-name").send_keys("Müller")
    browser.find_element(By.ID, "case-rename").click()
    assert text_of(browser, "cases-error") == "Ein Fall „Müller“ ist schon gespeichert"
    browser.find_element(By.ID, "case-name").clear()
    browser.find_element(By.ID, "case-name").send_keys("Schulz, Eva")
    browser.find_element(By.ID, "case-rename").click()
    assert kept(browser) == ["Müller", "Schulz, Eva"]
    browser.find_element(By.ID, "case-delete").click()
    assert kept(browser) == ["Müller"]
    fresh(browser, srv.url)
    assert kept(browser) == ["Müller"]
    # Nothing of it went to the server: the requests ask for figures, not for cases.
    assert "Müller" not in json.dumps(browser.execute_script("return performance.getEntries().map(e => e.name)"))


def import_file(browser, folder, name, content):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)
    browser.find_element(By.ID, "case-import").send_keys(path)


def test_export_and_import_and_a_bad_file_changes_nothing(browser, srv, downloads):
    forget(browser, srv)
    save_as(browser, srv, "Müller", MUELLER)
    save_as(browser, srv, "Schulz", SCHULZ)
    browser.find_element(By.ID, "case-export").click()
    with open(wait_download(downloads, "Faelle.json"), encoding="utf-8") as f:
        exported = json.load(f)
    assert [(c["name"], c["inputs"]["gross_wage"]) for c in exported["cases"]] == [("Müller", "3.500,50"),
                                                                                 ("Schulz", "1234,56")]
    forget(browser, srv)
    import_file(browser, downloads, "Faelle-import.json", json.dumps(exported))
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "cases-status") == "2 Fälle importiert")
    assert kept(browser) == ["Müller", "Schulz"]
    Select(browser.find_element(By.ID, "case-list")).select_by_visible_text("Schulz")
    browser.find_element(By.ID, "case-open").click()
    shows(browser, SCHULZ)
    # Imported again: the names already there get a number, nothing is overwritten.
    import_file(browser, downloads, "Faelle-nochmal.json", json.dumps(exported))
    WebDriverWait(browser, 20).until(lambda d: kept(d) == ["Müller", "Müller (2)", "Schulz", "Schulz (2)"])
    # Bad files: each refused with its reason, the cases kept as they were.
    bad_value = {**exported, "cases": exported["cases"] + [{"name": "Neu", "inputs": {"tax_class": "9", "gross_wage": "4000"}}]}
    bad_input = {**exported, "cases": [{"name": "Neu", "inputs": {"steuerklasse": "1", "gross_wage": "4000"}}]}
    for content, reason in [
        ("{nicht json", "Die Datei ist kein JSON"),
        (json.dumps({"cases": []}), "Die Datei ist keine Fälle-Datei dieser Seite"),
        (json.dumps(bad_value), "Fall „Neu“: Zulässig sind nur 0 bis 6"),
        (json.dumps(bad_input), "Fall „Neu“: steuerklasse ist keine Eingabe eines Falls"),
        (json.dumps({**exported, "cases": [{"name": "", "inputs": {}}]}), "Fall 1: der Name fehlt"),
    ]:
        import_file(browser, downloads, "Schlecht.json", content)
        WebDriverWait(browser, 20).until(lambda d: text_of(d, "cases-error") != "")
        assert text_of(browser, "cases-error").startswith("Schlecht.json: " + reason), content
        assert text_of(browser, "cases-error").endswith("nichts importiert")
        assert kept(browser) == ["Müller", "Müller (2)", "Schulz", "Schulz (2)"]
        if "Zulässig" in reason:
            shots(browser, "faelle", "cases-import-refused")
        browser.execute_script("document.getElementById('cases-error').hidden = true;"
                               "document.getElementById('cases-error').textContent = ''")


def test_a_link_opens_exactly_its_case(browser, srv):
    forget(browser, srv)
    # The address follows the case as it is typed.
    enter(browser, SCHULZ)
    shows(browser, SCHULZ)
    link = browser.current_url
    assert "#" in link and "tax_class=5" in link and "gross_wage=1234%2C56" in link
    assert "fund_choice" not in link  # inputs at their start values stay out of it
    # The link in a fresh page (another tab would do the same), and a link written by hand.
    browser.get(srv.url)
    fresh(browser, link)
    shows(browser, SCHULZ)
    fresh(browser, srv.url + "#tax_class=3&child_allowances=1,5&church_taxable=0&gross_wage=3.500,50")
    shows(browser, MUELLER)
    # Another link followed on the open page opens its case too; the parts' anchors do not.
    browser.execute_script("location.hash = 'tax_class=1&gross_wage=4000'")
    shows(browser, {"tax_class": "1", "gross_wage": "4000"})
    browser.execute_script("location.hash = 'tabellen'")
    assert field(browser, "gross_wage").get_attribute("value") == "4000"

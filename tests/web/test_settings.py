"""The settings the page shows and changes, and the `settings` object of the requests for
sheets and staff lists: checked as the settings screens check each value (a bad one refused
with a 400 naming the field), the paper the same as `brixo95 sheets --stamm` with the same
settings, nothing written on the server; on the page, the figures and "Drucken" with the
changed settings, a refused value, a reload and "Zurücksetzen", and the page without a server."""
import json
import os
import subprocess

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import BRIXO95, DATA, running
from test_page import (IN_BROWSER, RESULTS, browser, de, downloads, field, text_of, typed,  # noqa: F401
                       wait_download)
from test_staff import STAFF, pdf_text, run, shots, staff_form

STAMM = os.path.join(DATA, "Stamm.dat")

# Changed on the page as a clerk types them (German numbers), and the same in a Stamm.dat.
CHANGED = {"funds": [{"fund_rate": "14,9"}, {}, {"fund_name": "Süd"}], "care_rate": "2",
           "church_tax_rate": "8", "chamber_rate": "0,25", "printer_type": "3"}
CHANGED_STAMM = '"AOK",14.9,"BKK",12.8,"Süd",13.2,"DAK",13.6,"BEK",13.5,2\r\n8,7,.25,1000,20,3,0\r\n'.encode("cp437")
CASE = {"tax_class": "3", "gross_wage": "5.200,50", "fund_choice": "1"}


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


@pytest.fixture()
def changed_stamm(tmp_path):
    path = tmp_path / "Stamm.dat"
    path.write_bytes(CHANGED_STAMM)
    return str(path)


def one_row(inputs, heading=None):
    row = {**inputs, **({"heading": heading} if heading else {})}
    return (";".join(row) + "\r\n" + ";".join(row.values()) + "\r\n").encode("cp1252")


def post(srv, path, body):
    return srv.request("POST", path, json.dumps(body).encode(), {"Content-Type": "application/json"})


def test_a_sheet_with_changed_settings_is_the_sheet_of_sheets_stamm(srv, changed_stamm, tmp_path):
    before = srv.request("GET", "/api/v1/settings")
    status, _, pdf = post(srv, "/api/v1/sheet?german=1", {**CASE, "heading": "Lohn Mai", "settings": CHANGED})
    assert status == 200, pdf
    (tmp_path / "one.csv").write_bytes(one_row(CASE, "Lohn Mai"))
    code, _ = run("sheets", "--excel", "--stamm", changed_stamm, str(tmp_path / "one.csv"), "-o", str(tmp_path / "s.pdf"))
    assert code == 0
    assert pdf_text(pdf) == pdf_text((tmp_path / "s.pdf").read_bytes())
    # The staff list's sheets and rows with the same settings.
    body, headers = staff_form(settings=CHANGED)
    status, _, pdf = srv.request("POST", "/api/v1/sheets?german=1&excel=1", body, headers)
    assert status == 200
    (tmp_path / "staff.csv").write_bytes(STAFF)
    run("sheets", "--excel", "--stamm", changed_stamm, str(tmp_path / "staff.csv"), "-o", str(tmp_path / "all.pdf"))
    assert pdf_text(pdf) == pdf_text((tmp_path / "all.pdf").read_bytes())
    status, _, rows = srv.request("POST", "/api/v1/calc?german=1&excel=1", body, headers)
    assert rows == run("calc", "--excel", "--stamm", changed_stamm, "-", stdin=STAFF)[1]
    assert rows != run("calc", "--excel", "--stamm", STAMM, "-", stdin=STAFF)[1]
    # The sheet's figures (the page's column without the module) follow them too.
    status, _, figures = post(srv, "/api/v1/sheet?german=1&format=json", {**CASE, "settings": CHANGED})
    expected = run("calc", "--excel", "--format", "jsonl", "--stamm", changed_stamm, "-", stdin=one_row(CASE))[1]
    assert {r: json.loads(figures)[r] for r in RESULTS} == {r: json.loads(expected)[r] for r in RESULTS}
    # Nothing kept: the server's settings and its Stamm.dat are as they were.
    assert srv.request("GET", "/api/v1/settings") == before
    with open(os.path.join(srv.folder, "Stamm.dat"), "rb") as f, open(STAMM, "rb") as shipped:
        assert f.read() == shipped.read()


@pytest.mark.parametrize("settings,field,message", [
    ({"care_rate": "100"}, "settings.care_rate", "zu viele Vorkommastellen oder falsche Eingabe"),
    ({"care_rate": "1.7"}, "settings.care_rate", None),  # a German number has the comma
    ({"chamber_max": ""}, "settings.chamber_max", "Bitte einen Wert eingeben"),
    ({"printer_type": 5}, "settings.printer_type", "Zulässig sind nur 1 bis 4"),
    ({"monitor_type": "3"}, "settings.monitor_type", "Zulässig sind nur 0 bis 2"),
    ({"funds": [{}, {"fund_rate": "1,2,3"}]}, "settings.funds[1].fund_rate", "Nur 1 Komma kann eingegeben werden"),
    ({"funds": [{"fund_name": "Barmer GEK"}]}, "settings.funds[0].fund_name",
     "Höchstens 9 Zeichen des PC-Zeichensatzes, ohne Anführungszeichen"),
    ({"funds": [{"fund_name": "5 €"}]}, "settings.funds[0].fund_name", None),
    ({"funds": [{"fund_choice": 2}]}, "settings.funds[0].fund_choice", None),
    ({"funds": [{}] * 6}, "settings.funds", None),
    ({"fund_rate": "13"}, "settings.fund_rate", None),
    ({"care_rate": True}, "settings.care_rate", None),
    ({"bogus": "1"}, "settings.bogus", None),
    ("13,4", "settings", None),
])
def test_a_bad_settings_object_is_refused_naming_its_field(srv, settings, field, message):
    for path in ["/api/v1/sheet?german=1", "/api/v1/sheet?german=1&format=json", "/api/v1/pension?german=1"]:
        status, _, answer = post(srv, path, {**CASE, "direct_insurance_contribution": "100", "settings": settings})
        assert status == 400, (path, answer)
        a = json.loads(answer)
        assert a["field"] == field, (path, a)
        if message:
            assert a["message"] == message
    body, headers = staff_form(settings=settings)
    status, _, answer = srv.request("POST", "/api/v1/calc?german=1&excel=1", body, headers)
    assert (status, json.loads(answer)["field"]) == (400, field)


def test_malformed_settings_of_a_form_are_refused(srv):
    body, headers = staff_form()
    body = body.replace(b"--\r\n", b"\r\nContent-Disposition: form-data; name=\"settings\"\r\n\r\n{care\r\n"
                        b"------brixo95test--\r\n")
    status, _, answer = srv.request("POST", "/api/v1/sheets?excel=1", body, headers)
    assert (status, json.loads(answer)) == (400, {"error": "settings: malformed JSON", "field": "settings",
                                                  "message": "settings: fehlerhaftes JSON"})


# ---- The page -------------------------------------------------------------------------

def set_setting(browser, id_, text):
    control = browser.find_element(By.ID, id_)
    control.clear()
    control.send_keys(text)
    browser.execute_script("arguments[0].dispatchEvent(new Event('change', {bubbles: true}))", control)


def opened(browser, url):
    browser.get(url)
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.ID, "s-care_rate").get_attribute("value") != "")


def enter_case(browser):
    Select(field(browser, "tax_class")).select_by_value("3")
    typed(browser, "gross_wage", "5.200,50")


def shown(browser):
    return {r: text_of(browser, r) for r in RESULTS}


def change_all(browser):
    set_setting(browser, "s-fund_rate-0", "14,9")
    set_setting(browser, "s-fund_name-2", "Süd")
    set_setting(browser, "s-care_rate", "2")
    set_setting(browser, "s-church_tax_rate", "8")
    set_setting(browser, "s-chamber_rate", "0,25")
    set_setting(browser, "s-printer_type", "3")


def calc_with(stamm):
    out = run("calc", "--excel", "--format", "jsonl", "--stamm", stamm, "-", stdin=one_row(CASE))[1]
    return {r: de(json.loads(out)[r]) for r in RESULTS}


def test_changed_settings_give_the_figures_and_the_paper_of_that_stamm_dat(browser, srv, downloads, changed_stamm,
                                                                          tmp_path):
    opened(browser, srv.url)
    browser.execute_script("sessionStorage.clear()")
    opened(browser, srv.url)
    enter_case(browser)
    shipped = calc_with(STAMM)
    WebDriverWait(browser, 20).until(lambda d: shown(d) == shipped)
    change_all(browser)
    expected = calc_with(changed_stamm)
    WebDriverWait(browser, 20).until(lambda d: shown(d) == expected)
    assert "1 AOK (14,9 %)" in browser.find_element(By.ID, "f-fund_choice").text
    assert "3 Süd" in browser.find_element(By.ID, "f-fund_choice").text
    # A value the screens refuse: its words at the field, nothing taken.
    set_setting(browser, "s-fund_rate-0", "100")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "settings-error") != "")
    assert text_of(browser, "settings-error") == "zu viele Vorkommastellen oder falsche Eingabe"
    assert browser.find_element(By.ID, "s-fund_rate-0").get_attribute("aria-invalid") == "true"
    shots(browser, "einstellungen", "settings-refused")
    set_setting(browser, "s-fund_rate-0", "14,9")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "settings-error") == "")
    assert shown(browser) == expected
    # "Drucken": the sheet of those settings, as sheets --stamm prints it.
    browser.find_element(By.ID, "heading").send_keys("Lohn Mai")
    browser.find_element(By.ID, "print").click()
    pdf = wait_download(downloads, "Nettolohn.pdf")
    (tmp_path / "one.csv").write_bytes(one_row(CASE, "Lohn Mai"))
    run("sheets", "--excel", "--stamm", changed_stamm, str(tmp_path / "one.csv"), "-o", str(tmp_path / "s.pdf"))
    with open(pdf, "rb") as f:
        assert pdf_text(f.read()) == pdf_text((tmp_path / "s.pdf").read_bytes())
    os.remove(pdf)
    # Until the page is closed: a reload keeps them, "Zurücksetzen" gives the server's back.
    opened(browser, srv.url)
    enter_case(browser)
    WebDriverWait(browser, 20).until(lambda d: shown(d) == expected)
    assert browser.find_element(By.ID, "s-care_rate").get_attribute("value") == "2"
    browser.find_element(By.ID, "settings-reset").click()
    WebDriverWait(browser, 20).until(lambda d: shown(d) == shipped)
    assert browser.find_element(By.ID, "s-care_rate").get_attribute("value") == "1"


@pytest.mark.skipif(not IN_BROWSER, reason="built without the WebAssembly module: no offline page")
def test_the_page_without_a_server_computes_with_the_changed_settings(browser, tmp_path, changed_stamm):
    r = subprocess.run([BRIXO95, "page", "-o", str(tmp_path / "page"), "--stamm", STAMM], capture_output=True, timeout=60)
    assert r.returncode == 0
    opened(browser, "file://" + str(tmp_path / "page" / "index.html"))
    enter_case(browser)
    WebDriverWait(browser, 20).until(lambda d: shown(d) == calc_with(STAMM))
    change_all(browser)
    WebDriverWait(browser, 20).until(lambda d: shown(d) == calc_with(changed_stamm))
    set_setting(browser, "s-monitor_type", "3")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "settings-error") == "Zulässig sind nur 0 bis 2")
    assert shown(browser) == calc_with(changed_stamm)
    shots(browser, "einstellungen", "settings-offline")

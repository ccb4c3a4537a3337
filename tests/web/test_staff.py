"""A staff list through the server: the API's form body (the list as a file, the page's
settings beside it) read by calc's own reader, against `brixo95 calc --excel` and `brixo95
sheets --excel`; and the page's "Personalliste öffnen", "CSV speichern" and "Lohnzettel
(PDF)" in headless Chromium, with screenshots at a desktop's and a phone's size."""
import json
import os
import subprocess
import tempfile

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from server import BRIXO95, DATA, running
from test_page import IN_BROWSER, SHOTS, browser, downloads, wait_download  # noqa: F401

RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]

# As German Excel saves it: ";", Windows-1252, CR LF, German headings and numbers; the third
# row's tax class is refused.
STAFF = ("Name;Steuerklasse;Bruttolohn;Kinderfreibeträge;Kirchensteuer\r\n"
         "Müller;1;4.000,00;0;ja\r\n"
         "Schröder;3;5.200,50;1,5;nein\r\n"
         "Weiß;9;3000;0;ja\r\n"
         "Öztürk;4;2.750,00;0;ja\r\n").encode("cp1252")


def form(parts, boundary="----brixo95test"):
    """A multipart/form-data body of (name, bytes, filename or None) as a browser sends it."""
    out = b""
    for name, data, filename in parts:
        out += f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"".encode()
        out += (f"; filename=\"{filename}\"\r\nContent-Type: text/csv" if filename else "").encode()
        out += b"\r\n\r\n" + data + b"\r\n"
    return out + f"--{boundary}--\r\n".encode(), {"Content-Type": f"multipart/form-data; boundary={boundary}"}


def staff_form(csv=STAFF, settings=None):
    parts = [("csv", csv, "Personal.csv")]
    if settings is not None:
        parts.append(("settings", json.dumps(settings).encode(), None))
    return form(parts)


def run(*args, stdin=None):
    r = subprocess.run([BRIXO95, *args], input=stdin, capture_output=True, timeout=120)
    return r.returncode, r.stdout


def pdf_text(data):
    with tempfile.NamedTemporaryFile(suffix=".pdf") as f:
        f.write(data)
        f.flush()
        return subprocess.run(["pdftotext", "-layout", f.name, "-"], capture_output=True, check=True).stdout.decode()


STAMM = os.path.join(DATA, "Stamm.dat")


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


def test_the_list_as_a_form_answers_calc_excels_bytes_and_rows(srv):
    body, headers = staff_form()
    status, head, answer = srv.request("POST", "/api/v1/calc?german=1&excel=1", body, headers)
    code, expected = run("calc", "--excel", "--stamm", STAMM, "-", stdin=STAFF)
    assert (status, code) == (200, 1)  # calc: a row refused
    assert head["Content-Type"] == "text/csv; charset=windows-1252"
    assert answer == expected
    # JSON Lines: the same figures, the refused row's reason in the German words of calc --excel.
    status, _, answer = srv.request("POST", "/api/v1/calc?german=1&excel=1&format=jsonl", body, headers)
    assert status == 200
    rows = [json.loads(line) for line in answer.decode().splitlines()]
    lines = expected.decode("cp1252").split("\r\n")
    header = lines[0].split(";")
    german = [dict(zip(header, line.split(";"))) for line in lines[1:] if line]
    assert [r["Name"] for r in rows] == ["Müller", "Schröder", "Weiß", "Öztürk"]
    for row, line in zip(rows, german):
        assert [row[r] or "" for r in RESULTS] == [line[h].replace(",", ".") for h in header[5:15]]
    assert rows[2]["error"] == 'Steuerklasse "9": Zulässig sind nur 0 bis 6' == german[2]["Fehler"].strip('"').replace('""', '"')


def test_the_sheets_of_a_list_are_those_of_brixo95_sheets(srv, tmp_path):
    body, headers = staff_form()
    status, head, answer = srv.request("POST", "/api/v1/sheets?german=1&excel=1", body, headers)
    assert status == 200, answer
    assert head["Content-Type"] == "application/pdf"
    assert head["X-Refused-Rows"] == "1"
    (tmp_path / "staff.csv").write_bytes(STAFF)
    code, _ = run("sheets", "--excel", "--stamm", STAMM, str(tmp_path / "staff.csv"), "-o", str(tmp_path / "s.pdf"))
    assert code == 1
    text = pdf_text(answer)
    assert text == pdf_text((tmp_path / "s.pdf").read_bytes())
    assert text.count("AUSZAHLUNG") == 3 and "Öztürk" in text
    # As it is, without a form: the server's settings.
    status, _, plain = srv.request("POST", "/api/v1/sheets?excel=1", STAFF, {"Content-Type": "text/csv"})
    assert status == 200 and pdf_text(plain) == text


@pytest.mark.parametrize("path,body,status,error", [
    ("/api/v1/calc?excel=1", form([("other", b"x", None)]), 400, "csv: the form has no part csv (the staff list)"),
    ("/api/v1/calc?excel=1", (b"--b\r\nContent-Disposition: form-data; name=csv\r\n\r\nx",
                              {"Content-Type": "multipart/form-data; boundary=b"}),
     400, "the multipart body is cut short (no closing boundary)"),
    ("/api/v1/calc?excel=1", form([("csv", b"Name;Bruttolohn\r\nA;4000\r\n", "a.csv")]), 400, None),  # no tax class
    ("/api/v1/sheets?excel=1", form([("csv", "Name;Steuerklasse;Bruttolohn\r\nA;9;4000\r\n".encode(), "a.csv")]),
     400, 'no row gave a sheet: 1 row refused (the header is row 1): row 2: tax_class: "9" is not accepted (0 to 6)'),
    ("/api/v1/sheets", (b"{}", {"Content-Type": "application/json"}), 415, "the body must be text/csv or multipart/form-data"),
])
def test_a_bad_list_is_refused_with_its_reason(srv, path, body, status, error):
    got, _, answer = srv.request("POST", path, body[0], body[1])
    assert got == status, answer
    if error:
        assert json.loads(answer)["error"] == error
    else:
        assert "tax_class" in json.loads(answer)["error"]


# ---- The page -------------------------------------------------------------------------

def shots(browser, part, name):
    """Screenshots of a part of the page at a desktop's and a phone's size, once painted;
    the page itself never scrolls sideways."""
    for width, height in [(1280, 800), (390, 844)]:
        browser.set_window_size(width, height)
        browser.execute_script(f"document.getElementById('{part}').scrollIntoView()")
        os.makedirs(SHOTS, exist_ok=True)
        browser.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        browser.save_screenshot(os.path.join(SHOTS, f"{name}-{width}x{height}.png"))
        assert browser.execute_script("return document.documentElement.scrollWidth <= document.documentElement.clientWidth")
    browser.set_window_size(1280, 800)


def open_list(browser, srv, folder):
    path = os.path.join(folder, "Personal.csv")
    with open(path, "wb") as f:
        f.write(STAFF)
    browser.get(srv.url + "#personalliste")
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    browser.find_element(By.ID, "staff-file").send_keys(path)
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.ID, "staff-result").is_displayed())


def table_rows(browser, part):
    return [[c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")]
            for row in browser.find_elements(By.CSS_SELECTOR, f"#staff-table {part} tr")]


def test_the_page_shows_the_list_with_calcs_figures_a_refused_row_and_the_sums(browser, srv, downloads):
    open_list(browser, srv, downloads)
    code, out = run("calc", "--excel", "--stamm", STAMM, "-", stdin=STAFF)
    lines = [line.split(";") for line in out.decode("cp1252").split("\r\n")[1:] if line]
    rows = table_rows(browser, "tbody")
    assert [r[:5] for r in rows] == [line[:5] for line in lines]
    for row, line in zip(rows, lines):
        if line[-1]:
            assert row[5:] == [line[-1].strip('"').replace('""', '"')]  # the reason in place of the figures
        else:
            assert row[5:15] == line[5:15]
    assert "davon 1 abgelehnt" in browser.find_element(By.ID, "staff-caption").text
    # The sums of the computed rows, added up in pfennigs.
    sums = [sum(int(line[k].replace(",", "")) for line in lines if not line[-1]) for k in range(5, 15)]
    total = table_rows(browser, "tfoot")[0]
    assert total[0] == "Summe"
    assert total[5:15] == [f"{s // 100},{s % 100:02d}" for s in sums]
    shots(browser, "personalliste", "staff")  # the wide table scrolls in its own box, the page does not


def test_csv_speichern_and_lohnzettel_download_what_calc_and_sheets_give(browser, srv, downloads, tmp_path):
    open_list(browser, srv, downloads)
    browser.find_element(By.ID, "staff-csv").click()
    saved = wait_download(downloads, "Personalliste-Ergebnis.csv")
    _, expected = run("calc", "--excel", "--stamm", STAMM, "-", stdin=STAFF)
    with open(saved, "rb") as f:
        assert f.read() == expected
    browser.find_element(By.ID, "staff-pdf").click()
    slips = wait_download(downloads, "Lohnzettel.pdf")
    (tmp_path / "staff.csv").write_bytes(STAFF)
    run("sheets", "--excel", "--stamm", STAMM, str(tmp_path / "staff.csv"), "-o", str(tmp_path / "s.pdf"))
    with open(slips, "rb") as f:
        assert pdf_text(f.read()) == pdf_text((tmp_path / "s.pdf").read_bytes())


@pytest.mark.skipif(not IN_BROWSER, reason="built without the WebAssembly module: no offline page")
def test_the_page_without_a_server_says_a_list_needs_it(browser, tmp_path):
    r = subprocess.run([BRIXO95, "page", "-o", str(tmp_path), "--stamm", STAMM], capture_output=True, timeout=60)
    assert r.returncode == 0
    browser.get("file://" + str(tmp_path / "index.html"))
    WebDriverWait(browser, 20).until(lambda d: "braucht den Server" in d.find_element(By.ID, "staff-note").text)
    assert not browser.find_element(By.ID, "staff-file").is_enabled()
    shots(browser, "personalliste", "staff-offline")

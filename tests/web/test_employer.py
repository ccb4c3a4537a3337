"""The employer's shares and total cost only where asked for: `brixo95 calc --employer` and
the API's ?employer=1 add them and change nothing else, a bad flag is refused, and the page
shows them under the result ("Arbeitgeberanteile"), computed in the browser and by the
server, for the cases of tests/data/cases/employer_shares.csv (worked by hand at and above
each ceiling; calc, the module and the API run every row in the case tables' tests)."""
import csv
import io
import json
import os
import pathlib
import subprocess
import sys

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import BRIXO95, DATA, cli, running
from test_page import IN_BROWSER, SHOTS, browser, de, downloads, field, requests_sent, text_of, typed  # noqa: F401

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "data" / "cases"))
from case_tables import cases, inputs_of  # noqa: E402

JSON = {"Content-Type": "application/json"}
CSV = {"Content-Type": "text/csv"}
EMPLOYER = ["employer_health_contribution", "employer_pension_contribution", "employer_unemployment_contribution",
            "employer_care_contribution", "employer_total_cost"]
TABLE = cases("employer_shares.csv")
BY_NAME = {row["case"]: row for row in TABLE}
NAMES = list(dict.fromkeys(name for row in TABLE for name in inputs_of(row["inputs"])))


def csv_of(rows):
    """The table's cases as one CSV (an input a case does not give is an empty cell: not given)."""
    text = io.StringIO()
    w = csv.DictWriter(text, NAMES, lineterminator="\n")
    w.writeheader()
    w.writerows(inputs_of(row["inputs"]) for row in rows)
    return text.getvalue().encode()


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


def test_calc_adds_them_after_payout_and_nothing_else():
    code, out = cli("calc", "--employer", stdin=csv_of(TABLE))
    assert code == 0
    got = list(csv.DictReader(io.StringIO(out.decode())))
    assert [{k: g[k] for k in EMPLOYER} for g in got] == [{k: row[k] for k in EMPLOYER} for row in TABLE]
    header = out.decode().splitlines()[0].split(",")
    assert header[header.index("payout") + 1:header.index("payout") + 6] == EMPLOYER
    code, plain = cli("calc", stdin=csv_of(TABLE))
    assert code == 0
    assert list(csv.DictReader(io.StringIO(plain.decode()))) == [{k: v for k, v in g.items() if k not in EMPLOYER}
                                                                 for g in got]


def test_calc_heads_them_in_german_and_refuses_their_names_as_inputs_only_when_asked():
    code, out = cli("calc", "--employer", "--headings", "de", stdin=b"tax_class,gross_wage\n1,9000\n")
    assert code == 0
    header, row = out.decode().splitlines()
    cells = dict(zip(header.split(","), row.split(",")))
    headings = ["AG-Anteil KV", "AG-Anteil RV", "AG-Anteil AV", "AG-Anteil PV", "Gesamtkosten AG"]
    assert [cells[h] for h in headings] == [BY_NAME["above the pension ceiling"][k] for k in EMPLOYER]
    # A column of that name is the user's own without the flag, and would be doubled with it.
    given = b"tax_class,gross_wage,employer_total_cost\n1,4000,x\n"
    code, out = cli("calc", stdin=given)
    assert code == 0 and out.decode().splitlines()[1].startswith("1,4000,x,720.50,")
    assert cli("calc", "--employer", stdin=given)[0] == 2


def test_a_bad_flag_value_is_refused(srv):
    assert cli("calc", "--employer=maybe", stdin=b"tax_class,gross_wage\n1,4000\n")[0] == 2
    for body, headers in [(b'{"tax_class":1,"gross_wage":4000}', JSON), (b"tax_class,gross_wage\n1,4000\n", CSV)]:
        for value in ["2", "yes", "true"]:
            status, _, answer = srv.request("POST", "/api/v1/calc?employer=" + value, body, headers)
            assert status == 400, value
            assert json.loads(answer) == {"error": "employer: give 0 or 1", "field": "employer",
                                          "message": "employer: 0 oder 1 angeben"}
        status, _, answer = srv.request("POST", "/api/v1/calc?employer=0", body, headers)
        assert status == 200 and b"employer_total_cost" not in answer
    # The sheet's figures (the page's column without the module) take it too, and without it
    # answer as before; the sheet's PDF does not read it.
    case = b'{"tax_class":1,"gross_wage":4000}'
    status, _, answer = srv.request("POST", "/api/v1/sheet?format=json&employer=2", case, JSON)
    assert status == 400 and json.loads(answer)["field"] == "employer"
    status, _, plain = srv.request("POST", "/api/v1/sheet?format=json", case, JSON)
    status_with, _, with_employer = srv.request("POST", "/api/v1/sheet?format=json&employer=1", case, JSON)
    assert status == status_with == 200 and b"employer" not in plain
    shares = json.loads(with_employer)
    assert {k: v for k, v in shares.items() if not k.startswith("employer_")} == json.loads(plain)
    assert (shares["employer_health_contribution"], shares["employer_total_cost"]) == ("268.00", "4790.00")  # as worked by hand


def test_the_api_adds_them_to_json_and_csv_as_calc_does(srv):
    one = json.dumps(inputs_of(BY_NAME["below the ceilings"]["inputs"]))
    status, _, body = srv.request("POST", "/api/v1/calc?employer=1&euro=1", one, JSON)
    assert status == 200
    answer = json.loads(body)
    assert answer["employer_total_cost"] == "4790.00" and answer["employer_total_cost_eur"] == "2449.09"  # / 1.95583
    status, _, body = srv.request("POST", "/api/v1/calc", one, JSON)
    assert status == 200 and not any(k in json.loads(body) for k in EMPLOYER)
    # The CSV body answers the bytes of calc --employer.
    status, _, body = srv.request("POST", "/api/v1/calc?employer=1", csv_of(TABLE), CSV)
    assert status == 200
    assert body == cli("calc", "--employer", stdin=csv_of(TABLE))[1]


# ---- The page ----------------------------------------------------------------------

# The cases typed into the page: month at and above each ceiling, days, a deduction, none
# insured, net to gross.
TYPED = ["below the ceilings", "the deduction does not count", "at the health ceiling", "above the pension ceiling",
         "another fund above the ceiling", "insurable wage below the gross", "not insured", "days above both ceilings",
         "net to gross"]
CHOSEN = ["direction", "pay_period_table", "fund_choice", "pension_insured", "unemployment_insured", "care_insured",
          "tax_class"]


@pytest.fixture(params=["module", "server"])
def computing(request, browser, srv):
    """The page computing with its WebAssembly module, or (the module's scripts blocked) by
    asking the server."""
    if request.param == "module" and not IN_BROWSER:
        pytest.skip("built without the WebAssembly module")
    browser.execute_cdp_cmd("Network.enable", {})
    blocked = ["*/brixo95.js", "*/brixo95-wasm.js"] if request.param == "server" else []
    browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": blocked})
    yield request.param
    browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})


def opened(browser, srv):
    browser.get(srv.url)
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)


def entered(browser, inputs):
    """The case chosen and typed into the form, its wage last."""
    for name, value in inputs.items():
        if name in CHOSEN:
            Select(field(browser, name)).select_by_value(value)
    for name, value in inputs.items():
        if name not in CHOSEN and name != "gross_wage":
            typed(browser, name, value)
    typed(browser, "gross_wage", inputs["gross_wage"])


def employer_shown(browser):
    return {k: text_of(browser, k) for k in EMPLOYER}


def test_the_page_shows_the_shares_under_the_result(browser, srv, computing):
    opened(browser, srv)
    requests_sent(browser)
    box = browser.find_element(By.ID, "employer")
    assert box.find_element(By.TAG_NAME, "h3").text == "Arbeitgeberanteile"
    # Under the figures of the result, in its column.
    result = browser.find_element(By.CSS_SELECTOR, "#nettolohn .result table")
    assert box.location["y"] > result.location["y"] + result.size["height"] - 1
    labels = [th.text for th in box.find_elements(By.CSS_SELECTOR, "th")]
    assert labels[0] == "Bruttoarbeitslohn" and labels[-1] == "Gesamtkosten des Arbeitgebers"
    assert "+ Arbeitgeberanteil Krankenversicherung" in labels and not any("Arbeitskammer" in l for l in labels)
    note = text_of(browser, "employer-note")
    for words in ["Geringverdienergrenze", "geringfügige Beschäftigung", "brixo95 law", "Arbeitskammer"]:
        assert words in note

    for name in TYPED:
        row = BY_NAME[name]
        opened(browser, srv)
        entered(browser, inputs_of(row["inputs"]))
        WebDriverWait(browser, 20).until(lambda d: text_of(d, "employer_total_cost") == de(row["employer_total_cost"]),
                                         name)
        assert employer_shown(browser) == {k: de(row[k]) for k in EMPLOYER}, name
        gross = "found_gross" if "direction=1" in row["inputs"] else "gross"
        assert text_of(browser, "employer-gross") == text_of(browser, gross) != ""
    asked = [u for u in requests_sent(browser) if "/api/v1/calc" in u or "/api/v1/sheet" in u]
    if computing == "server":
        # the figures from the sheet's, which carry the page's settings
        assert asked and all("employer=1" in u for u in asked if "/api/v1/sheet" in u)
    else:
        assert asked == []

    # A refused input, and an empty gross wage, empty the employer's figures with the others.
    typed(browser, "gross_wage", "1,2,3")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") != "")
    assert set(employer_shown(browser).values()) == {""} and text_of(browser, "employer-gross") == ""
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "employer_total_cost") != "")
    field(browser, "gross_wage").clear()
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "employer_total_cost") == "")


@pytest.mark.skipif(not IN_BROWSER, reason="built without the WebAssembly module: no offline page")
def test_the_page_without_a_server_shows_them_too(browser, tmp_path):
    r = subprocess.run([BRIXO95, "page", "-o", str(tmp_path), "--stamm", os.path.join(DATA, "Stamm.dat")],
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    browser.get_log("browser")
    browser.get((tmp_path / "index.html").as_uri())
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    row = BY_NAME["weeks above both ceilings"]
    entered(browser, inputs_of(row["inputs"]))
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "employer_total_cost") == de(row["employer_total_cost"]))
    assert employer_shown(browser) == {k: de(row[k]) for k in EMPLOYER}
    assert [e["message"] for e in browser.get_log("browser")] == []


@pytest.mark.parametrize("width,height", [(1280, 800), (390, 844)])
def test_screenshots_with_the_shares_and_no_sideways_scrolling(browser, srv, width, height):
    browser.set_window_size(width, height)
    browser.get_log("browser")
    try:
        opened(browser, srv)
        typed(browser, "gross_wage", "9000")
        WebDriverWait(browser, 20).until(lambda d: text_of(d, "employer_total_cost") == "10400,10")
        assert browser.execute_script("return document.documentElement.scrollWidth") <= \
            browser.execute_script("return document.documentElement.clientWidth")
        browser.execute_script("document.activeElement.blur(); document.getElementById('employer').scrollIntoView()")
        os.makedirs(SHOTS, exist_ok=True)
        browser.save_screenshot(os.path.join(SHOTS, f"employer-{width}x{height}.png"))
        problems = [e for e in browser.get_log("browser") if e["level"] == "SEVERE" and "favicon.ico" not in e["message"]]
        assert problems == []
    finally:
        browser.set_window_size(1280, 800)

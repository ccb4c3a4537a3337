"""The page of `brixo95 serve` in headless Chromium, used as a person would: cases typed,
figures read off the page and checked against `brixo95 calc`, refusals, the PDF, the
keyboard alone, and screenshots at a desktop's and a phone's size."""
import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
import time

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from server import DATA, cli, running

RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]
# The build made the core's WebAssembly module: the page computes in the browser.
IN_BROWSER = os.environ.get("BRIXO_WASM", "0") == "1"
SHOTS = os.environ.get("BRIXO_SCREENSHOTS", os.path.join(tempfile.gettempdir(), "brixo95-screenshots"))


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


@pytest.fixture(scope="module")
def downloads():
    d = tempfile.mkdtemp(prefix="brixo95-downloads-")
    yield d
    shutil.rmtree(d, ignore_errors=True)


@pytest.fixture(scope="module")
def browser(downloads):
    profile = tempfile.mkdtemp(prefix="brixo95-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=1280,800"]:
        options.add_argument(flag)
    if os.geteuid() == 0:  # Chromium's sandbox cannot run as root
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def calc_row(inputs):
    """calc's row of the inputs, read as the page reads them: as German numbers."""
    text = io.StringIO()
    w = csv.writer(text, lineterminator="\n")
    w.writerow(inputs.keys())
    w.writerow(inputs.values())
    code, out = cli("calc", "--format", "jsonl", "--decimal-comma", stdin=text.getvalue().encode())
    return json.loads(out)


def de(amount):
    """An amount as the page shows it: with the decimal comma."""
    return amount.replace(".", ",") if amount else amount


def fresh(browser, srv):
    browser.get(srv.url)
    WebDriverWait(browser, 20).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)


def field(browser, name):
    return browser.find_element(By.CSS_SELECTOR, f'#case [name="{name}"]')


def text_of(browser, id_):
    return browser.find_element(By.ID, id_).text


def wait_figures(browser, id_="net_wage"):
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.ID, id_).text != "")


def typed(browser, name, text):
    f = field(browser, name)
    f.clear()
    f.send_keys(text)


TYPED = [
    # what the user chooses and types; the same inputs go to calc
    ({"tax_class": "1"}, {"gross_wage": "4000"}),
    ({"tax_class": "3", "child_allowances": "1,5", "church_taxable": "0"}, {"gross_wage": "3.500,50"}),
    ({"tax_class": "5", "pay_period_table": "3", "fund_choice": "4"},
     {"period_count": "2", "gross_wage": "1234,56", "deduction_or_addition": "-100"}),
    ({"tax_class": "2", "table_kind": "2", "age_relief": "1"},
     {"gross_wage": "6100", "taxable_wage": "6000", "insurable_wage": "5000", "pension_payments": "300"}),
]


@pytest.mark.parametrize("chosen,entered", TYPED)
def test_typed_case_shows_calcs_figures(browser, srv, chosen, entered):
    fresh(browser, srv)
    for name, value in chosen.items():
        Select(field(browser, name)).select_by_value(value)
    for name, value in entered.items():
        typed(browser, name, value)
    inputs = {**chosen, **entered}
    expected = calc_row(inputs)
    assert expected["error"] is None
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
    assert {r: text_of(browser, r) for r in RESULTS} == {r: de(expected[r]) for r in RESULTS}
    assert text_of(browser, "error") == ""


def german_numbers():
    with open(os.path.join(os.path.dirname(__file__), "..", "data", "german_numbers.csv"), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


# The table of German spellings typed into the page: each is read as calc --decimal-comma
# reads it, the figures shown with the decimal comma, a refusal in the form's German words.
def test_german_spellings_as_the_page_reads_them(browser, srv):
    fresh(browser, srv)
    between = de(calc_row({"tax_class": "1", "gross_wage": "1"})["net_wage"])
    for row in german_numbers():
        expected = calc_row({"tax_class": "1", "gross_wage": row["text"]})
        typed(browser, "gross_wage", row["text"])
        if expected["error"] is None:
            WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == de(expected["net_wage"]), row["text"])
            assert text_of(browser, "error") == ""
        else:
            WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") != "" and text_of(d, "net_wage") == "",
                                             row["text"])
            if row["german"] == "german_number":
                assert text_of(browser, "error").startswith('"%s" ist keine Zahl in deutscher Schreibweise' % row["text"])
        typed(browser, "gross_wage", "1")
        WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") == "" and text_of(d, "net_wage") == between)


def test_net_to_gross_shows_the_found_gross(browser, srv):
    fresh(browser, srv)
    Select(field(browser, "direction")).select_by_value("1")
    assert not field(browser, "taxable_wage").is_displayed()
    assert browser.find_element(By.ID, "l-gross_wage").text == "NETTOLOHN"
    typed(browser, "gross_wage", "2364,63")
    expected = calc_row({"direction": "1", "tax_class": "1", "gross_wage": "2364,63"})
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "found_gross") == de(expected["found_gross"]))
    assert text_of(browser, "net_wage") == de(expected["net_wage"])


def requests_sent(browser):
    """The addresses the page asked for since the last call, from the browser's network log
    (without what the browser's own pages load)."""
    events = (json.loads(entry["message"])["message"] for entry in browser.get_log("performance"))
    return [e["params"]["request"]["url"] for e in events
            if e["method"] == "Network.requestWillBeSent" and not e["params"].get("documentURL", "").startswith("chrome")]


@pytest.mark.skipif(not IN_BROWSER, reason="built without the WebAssembly module: the server computes")
def test_cases_are_computed_in_the_browser_without_a_request(browser, srv):
    fresh(browser, srv)
    requests_sent(browser)
    browser.get_log("browser")
    cases = [({"tax_class": "1"}, "4000"), ({"tax_class": "3"}, "3500,50"), ({"tax_class": "5"}, "1234,56"),
             ({"tax_class": "6", "fund_choice": "3"}, "800")]
    for chosen, gross in cases:
        for name, value in chosen.items():
            Select(field(browser, name)).select_by_value(value)
        typed(browser, "gross_wage", gross)
        expected = calc_row({**chosen, "gross_wage": gross})
        WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
        assert {r: text_of(browser, r) for r in RESULTS} == {r: de(expected[r]) for r in RESULTS}
    typed(browser, "gross_wage", "1,2,3")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") == "Nur 1 Komma kann eingegeben werden")
    typed(browser, "gross_wage", "4000")
    browser.find_element(By.ID, "p-contribution").send_keys("200")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "effective_cost") != "")
    status, _, body = srv.request("POST", "/api/v1/pension", json.dumps(
        {"tax_class": "6", "fund_choice": "3", "gross_wage": "4000", "direct_insurance_contribution": "200"}),
        {"Content-Type": "application/json"})
    assert status == 200
    assert text_of(browser, "effective_cost") == de(json.loads(body)["effective_cost"])
    browser.find_element(By.ID, "i-income").send_keys("50000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "income_tax") == "11084,00")
    assert requests_sent(browser) == []
    # The browser asks for a favicon of its own accord, which the page does not have.
    errors = [e["message"] for e in browser.get_log("browser") if e["level"] == "SEVERE" and "favicon" not in e["message"]]
    assert errors == []


def printed_sheet(inputs):
    """The lines of the case's result sheet as `brixo95 sheets --prn` prints them."""
    text = io.StringIO()
    w = csv.writer(text, lineterminator="\n")
    w.writerow(inputs.keys())
    w.writerow(inputs.values())
    code, out = cli("sheets", "--stamm", os.path.join(DATA, "Stamm.dat"), "--decimal-comma", "--prn", "-",
                    stdin=text.getvalue().encode())
    assert code == 0
    return out.decode("cp437").split("\r\n")


def sheet_column(inputs):
    """The gross wage and the deduction or addition as the printed sheet shows them."""
    lines = printed_sheet(inputs)
    amount = lambda label: next(line[68:78].strip() for line in lines if line[40:].startswith(label))
    return amount("Bruttoarbeitslohn"), amount("+ Abzug/Zuzahlung")


ECHOED = [
    # typed gross wage and deduction: the column shows them as the sheet prints them
    ("4000,00", ""),
    ("4000,005", "-200"),
    ("3.500,5", "720,5"),
    ("1234", "-0,01"),
]


@pytest.mark.parametrize("gross,deduction", ECHOED)
def test_typed_wage_and_deduction_show_as_amounts(browser, srv, gross, deduction):
    fresh(browser, srv)
    typed(browser, "gross_wage", gross)
    if deduction:
        typed(browser, "deduction_or_addition", deduction)
    inputs = {"tax_class": "1", "gross_wage": gross, "deduction_or_addition": deduction or "0"}
    expected = calc_row(inputs)
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == de(expected["payout"]))
    assert (text_of(browser, "gross"), text_of(browser, "addition")) == tuple(map(de, sheet_column(inputs)))


def test_every_figure_is_shown_by_the_one_amount_format(browser, srv):
    fresh(browser, srv)
    browser.execute_script("shownAmount = (text) => '<' + text + '>'")
    typed(browser, "gross_wage", "4000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "payout") == "<2364.63>")
    browser.find_element(By.ID, "p-contribution").send_keys("200")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "effective_cost") != "")
    browser.find_element(By.ID, "i-income").send_keys("50000")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "income_rate") != "")
    figures = browser.execute_script(
        "return [...document.querySelectorAll('td[id]')].filter(c => !c.closest('[hidden]'))"
        ".map(c => [c.id, c.textContent])")
    assert len(figures) == 28  # with the employer's six under the result
    assert [id_ for id_, text in figures if not (text.startswith("<") and text.endswith(">"))] == []


def test_pension_rows_carry_the_screens_footnote(browser, srv):
    fresh(browser, srv)
    labels = [e.text for e in browser.find_elements(By.CSS_SELECTOR, "#direktversicherung th")]
    assert [label for label in labels if "°" in label] == [
        "Lohn-/Kirchensteuer° ohne Direktversicherung", "Lohn-/Kirchensteuer° mit Direktversicherung",
        "zuzüglich pauschale Lohn- u. Kirchensteuer°"]
    assert text_of(browser, "pension-note") == "°einschl. Solidaritätszuschlag"


REFUSED = [
    ("gross_wage", "1,2,3", "Nur 1 Komma kann eingegeben werden"),
    ("gross_wage", "4.5", '"4.5" ist keine Zahl in deutscher Schreibweise: 4,5 schreiben; das Komma trennt die '
                          'Dezimalstellen, Punkte nur Dreiergruppen (1.234,56)'),
    ("gross_wage", "12345678", "zu viele Vorkommastellen oder falsche Eingabe"),
    ("tax_free_allowance", "1-00", "Es ist nur 1 Minuszeichen am Anfang zulässig"),
    ("deduction_or_addition", "zehn", "Es sind nur numerische Zeichen zulässig"),
]


@pytest.mark.parametrize("name,text,message", REFUSED)
def test_refused_value_shows_the_message_at_its_field(browser, srv, name, text, message):
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    typed(browser, name, text)
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") == message)
    error = browser.find_element(By.ID, "error")
    after = browser.execute_script("return arguments[0].previousElementSibling.querySelector('[name]').name", error)
    assert after == name
    assert field(browser, name).get_attribute("aria-invalid") == "true"
    assert text_of(browser, "net_wage") == ""


def wait_download(folder, name, timeout=30):
    path = os.path.join(folder, name)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0 and not os.path.exists(path + ".crdownload"):
            return path
        time.sleep(0.2)
    raise AssertionError("no download " + path)


def test_drucken_gives_the_sheet_pdf(browser, srv, downloads):
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    browser.find_element(By.ID, "heading").send_keys("Lohn Dezember")
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    browser.find_element(By.ID, "print").click()
    pdf = wait_download(downloads, "Nettolohn.pdf")
    with open(pdf, "rb") as f:
        assert f.read(5) == b"%PDF-"
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    assert "Lohn Dezember" in text and "2364.63" in text


def focused(browser):
    return browser.switch_to.active_element


def test_keyboard_alone(browser, srv, downloads):
    fresh(browser, srv)
    body = browser.find_element(By.TAG_NAME, "body")
    body.click()
    # Tab to the tax class; every control on the way is reachable.
    for _ in range(40):
        focused(browser).send_keys(Keys.TAB)
        if focused(browser).get_attribute("name") == "tax_class":
            break
    assert focused(browser).get_attribute("name") == "tax_class"
    focused(browser).send_keys("3")             # a select takes the typed digit
    focused(browser).send_keys(Keys.ENTER)      # Enter moves on, as in the form
    assert focused(browser).get_attribute("name") == "child_allowances"
    for _ in range(3):
        focused(browser).send_keys(Keys.ENTER)
    assert focused(browser).get_attribute("name") == "gross_wage"
    focused(browser).send_keys("5000")
    focused(browser).send_keys(Keys.ENTER)
    expected = calc_row({"tax_class": "3", "gross_wage": "5000"})
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage") == de(expected["net_wage"]))
    # Tab on to the heading (past the figures, each of which opens its Rechenweg), type it,
    # Enter prints.
    for _ in range(25):
        focused(browser).send_keys(Keys.TAB)
        if focused(browser).get_attribute("id") == "heading":
            break
    assert focused(browser).get_attribute("id") == "heading"
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    focused(browser).send_keys("Tastatur")
    focused(browser).send_keys(Keys.ENTER)
    assert wait_download(downloads, "Nettolohn.pdf")


def test_labels_belong_to_their_controls(browser, srv):
    fresh(browser, srv)
    unlabelled = browser.execute_script(
        "return [...document.querySelectorAll('input, select')]"
        ".filter(c => !c.labels || c.labels.length === 0).map(c => c.id)")
    assert unlabelled == []
    tax_classes = [o.get_attribute("value") for o in Select(field(browser, "tax_class")).options]
    children = [o.get_attribute("value") for o in Select(field(browser, "child_allowances")).options]
    assert tax_classes == [str(k) for k in range(7)]
    assert children == [str(k / 2).removesuffix(".0").replace(".", ",") for k in range(25)]


def served_schema(srv):
    status, _, body = srv.request("GET", "/schema.js")
    assert status == 200
    text = body.decode()
    return json.loads(text[text.index("{"):text.rindex("}") + 1])


def test_the_fields_are_as_wide_as_the_schema_says(browser, srv):
    schema = served_schema(srv)
    assert {k: schema["fields"][k]["width"] for k in ("gross_wage", "period_count", "income", "heading", "from",
                                                      "direct_insurance_contribution")} == {
        "gross_wage": 11, "period_count": 3, "income": 13, "heading": 47, "from": 11, "direct_insurance_contribution": 11}
    fresh(browser, srv)
    widths = browser.execute_script(
        "return [...document.querySelectorAll('input[name]')].map(c => [c.name, c.getAttribute('maxlength')])")
    # and a grouping point for each three places before the comma
    grouped = lambda f: f["width"] + (f.get("integer_places", 1) - 1) // 3
    assert widths and all(width == str(grouped(schema["fields"][name])) for name, width in widths), widths


# The contribution's rule as the schema words it: 0 to 4200 and not above the gross wage.
@pytest.mark.parametrize("contribution", ["-1", "4200,01", "4000,01"])
def test_a_refused_pension_contribution_shows_the_schemas_words(browser, srv, contribution):
    words = served_schema(srv)["refusals"]["direct_insurance_contribution"]
    assert words == "Zulässig sind 0 bis 4200 DM, höchstens der Bruttolohn"
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    browser.find_element(By.ID, "p-contribution").send_keys(contribution)
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "pension-error") == words)


def test_other_sections(browser, srv):
    fresh(browser, srv)
    browser.find_element(By.ID, "i-income").send_keys("50000")
    Select(browser.find_element(By.ID, "i-splitting")).select_by_value("1")
    _, line = cli("income-tax", "--splitting", "50000", "--format", "jsonl")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "income_tax") == de(json.loads(line)["tax"]))
    frm, to = browser.find_element(By.ID, "t-from"), browser.find_element(By.ID, "t-to")
    frm.clear()
    frm.send_keys("5000")
    to.clear()
    to.send_keys("5050")
    href = browser.find_element(By.ID, "table-csv").get_attribute("href")
    assert href.endswith("/api/v1/table?table=1&from=5000&to=5050&format=csv&german=1&excel=1")
    point = browser.find_element(By.ID, "table-csv-point").get_attribute("href")
    assert point.endswith("/api/v1/table?table=1&from=5000&to=5050&format=csv&german=1")
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)
    browser.find_element(By.ID, "p-contribution").send_keys("200")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "flat_taxes") == "34,35")


@pytest.mark.parametrize("width,height", [(1280, 800), (390, 844), (640, 400)])
def test_screenshots_and_no_sideways_scrolling(browser, srv, width, height):
    """640 x 400 CSS pixels is the 1280 x 800 window at 200 % zoom."""
    browser.set_window_size(width, height)
    browser.get_log("browser")  # what the other tests left there
    try:
        fresh(browser, srv)
        typed(browser, "gross_wage", "4000")
        wait_figures(browser)
        inner = browser.execute_script("return document.documentElement.clientWidth")
        wide = browser.execute_script("return document.documentElement.scrollWidth")
        assert wide <= inner
        browser.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        os.makedirs(SHOTS, exist_ok=True)
        browser.save_screenshot(os.path.join(SHOTS, f"page-{width}x{height}.png"))
        # Nothing refused by the Content-Security-Policy, no script error (the browser's
        # own question for a favicon aside).
        problems = [e for e in browser.get_log("browser")
                    if e["level"] == "SEVERE" and "favicon.ico" not in e["message"]]
        assert problems == []
    finally:
        browser.set_window_size(1280, 800)

"""Accessibility: axe-core (pinned, installed by scripts/test.sh) over every state of the
page at a desktop's and a phone's width, with no violation of impact serious or critical
(a screenshot of each state kept for looking at), and the workbench's tools used with the
keyboard alone."""
import os
import tempfile

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from test_page import SHOTS, browser, downloads, srv  # noqa: F401
from test_settings import set_setting
from test_staff import STAFF
from workbench import calc_row, de, field, fresh, set_control, text_of, tool, typed, wait_figures, wait_text

AXE = os.environ.get("BRIXO_AXE", "")


@pytest.fixture(scope="module")
def axe():
    if not os.path.exists(AXE):
        if os.environ.get("CI"):
            pytest.fail("axe-core is missing: scripts/test.sh installs it (install_axe)")
        pytest.skip("axe-core is not installed: run scripts/test.sh, or source scripts/common.sh && install_axe")
    with open(AXE, encoding="utf-8") as f:
        return f.read()


def violations(browser, axe):
    """axe's serious and critical findings on the page as it is, as (rule, target) pairs."""
    if not browser.execute_script("return typeof axe !== 'undefined'"):
        browser.execute_script(axe)
    found = browser.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document, {resultTypes: ['violations']}).then(r => done(r.violations"
        ".filter(v => v.impact === 'serious' || v.impact === 'critical')"
        ".map(v => [v.id, v.nodes.map(n => n.target.join(' ')).join(', ')])))")
    return [tuple(v) for v in found]


def form(browser, srv):
    fresh(browser, srv)


def result(browser, srv):
    fresh(browser, srv)
    typed(browser, "gross_wage", "4000")
    wait_figures(browser)


def refused(browser, srv):
    result(browser, srv)
    typed(browser, "gross_wage", "1,2,3")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "error") != "")


def euro(browser, srv):
    result(browser, srv)
    tool(browser, "euro-switch")
    WebDriverWait(browser, 20).until(lambda d: text_of(d, "net_wage_eur") != "")


def comparison(browser, srv):
    result(browser, srv)
    tool(browser, "compare-open")
    set_control(browser.find_element(By.CSS_SELECTOR, '#compare-table td[data-case="B"] [name="gross_wage"]'), "5000")
    tool(browser, "compare-add")
    set_control(browser.find_element(By.CSS_SELECTOR, '#compare-table td[data-case="C"] [name="gross_wage"]'), "x")
    wait_text(browser, '#compare-table tr.message td[data-case="C"]', "Es sind nur numerische Zeichen zulässig")


def couple(browser, srv):
    result(browser, srv)
    tool(browser, "couple-open")
    WebDriverWait(browser, 20).until(
        lambda d: d.find_element(By.CSS_SELECTOR, '#couple-table tr[data-row="net"] td').text != "")


def chart(browser, srv):
    result(browser, srv)
    tool(browser, "chart-open")
    WebDriverWait(browser, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#chart-marginal polyline"))


def staff_list(browser, srv):
    fresh(browser, srv)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Personal.csv")
        with open(path, "wb") as f:
            f.write(STAFF)  # with a refused row
        browser.find_element(By.ID, "staff-file").send_keys(path)
        WebDriverWait(browser, 30).until(lambda d: d.find_element(By.ID, "staff-result").is_displayed())


def refused_setting(browser, srv):
    # with a case, so that a page without the module hears the server's refusal too
    result(browser, srv)
    WebDriverWait(browser, 20).until(lambda d: d.find_element(By.ID, "s-care_rate").get_attribute("value") != "")
    set_setting(browser, "s-fund_rate-0", "100")
    WebDriverWait(browser, 20).until(
        lambda d: d.find_element(By.ID, "s-fund_rate-0").get_attribute("aria-invalid") == "true")


def saved_case(browser, srv):
    result(browser, srv)
    box = browser.find_element(By.ID, "case-name")
    box.clear()
    box.send_keys("Müller")
    browser.find_element(By.ID, "case-save").click()
    WebDriverWait(browser, 20).until(lambda d: "Müller" in d.find_element(By.ID, "case-list").text)


# Each state, and where its screenshot looks.
STATES = [(form, "nettolohn"), (result, "nettolohn"), (refused, "error"), (euro, "nettolohn"),
          (comparison, "vergleich"), (couple, "steuerklassen"), (chart, "bild"),
          (staff_list, "personalliste"), (refused_setting, "einstellungen"), (saved_case, "faelle")]


@pytest.mark.parametrize("width,height", [(1280, 800), (390, 844)])
@pytest.mark.parametrize("state,seen", STATES, ids=lambda s: getattr(s, "__name__", ""))
def test_no_serious_violation_in_any_state(browser, srv, axe, state, seen, width, height):
    browser.set_window_size(width, height)
    try:
        state(browser, srv)
        assert violations(browser, axe) == []
        os.makedirs(SHOTS, exist_ok=True)
        browser.execute_script("document.activeElement.blur(); document.getElementById(arguments[0]).scrollIntoView()", seen)
        browser.save_screenshot(os.path.join(SHOTS, f"{state.__name__}-{width}x{height}.png"))
    finally:
        browser.set_window_size(1280, 800)
        # changed settings last until the page is closed: none for the next state
        browser.execute_script("sessionStorage.clear(); localStorage.clear()")


def tab_to(browser, id_, limit=80, back=False):
    for _ in range(limit):
        # Keys to the page, not to the element: a file field would take them for a file's name.
        keys = ActionChains(browser)
        (keys.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT) if back else keys.send_keys(Keys.TAB)).perform()
        if browser.switch_to.active_element.get_attribute("id") == id_:
            return browser.switch_to.active_element
    raise AssertionError("Tab never reached " + id_)


def test_the_tools_with_the_keyboard_alone(browser, srv):
    result(browser, srv)
    field(browser, "gross_wage").click()
    tab_to(browser, "compare-open").send_keys(Keys.ENTER)
    # The comparison opens at B's first input; B's wage is typed and its figures follow.
    assert browser.switch_to.active_element.get_attribute("aria-label") == "Berechnung, Fall B"
    control = tab_to_name(browser, "gross_wage")
    control.send_keys(Keys.BACKSPACE * 4 + "5000")
    b = calc_row({"tax_class": "1", "gross_wage": "5000"})
    wait_text(browser, '#compare-table tr[data-result="net_wage"] td[data-case="B"] .amount', de(b["net_wage"]))
    tab_to(browser, "compare-add").send_keys(Keys.ENTER)
    assert browser.switch_to.active_element.get_attribute("aria-label") == "Berechnung, Fall C"
    tab_to(browser, "compare-close").send_keys(Keys.ENTER)
    assert browser.switch_to.active_element.get_attribute("id") == "compare-open"
    # The couple's choice: the space bar presses the button, the choices are typed.
    tab_to(browser, "couple-open").send_keys(Keys.SPACE)
    assert browser.switch_to.active_element.get_attribute("id") == "couple-children"
    browser.switch_to.active_element.send_keys("2")
    WebDriverWait(browser, 20).until(
        lambda d: d.find_element(By.CSS_SELECTOR, '#couple-table tr[data-row="children-1"] td').text.startswith("2 "))
    tab_to(browser, "couple-close").send_keys(Keys.ENTER)
    assert browser.switch_to.active_element.get_attribute("id") == "couple-open"
    tab_to(browser, "euro-switch", back=True).send_keys(Keys.ENTER)
    assert browser.switch_to.active_element.get_attribute("aria-pressed") == "true"
    tab_to(browser, "chart-open").send_keys(Keys.ENTER)
    WebDriverWait(browser, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#chart-marginal polyline"))
    tab_to(browser, "chart-close").send_keys(Keys.ENTER)
    assert browser.switch_to.active_element.get_attribute("id") == "chart-open"


def tab_to_name(browser, name, limit=40):
    for _ in range(limit):
        browser.switch_to.active_element.send_keys(Keys.TAB)
        if browser.switch_to.active_element.get_attribute("name") == name:
            return browser.switch_to.active_element
    raise AssertionError("Tab never reached " + name)

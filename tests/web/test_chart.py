"""The chart of the case: its lines' points against `brixo95 calc` at a few gross wages
(the case, the ceilings, both ends), the span from 0 to twice the gross (at least to the
pension ceiling), the case and the ceilings marked, the marginal burden of the next 100 DM."""
import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from test_page import browser, downloads, srv  # noqa: F401
from workbench import PATHS, calc_row, opened, tool

TAXES = ["wage_tax", "solidarity_surcharge", "church_tax"]
CONTRIBUTIONS = ["health_contribution", "pension_contribution", "unemployment_contribution", "care_contribution",
                 "chamber_contribution"]


def lines(browser, svg):
    """Each line's points as drawn, {key: {gross in DM: value}}."""
    drawn = browser.execute_script(  # at once: the chart is drawn anew as the case changes
        "return [...document.querySelectorAll(arguments[0] + ' polyline')]"
        ".map(l => [l.dataset.line, l.getAttribute('points')])", "#" + svg)
    return {key: {round(float(x) * 100): float(y) for x, y in (p.split(",") for p in points.split())}
            for key, points in drawn}


def pf(text):
    return round(float(text) * 100)


def at(inputs, gross):
    """calc's figures at a gross wage (in pfennig), the case's other inputs as they are."""
    return calc_row({**inputs, "gross_wage": f"{gross // 100},{gross % 100:02d}"})


CASES = [
    # the case's inputs, its gross in pfennig, the ceilings (health, pension) and the end of the span
    ({"tax_class": "1", "gross_wage": "4000"}, 400000, (585000, 780000), 800000),
    ({"tax_class": "3", "church_taxable": "0", "gross_wage": "2500"}, 250000, (585000, 780000), 780000),
    ({"tax_class": "1", "pay_period_table": "3", "period_count": "2", "gross_wage": "2.000,50"},
     200050, (273000, 364000), 400100),
]


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("inputs,gross,ceilings,end", CASES)
def test_points_against_calc(browser, srv, path, inputs, gross, ceilings, end):
    chosen = {k: v for k, v in inputs.items() if k in ("tax_class", "church_taxable", "pay_period_table")}
    entered = {k: v for k, v in inputs.items() if k not in chosen}
    opened(browser, srv, path, chosen, entered)
    tool(browser, "chart-open")
    WebDriverWait(browser, 30).until(lambda d: lines(d, "chart-marginal").get("marginal"))
    amounts, marginal = lines(browser, "chart-amounts"), lines(browser, "chart-marginal")["marginal"]
    assert min(amounts["net"]) == 0 and max(amounts["net"]) == end
    others = {k: v for k, v in inputs.items() if k != "gross_wage"}
    for x in (0, gross, *ceilings, end):
        row = at(others, x)
        assert amounts["net"][x] == pf(row["net_wage"]) / 100, x
        assert amounts["taxes"][x] == sum(pf(row[n]) for n in TAXES) / 100, x
        assert amounts["contributions"][x] == sum(pf(row[n]) for n in CONTRIBUTIONS) / 100, x
        next_ = at(others, x + 10000)
        assert marginal[x] == (10000 - (pf(next_["net_wage"]) - pf(row["net_wage"]))) / 100, x
    # The case and the ceilings are marked where their figures are.
    labels = browser.execute_script(
        "return [...document.querySelectorAll('#chart-amounts text.mark-label')].map(t => t.textContent)")
    shown = lambda p: f"{p // 100},{p % 100:02d}"
    assert labels == [f"Fall: {shown(gross)} DM", f"KV/PV {shown(ceilings[0])}", f"RV/AV {shown(ceilings[1])}"]
    assert browser.execute_script("return document.querySelectorAll('#chart-amounts circle.case-point').length") == 3


def test_net_to_gross_draws_the_found_gross(browser, srv):
    opened(browser, srv, PATHS[0], {"direction": "1"}, {"gross_wage": "2364,63"})
    tool(browser, "chart-open")
    found = pf(calc_row({"direction": "1", "tax_class": "1", "gross_wage": "2364,63"})["found_gross"])
    WebDriverWait(browser, 30).until(lambda d: lines(d, "chart-amounts").get("net"))
    net = lines(browser, "chart-amounts")["net"]
    assert net[found] == 2364.63 and max(net) == 2 * found
    # A refused case takes the picture away until it is whole again.
    browser.find_element(By.ID, "f-gross_wage").send_keys("x")
    WebDriverWait(browser, 20).until(lambda d: not lines(d, "chart-amounts"))
    assert "sobald er vollständig eingegeben ist" in browser.find_element(By.ID, "bild-note").text

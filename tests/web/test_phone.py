"""The page at 390 CSS pixels, a phone held upright: the bar with the net wage and the
payout follows while the form is filled in and steps aside where the result is in sight,
the field typed into is never under it, the title does not break inside its word, no
select's text is cut, and the page never scrolls sideways."""
import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from test_page import browser, downloads, srv  # noqa: F401
from workbench import PATHS, calc_row, de, field, fresh, text_of, tool


@pytest.fixture
def phone(browser):
    browser.set_window_size(390, 844)
    yield browser
    browser.set_window_size(1280, 800)


def bar_shown(browser):
    return browser.execute_script(
        "const r = document.getElementById('phone-bar').getBoundingClientRect();"
        "return r.height > 0 && r.top < innerHeight && r.bottom <= innerHeight + 1")


def test_the_bar_follows_the_typing_and_never_covers_the_field(phone, srv):
    fresh(phone, srv)
    field(phone, "direction").send_keys(Keys.ENTER)  # Enter walks the form as on the screen
    while phone.switch_to.active_element.get_attribute("name") != "gross_wage":
        phone.switch_to.active_element.send_keys(Keys.ENTER)
    phone.switch_to.active_element.send_keys("4.000,00")
    expected = calc_row({"tax_class": "1", "gross_wage": "4.000,00"})
    WebDriverWait(phone, 20).until(lambda d: text_of(d, "bar-payout") == de(expected["payout"]))
    assert text_of(phone, "bar-net") == de(expected["net_wage"])
    assert bar_shown(phone)
    # Every field the form walks to stays above the bar.
    for _ in range(4):
        WebDriverWait(phone, 5).until(lambda d: d.execute_script(
            "const bar = document.getElementById('phone-bar').getBoundingClientRect();"
            "return bar.height === 0 || document.activeElement.getBoundingClientRect().bottom <= bar.top"),
            phone.switch_to.active_element.get_attribute("name"))
        phone.switch_to.active_element.send_keys(Keys.ENTER)
    # Where the result itself is in sight the bar steps aside.
    phone.execute_script("document.querySelector('.result table').scrollIntoView()")
    WebDriverWait(phone, 10).until(lambda d: not bar_shown(d))


def test_the_title_stays_whole_and_no_select_is_cut(phone, srv):
    fresh(phone, srv)
    field(phone, "gross_wage").send_keys("4000")
    tool(phone, "euro-switch")
    WebDriverWait(phone, 20).until(lambda d: text_of(d, "payout_eur") != "")
    tool(phone, "compare-open")
    tool(phone, "couple-open")
    tool(phone, "chart-open")
    title = phone.execute_script(
        "const h = document.getElementById('nettolohn-title'); const s = getComputedStyle(h);"
        "return [h.getBoundingClientRect().height, parseFloat(s.lineHeight) || 1.4 * parseFloat(s.fontSize),"
        " h.scrollWidth, h.clientWidth]")
    height, line, wide, room = title
    assert height < 1.5 * line and wide <= room, title
    # Each choice's text against the room its select gives it, in the select's own font.
    cut = phone.execute_script("""
        const c = document.createElement('canvas').getContext('2d'), out = [];
        for (const s of document.querySelectorAll('select')) {
          if (!s.getClientRects().length) continue;
          const st = getComputedStyle(s);
          c.font = st.font;
          // the arrow takes about a character's width
          const room = s.clientWidth - parseFloat(st.paddingLeft) - parseFloat(st.paddingRight) - c.measureText('0').width;
          for (const o of s.options) if (c.measureText(o.text).width > room) out.push([s.name || s.id, o.text]);
        }
        return out;""")
    assert cut == []
    assert phone.execute_script("return document.documentElement.scrollWidth <= document.documentElement.clientWidth")

# A batch's inputs changed by the caller while it runs (an item's __float__, another
# thread) must never bring the interpreter down. Each case runs in its own interpreter,
# so a crash fails the test instead of ending the test run.
import os
import subprocess
import sys
import textwrap

import pytest

PRELUDE = """
import sys, threading
from array import array
import brixo95
settings = brixo95.read_settings(sys.argv[1])
N = 20000

class Changes:
    "A number whose conversion runs the caller's change."
    def __init__(self, value, change):
        self.value, self.change = value, change
    def __float__(self):
        self.change()
        return float(self.value)

def expect_4000_class_1(result, n=N):
    assert list(result["net_wage"]) == [236463] * n, result["net_wage"][:3]
"""


def run_isolated(stamm, body):
    code = PRELUDE + textwrap.dedent(body) + "\nprint('done')\n"
    done = subprocess.run([sys.executable, "-c", code, stamm], capture_output=True, text=True, timeout=240,
                          env=os.environ)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.strip() == "done"


@pytest.mark.parametrize("body", [
    # A list column emptied by its own first item.
    """
    wages = [4000.0] * N
    wages[0] = Changes(4000, wages.clear)
    expect_4000_class_1(brixo95.calculate_batch(settings, {"tax_class": [1] * N, "gross_wage": wages}))
    """,
    # An array('d') column grown (its buffer moved) by an item of another column.
    """
    for wages_first in (True, False):
        wages = array("d", [4000.0] * N)
        classes = [1] * N
        classes[1] = Changes(1, lambda: wages.extend([0.0] * 1_000_000))
        columns = {"gross_wage": wages, "tax_class": classes} if wages_first else {"tax_class": classes, "gross_wage": wages}
        expect_4000_class_1(brixo95.calculate_batch(settings, columns))
    """,
    # An array('d') column emptied.
    """
    wages = array("d", [4000.0] * N)
    classes = [1] * N
    classes[0] = Changes(1, lambda: wages.__delitem__(slice(None)))
    expect_4000_class_1(brixo95.calculate_batch(settings, {"tax_class": classes, "gross_wage": wages}))
    """,
    # The list of case dicts emptied, and a case dict emptied, by a value.
    """
    cases = [dict(tax_class=1, gross_wage=4000) for _ in range(N)]
    cases[0]["gross_wage"] = Changes(4000, cases.clear)
    expect_4000_class_1(brixo95.calculate_batch(settings, cases))
    case = dict(tax_class=1, gross_wage=4000, child_allowances=0)
    case["tax_class"] = Changes(1, case.clear)
    expect_4000_class_1(brixo95.calculate_batch(settings, [case]), 1)
    """,
    # The settings dict and its list of rates emptied while they are read.
    """
    values = dict(settings)
    values["fund_rate"] = list(values["fund_rate"])
    values["fund_rate"][0] = Changes(13.4, values["fund_rate"].clear)
    values["care_rate"] = Changes(1, values.clear)
    expect_4000_class_1(brixo95.calculate_batch(values, {"tax_class": [1] * N, "gross_wage": [4000] * N}))
    """,
], ids=["list emptied", "array grown", "array emptied", "case dicts emptied", "settings emptied"])
def test_a_change_by_an_item_leaves_the_batch_as_it_was_given(stamm, body):
    run_isolated(stamm, body)


def test_columns_changed_by_another_thread(stamm):
    run_isolated(stamm, """
    sys.setswitchinterval(1e-6)
    wages, doubles = [4000.0] * N, array("d", [4000.0] * N)
    stop = False
    def meddle():
        while not stop:
            wages.clear(); wages.extend([4000.0] * N)
            del doubles[:]; doubles.extend([4000.0] * N)
    thread = threading.Thread(target=meddle)
    thread.start()
    try:
        for _ in range(60):
            for column in (wages, doubles):
                try:
                    result = brixo95.calculate_batch(settings, {"gross_wage": column, "tax_class": [1] * N})
                except ValueError as e:
                    assert "the first column" in str(e), e
                else:
                    expect_4000_class_1(result)
    finally:
        stop = True
        thread.join()
    """)

# Table rows through the module against `brixo95 table`.
import csv
import io
import subprocess

import pytest

import brixo95


@pytest.fixture(scope="session")
def settings(stamm):
    return brixo95.read_settings(stamm)


def table_command(program, stamm, *arguments):
    return subprocess.run([program, "table", "--stamm", stamm, *map(str, arguments)], capture_output=True, text=True)


@pytest.mark.parametrize("table, low, high", [
    (1, 4000, 4100), (2, 0, 20), (3, 700.5, 720), (4, 48000, 48400), (5, 0, 40), (6, 100, 105),
    (7, 999.99, 1010), (8, 9000000, 9000000), (9, 0, 6000), (10, 120000, 120500), (9, "5616", "5616"),
])
def test_rows_are_those_of_the_table_command(settings, program, stamm, table, low, high):
    done = table_command(program, stamm, table, low, high)
    assert done.returncode == 0, done.stderr
    assert brixo95.table_rows(settings, table, low, high) == list(csv.DictReader(io.StringIO(done.stdout)))


@pytest.mark.parametrize("table, low, high", [
    (11, 0, 1), (0, 0, 1), ("x", 0, 1), (1, "4000,5,0", 1), (1, 0, 9000001), (1, "-1000000000", 0), (1, 0, ""),
])
def test_refusals_are_those_of_the_table_command(settings, program, stamm, table, low, high):
    done = table_command(program, stamm, table, low, high)
    assert done.returncode != 0
    with pytest.raises(ValueError) as refused:
        brixo95.table_rows(settings, table, low, high)
    # The command names its arguments N, FROM and TO.
    for command_name, name in (("N:", "table:"), ("FROM:", "low:"), ("TO:", "high:")):
        if str(refused.value).startswith(name):
            assert done.stderr.strip() == "brixo95: " + command_name + str(refused.value)[len(name):]
            break
    else:
        pytest.fail(str(refused.value))

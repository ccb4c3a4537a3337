import csv
import io
import subprocess

import pytest


def pytest_addoption(parser):
    parser.addoption("--stamm", required=True, help="the shipped Stamm.dat")
    parser.addoption("--program", required=True, help="the built brixo95")


@pytest.fixture(scope="session")
def stamm(request):
    return request.config.getoption("--stamm")


@pytest.fixture(scope="session")
def program(request):
    return request.config.getoption("--program")


@pytest.fixture(scope="session")
def calc(program, stamm):
    """Rows (dicts of cell texts) through `brixo95 calc`, its output rows back."""
    def run(rows):
        names = list(dict.fromkeys(name for row in rows for name in row))
        given = io.StringIO()
        writer = csv.DictWriter(given, names, lineterminator="\r\n")
        writer.writeheader()
        writer.writerows(rows)
        done = subprocess.run([program, "calc", "--stamm", stamm, "-"], input=given.getvalue(),
                              capture_output=True, text=True)
        assert done.returncode in (0, 1), done.stderr
        return list(csv.DictReader(io.StringIO(done.stdout)))
    return run

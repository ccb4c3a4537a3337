import pytest


def pytest_addoption(parser):
    parser.addoption("--stamm", required=True, help="the shipped Stamm.dat")


@pytest.fixture(scope="session")
def stamm(request):
    return request.config.getoption("--stamm")

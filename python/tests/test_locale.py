# Under a German locale (decimal comma) in the host program the module reads the settings,
# calculates and words its refusals exactly as under C.
import locale
import subprocess

import pytest

import brixo95


@pytest.fixture
def german():
    before = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
    except locale.Error:
        pytest.skip("no de_DE.UTF-8 locale (the build makes one for LOCPATH)")
    assert locale.localeconv()["decimal_point"] == ","
    yield
    locale.setlocale(locale.LC_ALL, before)


def test_settings_figures_and_messages_as_under_c(stamm, german):
    settings = brixo95.read_settings(stamm)
    assert settings["fund_rate"] == [13.4, 12.8, 13.2, 13.6, 13.5]
    assert settings["chamber_rate"] == 0.15
    result = brixo95.calculate(settings, tax_class=1, gross_wage=4000)
    assert (str(result["health_contribution"]), str(result["chamber_contribution"]),
            str(result["net_wage"])) == ("268.00", "6.00", "2364.63")
    with pytest.raises(ValueError, match=r'^child_allowances: "0\.3" is not accepted \(0 to 12 in steps of 0\.5\)'):
        brixo95.calculate(settings, tax_class=1, gross_wage=4000, child_allowances=0.3)


def test_tables_and_sheets_as_under_c(stamm, german):
    settings = brixo95.read_settings(stamm)
    assert brixo95.table_rows(settings, 1, 4000, 4000)[0]["class1_0"] == "720.50"
    assert brixo95.income_tax_details("50000,50") == brixo95.income_tax_details("50000.50")
    pdf = brixo95.result_sheet(settings, heading="Muster", tax_class=1, gross_wage=4000)
    text = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True, check=True).stdout
    assert b"AUSZAHLUNG                   2364.63" in text

# The result sheet through the module: the bytes the screens print with D, and their PDF.
import csv
import pathlib
import subprocess

import pytest

import brixo95

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CASE_4000 = dict(tax_class=1, gross_wage=4000)


@pytest.fixture(scope="session")
def settings(stamm):
    return brixo95.read_settings(stamm)


def screens_sheet_4000(heading: bytes) -> bytes:
    """The 4000 DM sheet as the end-to-end tests see the screens print it on LPT1.PRN."""
    done = subprocess.run(["bash", "-c", 'source "$0"; netpay_sheet_4000 "$1"',
                           SOURCE / "tests/e2e/netpay_case.sh", heading], capture_output=True, check=True)
    return done.stdout


@pytest.mark.parametrize("heading, typed", [
    ("Muster", b"Muster"),
    ("Max Muster", b"Max\xffMuster"),  # the field keeps a typed blank as 255
    ("Gr\u00fc\u00dfe", "Gr\u00fc\u00dfe".encode("cp437")),
    ("", b""),
])
def test_the_printer_gets_the_bytes_of_the_screens(settings, heading, typed):
    assert brixo95.result_sheet(settings, heading=heading, printer_bytes=True, **CASE_4000) == \
        screens_sheet_4000(typed)


def text_of_pdf(pdf: bytes) -> str:
    done = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True, check=True)
    return done.stdout.decode()


def test_the_pdf_is_the_printer_bytes_rendered(settings, program, tmp_path):
    pdf = brixo95.result_sheet(settings, heading="Muster", **CASE_4000)
    assert pdf.startswith(b"%PDF-")
    printed = tmp_path / "sheet.prn"
    printed.write_bytes(brixo95.result_sheet(settings, heading="Muster", printer_bytes=True, **CASE_4000))
    subprocess.run([program, "pdf", str(printed), "-o", str(tmp_path / "sheet.pdf")], check=True, capture_output=True)
    text = text_of_pdf(pdf)
    assert text == text_of_pdf((tmp_path / "sheet.pdf").read_bytes())
    assert "Muster" in text and "AUSZAHLUNG                   2364.63" in text


def test_a_laser_printer_gets_its_own_codes(settings):
    pcl = brixo95.result_sheet(dict(settings, printer_type=3), printer_bytes=True, **CASE_4000)
    assert b"\x1b&dD" in pcl and b"\x1b-1" not in pcl and b"2364.63" in pcl


@pytest.mark.parametrize("heading, message", [
    ("x" * 48, "heading: is longer than the print dialogue's field of 47 characters"),
    ("\u20ac", "heading: has a character outside code page 437"),
    ("a\tb", "heading: has a control character"),
])
def test_a_heading_the_field_cannot_hold_is_refused(settings, heading, message):
    with pytest.raises(ValueError, match="^" + message):
        brixo95.result_sheet(settings, heading=heading, **CASE_4000)
    assert brixo95.result_sheet(settings, heading="x" * 47, printer_bytes=True, **CASE_4000)


def plain_numbers():
    """Typed allowances and the form the sheet prints them in (shared with the other faces)."""
    with open(SOURCE / "tests/data/plain_numbers.csv", newline="", encoding="utf-8") as f:
        return [(row["allowance"], row["printed"]) for row in csv.DictReader(f)]


@pytest.mark.parametrize("allowance, printed", plain_numbers())
def test_an_allowance_prints_in_its_shortest_form(settings, allowance, printed):
    sheet = brixo95.result_sheet(settings, printer_bytes=True, tax_free_allowance=allowance, **CASE_4000)
    lines = [line for line in sheet.decode("cp437").split("\r\n") if line.startswith("Steuerfreibetrag :")]
    assert [line[:42] for line in lines] == [("Steuerfreibetrag :" + printed).ljust(42)]


def test_a_refused_case_gets_no_sheet(settings):
    with pytest.raises(ValueError, match='^tax_class: "9" is not accepted'):
        brixo95.result_sheet(settings, tax_class=9, gross_wage=4000)

"""The case tables of this folder for the Python tests (the module's and the API's): the rows
of a table and the byte escapes of README.md."""
import csv
import pathlib
import re

FOLDER = pathlib.Path(__file__).resolve().parent


def cases(name):
    with open(FOLDER / name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def unescaped(s):
    r"""\r \n \t, \q for a quote, \\, \xHH and {N*X} for N times X, as bytes."""
    s = re.sub(r"\{(\d+)\*([^}]*)\}", lambda m: m.group(2) * int(m.group(1)), s)
    out, i = bytearray(), 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            c = s[i + 1]
            if c == "x":
                out.append(int(s[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"r": b"\r", "n": b"\n", "t": b"\t", "q": b'"'}.get(c, c.encode())
            i += 2
        else:
            out += s[i].encode()
            i += 1
    return bytes(out)


def inputs_of(text):
    """A row's `inputs`, name=value pairs, as a dict."""
    return dict(pair.split("=", 1) for pair in text.split())


def numbers_of(text):
    """A settings row's `numbers`, name=value pairs, as (name, float)."""
    return [(name, float(value)) for name, value in (pair.split("=") for pair in text.split())]


WAGE_TAX_INPUTS = ("tax_class", "table_kind", "pay_period_table", "period_count", "child_allowances",
                   "tax_free_allowance", "age_relief", "pension_payments")


def wage_tax_cases():
    """The rows of wage_tax.csv that the faces take, as (inputs, shown wage tax, working)."""
    return [({"gross_wage": c["taxable_wage"], **{n: c[n] for n in WAGE_TAX_INPUTS}}, "%.2f" % float(c["wage_tax"]),
             c["working"]) for c in cases("wage_tax.csv") if not c["not_through_the_faces"]]

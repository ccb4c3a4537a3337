"""How the API reads a query, one rule a row (the income tax's answer echoes the income text it
was given when it refuses it); and the limits of the API besides the cases, the JSON body and
the table's rows: the PDF's pages, the head's bytes and the CSV body's bytes, each at its bound
and one past it."""
import json
import socket

import pytest

from server import read_answer, running

TAX_20000, TAX_30000, SPLITTING_20000 = "2943.00", "5354.00", "1672.00"

QUERIES = [
    # query of /api/v1/income-tax, status, the answer's tax or the income text it refused, why
    ("income=20000", 200, ("tax", TAX_20000), "plain"),
    ("income=a+b", 400, ("income", "a b"), "+ is a blank"),
    ("income=a%2Bb", 400, ("income", "a+b"), "%2B is a plus"),
    ("income=2000%30", 200, ("tax", TAX_20000), "%XX at the very end is decoded"),
    ("income=%32%30%30%30%30", 200, ("tax", TAX_20000), "every %XX is decoded"),
    ("income=%39", 200, ("income", "9.00"), "%39 is the digit 9"),
    ("income=2000%3", 400, ("income", "2000%3"), "a % with one digit stays as it is"),
    ("income=2000%", 400, ("income", "2000%"), "a % at the end stays as it is"),
    ("income=20%zz00", 400, ("income", "20%zz00"), "a % without hex digits stays as it is"),
    ("inc%6Fme=20000", 200, ("tax", TAX_20000), "names are decoded: %6F"),
    ("inc%6fme=20000", 200, ("tax", TAX_20000), "lower-case hex digits: %6f"),
    ("income=20000&income=30000", 200, ("tax", TAX_20000), "the first of a repeated name counts"),
    ("&&income=20000&", 200, ("tax", TAX_20000), "empty pairs are skipped"),
    ("income=20000#&splitting=1", 200, ("tax", TAX_20000), "a #fragment is no part of the query"),
    ("income=30000#x", 200, ("tax", TAX_30000), "nor of the value before it"),
    ("income=20000&splitting=1", 200, ("tax", SPLITTING_20000), "a flag of 1"),
    ("income=20000&splitting=0", 200, ("tax", TAX_20000), "a flag of 0"),
    ("income=20000&splitting=", 200, ("tax", TAX_20000), "an empty flag is 0"),
    ("income=20000&splitting", 200, ("tax", TAX_20000), "a name without = is an empty value"),
    ("income=20000&splitting=true", 400, ("field", "splitting"), "a flag is 0 or 1, not true"),
    ("income=20000&splitting=%31", 200, ("tax", SPLITTING_20000), "a flag's value is decoded"),
]


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


@pytest.mark.parametrize("query,status,expected,why", QUERIES, ids=[q[0] for q in QUERIES])
def test_each_query_rule(srv, query, status, expected, why):
    got_status, _, body = srv.request("GET", "/api/v1/income-tax?" + query)
    assert got_status == status, body
    key, value = expected
    assert json.loads(body)[key] == value, why


def test_a_table_without_format_is_csv(srv):
    status, headers, body = srv.request("GET", "/api/v1/table?table=9&from=5616&to=5670")
    assert status == 200
    assert headers["Content-Type"].startswith("text/csv")
    assert body == b"from,to,tax\n5616,5669,0\n5670,5723,10\n"


def status_of(srv, head_lines, body=b""):
    """The status of an answer; the server may answer a refused body before it has all of it."""
    with socket.create_connection(("127.0.0.1", srv.port), timeout=120) as s:
        try:
            s.sendall(head_lines + b"\r\n" + body)
        except (BrokenPipeError, ConnectionResetError):
            pass
        return int(read_answer(s).split(b" ")[1])


# The shipped printer (type 1) prints 12 rows of a wage tax table a page: 2000 pages are 24000
# rows. The Jahreslohnsteuertabelle's rows from 0 are 0-1.99 and then 54 DM each, so its 24000th
# row is 1295894-1295947.99 and TO 1295948 starts the 24001st.
TABLE_PAGES = [("1295947.99", 200), ("1295948", 413)]


@pytest.mark.parametrize("to,status", TABLE_PAGES)
def test_a_printed_table_of_2000_pages_and_one_more(srv, to, status):
    head = f"GET /api/v1/table?table=4&from=0&to={to}&format=pdf HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
    assert status_of(srv, head.encode()) == status


HEAD_LIMIT = 16 * 1024
HEAD_START = b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"


def head_of(n):
    """A head whose last field line and the empty line after it are n bytes: Beast's parser
    measures its limit on the bytes after the lines it has already taken (the head sent in one
    piece, the start line and the short fields before are taken first)."""
    return HEAD_START + b"X-Pad: " + b"p" * (n - len(b"X-Pad: \r\n\r\n")) + b"\r\n"


@pytest.mark.parametrize("size,status", [(HEAD_LIMIT, 200), (HEAD_LIMIT + 1, 431)])
def test_a_head_of_16_kib_and_a_byte_more(srv, size, status):
    assert status_of(srv, head_of(size)) == status


CSV_LIMIT = 64 << 20


def csv_body(n):
    """One case and line ends up to n bytes: calc skips empty lines."""
    rows = b"tax_class,gross_wage\n1,4000\n"
    return rows + b"\n" * (n - len(rows))


@pytest.mark.parametrize("size,status", [(CSV_LIMIT, 200), (CSV_LIMIT + 1, 413)])
def test_a_csv_body_of_64_mib_and_a_byte_more(srv, size, status):
    head = (f"POST /api/v1/calc HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: text/csv\r\n"
            f"Content-Length: {size}\r\n").encode()
    assert status_of(srv, head, csv_body(size)) == status

"""The server's limits, each at its bound (taken) and one past it (refused): the cases of
one array, the bytes of a JSON body, the rows of a table. The table's bound is found by the
command line's own rows: the server refuses exactly the tables longer than 1000000 rows."""
import socket

import pytest

from server import cli, read_answer, running

JSON = {"Content-Type": "application/json"}
CASE = b'{"tax_class":1,"gross_wage":"4000"}'
JSON_BODY_LIMIT = 8 << 20


def cases(n):
    return b"[" + b",".join([CASE] * n) + b"]"


def padded(n):
    """One case in a JSON body of exactly n bytes."""
    return CASE + b" " * (n - len(CASE))


# The monthly table from 0: TO 4499995.65 gives 1000000 rows, a pfennig more one row more.
TABLE_AT_BOUND = "4499995.65"
TABLE_PAST_BOUND = "4499995.66"


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


LIMITS = [
    # what, method, target, body, status
    ("10000 cases", "POST", "/api/v1/calc", cases(10000), 200),
    ("10001 cases", "POST", "/api/v1/calc", cases(10001), 400),
    ("a JSON body of 8 MiB", "POST", "/api/v1/calc", padded(JSON_BODY_LIMIT), 200),
    ("a JSON body of 8 MiB and a byte", "POST", "/api/v1/calc", padded(JSON_BODY_LIMIT + 1), 413),
    ("a table of 1000000 rows", "GET", "/api/v1/table?table=1&from=0&to=" + TABLE_AT_BOUND, None, 200),
    ("a table of 1000001 rows", "GET", "/api/v1/table?table=1&from=0&to=" + TABLE_PAST_BOUND, None, 400),
]


def status_of(srv, method, target, body):
    """The answer's status alone: a long table is not read to its end."""
    with socket.create_connection(("127.0.0.1", srv.port), timeout=60) as s:
        head = f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        if body is not None:
            head += f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n"
        s.sendall(head.encode() + b"\r\n" + (body or b""))
        return int(read_answer(s).split(b" ")[1])


@pytest.mark.parametrize("what,method,target,body,status", LIMITS, ids=[c[0] for c in LIMITS])
def test_each_limit_takes_its_bound_and_refuses_one_more(srv, what, method, target, body, status):
    assert status_of(srv, method, target, body) == status


def test_the_tables_bound_is_the_command_lines_millionth_row():
    for to, rows in ((TABLE_AT_BOUND, 1000000), (TABLE_PAST_BOUND, 1000001)):
        status, out = cli("table", "1", "0", to)
        assert status == 0
        assert out.count(b"\n") - 1 == rows, to

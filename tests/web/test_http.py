"""brixo95 serve as an attacker meets it: request shapes that could desynchronise a proxy
in front, HEAD, the Host a request names, and slow clients that must not shut others out
of the heavy work."""
import json
import select
import socket
import subprocess
import time

import pytest

from server import BRIXO95, cli, running, stalled_table, status_of

JSON = {"Content-Type": "application/json"}
CSV = {"Content-Type": "text/csv"}
CASE = b'{"tax_class":1,"gross_wage":4000}'
# Hidden in a body: answered, it would be a second answer to one request.
HIDDEN = b"GET /api/v1/settings HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
TABLE = b"/api/v1/table?table=1&from=4000&to=4010"


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


def raw(head, body=b""):
    return head.replace(b"\n", b"\r\n") + b"\r\n" + body


def chunked(data):
    return b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data)


def post(coding, body, version=b"1.1"):
    return raw(b"POST /api/v1/calc HTTP/%s\nHost: 127.0.0.1\nContent-Type: application/json\n"
               b"Transfer-Encoding: %s\n" % (version, coding), body)


def get(target, host=b"Host: 127.0.0.1\n", extra=b"", body=b"", method=b"GET"):
    return raw(b"%s %s HTTP/1.1\n%s%s" % (method, target, host, extra), body)


with_length = b"Content-Length: %d\n" % len(HIDDEN)

SHAPES = [
    # (request bytes, status, whether the server closes the connection after its answer)
    # a body where none is read: dropped, never read as a request
    ("GET table, Content-Length body", get(TABLE, extra=with_length, body=HIDDEN), 200, True),
    ("GET table, chunked body", get(TABLE, extra=b"Transfer-Encoding: chunked\n", body=chunked(HIDDEN)), 200, True),
    ("GET table pdf, Content-Length body", get(TABLE + b"&format=pdf", extra=with_length, body=HIDDEN), 200, True),
    ("HEAD table, Content-Length body", get(TABLE, extra=with_length, body=HIDDEN, method=b"HEAD"), 200, True),
    ("GET healthz, Content-Length body", get(b"/healthz", extra=with_length, body=HIDDEN), 200, True),
    # transfer codings this server does not read: refused, the body never framed as requests
    ("POST gzip", post(b"gzip", HIDDEN), 501, True),
    ("POST identity", post(b"identity", HIDDEN), 501, True),
    ("POST xchunked", post(b"xchunked", HIDDEN), 501, True),
    ("POST chunked, identity", post(b"chunked, identity", chunked(CASE) + HIDDEN), 501, True),
    ("POST gzip, chunked", post(b"gzip, chunked", chunked(CASE)), 501, True),
    ("POST chunked, chunked", post(b"chunked, chunked", chunked(chunked(CASE))), 400, True),
    ("POST chunked in HTTP/1.0", post(b"chunked", chunked(CASE), b"1.0"), 400, True),
    ("POST Chunked", post(b"Chunked", chunked(CASE)), 200, False),
    # HEAD wherever GET is
    ("HEAD healthz", get(b"/healthz", method=b"HEAD"), 200, False),
    ("HEAD page", get(b"/", method=b"HEAD"), 200, False),
    ("HEAD calc", get(b"/api/v1/calc", method=b"HEAD"), 405, False),
    # Host: once, naming this server
    ("no Host", get(b"/healthz", host=b""), 400, True),
    ("Host twice", get(b"/healthz", host=b"Host: 127.0.0.1\nHost: 127.0.0.1\n"), 400, True),
    ("empty Host", get(b"/healthz", host=b"Host: \n"), 400, True),
    ("Host with a bad port", get(b"/healthz", host=b"Host: localhost:x\n"), 400, True),
    ("Host of another site", get(b"/api/v1/settings", host=b"Host: evil.example\n"), 421, False),
    ("Host of another site with the port", get(b"/healthz", host=b"Host: evil.example:8095\n"), 421, False),
    ("HEAD, Host of another site", get(b"/healthz", host=b"Host: rebind.example\n", method=b"HEAD"), 421, False),
    ("Host 127.0.0.2", get(b"/healthz", host=b"Host: 127.0.0.2\n"), 421, False),
    ("Host LOCALHOST with a port", get(b"/healthz", host=b"Host: LOCALHOST:8095\n"), 200, False),
    ("Host [::1] with a port", get(b"/healthz", host=b"Host: [::1]:8095\n"), 200, False),
    ("Host 127.0.0.1", get(b"/healthz", host=b"Host: 127.0.0.1\n"), 200, False),
]

NEXT = b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


def all_of(s, timeout=15):
    """What comes on s until the server closes it."""
    s.settimeout(timeout)
    data = b""
    while True:
        try:
            piece = s.recv(65536)
        except ConnectionResetError:
            break
        if not piece:
            break
        data += piece
    return data


@pytest.mark.parametrize("request_bytes,status,closes", [s[1:] for s in SHAPES], ids=[s[0] for s in SHAPES])
def test_request_shapes(srv, request_bytes, status, closes):
    with socket.create_connection(("127.0.0.1", srv.port)) as s:
        s.sendall(request_bytes)
        if not closes:
            time.sleep(0.2)
            try:
                s.sendall(NEXT)
            except (BrokenPipeError, ConnectionResetError):
                pass
        data = all_of(s)
    answers = data.count(b"HTTP/1.")
    assert data.startswith(b"HTTP/1.%d %d " % (request_bytes.split(b"\r\n")[0].endswith(b"1.1"), status)), data[:200]
    if closes:
        assert answers == 1, data[:2000]
    else:
        assert answers == 2 and data.endswith(b"\r\n\r\nok"), data[:2000]
    if request_bytes.startswith(b"HEAD"):
        rest = data.split(b"\r\n\r\n", 1)[1]
        assert rest == b"" or rest.startswith(b"HTTP/1.1 200"), data


HEADS = ["/", "/app.js", "/healthz", "/api/v1/settings", "/api/v1/income-tax?income=50000",
         "/api/v1/income-tax?income=viel", "/api/v1/table?table=2&from=100&to=200", "/api/v1/table?table=11",
         "/api/v1/table?table=1&from=4000&to=4100&format=pdf"]


@pytest.mark.parametrize("target", HEADS)
def test_head_answers_gets_headers_without_a_body(srv, target):
    c = srv.connection()
    try:
        c.request("GET", target)
        r = c.getresponse()
        got = (r.status, dict(r.getheaders()))
        r.read()
        c.request("HEAD", target)
        r = c.getresponse()
        head = (r.status, dict(r.getheaders()))
        assert r.read() == b""
        # The connection goes on: nothing of a body was left on it.
        c.request("GET", "/healthz")
        assert c.getresponse().read() == b"ok"
    finally:
        c.close()
    assert head == got


def test_host_names_given_with_host_and_the_addresses_of_a_wildcard_bind():
    with running("--host", "Lohn.Kanzlei.example", "--host", "192.0.2.7") as srv:
        for host, status in [("lohn.kanzlei.example", 200), ("LOHN.kanzlei.example:443", 200), ("192.0.2.7:80", 200),
                             ("kanzlei.example", 421), ("localhost", 200)]:
            assert srv.request("GET", "/healthz", headers={"Host": host})[0] == status, host
    with running("--bind", "0.0.0.0") as srv:
        own = socket.gethostbyname(socket.gethostname())
        assert srv.request("GET", "/healthz", headers={"Host": "%s:%d" % (own, srv.port)})[0] == 200
        assert srv.request("GET", "/healthz", headers={"Host": "198.51.100.1"})[0] == 421
    r = subprocess.run([BRIXO95, "serve", "--host", "a/b"], capture_output=True, text=True, timeout=30)
    assert r.returncode == 2 and "--host a/b" in r.stderr


def post_head(length, kind="text/csv"):
    return ("POST /api/v1/calc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n"
            % (kind, length)).encode()


def closed_by_server(s):
    """Whether the server has closed s (what it sent before is read and thrown away)."""
    s.settimeout(15)
    try:
        while True:
            piece = s.recv(1 << 20)
            if not piece:
                return True
            if piece.endswith(b"\r\n0\r\n\r\n"):
                return False  # the whole answer came
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


ORDINARY = [
    # a heavy request of each kind, as a user sends it
    ("POST", "/api/v1/calc", json.dumps([{"tax_class": 1, "gross_wage": 3000 + k} for k in range(100)]), JSON),
    ("POST", "/api/v1/calc", "tax_class,gross_wage\n" + "".join("3,%d\n" % (2000 + k) for k in range(100)), CSV),
    ("GET", "/api/v1/table?table=1&from=4000&to=5000", None, {}),
    ("POST", "/api/v1/sheet", '{"tax_class":1,"gross_wage":4000,"heading":"Mai"}', JSON),
]


def test_slow_clients_do_not_shut_others_out_and_are_dropped():
    with running() as srv:
        # Bodies that come a few bytes a second, and answers nobody reads; all from the
        # address the ordinary requests come from.
        dripping = []
        for _ in range(8):
            s = socket.create_connection(("127.0.0.1", srv.port))
            s.sendall(post_head(100000) + b"tax_class,gross_wage\n")
            dripping.append(s)
        unread = [stalled_table(srv.port) for _ in range(8)]
        start = time.monotonic()
        try:
            statuses, ended = [], {}
            while time.monotonic() - start < 24:
                for s in dripping:
                    if s in ended:
                        continue
                    try:
                        s.sendall(b"1,4000\n")
                        if select.select([s], [], [], 0)[0] and s.recv(1) == b"":
                            ended[s] = time.monotonic() - start
                    except (BrokenPipeError, ConnectionResetError):
                        ended[s] = time.monotonic() - start
                if time.monotonic() - start < 12:
                    for method, target, body, headers in ORDINARY:
                        statuses.append(srv.request(method, target, body and body.encode(), headers)[0])
                time.sleep(1)
            assert statuses == [200] * len(statuses)
            # The server let go of them itself, within seconds.
            assert len(ended) == len(dripping) and max(ended.values()) < 20, ended
            assert all(closed_by_server(s) for s in unread)
        finally:
            for s in dripping + unread:
                s.close()


def test_one_address_holds_no_more_than_its_share_of_the_heavy_places():
    with running() as srv:
        held = []
        try:
            for _ in range(20):
                held.append(stalled_table(srv.port, source="127.0.0.2"))
            statuses = [status_of(s) for s in held]
            assert 503 in statuses and 200 in statuses, statuses
            for method, target, body, headers in ORDINARY:
                assert srv.request(method, target, body and body.encode(), headers, source="127.0.0.3")[0] == 200
        finally:
            for s in held:
                s.close()

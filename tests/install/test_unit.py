"""The systemd unit of `brixo95 serve`: its exposure as systemd-analyze rates it, and the
server answering every route under the unit's system call filter and address families
(loaded with libseccomp, as systemd loads them, since these machines boot no systemd)."""
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess

import pytest

BRIXO95 = os.environ["BRIXO95"]
DATA = os.environ["BRIXO_DATA"]
UNIT_IN = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "brixo95.service.in")
ANALYZE = shutil.which("systemd-analyze")
needs_systemd = pytest.mark.skipif(ANALYZE is None, reason="no systemd-analyze (Debian package systemd)")


@pytest.fixture(scope="module")
def unit(tmp_path_factory):
    """The unit as cmake --install writes it, for the built program and a settings folder."""
    folder = tmp_path_factory.mktemp("unit")
    (folder / "etc" / "brixo95").mkdir(parents=True)
    shutil.copy(os.path.join(DATA, "Stamm.dat"), folder / "etc" / "brixo95")
    with open(UNIT_IN, encoding="utf-8") as f:
        text = f.read().replace("@BRIXO_BINDIR@", os.path.dirname(os.path.abspath(BRIXO95)))
    path = folder / "brixo95.service"
    path.write_text(text.replace("@BRIXO_SYSCONFDIR@", str(folder / "etc")), encoding="utf-8")
    return path


def settings_of(unit_path, key):
    """The values of a setting, every line of it in order."""
    return [line.split("=", 1)[1] for line in unit_path.read_text().splitlines() if line.startswith(key + "=")]


@needs_systemd
def test_the_unit_is_valid_and_exposes_little(unit):
    verify = subprocess.run([ANALYZE, "verify", "--man=no", str(unit)], capture_output=True, text=True)
    assert verify.returncode == 0 and verify.stderr == "", verify.stderr
    rated = subprocess.run([ANALYZE, "security", "--offline=true", str(unit)], capture_output=True, text=True)
    level = re.search(r"Overall exposure level for brixo95.service: (\d+\.\d)", rated.stdout)
    assert level, rated.stdout + rated.stderr
    assert float(level.group(1)) <= 2.0, rated.stdout


def allowed_calls(groups):
    """The system calls of the unit's filter, its groups resolved as systemd resolves them."""
    listing = subprocess.run([ANALYZE, "syscall-filter"], capture_output=True, text=True, check=True).stdout
    members, group = {}, None
    for line in listing.splitlines():
        if line.startswith("@"):
            group = line.strip()
            members[group] = []
        elif group and line.strip() and not line.strip().startswith("#"):
            members[group].append(line.strip())

    def expand(name):
        if not name.startswith("@"):
            return {name}
        return set().union(*(expand(m) for m in members[name]))
    return set().union(*(expand(name) for name in groups))


class FilteredServer:
    """brixo95 serve started under the filter, on a free loopback port."""

    def __init__(self, unit_path, folder):
        import seccomp
        (calls_line,) = settings_of(unit_path, "SystemCallFilter")
        (families_line,) = settings_of(unit_path, "RestrictAddressFamilies")
        calls = allowed_calls(calls_line.split())
        families = [getattr(socket, name) for name in families_line.split()]

        def load_filter():
            f = seccomp.SyscallFilter(defaction=seccomp.KILL_PROCESS)  # as systemd's filter does
            for name in sorted(calls - {"socket"}):
                try:
                    f.add_rule(seccomp.ALLOW, name)
                except (RuntimeError, ValueError, OSError):
                    pass  # a call this kernel's architecture does not have
            for family in families:
                f.add_rule(seccomp.ALLOW, "socket", seccomp.Arg(0, seccomp.EQ, family))
            # Other families fail as RestrictAddressFamilies makes them fail.
            for family in range(46):
                if family not in families:
                    f.add_rule(seccomp.ERRNO(97), "socket", seccomp.Arg(0, seccomp.EQ, family))
            f.load()

        self.proc = subprocess.Popen([BRIXO95, "serve", "--port", "0", "--stamm", os.path.join(DATA, "Stamm.dat")],
                                     cwd=folder, stderr=subprocess.PIPE, text=True, preexec_fn=load_filter)
        line = self.proc.stderr.readline()
        m = re.search(r"listening on http://[^ ]+:(\d+)/", line)
        assert m, line + self.proc.stderr.read()
        self.port = int(m.group(1))

    def request(self, method, path, body=None, content_type="application/json"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            c.request(method, path, body=body, headers={"Content-Type": content_type} if body is not None else {})
            r = c.getresponse()
            return r.status, r.read()
        finally:
            c.close()


CASE = json.dumps({"tax_class": "1", "gross_wage": "4000"})
ROUTES = [
    # method, path, body, content type, what the answer holds
    ("GET", "/", None, None, b"NETTOLOHN"),
    ("GET", "/app.js", None, None, b"use strict"),
    ("GET", "/healthz", None, None, b""),
    ("GET", "/api/v1/settings", None, None, b"AOK"),
    ("POST", "/api/v1/calc", CASE, "application/json", b'"net_wage":"2364.63"'),
    ("POST", "/api/v1/calc", "[" + CASE + "," + CASE + "]", "application/json", b'"payout":"2364.63"'),
    ("POST", "/api/v1/calc", "tax_class,gross_wage\n1,4000\n", "text/csv", b"2364.63"),
    ("GET", "/api/v1/table?table=1&from=4000&to=4100&format=csv", None, None, b"4000"),
    ("GET", "/api/v1/table?table=1&from=0&to=200000&format=jsonl", None, None, b"class4_3"),
    ("GET", "/api/v1/table?table=9&from=5616&to=60000&format=pdf", None, None, b"%PDF-"),
    ("GET", "/api/v1/income-tax?income=50000&splitting=1", None, None, b"tax"),
    ("POST", "/api/v1/sheet", json.dumps({"tax_class": "1", "gross_wage": "4000", "heading": "Muster"}),
     "application/json", b"%PDF-"),
    ("POST", "/api/v1/pension", json.dumps({"tax_class": "1", "gross_wage": "4000",
                                            "direct_insurance_contribution": "100"}), "application/json",
     b"effective_cost"),
]


@needs_systemd
def test_serve_answers_every_route_under_the_units_filter(unit, tmp_path):
    seccomp = pytest.importorskip("seccomp", reason="no libseccomp for Python (Debian package python3-seccomp)")
    assert seccomp
    server = FilteredServer(unit, tmp_path)
    try:
        for method, path, body, content_type, holds in ROUTES:
            status, answer = server.request(method, path, body, content_type)
            assert status == 200 and holds in answer, (method, path, status, answer[:200])
        server.proc.send_signal(signal.SIGTERM)
        assert server.proc.wait(timeout=30) == 0  # not killed by the filter (SIGSYS)
    finally:
        if server.proc.poll() is None:
            server.proc.kill()
            server.proc.wait()

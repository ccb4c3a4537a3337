"""brixo95 serve under a few seconds of load from wrk on loopback: every answer 200, no
socket error, and no growth of memory from one run to the next; and its memory after a
load of large PDFs."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile
import time

import pytest

from server import running

SCRIPT = """
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"tax_class":"3","gross_wage":"5123,45","child_allowances":"1,5","church_taxable":"1"}'
"""


def wrk(url, script):
    r = subprocess.run(["wrk", "-t2", "-c32", "-d3s", "-s", script, url + "api/v1/calc"],
                       capture_output=True, text=True, timeout=60)
    assert r.returncode == 0, r.stderr
    return r.stdout


@pytest.mark.skipif(shutil.which("wrk") is None, reason="wrk is not installed")
def test_load_gives_no_error_and_no_growth_of_memory():
    with tempfile.TemporaryDirectory() as d, running() as srv:
        script = os.path.join(d, "post.lua")
        with open(script, "w") as f:
            f.write(SCRIPT)
        memory = []
        for _ in range(2):
            out = wrk(srv.url, script)
            assert "Non-2xx" not in out and "Socket errors" not in out, out
            assert int(re.search(r"(\d+) requests in", out).group(1)) > 100, out
            time.sleep(0.5)
            memory.append(srv.memory_kib())
        if not SANITIZED:
            assert memory[1] <= memory[0] * 1.10, memory
        assert srv.request("GET", "/healthz")[2] == b"ok"
        assert srv.stop() == 0


# The sanitizers' quarantine of freed blocks grows the resident size by itself.
SANITIZED = os.environ.get("BRIXO_SANITIZED") == "1"
PDF = "/api/v1/table?table=1&from=0&to=100000&format=pdf"  # 1,852 pages, 3.5 MB


def test_memory_returns_to_its_size_after_a_load_of_large_pdfs():
    with running() as srv:
        assert srv.request("GET", "/healthz")[0] == 200
        before = srv.memory_kib()
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            answers = list(pool.map(lambda _: srv.request("GET", PDF), range(40)))
        after = srv.memory_kib()
        assert all(status == 200 and body.startswith(b"%PDF-") for status, _, body in answers)
        if not SANITIZED:
            assert after - before <= 64 * 1024, (before, after)

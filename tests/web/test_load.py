"""brixo95 serve under a few seconds of load from wrk on loopback: every answer 200, no
socket error, and no growth of memory from one run to the next."""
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
        # The sanitizers' quarantine of freed blocks grows the resident size by itself.
        if os.environ.get("BRIXO_SANITIZED") != "1":
            assert memory[1] <= memory[0] * 1.10, memory
        assert srv.request("GET", "/healthz")[2] == b"ok"
        assert srv.stop() == 0

"""Starts `brixo95 serve` on a free loopback port for a test and stops it after."""
import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import http.client

BRIXO95 = os.environ["BRIXO95"]
DATA = os.environ["BRIXO_DATA"]


class Server:
    def __init__(self, *args, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="brixo95-web-")
        shutil.copy(os.path.join(DATA, "Stamm.dat"), self.folder)
        self.proc = subprocess.Popen([BRIXO95, "serve", "--port", "0", *args], cwd=self.folder,
                                     stderr=subprocess.PIPE, text=True)
        self.said = []
        while True:
            line = self.proc.stderr.readline()
            if not line:
                raise RuntimeError("the server ended: " + "".join(self.said))
            self.said.append(line)
            m = re.search(r"listening on (http://[^ ]+:(\d+)/)", line)
            if m:
                self.url, self.port = m.group(1), int(m.group(2))
                break

    def connection(self, timeout=60):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None):
        c = self.connection()
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            c.close()

    def stop(self, sig=signal.SIGTERM, timeout=30):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        status = self.proc.wait(timeout=timeout)
        self.said.extend(self.proc.stderr.readlines())
        return status

    def memory_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


@contextlib.contextmanager
def running(*args):
    s = Server(*args)
    try:
        yield s
    finally:
        if s.proc.poll() is None:
            s.proc.kill()
            s.proc.wait()
        shutil.rmtree(s.folder, ignore_errors=True)


def run_cli(*args, stdin=None):
    """brixo95 ARGS with the shipped settings."""
    return subprocess.run([BRIXO95, *args, "--stamm", os.path.join(DATA, "Stamm.dat")] if args[0] in ("calc", "table", "explain")
                          else [BRIXO95, *args], input=stdin, capture_output=True, timeout=120)


def cli(*args, stdin=None):
    """(status, standard output) of brixo95 ARGS."""
    r = run_cli(*args, stdin=stdin)
    return r.returncode, r.stdout


def read_answer(s, timeout=60):
    """An answer's head (and what came with it) from a socket."""
    s.settimeout(timeout)
    data = b""
    while b"\r\n\r\n" not in data:
        piece = s.recv(65536)
        if not piece:
            break
        data += piece
    return data

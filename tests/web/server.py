"""Starts `brixo95 serve` on a free loopback port for a test and stops it after."""
import contextlib
import os
import re
import shutil
import signal
import socket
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

    def connection(self, timeout=60, source=None):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout,
                                          source_address=(source, 0) if source else None)

    def request(self, method, path, body=None, headers=None, source=None):
        c = self.connection(source=source)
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


BIG_TABLE = "/api/v1/table?table=1&from=0&to=999999"  # a million rows, some 70 MB of CSV


def stalled_table(port, source="127.0.0.1"):
    """A connection from `source` that asks for a million-row table and reads none of it;
    returns it once the answer's first bytes are there."""
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % BIG_TABLE).encode())
    s.settimeout(30)
    s.recv(16, socket.MSG_PEEK)
    return s


def status_of(s):
    """The status of the answer waiting on s, without taking it."""
    return int(s.recv(16, socket.MSG_PEEK).split()[1])

#!/usr/bin/env python3
"""The yardstick of `brixo95 serve`'s single cases: Python's own threaded http.server
(HTTP/1.1 keep-alive, Nagle off) answering POST /api/v1/calc with the project's module.

    PYTHONPATH=build/python python3 bench/python_peer.py Stamm.dat [port]

A body is one case as an object, its inputs by name; the answer is the case's results as
a JSON object of texts (what brixo95.calculate gives, amounts as their two-decimal text).
It says "listening on port N" on standard error once it takes connections.
"""
import json
import socket
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import brixo95


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive
    settings = None

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path != "/api/v1/calc":
            return self.answer(404, {"error": "no such path: " + self.path})
        try:
            case = json.loads(body)
            result = brixo95.calculate(self.settings, **case)
        except (ValueError, TypeError) as e:
            return self.answer(400, {"error": str(e)})
        self.answer(200, {name: str(value) for name, value in result.items()})

    def answer(self, status, data):
        text = (json.dumps(data, separators=(",", ":")) + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def log_message(self, *args):
        pass


def main():
    Handler.settings = brixo95.read_settings(sys.argv[1])
    server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0), Handler)
    server.daemon_threads = True
    print(f"listening on port {server.server_address[1]}", file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

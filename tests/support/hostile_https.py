#!/usr/bin/env python3
"""A TLS server on loopback whose answers break the rules on purpose, for the
remote-account tests. Usage: hostile_https.py PORT CERT KEY BODIES LOG

Paths (the first segment chooses the answer, the rest are its arguments):
  /xml/NAME/              207 with the bytes of BODIES/NAME and their length
  /status/CODE/           CODE with an empty body
  /chunked/BYTES/         207, a chunked body of BYTES bytes
  /gzip/BYTES/            207/200, gzip-encoded, inflating to BYTES bytes
  /short-length/BYTES/    declares Content-Length 64, then sends BYTES bytes
  /long-length/           declares Content-Length 1000, sends 10 and closes
  /declared/BYTES/        declares Content-Length BYTES, sends 10 and closes
  /half/                  a chunked body that stops half way: the connection closes
  /silent/                reads the request and never answers
Every request is logged as "METHOD PATH auth=yes|no body=HEX".
"""
import gzip
import http.server
import socketserver
import ssl
import sys
import threading
import time

port, cert, key, bodies, log_path = sys.argv[1:6]
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.serve
        raise AttributeError(name)

    def head(self, status, headers):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def chunk(self, data):
        self.wfile.write(b"%x\r\n" % len(data) + data + b"\r\n")

    def serve(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        with log_lock, open(log_path, "a") as log:
            log.write("%s %s auth=%s body=%s\n" % (self.command, self.path,
                      "yes" if self.headers.get("Authorization") else "no", body.hex()))
        parts = [p for p in self.path.split("/") if p]
        kind = parts[0] if parts else ""
        argument = parts[1] if len(parts) > 1 else ""
        ok = 207 if self.command == "PROPFIND" else 200
        if kind == "xml":
            with open("%s/%s" % (bodies, argument), "rb") as f:
                data = f.read()
            self.head(ok, [("Content-Type", "application/xml; charset=utf-8"), ("Content-Length", str(len(data)))])
            self.wfile.write(data)
        elif kind == "status":
            self.head(int(argument), [("Content-Length", "0")])
        elif kind == "chunked":
            total = int(argument)
            self.head(ok, [("Transfer-Encoding", "chunked")])
            block = b"a" * 65536
            try:
                while total > 0:
                    piece = block[:min(total, len(block))]
                    self.chunk(piece)
                    total -= len(piece)
                self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                return
        elif kind == "gzip":
            data = gzip.compress(b"a" * int(argument), compresslevel=9)
            self.head(ok, [("Content-Encoding", "gzip"), ("Content-Length", str(len(data)))])
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                return
        elif kind == "short-length":
            self.head(ok, [("Content-Length", "64")])
            try:
                self.wfile.write(b"<" * int(argument))
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True
        elif kind in ("long-length", "declared"):
            declared = argument if kind == "declared" else "1000"
            self.head(ok, [("Content-Length", declared)])
            self.wfile.write(b"0123456789")
            self.close_connection = True
        elif kind == "half":
            self.head(ok, [("Transfer-Encoding", "chunked")])
            self.chunk(b"<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">")
            self.wfile.flush()
            self.close_connection = True
        elif kind == "silent":
            time.sleep(3600)
        else:
            self.head(404, [("Content-Length", "0")])


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", int(port)), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()

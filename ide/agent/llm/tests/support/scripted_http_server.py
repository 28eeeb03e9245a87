#!/usr/bin/env python3
"""A scripted HTTP server on 127.0.0.1 for the tests of the language-model road.

Prints "PORT <n>" once it listens on a free port. Commands arrive on standard
input, one JSON object a line, each answered with "ACK <n>":
  {"op": "push", "reply": R}               answers the next request no route takes
  {"op": "route", "path": P, "reply": R}   answers every request for path P (query ignored);
                                           R = {"sequence": [R1, R2, ...]} answers them in
                                           turn, the last one again and again
Every request is reported as "REQ <json>" (method, path, query, headers in
lower case, body) before it is answered. A reply R holds:
  status (200), headers {}, and either body (text) or chunks (texts sent with
  chunked transfer encoding, chunk_delay_ms between them);
  delay_ms before answering; stall_ms: hold the request that long without a
  byte, then close; cut: close after the chunks without the final chunk;
  drop: close without answering.
A request that nothing answers gets 404. The end of standard input ends the
server.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

lock = threading.Lock()
queue = []
routes = {}
out_lock = threading.Lock()


def say(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        parts = urlsplit(self.path)
        say("REQ " + json.dumps({
            "method": self.command,
            "path": parts.path,
            "query": parts.query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }))
        with lock:
            reply = routes.get(parts.path)
            if reply is not None and "sequence" in reply:
                sequence = reply["sequence"]
                reply = sequence.pop(0) if len(sequence) > 1 else sequence[0]
            if reply is None and queue:
                reply = queue.pop(0)
        if reply is None:
            reply = {"status": 404, "body": json.dumps({"error": {"message": "nothing scripted"}})}
        self.answer(reply)

    def answer(self, reply):
        time.sleep(reply.get("delay_ms", 0) / 1000.0)
        if reply.get("drop"):
            self.close_connection = True
            return
        if "stall_ms" in reply:
            end = time.monotonic() + reply["stall_ms"] / 1000.0
            while time.monotonic() < end:
                time.sleep(0.02)
            self.close_connection = True
            return
        self.send_response(reply.get("status", 200))
        headers = reply.get("headers", {})
        for name, value in headers.items():
            self.send_header(name, value)
        if "chunks" in reply:
            if "Content-Type" not in headers:
                self.send_header("Content-Type", "text/event-stream")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            delay = reply.get("chunk_delay_ms", 0) / 1000.0
            for chunk in reply["chunks"]:
                data = chunk.encode("utf-8")
                self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
                self.wfile.flush()
                if delay:
                    time.sleep(delay)
            if reply.get("cut"):
                self.close_connection = True
                return
            self.wfile.write(b"0\r\n\r\n")
        else:
            data = reply.get("body", "").encode("utf-8")
            if "Content-Type" not in headers:
                self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        self.wfile.flush()

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    say("PORT %d" % server.server_address[1])
    count = 0
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        with lock:
            if command.get("op") == "route":
                routes[command["path"]] = command["reply"]
            else:
                queue.append(command["reply"])
        count += 1
        say("ACK %d" % count)
    server.shutdown()


if __name__ == "__main__":
    main()

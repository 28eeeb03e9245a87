#!/usr/bin/python3
"""A scripted MCP peer for the tests: the answers the SDK's server never gives.

--stdio [--exit-at-once] [--record FILE]: JSON-RPC lines on standard input and output.
--http PORT_FILE [--record FILE]: one JSON-RPC POST per request on 127.0.0.1, on a free
port written to PORT_FILE; it ends by itself after 120 s without a request.
tools/call answers by tool name (see ANSWERS); "string_id" echoes the id as text,
"silent" never answers, "noisy" writes 1 MiB to standard error first, "sse" (HTTP) answers as an event stream.
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

ANSWERS = {
    "blank_first": {"result": {"content": [{"type": "text", "text": "   "}, {"type": "text", "text": "  second  "}]}},
    "other_type_first": {"result": {"content": [{"type": "image", "data": "AAAA", "mimeType": "image/png"},
                                                {"type": "text", "text": "after image"}]}},
    "structured": {"result": {"content": [], "structuredContent": {"b": 2, "a": 1}}},
    "neither": {"result": {"isError": False, "note": "no text"}},
    "empty": {"result": {}},
    "error_message": {"error": {"code": -32000, "message": "boom"}},
    "error_code": {"error": {"code": -32601}},
    "hello": {"result": {"content": [{"type": "text", "text": "hello"}]}},
}

record_file = None


def record(message):
    if record_file:
        with open(record_file, "a", encoding="utf-8") as f:
            f.write(json.dumps(message) + "\n")


def answer(message):
    """The reply object for a request, or None for none."""
    method = message.get("method")
    if "id" not in message:
        return None
    if method == "initialize":
        return {"jsonrpc": "2.0", "id": message["id"],
                "result": {"protocolVersion": "2024-11-05", "capabilities": {"tools": {}},
                           "serverInfo": {"name": "responder", "version": "1"}}}
    name = message.get("params", {}).get("name", "")
    if name == "silent":
        return None
    if name == "noisy":
        # More than a pipe holds: a client that never reads standard error would block the peer here.
        sys.stderr.write("x" * (1024 * 1024))
        sys.stderr.flush()
        return {"jsonrpc": "2.0", "id": message["id"], "result": ANSWERS["hello"]["result"]}
    if name == "string_id":
        return {"jsonrpc": "2.0", "id": str(message["id"]),
                "result": {"content": [{"type": "text", "text": "matched by text id"}]}}
    reply = {"jsonrpc": "2.0", "id": message["id"]}
    reply.update(ANSWERS.get(name, {"error": {"code": -32602, "message": "unknown tool " + name}}))
    return reply


def run_stdio(exit_at_once):
    if exit_at_once:
        return
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        message = json.loads(line)
        record(message)
        reply = answer(message)
        if reply is not None:
            sys.stdout.write(json.dumps(reply) + "\n")
            sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        message = json.loads(body)
        record({"content_type": self.headers.get("Content-Type"), "path": self.path, "body": message})
        name = message.get("params", {}).get("name", "")
        reply = answer(message)
        if name == "sse":
            payload = "event: message\ndata: " + json.dumps({"jsonrpc": "2.0", "id": message["id"],
                                                           "result": ANSWERS["hello"]["result"]}) + "\n\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
        else:
            payload = json.dumps(reply)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
        data = payload.encode("utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


class IdleEndingServer(HTTPServer):
    timed_out = False

    def handle_timeout(self):
        self.timed_out = True


def run_http(port_file):
    server = IdleEndingServer(("127.0.0.1", 0), Handler)
    server.timeout = 120
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    while not server.timed_out:
        server.handle_request()


def main():
    global record_file
    args = sys.argv[1:]
    if "--record" in args:
        record_file = args[args.index("--record") + 1]
    if "--http" in args:
        run_http(args[args.index("--http") + 1])
    else:
        run_stdio("--exit-at-once" in args)


if __name__ == "__main__":
    main()

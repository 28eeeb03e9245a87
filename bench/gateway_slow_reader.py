# A display of the gateway latency benchmark that reads slowly, in a process of its own, on a
# plain socket: from its greeting on it takes at most `rate` bytes a second, in tenths of a
# second, never more than a tenth of a second's worth at once (what it did not take while it found
# nothing is not saved up), and parses every message as a browser tab does.
# Arguments: port rate cycles receiveBuffer (0: the kernel's own). Prints "ready" after the greeting, then, once the probe reached
# `cycles` (or its standard input closed), one line "seen <cycle> <arrival ns>" for each newer
# probe value it saw, "bytes <n>" (what it took) and "done"; "closed" when the
# gateway closed it.
import json
import select
import socket
import sys
import time


def main(port, rate, cycles, receive_buffer):
    s = socket.socket()
    if receive_buffer > 0:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer // 2)
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    state = {"buf": b"", "parts": []}

    def messages():
        buf = state["buf"]
        while len(buf) >= 2:
            n, at = buf[1] & 127, 2
            if n == 126:
                n, at = int.from_bytes(buf[2:4], "big"), 4
            elif n == 127:
                n, at = int.from_bytes(buf[2:10], "big"), 10
            if len(buf) < at + n:
                break
            opcode, fin, payload = buf[0] & 15, buf[0] & 128, buf[at:at + n]
            buf = buf[at + n:]
            if opcode == 9:
                s.sendall(bytes([0x8A, 0x80 | len(payload)]) + b"\0\0\0\0" + payload)
            elif opcode in (0, 1):
                state["parts"].append(payload)
                if fin:
                    text = b"".join(state["parts"])
                    state["parts"] = []
                    yield json.loads(text)
        state["buf"] = buf

    def probe(message):
        if message.get("t") != "patch":
            return -1
        for e in message.get("elements", []):
            if e.get("id") == "probe":
                return int(e.get("text", -1))
        return -1

    def take(limit):
        chunk = s.recv(limit)
        if not chunk:
            print("closed", flush=True)
            sys.exit(0)
        state["buf"] += chunk
        return len(chunk), list(messages())

    seen, last, taken, greeted = [], 0, 0, False
    allowance, before = 0.0, time.monotonic()
    s.setblocking(False)
    while last < cycles and not select.select([sys.stdin], [], [], 0)[0]:
        # What it may take now: a tenth of a second's worth at most, however long it found nothing,
        # so that it never reads faster than its rate to catch up.
        now = time.monotonic()
        allowance = min(allowance + rate * (now - before), rate / 10) if greeted else 1 << 20
        before = now
        while allowance >= 1:
            try:
                n, got = take(int(allowance))
            except BlockingIOError:
                break
            arrived = time.monotonic_ns()
            taken += n
            allowance -= n
            for m in got:
                value = probe(m)
                if not greeted and value >= 0:
                    greeted = True
                    print("ready", flush=True)
                elif value > last:
                    last = value
                    seen.append("seen %d %d" % (value, arrived))
        time.sleep(0.1)
    print("\n".join(seen + ["bytes %d" % taken, "done"]), flush=True)


main(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))

#!/usr/bin/python3
"""An MC protocol test server, written for the tests from the protocol's public
description: 3E and 4E binary and 3E ASCII batch reads and writes over TCP or UDP,
and A-compatible 1E (A1E) frames, with a device memory, a log of every request
and faults on demand.

    mc_fixture.py tcp|udp          prints "READY <port>"

Commands on standard input, one per line, each answered with one line:
    set <dev> <n> <v...>      words from device word n    "ok"  (a bit device: 16 points a word from point n)
    get <dev> <n> <count>     words                       "values ..."
    log                       requests since the last log, hex, comma-separated
    setbits <dev> <n> <v...>  bits from device bit n      "ok"
    fault <kind> [arg]        the next reply only: code <hex> | serial <delta> | length <n> | silent | late <ms>
                              | extra (A1E: a byte after a refusal) | badcmd (A1E: subheader without bit 7)
    quit
"""
import socket
import socketserver
import sys
import threading
import time

CODES = {0xB0: "ZR", 0x91: "SM", 0xA9: "SD", 0xA8: "D", 0x90: "M", 0x9C: "X", 0x9D: "Y", 0xA0: "B",
         0xB4: "W", 0xAF: "R", 0x92: "L", 0xCC: "Z"}
HEX_DEVICES = {"X", "Y", "B", "W", "SB", "SW", "DX", "DY"}

lock = threading.Lock()
words = {}   # (device, n) -> 16-bit word
bits = {}    # (device, n) -> 0/1
log = []
fault = {}


def take_fault():
    with lock:
        f = dict(fault)
        fault.clear()
        return f


# Devices of single points: a word-unit access to them covers 16 points, the first in bit 0.
BIT_DEVICES = {"X", "Y", "M", "L", "F", "V", "B", "S", "SM", "SB", "DX", "DY", "TS", "TC", "CS", "CC"}


def read_units(dev, n, count, bit_units):
    with lock:
        if bit_units:
            return [bits.get((dev, n + i), 0) for i in range(count)]
        if dev in BIT_DEVICES:
            return [sum(bits.get((dev, n + 16 * i + b), 0) << b for b in range(16)) for i in range(count)]
        return [words.get((dev, n + i), 0) for i in range(count)]


def write_units(dev, n, values, bit_units):
    with lock:
        for i, v in enumerate(values):
            if bit_units:
                bits[(dev, n + i)] = v
            elif dev in BIT_DEVICES:
                for b in range(16):
                    bits[(dev, n + 16 * i + b)] = (v >> b) & 1
            else:
                words[(dev, n + i)] = v


def answer_binary(req):
    four_e = req[0] == 0x54
    body = req[4:] if four_e else req          # 3E layout from here on
    route = body[2:7]
    command = body[11] | body[12] << 8
    sub = body[13] | body[14] << 8
    n = body[15] | body[16] << 8 | body[17] << 16
    dev = CODES.get(body[18], "?%02X" % body[18])
    count = body[19] | body[20] << 8
    payload = b""
    if command == 0x0401:
        values = read_units(dev, n, count, sub == 1)
        if sub == 1:
            values = values + [0] * (len(values) % 2)
            payload = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        else:
            payload = b"".join(v.to_bytes(2, "little") for v in values)
    elif command == 0x1401:
        data = body[21:]
        if sub == 1:
            values = [(data[i // 2] >> 4) if i % 2 == 0 else (data[i // 2] & 15) for i in range(count)]
        else:
            values = [data[2 * i] | data[2 * i + 1] << 8 for i in range(count)]
        write_units(dev, n, values, sub == 1)
    f = take_fault()
    code = int(f.get("code", "0"), 16)
    if code:
        payload = b""
    length = int(f["length"]) if "length" in f else 2 + len(payload)
    tail = route + length.to_bytes(2, "little") + code.to_bytes(2, "little") + payload
    if four_e:
        serial = (req[2] | req[3] << 8) + int(f.get("serial", "0"))
        return bytes([0xD4, 0x00]) + (serial & 0xFFFF).to_bytes(2, "little") + b"\0\0" + tail, f
    return bytes([0xD0, 0x00]) + tail, f


def answer_ascii(req):
    text = req.decode("ascii")
    route = text[4:14]
    command, sub = text[22:26], text[26:30]
    dev = text[30:32].rstrip("*")
    n = int(text[32:38], 16 if dev in HEX_DEVICES else 10)
    count = int(text[38:42], 16)
    payload = ""
    if command == "0401":
        values = read_units(dev, n, count, sub == "0001")
        payload = "".join(str(v) for v in values) if sub == "0001" else "".join("%04X" % v for v in values)
    elif command == "1401":
        data = text[42:]
        if sub == "0001":
            values = [int(c) for c in data[:count]]
        else:
            values = [int(data[4 * i:4 * i + 4], 16) for i in range(count)]
        write_units(dev, n, values, sub == "0001")
    f = take_fault()
    code = int(f.get("code", "0"), 16)
    if code:
        payload = ""
    length = "%04x" % (4 + len(payload))     # lower case on purpose: readers accept both
    return ("D000" + route + length + "%04X" % code + payload).encode("ascii"), f


def a1e_data_size(header):
    points = header[10] or 256
    return {2: (points + 1) // 2, 3: 2 * points}.get(header[0], 0)


def answer_a1e(req):
    command = req[0]
    n = int.from_bytes(req[4:8], "little")
    dev = (chr(req[9]) + chr(req[8])).strip()
    count = req[10] or 256
    payload = b""
    if command in (0, 1):
        values = read_units(dev, n, count, command == 0)
        if command == 0:
            values = values + [0] * (len(values) % 2)
            payload = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        else:
            payload = b"".join(v.to_bytes(2, "little") for v in values)
    else:
        data = req[12:]
        if command == 2:
            values = [(data[i // 2] >> 4) if i % 2 == 0 else (data[i // 2] & 15) for i in range(count)]
        else:
            values = [data[2 * i] | data[2 * i + 1] << 8 for i in range(count)]
        write_units(dev, n, values, command == 2)
    f = take_fault()
    code = int(f.get("code", "0"), 16)
    head = bytes([command if "badcmd" in f else command | 0x80, code])
    if code:
        return head + (b"\x10" if "extra" in f else b""), f
    return head + payload, f


def answer(req):
    with lock:
        log.append(req.hex().upper())
    if req[:4] == b"5000":
        return answer_ascii(req)
    if req[0] <= 3:
        return answer_a1e(req)
    return answer_binary(req)


def request_size(header):
    if header[:4] == b"5000":
        return 18, int(header[14:18], 16)
    if header[0] == 0x54:
        return 13, header[11] | header[12] << 8
    return 9, header[7] | header[8] << 8


class TcpHandler(socketserver.BaseRequestHandler):
    def recv_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.request.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def handle(self):
        while True:
            first = self.recv_exact(1)
            if first is None:
                return
            if first[0] <= 3:   # an A1E request: 12 bytes and its data
                rest = self.recv_exact(11)
                if rest is None:
                    return
                first += rest
                data = self.recv_exact(a1e_data_size(first)) if a1e_data_size(first) else b""
                if data is None:
                    return
                reply, f = answer(first + data)
                if "silent" not in f:
                    self.request.sendall(reply)
                continue
            more = self.recv_exact(8)
            if more is None:
                return
            first += more
            if first[:4] == b"5000" or first[0] == 0x54:
                more = self.recv_exact((18 if first[:4] == b"5000" else 13) - 9)
                if more is None:
                    return
                first += more
            size, length = request_size(first)
            rest = self.recv_exact(length)
            if rest is None:
                return
            reply, f = answer(first + rest)
            if "silent" in f:
                continue
            if "late" in f:
                time.sleep(int(f["late"]) / 1000.0)
            self.request.sendall(reply)


class UdpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        data, sock = self.request
        reply, f = answer(data)
        if "silent" in f:
            return
        if "late" in f:
            time.sleep(int(f["late"]) / 1000.0)
        sock.sendto(reply, self.client_address)


class ThreadingTcp(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    kind = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    if kind == "tcp":
        server = ThreadingTcp(("127.0.0.1", port), TcpHandler)
    else:
        server = socketserver.ThreadingUDPServer(("127.0.0.1", port), UdpHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d" % server.server_address[1], flush=True)
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "quit":
            break
        if parts[0] == "set":
            write_units(parts[1], int(parts[2]), [int(v) & 0xFFFF for v in parts[3:]], False)
            print("ok", flush=True)
        elif parts[0] == "setbits":
            write_units(parts[1], int(parts[2]), [int(v) for v in parts[3:]], True)
            print("ok", flush=True)
        elif parts[0] == "get":
            print("values " + " ".join(str(v) for v in read_units(parts[1], int(parts[2]), int(parts[3]), False)),
                  flush=True)
        elif parts[0] == "log":
            with lock:
                print("log " + ",".join(log), flush=True)
                log.clear()
        elif parts[0] == "fault":
            with lock:
                fault[parts[1]] = parts[2] if len(parts) > 2 else "1"
            print("ok", flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()

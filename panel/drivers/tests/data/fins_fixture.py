#!/usr/bin/python3
"""An Omron FINS test server, written for the tests from the protocol's public description: memory area
read (01 01) and write (01 02) of the DM, CIO, WR, HR and AR areas in word and bit access, over FINS/TCP
(with the node address exchange), FINS/UDP, or Host Link "FA" frames on a serial device.

    fins_fixture.py tcp|udp [port]      prints "READY <port>"
    fins_fixture.py hostlink <device>   prints "READY 0"

Commands on standard input, one per line, each answered with one line:
    set <area> <word> <v...>   words from <word> (area D, CIO, W, H or A)    "ok"
    get <area> <word> <count>  words                                          "values ..."
    log                        requests since the last log, hex (Host Link: the text), comma-separated
    node <client> <server>     node numbers of the next node address replies  "ok"
    fault <kind> [arg [skip]]  one reply only, after <skip> good ones: end <hex> | header <code> | magic
                               | silent | sid <delta> | nodecmd <n> | nodeshort | unit <n> | noise | nocr  "ok"
    quit
"""
import os
import socket
import socketserver
import sys
import termios
import threading
import time
import tty

WORD_CODES = {0x82: "D", 0xB0: "CIO", 0xB1: "W", 0xB2: "H", 0xB3: "A"}
BIT_CODES = {0x02: "D", 0x30: "CIO", 0x31: "W", 0x32: "H", 0x33: "A"}

lock = threading.Lock()
words = {}
log = []
fault = {}
nodes = [2, 1]


def take_fault():
    with lock:
        if fault.get("_skip", 0) > 0:
            fault["_skip"] -= 1
            return {}
        f = dict(fault)
        fault.clear()
        return f


def get_words(area, n, count):
    with lock:
        return [words.get((area, n + i), 0) for i in range(count)]


def set_words(area, n, values):
    with lock:
        for i, v in enumerate(values):
            words[(area, n + i)] = v & 0xFFFF


def get_bit(area, position):
    with lock:
        return (words.get((area, position // 16), 0) >> (position % 16)) & 1


def set_bit(area, position, on):
    with lock:
        w = words.get((area, position // 16), 0)
        w = (w | (1 << position % 16)) if on else (w & ~(1 << position % 16))
        words[(area, position // 16)] = w


def answer_fins(req, f):
    """A FINS response frame for one command frame."""
    header = bytes([0xC0, 0, 0x02, req[6], req[7], req[8], req[3], req[4], req[5]])
    sid = (req[9] + int(f.get("sid", "0"))) & 0xFF
    command = req[10:12]
    end = int(f.get("end", "0"), 16)
    data = b""
    if len(req) >= 18 and command in (b"\x01\x01", b"\x01\x02"):
        code, word, bit, count = req[12], req[13] << 8 | req[14], req[15], req[16] << 8 | req[17]
        is_bit = code in BIT_CODES
        area = BIT_CODES.get(code) or WORD_CODES.get(code)
        if area is None:
            end = end or 0x1101
        elif command == b"\x01\x01" and not end:
            if is_bit:
                data = bytes(get_bit(area, word * 16 + bit + i) for i in range(count))
            else:
                data = b"".join(v.to_bytes(2, "big") for v in get_words(area, word, count))
        elif not end:
            payload = req[18:]
            if is_bit:
                for i in range(count):
                    set_bit(area, word * 16 + bit + i, payload[i])
            else:
                set_words(area, word, [payload[2 * i] << 8 | payload[2 * i + 1] for i in range(count)])
    return header + bytes([sid]) + command + end.to_bytes(2, "big") + data


def fins_tcp(command, payload, error=0):
    return b"FINS" + (8 + len(payload)).to_bytes(4, "big") + command.to_bytes(4, "big") + \
        error.to_bytes(4, "big") + payload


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
            head = self.recv_exact(16)
            if head is None:
                return
            length = int.from_bytes(head[4:8], "big")
            rest = self.recv_exact(length - 8) if length > 8 else b""
            if rest is None:
                return
            command = int.from_bytes(head[8:12], "big")
            with lock:
                log.append((head + rest).hex().upper())
            f = take_fault()
            if "silent" in f:
                continue
            if command == 0:
                with lock:
                    client, server = nodes
                reply = fins_tcp(int(f.get("nodecmd", "1")), client.to_bytes(4, "big") +
                                 (b"" if "nodeshort" in f else server.to_bytes(4, "big")))
            else:
                reply = fins_tcp(2, answer_fins(rest, f), int(f.get("header", "0")))
            if "magic" in f:
                reply = b"SNIF" + reply[4:]
            self.request.sendall(reply)


class UdpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        data, sock = self.request
        with lock:
            log.append(data.hex().upper())
        f = take_fault()
        if "silent" in f:
            return
        sock.sendto(answer_fins(data, f), self.client_address)


class ThreadingTcp(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def fcs(text):
    value = 0
    for c in text:
        value ^= ord(c)
    return value


def answer_hostlink(text, f):
    """The reply text to one Host Link FINS request text."""
    unit = int(f.get("unit", text[1:3]))
    body = bytes.fromhex(text[6:-4])   # ICF, DA2, SA2, SID, command and parameters
    req = bytes([body[0], 0, 0x02, 0, 0, body[1], 0, 0, body[2], body[3]]) + body[4:]
    fins = answer_fins(req, f)
    reply = "@%02dFA00%02X%02X%02X%02X" % (unit, fins[0], fins[5], fins[8], fins[9]) + fins[10:].hex().upper()
    reply += "%02X" % fcs(reply)
    return ("xx" if "noise" in f else "") + reply + ("" if "nocr" in f else "*\r")


def open_hostlink(path):
    """Opened and made raw before READY: setraw flushes input, which would drop an early request."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    return fd


def serve_hostlink(fd):
    buffer = b""
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            time.sleep(0.01)
            continue
        buffer += chunk
        while b"\r" in buffer:
            line, buffer = buffer.split(b"\r", 1)
            text = line.decode("ascii", "replace") + "\r"
            with lock:
                log.append(text.strip())
            f = take_fault()
            if "silent" in f:
                continue
            reply = answer_hostlink(text, f)
            if "nocr" in f:   # exactly the 4096 characters a reader takes, so nothing is left on the line
                reply = (reply + "A" * 4096)[:4096]
            os.write(fd, reply.encode("ascii"))


def main():
    kind = sys.argv[1]
    if kind == "hostlink":
        threading.Thread(target=serve_hostlink, args=(open_hostlink(sys.argv[2]),), daemon=True).start()
        print("READY 0", flush=True)
    else:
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
            set_words(parts[1], int(parts[2]), [int(v, 0) for v in parts[3:]])
            print("ok", flush=True)
        elif parts[0] == "get":
            print("values " + " ".join(str(v) for v in get_words(parts[1], int(parts[2]), int(parts[3]))),
                  flush=True)
        elif parts[0] == "log":
            with lock:
                print("log " + ",".join(log), flush=True)
                log.clear()
        elif parts[0] == "node":
            with lock:
                nodes[:] = [int(parts[1]), int(parts[2])]
            print("ok", flush=True)
        elif parts[0] == "fault":
            with lock:
                fault[parts[1]] = parts[2] if len(parts) > 2 else "1"
                fault["_skip"] = int(parts[3]) if len(parts) > 3 else 0
            print("ok", flush=True)
        else:
            print("unknown", flush=True)


if __name__ == "__main__":
    main()

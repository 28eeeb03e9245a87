#!/usr/bin/python3
"""A small EtherNet/IP adapter for the scanner's tests (standard library only).

    fake_adapter.py <host> <tcp port> <scanner io port> [options as key=value]

Options: pd=<product code> (12), asm_in=<bytes> (8), asm_out=<bytes> (4),
io_port=<port the adapter receives O->T on> (the scanner's io port),
sockaddr=<port>: the Forward Open reply carries a 0x8000 item 0.0.0.0:<port>,
t2o=<hex payload of the T->O data> (counting bytes when absent).

Prints "READY <tcp port>", then one line per event:
    FO <serial> <o2t params> <t2o params> <vendor> <path hex> <t2o rpi> <o2t rpi>
    FC <serial>
    OT <hex payload>          (each O->T payload that differs from the last)
Commands on standard input: "silent" stops the T->O data, "talk" resumes it,
"quit" ends.
"""
import socket
import struct
import sys
import threading
import time

host, tcp_port, scanner_io = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
opts = dict(a.split("=", 1) for a in sys.argv[4:])
product_code = int(opts.get("pd", "12"))
asm_in, asm_out = int(opts.get("asm_in", "8")), int(opts.get("asm_out", "4"))
io_port = int(opts.get("io_port", str(scanner_io)))
sockaddr_port = int(opts["sockaddr"]) if "sockaddr" in opts else None
fixed_t2o = bytes.fromhex(opts["t2o"]) if "t2o" in opts else None
out_lock = threading.Lock()
state = {"talk": True, "conn": None, "last_ot": None}


def emit(line):
    with out_lock:
        print(line, flush=True)


def cpf(items):
    out = struct.pack("<H", len(items))
    for type_id, data in items:
        out += struct.pack("<HH", type_id, len(data)) + data
    return out


def parse_cpf(data):
    count = struct.unpack_from("<H", data, 0)[0]
    items, at = [], 2
    for _ in range(count):
        type_id, length = struct.unpack_from("<HH", data, at)
        items.append((type_id, data[at + 4:at + 4 + length]))
        at += 4 + length
    return items


def mr_reply(service, status=0, data=b""):
    return bytes([service | 0x80, 0, status, 0]) + data


def handle_request(mr):
    service, words = mr[0], mr[1]
    path = mr[2:2 + 2 * words]
    body = mr[2 + 2 * words:]
    cls, inst = path[2], path[6]
    extra = []
    if service == 0x01 and cls == 1:
        ident = struct.pack("<HHHBBHI", 77, 12, product_code, 1, 2, 0, 123456) + bytes([4]) + b"Fake"
        return mr_reply(service, 0, ident), extra
    if service == 0x0E and cls == 4:
        size = asm_in if inst == 100 else asm_out
        return mr_reply(service, 0, bytes(size)), extra
    if service == 0x54:
        (ptt, tt, o2t_id, t2o_id, serial, vendor, oserial, mult) = struct.unpack_from("<BBIIHHIB", body, 0)
        o2t_rpi, o2t_p, t2o_rpi, t2o_p, trg, psz = struct.unpack_from("<IHIHBB", body, 22)
        path_bytes = body[36:]
        o2t_id = 0x1000 + serial
        emit("FO %d %d %d %d %s %d %d" % (serial, o2t_p, t2o_p, vendor, path_bytes.hex(), t2o_rpi, o2t_rpi))
        state["conn"] = {"o2t": o2t_id, "t2o": t2o_id, "rpi": t2o_rpi, "seq": 0, "count": 0,
                         "size": (t2o_p & 0x1FF) - (2 if trg & 3 else 0)}
        reply = struct.pack("<IIHHIIIBB", o2t_id, t2o_id, serial, vendor, oserial, o2t_rpi, t2o_rpi, 0, 0)
        if sockaddr_port is not None:
            extra.append((0x8000, struct.pack(">HH", 2, sockaddr_port) + bytes(4) + bytes(8)))
        return mr_reply(service, 0, reply), extra
    if service == 0x4E:
        serial = struct.unpack_from("<H", body, 2)[0]
        emit("FC %d" % serial)
        state["conn"] = None
        return mr_reply(service, 0, body[2:10]), extra
    return mr_reply(service, 0x08), extra


def serve_client(conn):
    session = 0
    with conn:
        while True:
            header = b""
            while len(header) < 24:
                chunk = conn.recv(24 - len(header))
                if not chunk:
                    return
                header += chunk
            command, length, handle, status = struct.unpack_from("<HHII", header, 0)
            data = b""
            while len(data) < length:
                chunk = conn.recv(length - len(data))
                if not chunk:
                    return
                data += chunk
            if command == 0x65:
                session = 0x1234
                conn.sendall(struct.pack("<HHII", 0x65, 4, session, 0) + header[12:24] + data)
            elif command == 0x66:
                return
            elif command == 0x6F:
                items = parse_cpf(data[6:])
                reply, extra = handle_request(items[1][1])
                payload = data[:6] + cpf([(0, b""), (0xB2, reply)] + extra)
                conn.sendall(struct.pack("<HHII", 0x6F, len(payload), session, 0) + header[12:24] + payload)


def tcp_server():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((host, tcp_port))
    listener.listen(4)
    emit("READY %d" % listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve_client, args=(conn,), daemon=True).start()


def io_receiver(sock):
    while True:
        data, _ = sock.recvfrom(2048)
        items = parse_cpf(data)
        if len(items) >= 2:
            payload = items[1][1][2:]
            if payload != state["last_ot"]:
                state["last_ot"] = payload
                emit("OT " + payload.hex())


def io_sender(sock):
    while True:
        c = state["conn"]
        if c is None or not state["talk"]:
            time.sleep(0.005)
            continue
        c["seq"] += 1
        c["count"] = (c["count"] + 1) & 0xFFFF
        data = fixed_t2o if fixed_t2o is not None else bytes((c["seq"] + i) & 0xFF for i in range(max(c["size"], 0)))
        packet = cpf([(0x8002, struct.pack("<II", c["t2o"], c["seq"])),
                      (0xB1, struct.pack("<H", c["count"]) + data)])
        sock.sendto(packet, ("127.0.0.1", scanner_io))
        time.sleep(max(c["rpi"], 1000) / 1e6)


io = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
io.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
io.bind((host, io_port))
threading.Thread(target=tcp_server, daemon=True).start()
threading.Thread(target=io_receiver, args=(io,), daemon=True).start()
threading.Thread(target=io_sender, args=(io,), daemon=True).start()
for line in sys.stdin:
    word = line.strip()
    if word == "quit":
        break
    if word == "silent":
        state["talk"] = False
    elif word == "talk":
        state["talk"] = True

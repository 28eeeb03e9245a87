#!/usr/bin/python3
"""A coupler of the device tool's module link, for the tests.

Network: the command port (greeting, "R" (its second part after "info_pause_ms"), "G", "P" (the link
dropped once the block arrives with "drop_after_block"), "S", "f", 'C', 'U', 'M', 'D', 'T'; a plug block once downloaded is what 'U' uploads for its plug and
sub-identifier, its size as "upload_announce" gives it when set; "refuse_upload" names a plug and sub-identifier in hexadecimal
whose upload ends the connection), the firmware port (header checked; the old image stays unless a
whole, correct image arrived; "firmware_pause_ms" stops reading it half-way for that long; a refused image ends
the command link's upgrade session without the reset notice) and the datagram port ('C' and 'U' answered, after "udp_pause_ms"; a temperature curve request
0xA5 ... 0x5A answered with a frame of its curves; the Modbus monitor's
"IAMOK" answered with the lines set as "modbus_log").
Serial (--serial PATH): "R" (longer by "info_padding" bytes), "G", "P" with length, each piece acknowledged;
'C' with a function module's frame (0xA5, class, command, 32-bit length,
payload, check): noted with its arrival time ("frames"), answered with the
bytes set as "answer_<class><command>" (hexadecimal; "-" for none).
Factory (--factory-port 8091): the broadcast commands, each answered with
the 79-byte record of name, address, mask, gateway and MAC.

The test drives it over stdin, one command a line, one answer line each:
  ports | params | image | network | plug | log | frames | send HEX | set KEY VALUE | quit
("set submodules 4097,4099" changes the modules its scan reply reports, "-" for none)
It prints "READY <command port>" when it listens, and ends by itself after
--lifetime seconds.
"""

import argparse
import os
import random
import select
import socket
import struct
import sys
import threading
import time

GREETING = b"Software version V2.1.0\r\n"
RESET_NOTICE = b"RESET your system, to start new firmware\r\n"
MAGIC = 0x1357ABCD
lock = threading.Lock()


class Module:
    def __init__(self, args):
        self.type = args.type
        self.ip = args.ip or args.host
        self.mac = args.mac
        self.submodules = [int(c) for c in args.submodules.split(",") if c]
        self.lengths = (args.input_length, args.output_length)
        self.params = bytes.fromhex(args.params)
        self.image = b""
        self.network = b""
        self.plug_header = b""
        self.plug_chunks = []
        self.plug_upload = bytes.fromhex(args.plug_upload)
        self.plugs = {}  # (plug, sub) -> the block last downloaded, uploaded in its place
        self.log = []
        self.flags = {"close_after_p": "0", "drop_firmware_half": "0", "firmware_pause_ms": "0", "silent": "0",
                      "greeting_at_zero": "0", "udp_answer": "OK", "upload_extra": "0",
                      "pause_before_end": "0", "reply_size": "79", "ignore_ipset": "0",
                      "refuse_upload": "", "curve_tenths": "251",
                      "modbus_log": "", "udp_pause_ms": "0", "info_pause_ms": "50",
                      "drop_after_block": "0", "info_padding": "0", "upload_announce": ""}
        self.factory_name = args.factory_name
        self.dhcp_interface = args.dhcp_interface
        self.factory_ip = "192.168.1.10"
        self.factory_mask = "255.255.255.0"
        self.factory_gateway = "192.168.1.1"
        self.firmware_armed = None
        self.frames = []
        self.started = time.time()
        self.line = None

    def info(self):
        fields = ["moduletype:" + self.type, "mac:" + self.mac, "ip:" + self.ip.replace(".", ":"),
                  "mask:255:255:255:0", "gateway:192:168:0:1", "inln:%d" % self.lengths[0], "otln:%d" % self.lengths[1], "prln:8", "V2.1.0", "B1.0",
                  "subnum:%d" % len(self.submodules)]
        for code in self.submodules:
            fields += ["id:%d" % code, "S1.%d" % (code % 16)]
        # "info_padding" bytes of one more field make the reply as long as a test needs.
        padding = int(self.flag("info_padding"))
        if padding:
            fields.append("x" * padding)
        return ("#".join(fields) + "#end").encode()

    def flag(self, name):
        with lock:
            return self.flags[name]

    def note(self, what):
        with lock:
            self.log.append(what)


def read_quiet(conn, quiet=0.03, limit=1 << 20):
    """Bytes until the line has been quiet for `quiet` seconds (or closed)."""
    data = b""
    while len(data) < limit:
        ready, _, _ = select.select([conn], [], [], quiet)
        if not ready:
            break
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def read_exact(conn, count, timeout=3.0):
    data = b""
    end = time.time() + timeout
    while len(data) < count and time.time() < end:
        ready, _, _ = select.select([conn], [], [], 0.05)
        if ready:
            chunk = conn.recv(count - len(data))
            if not chunk:
                break
            data += chunk
    return data


def serve_command(module, conn):
    if module.flag("silent") == "1":
        read_quiet(conn, quiet=3.0)
        return
    conn.sendall(GREETING if module.flag("greeting_at_zero") == "1" else b"> " + GREETING)
    buffer = b""
    while True:
        ready, _, _ = select.select([conn], [], [], 5.0)
        if not ready:
            return
        chunk = conn.recv(65536)
        if not chunk:
            return
        buffer += chunk
        while buffer:
            head = buffer[:1]
            if buffer.startswith(b"R\r\n"):
                module.note("R")
                buffer = buffer[3:]
                reply = module.info()
                conn.sendall(reply[:20])
                time.sleep(int(module.flag("info_pause_ms")) / 1000.0)
                conn.sendall(reply[20:])
            elif buffer.startswith(b"G\r\n"):
                module.note("G")
                buffer = buffer[3:]
                with lock:
                    conn.sendall(b"PRM:" + module.params + b"#end")
            elif buffer.startswith(b"P\r\n"):
                module.note("P")
                buffer = buffer[3:]
                conn.sendall(b"ok")
                if module.flag("close_after_p") == "1":
                    conn.close()
                    return
                if module.flag("drop_after_block") == "1":
                    # A module that refuses the block: the link ends as soon as it arrives.
                    if not buffer:
                        read_quiet(conn, quiet=1.0, limit=1)
                    module.note("dropped")
                    conn.close()
                    return
                block = buffer + read_quiet(conn, quiet=1.0)
                buffer = b""
                with lock:
                    module.params = block
                return
            elif buffer.startswith(b"S\r\n"):
                module.note("S")
                buffer = buffer[3:]
                conn.sendall(b"ok")
                block = buffer + read_exact(conn, 12 - len(buffer))
                buffer = b""
                with lock:
                    module.network = block
            elif buffer.startswith(b"f\r\n"):
                module.note("f")
                buffer = buffer[3:]
                done = threading.Event()
                verdict = []
                with lock:
                    module.firmware_armed = (done, verdict)
                # A refused image ends the upgrade session without the notice.
                if done.wait(120) and verdict == [True]:
                    conn.sendall(b"> " + RESET_NOTICE)
                return
            elif head == b"C" and len(buffer) >= 7:
                header, buffer = buffer[:7], buffer[7:]
                module.note("C")
                length = struct.unpack(">I", header[3:7])[0]
                with lock:
                    module.plug_header = header
                    module.plug_chunks = []
                conn.sendall(b"ok")
                stored = buffer
                if buffer:
                    module.plug_chunks.append(len(buffer))
                    conn.sendall(b"ok")
                buffer = b""
                while len(stored) < length:
                    # The tool's pieces are 1000 bytes, the last one the rest.
                    piece = read_exact(conn, min(1000, length - len(stored)))
                    if not piece:
                        return
                    stored += piece
                    with lock:
                        module.plug_chunks.append(len(piece))
                    conn.sendall(b"ok")
                with lock:
                    module.plugs[header[1:3]] = stored
            elif head == b"U" and len(buffer) >= 3:
                key, buffer = buffer[1:3], buffer[3:]
                module.note("U")
                if key.hex() == module.flag("refuse_upload"):
                    return
                with lock:
                    data = module.plugs.get(key, module.plug_upload)
                announce = module.flag("upload_announce")
                conn.sendall(b"SIZE" + struct.pack(">I", int(announce) if announce else len(data)) + b" end")
                extra = int(module.flag("upload_extra"))
                pieces = [data[i:i + 100] for i in range(0, len(data), 100)]
                if pieces and extra:
                    pieces[-1] += b"x" * extra
                for piece in pieces:
                    time.sleep(0.1)
                    conn.sendall(piece + b" end")
            elif head in (b"M", b"D", b"T") and len(buffer) >= 3:
                module.note(buffer[:3].hex())
                buffer = buffer[3:]
            else:
                break


def serve_firmware(module, conn):
    header = read_exact(conn, 12)
    if len(header) < 12:
        return
    magic, length, check = struct.unpack("<III", header)
    expected = length
    if module.flag("drop_firmware_half") == "1":
        expected = length // 2
    pause = int(module.flag("firmware_pause_ms"))
    if pause:
        # Stops reading half-way, as a busy module does, and takes the rest later.
        image = read_exact(conn, expected // 2, timeout=600)
        time.sleep(pause / 1000)
        image += read_exact(conn, expected - len(image), timeout=600)
    else:
        image = read_exact(conn, expected, timeout=600)
    whole = (module.flag("drop_firmware_half") != "1" and magic == MAGIC and len(image) == length
             and (sum(image) + check) % (1 << 32) == 0)
    if module.flag("drop_firmware_half") == "1":
        conn.close()
    with lock:
        armed = module.firmware_armed
        module.firmware_armed = None
        if whole:
            module.image = image
    if armed:
        armed[1].append(whole)
        armed[0].set()


def serve_datagrams(module, sock):
    while True:
        data, peer = sock.recvfrom(65536)
        module.note("udp:" + data.hex())
        if data[:1] in (b"C", b"U"):
            time.sleep(int(module.flag("udp_pause_ms")) / 1000)
        if data[:1] == b"C":
            sock.sendto(module.flag("udp_answer").encode(), peer)
        elif data[:1] == b"U":
            sock.sendto(module.plug_upload, peer)
        elif data == b"IAMOK":
            # The Modbus monitor's keep-alive: the log lines set as "modbus_log" (hexadecimal), one datagram each.
            for line in filter(None, module.flag("modbus_log").split(",")):
                sock.sendto(bytes.fromhex(line), peer)
        elif data[:1] == b"\xa5" and data[-1:] == b"Z":
            # A temperature curve request: each named curve gets the value set as "curve_tenths".
            curves = data[1:-1:4]
            value = struct.pack("<i", int(module.flag("curve_tenths")))
            sock.sendto(b"\xa5" + bytes([len(curves)]) + b"".join(bytes([c]) + value for c in curves) + b"Z", peer)


def factory_record(module):
    name = module.factory_name.encode("latin-1")[:60].ljust(60, b"\0")
    record = (name + socket.inet_aton(module.factory_ip) + socket.inet_aton(module.factory_mask)
              + socket.inet_aton(module.factory_gateway) + bytes.fromhex(module.mac.replace(":", "").replace("-", ""))
              + b"\0")
    size = int(module.flag("reply_size"))
    return record[:size] if size <= len(record) else record + b"\0" * (size - len(record))


def serve_factory(module, sock):
    """The factory broadcasts: every command is answered with the module's record."""
    while True:
        data, peer = sock.recvfrom(65536)
        text = data.decode("latin-1")
        module.note(text)
        if text.startswith("IPSET#") and module.flag("ignore_ipset") != "1":
            fields = {}
            body = text[len("IPSET#"):]
            for part in body.split(","):
                for key in ("IP", "MK", "GT"):
                    if part.startswith(key) and not part.startswith("MAC"):
                        fields[key] = ".".join(str(int(o)) for o in part[2:].split("."))
            with lock:
                module.factory_ip = fields.get("IP", module.factory_ip)
                module.factory_mask = fields.get("MK", module.factory_mask)
                module.factory_gateway = fields.get("GT", module.factory_gateway)
        if text == "Reset_module" and module.dhcp_interface:
            threading.Thread(target=ask_for_address, args=(module,), daemon=True).start()
        time.sleep(0.01)
        sock.sendto(factory_record(module), peer)


def ask_for_address(module):
    """A restarted module asks for its address, as busybox's DHCP client does."""
    import subprocess
    run = subprocess.run(["/sbin/udhcpc", "-i", module.dhcp_interface, "-n", "-q", "-f", "-t", "8", "-T", "1",
                          "-s", "/bin/true"], capture_output=True, text=True, timeout=30)
    for line in (run.stdout + run.stderr).splitlines():
        if "lease of " in line:
            module.note("lease:" + line.split("lease of ")[1].split()[0])


def listener(host, port, beside):
    """A listening socket at host on port. A port of the kernel's choice (0) is free at host alone, and may be
    another program's at the addresses where stations are started beside this one on its ports: it is held
    at each of them too, bound but not listening, which lets those stations listen there and no one else."""
    # The kernel's choice is free at host alone and may come back the same after a refusal: when it keeps
    # meeting ports others hold beside, ports drawn at random are tried in its place.
    draws = random.Random()
    for attempt in range(2000):
        candidate = port if port != 0 or attempt < 50 else draws.randint(10000, 60999)
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        held = []
        try:
            server.bind((host, candidate))
            for address in beside if port == 0 else []:
                spot = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                spot.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                held.append(spot)
                spot.bind((address, server.getsockname()[1]))
        except OSError:
            for taken in held + [server]:
                taken.close()
            if port != 0:
                raise
            continue
        server.listen(8)
        return server, held
    raise OSError("no port free at %s and at %s" % (host, ", ".join(beside)))


def accept_loop(server, handler, module):
    while True:
        conn, _ = server.accept()

        def run(c=conn):
            try:
                handler(module, c)
            except OSError:
                pass
            finally:
                try:
                    c.close()
                except OSError:
                    pass

        threading.Thread(target=run, daemon=True).start()


def take_module_frames(module, line, buffer):
    """Consumes the complete 'C' frames at the front of buffer; returns the rest."""
    while buffer.startswith(b"C\xa5") and len(buffer) >= 8:
        total = 1 + 9 + struct.unpack(">I", buffer[4:8])[0]
        if len(buffer) < total:
            break
        frame, buffer = buffer[1:total], buffer[total:]
        with lock:
            module.frames.append("%d:%s" % (int((time.time() - module.started) * 1000), frame.hex()))
            reply = module.flags.get("answer_" + frame[1:3].hex(), "")
        if reply and reply != "-":
            line.write(bytes.fromhex(reply))
    return buffer


def serve_serial(module, line):
    buffer = b""
    while True:
        buffer += line.read(4096)
        if buffer.startswith(b"C\xa5"):
            buffer = take_module_frames(module, line, buffer)
        elif buffer.startswith(b"R\r\n"):
            module.note("R")
            buffer = buffer[3:]
            reply = module.info()
            line.write(reply[:-3])
            pause = float(module.flag("pause_before_end"))
            time.sleep(pause if pause > 0 else 0.05)
            line.write(reply[-3:])
        elif buffer.startswith(b"G\r\n"):
            module.note("G")
            buffer = buffer[3:]
            line.write(b"PRM:" + module.params + b"#end")
        elif buffer.startswith(b"P") and len(buffer) >= 7:
            module.note("P")
            length = struct.unpack(">I", buffer[1:5])[0]
            buffer = buffer[7:]
            line.write(b"K")
            block = b""
            pieces = []
            while len(block) < length:
                # The tool's pieces are 48 bytes, the last one the rest.
                need = min(48, length - len(block))
                piece, buffer = buffer[:need], buffer[need:]
                end = time.time() + 2
                while len(piece) < need and time.time() < end:
                    piece += line.read(need - len(piece))
                if len(piece) < need:
                    break
                pieces.append(len(piece))
                block += piece
                if len(block) >= length:
                    # Stored before the last acknowledgement: the tool reports success on it.
                    with lock:
                        module.params = block
                        module.plug_chunks = pieces
                line.write(b"K")
            if length == 0:
                with lock:
                    module.params = block
                    module.plug_chunks = pieces


def answer(module, command):
    words = command.split()
    if not words:
        return ""
    with lock:
        if words[0] == "ports":
            return " ".join(str(p) for p in module.ports)
        if words[0] == "params":
            return module.params.hex()
        if words[0] == "image":
            return module.image.hex()
        if words[0] == "network":
            return module.network.hex()
        if words[0] == "plug":
            return module.plug_header.hex() + " " + ",".join(str(n) for n in module.plug_chunks)
        if words[0] == "log":
            return " ".join(module.log)
        if words[0] == "frames":
            return " ".join(module.frames)
        if words[0] == "send" and len(words) == 2 and module.line:
            module.line.write(bytes.fromhex(words[1]))
            return "ok"
        if words[0] == "set" and len(words) == 3:
            if words[1] == "params":
                module.params = bytes.fromhex(words[2])
            elif words[1] == "image":
                module.image = bytes.fromhex(words[2])
            elif words[1] == "submodules":
                module.submodules = [int(c) for c in words[2].split(",") if c != "-"]
            else:
                module.flags[words[1]] = words[2]
            return "ok"
    return "unknown"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.2")
    parser.add_argument("--ip", default="", help="the address the information reply names")
    parser.add_argument("--command-port", type=int, default=8090)
    parser.add_argument("--firmware-port", type=int, default=999)
    parser.add_argument("--datagram-port", type=int, default=-1, help="-1: none, 0: any free port")
    parser.add_argument("--hold-beside", default="",
                        help="addresses, comma-separated, where a port of the kernel's choice is held too")
    parser.add_argument("--serial", default="")
    parser.add_argument("--factory-port", type=int, default=0, help="answer the factory broadcasts on this port")
    parser.add_argument("--factory-name", default="io_module")
    parser.add_argument("--dhcp-interface", default="", help="ask for an address there after a restart")
    parser.add_argument("--type", default="TR-EC16")
    parser.add_argument("--submodules", default="4097,4098", help="type codes, in slot order")
    parser.add_argument("--mac", default="00:1A:2B:3C:4D:5E")
    parser.add_argument("--input-length", type=int, default=16, help="bytes of the station's input image")
    parser.add_argument("--output-length", type=int, default=16, help="bytes of the station's output image")
    parser.add_argument("--params", default="0102030405060708")
    parser.add_argument("--plug-upload", default="")
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    module = Module(args)

    ports = []
    if args.factory_port:
        factory = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        factory.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        factory.bind(("0.0.0.0", args.factory_port))
        ports.append(args.factory_port)
        threading.Thread(target=serve_factory, args=(module, factory), daemon=True).start()
    elif args.serial:
        import serial
        line = serial.Serial(args.serial, 115200, timeout=0.005)
        module.line = line
        threading.Thread(target=serve_serial, args=(module, line), daemon=True).start()
    else:
        beside = [address for address in args.hold_beside.split(",") if address]
        kept = []
        for listen_port, handler in ((args.command_port, serve_command), (args.firmware_port, serve_firmware)):
            server, held = listener(args.host, listen_port, beside)
            kept += held
            ports.append(server.getsockname()[1])
            threading.Thread(target=accept_loop, args=(server, handler, module), daemon=True).start()
        if args.datagram_port >= 0:
            datagrams = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            datagrams.bind((args.host, args.datagram_port))
            ports.append(datagrams.getsockname()[1])
            threading.Thread(target=serve_datagrams, args=(module, datagrams), daemon=True).start()
    module.ports = ports
    print("READY %d" % (ports[0] if ports else 0), flush=True)

    deadline = time.time() + args.lifetime
    while time.time() < deadline:
        ready, _, _ = select.select([sys.stdin], [], [], 0.5)
        if not ready:
            continue
        command = sys.stdin.readline()
        if not command or command.strip() == "quit":
            break
        print(answer(module, command.strip()), flush=True)
    os._exit(0)


if __name__ == "__main__":
    main()

"""A pack transfer client written from the protocol's frames, independent of the runtime's code.

Usage: pack_client.py PORT STEPS_JSON. Each step is an object:
  {"connect": name}                  open a socket and make it current
  {"use": name}                      make an open socket current
  {"info": {size, md5, attr, name, key}}   send a file information (md5 and key hex / text; md5 defaults to file's)
  {"frame": sub, "payload": hex, "badcheck": bool}  send one frame
  {"raw": hex}                       send raw bytes
  {"parts": [hex, hex]}              send bytes in two writes
  {"file": path, "chunk": n}         send start + data frames of the file, reading each acknowledgement
  {"recv": n}                        read n acknowledgements, printing each as hex
  {"closed": true}                   read until the peer closes; print "closed"
  {"close": true}                    close the current socket
  {"replay": name}                   send every frame sent on that socket again, each awaiting its acknowledgement
  {"challenge": true}                ask for a challenge and sign what follows with the one answered
  {"sleep": ms}                      wait that long
  {"took": true}                     print "took <ms>": how long since the current socket connected
Prints one line per acknowledgement read ("ack <hex>"), "file acks=<n> bad=<n>" for a whole file and
"replay frames=<n> bad=<n>" for a replay. The runtime's challenge frames are kept, not printed: a key signs
the information with the challenge of its connection.
"""
import hashlib
import hmac
import json
import socket
import struct
import sys
import time


def frame(sub, payload, badcheck=False):
    head = struct.pack(">BBHI", 0x22, 0x80, sub, len(payload)) + payload
    check = (-sum(head)) & 0xFFFF
    if badcheck:
        check ^= 0x0101
    return head + struct.pack(">H", check)


CHALLENGE = 0x20


def info_payload(size, md5, attr, name, key, challenge):
    auth = b"\0" * 32
    if key:
        message = struct.pack("<I", size) + md5 + struct.pack("<I", attr) + name + challenge
        auth = hmac.new(key, message, hashlib.sha256).digest()
    # The name field is zero-padded to at least four bytes, the length of "HMI" and its zero.
    field = (name + b"\0").ljust(4, b"\0")
    return struct.pack("<I", size) + md5 + auth + struct.pack("<I", attr) + b"\0" * 16 + field


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        part = sock.recv(n - len(data))
        if not part:
            return None
        data += part
    return data


class Link:
    """A socket with the frames sent on it and the challenge its runtime sent."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.connected = time.monotonic()
        self.sent = []
        self.challenge = None

    def send(self, data, record=True):
        self.sock.sendall(data)
        if record:
            self.sent.append(data)

    def read_frame(self):
        head = recv_exact(self.sock, 8)
        if head is None:
            return None
        length = struct.unpack(">I", head[4:8])[0]
        rest = recv_exact(self.sock, length + 2)
        return None if rest is None else head + rest

    def read_ack(self):
        while True:
            frame_bytes = self.read_frame()
            if frame_bytes is None or struct.unpack(">H", frame_bytes[2:4])[0] != CHALLENGE:
                return frame_bytes
            self.challenge = frame_bytes[8:-2]

    def wait_challenge(self):
        while self.challenge is None:
            frame_bytes = self.read_frame()
            if frame_bytes is None:
                return b""
            if struct.unpack(">H", frame_bytes[2:4])[0] == CHALLENGE:
                self.challenge = frame_bytes[8:-2]
        return self.challenge


def main():
    port = int(sys.argv[1])
    steps = json.loads(sys.argv[2])
    links = {}
    cur = None
    for step in steps:
        if "connect" in step:
            cur = Link(port)
            links[step["connect"]] = cur
        elif "use" in step:
            cur = links[step["use"]]
        elif "took" in step:
            print("took %d" % int((time.monotonic() - cur.connected) * 1000), flush=True)
        elif "info" in step:
            i = step["info"]
            md5 = bytes.fromhex(i["md5"]) if "md5" in i else hashlib.md5(open(i["file"], "rb").read()).digest()
            size = i["size"] if "size" in i else len(open(i["file"], "rb").read())
            key = i.get("key", "").encode()
            payload = info_payload(size, md5, i.get("attr", 2), i.get("name", "HMI").encode(), key,
                                   cur.wait_challenge() if key else b"")
            cur.send(frame(0x21, payload))
        elif "frame" in step:
            cur.send(frame(step["frame"], bytes.fromhex(step.get("payload", "")), step.get("badcheck", False)))
        elif "raw" in step:
            cur.send(bytes.fromhex(step["raw"]))
        elif "parts" in step:
            for part in step["parts"]:
                cur.send(bytes.fromhex(part))
        elif "file" in step:
            data = open(step["file"], "rb").read()
            chunk = step.get("chunk", 512)
            acks = bad = 0
            for offset in range(0, len(data), chunk):
                cur.send(frame(0x22 if offset == 0 else 0x23, data[offset:offset + chunk]))
                ack = cur.read_ack()
                acks += 1
                if ack is None or ack[8] != 0:
                    bad += 1
            print("file acks=%d bad=%d" % (acks, bad), flush=True)
        elif "replay" in step:
            bad = 0
            recorded = links[step["replay"]].sent
            for data in recorded:
                cur.send(data, record=False)
                ack = cur.read_ack()
                if ack is None or ack[8] != 0:
                    bad += 1
            print("replay frames=%d bad=%d" % (len(recorded), bad), flush=True)
        elif "challenge" in step:
            cur.send(frame(CHALLENGE, b""), record=False)
            cur.challenge = None
            cur.wait_challenge()
        elif "sleep" in step:
            time.sleep(step["sleep"] / 1000.0)
        elif "recv" in step:
            for _ in range(step["recv"]):
                ack = cur.read_ack()
                print("ack " + ("closed" if ack is None else ack.hex()), flush=True)
        elif "closed" in step:
            while True:
                try:
                    if not cur.sock.recv(4096):
                        break
                except ConnectionResetError:
                    break
            print("closed", flush=True)
        elif "close" in step:
            cur.sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""A peer that tries to hold the runtime's pack transfer port, for the tests that upload beside it.

Usage: transfer_peer.py PORT MODE SECONDS. MODE is one of:
  knock   opens a connection every 2 ms and keeps the newest 50 open
  rotate  opens a connection every 2 ms and closes it at once
  keep    one connection sending a 10-byte frame with a bad check every 500 ms, reopened when closed
  silent  one connection that sends nothing, reopened when closed
  long    one connection sending a frame of 1 MiB, reopened when closed
Prints "ready" once its first connection is open, runs for SECONDS or until it is ended, and prints
"opened=<n> closed=<n>": how many connections it opened and how many the runtime closed.
"""
import signal
import socket
import struct
import sys
import time

port = int(sys.argv[1])
mode = sys.argv[2]
end = time.monotonic() + float(sys.argv[3])


def frame(sub, payload, badcheck=False):
    head = struct.pack(">BBHI", 0x22, 0x80, sub, len(payload)) + payload
    check = (-sum(head)) & 0xFFFF
    if badcheck:
        check ^= 0x0101
    return head + struct.pack(">H", check)


opened = 0
closed = 0


def stop(signum, frame_):
    raise KeyboardInterrupt


signal.signal(signal.SIGTERM, stop)


def ready():
    if opened == 1:
        print("ready", flush=True)


def knock(keep):
    global opened
    held = []
    while time.monotonic() < end:
        try:
            held.append(socket.create_connection(("127.0.0.1", port), timeout=1))
            opened += 1
            ready()
        except OSError:
            pass
        while len(held) > keep:
            held.pop(0).close()
        time.sleep(0.002)


def hold(first, every, periodic):
    """One connection at a time: first sent once, periodic sent every `every` seconds, reopened when closed."""
    global opened, closed
    while time.monotonic() < end:
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            time.sleep(0.05)
            continue
        opened += 1
        ready()
        try:
            if first:
                s.settimeout(None)
                s.sendall(first)
            s.settimeout(0.05)
            due = time.monotonic()
            while time.monotonic() < end:
                if periodic and time.monotonic() >= due:
                    s.sendall(periodic)
                    due += every
                try:
                    if not s.recv(65536):
                        closed += 1
                        break
                except socket.timeout:
                    pass
        except OSError:
            closed += 1
        s.close()
        time.sleep(0.05)


try:
    if mode == "knock":
        knock(50)
    elif mode == "rotate":
        knock(0)
    elif mode == "keep":
        hold(b"", 0.5, frame(0x23, b"", badcheck=True))
    elif mode == "silent":
        hold(b"", 0, b"")
    elif mode == "long":
        hold(frame(0x23, b"\0" * (1 << 20)), 0, b"")
    else:
        sys.exit("unknown mode " + mode)
except KeyboardInterrupt:
    pass
print("opened=%d closed=%d" % (opened, closed), flush=True)

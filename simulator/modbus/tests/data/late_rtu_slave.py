#!/usr/bin/python3
"""A raw RTU slave on a serial device that answers holding register reads late.

    late_rtu_slave.py <device> <unit> <delay_from_ms> <delay_to_ms> <seed>   prints "READY 0"

Each read (function 3) of unit <unit> is answered after a delay drawn evenly from
[delay_from_ms, delay_to_ms] (fixed seed); register n holds 1000 + n, so a value
read tells which register it came from. Other frames get no answer, and neither
does a read whose answer the busy machine held past its delay by more than
kept_late_ms: such an answer would leave the window a test asks for.

Commands on standard input, one per line, each answered with one line:
    count     reads answered so far: "count <n>"
    quit
"""
import os
import random
import select
import sys
import termios
import threading
import time
import tty

kept_late_ms = 40


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes((crc & 0xFF, crc >> 8))


def open_line(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    return fd


def run_slave(fd, unit, answer, functions=(3,), command=None, came=None):
    """Answers each request of the unit for one of the functions (eight-byte requests) with answer(request) on a
    thread of its own, which returns False when it left the request unanswered, and serves the commands of standard
    input until "quit": "count", and those command(words) answers with a line. Given came (a list of one), the line
    is looked at every millisecond and came[0] is, as answer is called, when the slave could begin on the request:
    the last look that found the line empty before the request's last bytes (the request surely came after it,
    whenever the busy machine let them be read), or when it was done with the last request, if later."""
    answered = [0]
    lock = threading.Lock()

    def serve():
        pending = b""
        empty_at = time.monotonic()
        quiet_since = empty_at
        while True:
            looked = time.monotonic()
            ready, _, _ = select.select([fd], [], [], 0.001 if came is not None else 0.5)
            if not ready:
                empty_at = looked
                if time.monotonic() - quiet_since >= 0.5:
                    pending = b""
                continue
            quiet_since = time.monotonic()
            if came is not None:
                came[0] = empty_at
            pending += os.read(fd, 256)
            # Frames are found by their checksum, so a partial or foreign one is skipped.
            while len(pending) >= 8:
                frame = pending[:8]
                if crc16(frame[:6]) != frame[6:8]:
                    pending = pending[1:]
                    continue
                pending = pending[8:]
                if frame[0] != unit or frame[1] not in functions:
                    continue
                if answer(frame) is not False:
                    with lock:
                        answered[0] += 1
                # The slave begins on a request that came while it answered once it is done.
                empty_at = max(empty_at, time.monotonic())

    threading.Thread(target=serve, daemon=True).start()
    print("READY 0", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words and words[0] == "quit":
            break
        if words and words[0] == "count":
            with lock:
                print("count %d" % answered[0], flush=True)
        else:
            print((command(words) if command and words else None) or "unknown", flush=True)


def registers_reply(unit, request):
    """The answer to a read of holding registers: register n holds 1000 + n."""
    address = int.from_bytes(request[2:4], "big")
    count = int.from_bytes(request[4:6], "big")
    data = b"".join((1000 + address + i).to_bytes(2, "big") for i in range(count))
    reply = bytes((unit, 3, len(data))) + data
    return reply + crc16(reply)


def main():
    device, unit = sys.argv[1], int(sys.argv[2])
    delay_from, delay_to, seed = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    chooser = random.Random(seed)
    fd = open_line(device)

    def answer(request):
        due = time.monotonic() + chooser.uniform(delay_from, delay_to) / 1000.0
        time.sleep(max(0.0, due - time.monotonic()))
        if (time.monotonic() - due) * 1000.0 <= kept_late_ms:
            os.write(fd, registers_reply(unit, request))

    run_slave(fd, unit, answer)


if __name__ == "__main__":
    main()

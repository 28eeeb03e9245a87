#!/usr/bin/python3
"""A converter between a master's serial line and a slave's, carrying each side's bytes to the other.

    rtu_converter.py <slave_device> <mode> <ms>   prints "READY 0"

The master's line is a pseudo-terminal of the converter's own, so that what the converter sends the master is on
the master's line the moment it is sent; "device" tells its path.
    plain      each side's bytes carried as they come (<ms> unused)
    echo       what the master sends comes back to it <ms> after it came (0: at once), as from a two-wire RS-485
               converter whose receiver stays on; what the slave sends reaches the master only behind that echo,
               as both travel the one receive path
    crossing   the last answer carried is sent to the master again the moment the next request (8 bytes: a read
               or a single write) comes, then the request is carried to the slave; an answer carried to the master more than <ms> after the slave
               could begin on its request (once the request surely came and the slave's last answer went) is
               counted late, and so is one no request asked for
The converter looks at both lines every millisecond, so it knows a request came after the last look that found the
master's line empty; a look the busy machine held only makes it count an answer late, never in time.
Commands on standard input, one per line, each answered with one line:
    device    the master's line: "device <path>"
    late      answers carried late so far: "late <n>"
    quit
"""
import collections
import os
import select
import sys
import threading
import time
import tty

from late_rtu_slave import open_line

# Bytes from the master this long after its last ones begin another request, as do those after a whole one.
request_gap_s = 0.005
request_length = 8
# How often both lines are looked at.
look_s = 0.001


def open_master_line():
    """The converter's end of a new pseudo-terminal and the path a master opens; the far end is kept open, so the
    line stays up while the master closes and opens it again."""
    near, far = os.openpty()
    tty.setraw(far)
    return near, far, os.ttyname(far)


def main():
    slave = open_line(sys.argv[1])
    master, master_far, master_path = open_master_line()
    mode, delay = sys.argv[2], int(sys.argv[3]) / 1000.0
    lock = threading.Lock()
    # Bytes due to the master, each at its time, in order: the echoes, and the slave's bytes behind them.
    due = []
    last_answer = [b""]
    answer = [b""]
    last_from_master = [0.0]
    # The last look that found the master's line empty; for each request not answered yet, when it surely came.
    master_empty = [time.monotonic()]
    requests_out = collections.deque()
    last_from_slave = [0.0]
    answer_sent = [0.0]
    late = [0]
    # The bytes of the request coming that came so far.
    request_part = [0]

    def to_master(data):
        os.write(master, data)

    def begin_request():
        requests_out.append(master_empty[0])
        if answer[0]:
            last_answer[0], answer[0] = answer[0], b""
        if last_answer[0]:
            to_master(last_answer[0])

    def carry():
        while True:
            with lock:
                wait = max(0.0, due[0][0] - time.monotonic()) if due else look_s
            looked = time.monotonic()
            ready, _, _ = select.select([master, slave], [], [], min(wait, look_s))
            now = time.monotonic()
            if master not in ready:
                master_empty[0] = looked
            if master in ready:
                try:
                    data = os.read(master, 512)
                except OSError:
                    # No master holds the line open: nothing came.
                    data = b""
                if data and mode == "crossing":
                    if now - last_from_master[0] > request_gap_s:
                        request_part[0] = 0
                    at = 0
                    while at < len(data):
                        if request_part[0] == 0:
                            begin_request()
                        taken = min(request_length - request_part[0], len(data) - at)
                        request_part[0] = (request_part[0] + taken) % request_length
                        at += taken
                if data:
                    last_from_master[0] = now
                if data and mode == "echo":
                    with lock:
                        due.append((now + delay, data))
                if data:
                    os.write(slave, data)
            if slave in ready:
                data = os.read(slave, 512)
                if mode == "crossing":
                    answer[0] += data
                    to_master(data)
                    if now - last_from_slave[0] > request_gap_s:
                        begun = max(requests_out.popleft(), answer_sent[0]) if requests_out else None
                        answer_sent[0] = time.monotonic()
                        if begun is None or answer_sent[0] - begun > delay:
                            late[0] += 1
                    last_from_slave[0] = now
                else:
                    with lock:
                        at = max([now] + [when for when, _ in due])
                        due.append((at, data))
            with lock:
                while due and due[0][0] <= time.monotonic():
                    to_master(due.pop(0)[1])

    threading.Thread(target=carry, daemon=True).start()
    print("READY 0", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words and words[0] == "quit":
            break
        if words and words[0] == "device":
            print("device %s" % master_path, flush=True)
        elif words and words[0] == "late":
            print("late %d" % late[0], flush=True)
        else:
            print("unknown", flush=True)
    os.close(master_far)


if __name__ == "__main__":
    main()

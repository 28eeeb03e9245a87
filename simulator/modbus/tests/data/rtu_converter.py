#!/usr/bin/python3
"""A converter between a master's serial line and a slave's, carrying each side's bytes to the other.

    rtu_converter.py <slave_device> <mode> <ms> <late_ms>   prints "READY 0"

The master's line is a pseudo-terminal of the converter's own, so that what the converter sends the master is on
the master's line the moment it is sent; "device" tells its path.
    plain      each side's bytes carried as they come (<ms> unused)
    echo       what the master sends comes back to it <ms> after it came (0: at once), as from a two-wire RS-485
               converter whose receiver stays on; what the slave sends reaches the master only behind that echo,
               as both travel the one receive path
    crossing   the last answer carried is sent to the master again the moment the next request (8 bytes: a read
               or a single write) comes, then the request is carried to the slave (<ms> unused)
Requests are counted 8 bytes each. An answer that came from the slave more than <late_ms> after the slave could
begin on its request (once the request surely came and the slave's last answer came), one no request asked for,
and an echo sent more than in_time_s past its time are counted late. The converter looks at both lines every
millisecond, so it knows a request came after the last look that found the master's line empty; a look the busy
machine held only makes it count an answer late, never in time.
Commands on standard input, one per line, each answered with one line:
    device    the master's line: "device <path>"
    late      the answers and echoes counted late so far: "late <n>"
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
# How much later than its time an echo may go and still keep the mode's timing.
in_time_s = 0.005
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
    mode, delay, late_s = sys.argv[2], int(sys.argv[3]) / 1000.0, int(sys.argv[4]) / 1000.0
    lock = threading.Lock()
    # Bytes due to the master, each at its time and whether it is an echo, in order: the echoes, and the slave's
    # bytes behind them.
    due = []
    last_answer = [b""]
    answer = [b""]
    last_from_master = [0.0]
    # The last look that found the master's line empty; for each request not answered yet, when it surely came.
    master_empty = [time.monotonic()]
    requests_out = collections.deque()
    last_from_slave = [0.0]
    answer_came_at = [0.0]
    late = [0]
    # The bytes of the request coming that came so far.
    request_part = [0]

    def to_master(data):
        os.write(master, data)

    def begin_request():
        requests_out.append(master_empty[0])
        if mode != "crossing":
            return
        if answer[0]:
            last_answer[0], answer[0] = answer[0], b""
        if last_answer[0]:
            to_master(last_answer[0])

    def answer_came(at):
        """The slave's bytes after a gap began an answer at at: counted late past its request's time."""
        begun = max(requests_out.popleft(), answer_came_at[0]) if requests_out else None
        answer_came_at[0] = at
        if begun is None or at - begun > late_s:
            late[0] += 1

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
                if data:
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
                        due.append((now + delay, data, True))
                if data:
                    os.write(slave, data)
            if slave in ready:
                data = os.read(slave, 512)
                if now - last_from_slave[0] > request_gap_s:
                    answer_came(time.monotonic())
                last_from_slave[0] = now
                if mode == "crossing":
                    answer[0] += data
                    to_master(data)
                else:
                    with lock:
                        at = max([now] + [when for when, _, _ in due])
                        due.append((at, data, False))
            with lock:
                while due and due[0][0] <= time.monotonic():
                    when, data, echo = due.pop(0)
                    to_master(data)
                    if echo and time.monotonic() - when > in_time_s:
                        late[0] += 1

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

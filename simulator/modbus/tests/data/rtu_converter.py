#!/usr/bin/python3
"""A converter between a master's serial device and a slave's, carrying each side's bytes to the other.

    rtu_converter.py <master_device> <slave_device> <mode> <ms>   prints "READY 0"

    plain      each side's bytes carried as they come (<ms> unused)
    echo       what the master sends comes back to it <ms> after it came (0: at once), as from a two-wire RS-485
               converter whose receiver stays on; what the slave sends reaches the master only behind that echo,
               as both travel the one receive path
    crossing   the last answer carried is sent to the master again the moment the next request comes, then the
               request is carried to the slave (<ms> unused)
Commands on standard input: "quit".
"""
import os
import select
import sys
import threading
import time

from late_rtu_slave import open_line

# Bytes from the master this long after its last ones begin another request.
request_gap_s = 0.005


def main():
    master, slave = open_line(sys.argv[1]), open_line(sys.argv[2])
    mode, delay = sys.argv[3], int(sys.argv[4]) / 1000.0
    lock = threading.Lock()
    # Bytes due to the master, each at its time, in order: the echoes, and the slave's bytes behind them.
    due = []
    last_answer = [b""]
    answer = [b""]
    last_from_master = [0.0]

    def carry():
        while True:
            with lock:
                wait = max(0.0, due[0][0] - time.monotonic()) if due else 0.5
            ready, _, _ = select.select([master, slave], [], [], wait)
            now = time.monotonic()
            if master in ready:
                data = os.read(master, 512)
                if mode == "crossing" and now - last_from_master[0] > request_gap_s:
                    if answer[0]:
                        last_answer[0], answer[0] = answer[0], b""
                    if last_answer[0]:
                        os.write(master, last_answer[0])
                last_from_master[0] = now
                if mode == "echo":
                    with lock:
                        due.append((now + delay, data))
                os.write(slave, data)
            if slave in ready:
                data = os.read(slave, 512)
                if mode == "crossing":
                    answer[0] += data
                with lock:
                    at = max([now] + [when for when, _ in due])
                    due.append((at, data))
            with lock:
                while due and due[0][0] <= time.monotonic():
                    os.write(master, due.pop(0)[1])

    threading.Thread(target=carry, daemon=True).start()
    print("READY 0", flush=True)
    for line in sys.stdin:
        if line.strip() == "quit":
            break


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A raw RTU slave of station 1 on a serial device, answering holding register reads in the line's time.

    timed_rtu_slave.py <device> <baud> <mode> <ms> [<answer_ms>]   prints "READY 0"

Register n holds 1000 + n, so a value read tells which register it came from. Each read is answered once the
request has crossed the line at the rate and a frame gap has passed (counted from when the slave read it, so never
sooner than a line could bring the answer), its bytes written one character time apart;
with <answer_ms>, that long after the request came, in one write, as a slave on a virtual line. Besides, by mode:
    plain         nothing more
    twice         the answer sent again right behind it, in one write (two slaves of one station, an echoing
                  converter)
    echo          the answer sent again <ms> after it, in one write, while no request has come since
    crossing      the last answer sent again, in one write, as soon as the next request comes, then that
                  request's answer
    station       another station's whole answer first, then the answer <ms> after it
    checksum      the answer with a broken checksum first, then the answer <ms> after it
    stray         an answer-shaped frame holding 4242 sent <ms> after each answer, unasked, while no request
                  has come since: one sent into a read's answer time could not be told from the answer by any master
    trickle       the answer's bytes <ms> apart
    copy          the answer sent again <ms> after it, in one write, whatever came meanwhile
A frame sent <ms> after the answer is left out when the busy machine holds it past that time by more than
in_time_ms: it would land where its mode does not put it. An answer, or a copy of "crossing", that the busy machine
let go more than in_time_ms later than its time (from when the slave could begin on the request: once it surely
came and the last was answered) is counted late: a run with one does not show what a master does with the timing
the mode asks for.
Commands on standard input as late_rtu_slave.py takes them ("count", "quit"), and "late": "late <n>".
"""
import os
import select
import sys
import threading
import time

from late_rtu_slave import crc16, open_line, registers_reply, run_slave

# How much later than its time a frame may go and still keep the mode's timing: the jitter a line may add, which
# a master leaves room for.
in_time_ms = 5


def main():
    device, baud, mode, ms = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    answer_ms = int(sys.argv[5]) if len(sys.argv) > 5 else None
    character = 10.0 / baud
    fd = open_line(device)


    requests = [0]
    came = [time.monotonic()]
    late = [0]
    lock = threading.Lock()

    def in_time(due):
        """Whether a frame that goes now keeps its time."""
        return (time.monotonic() - due) * 1000.0 <= in_time_ms

    def went(due):
        """A frame went that was due then: counted when it went late."""
        if not in_time(due):
            with lock:
                late[0] += 1

    def send(data, due, spacing=character, judged=None):
        """data a byte at a time, the first at due, each spacing after the one before; its time judged as if due
        were judged."""
        for i, byte in enumerate(data):
            time.sleep(max(0.0, due + i * spacing - time.monotonic()))
            os.write(fd, bytes((byte,)))
        went((due if judged is None else judged) + (len(data) - 1) * spacing)

    def line_idle_since(seen):
        waiting, _, _ = select.select([fd], [], [], 0)
        return requests[0] == seen and not waiting

    def later(delay_ms, data, only_while_idle=False, at_once=False):
        due = time.monotonic() + delay_ms / 1000.0
        seen = requests[0]

        def send_when_due():
            if in_time(due) and (not only_while_idle or line_idle_since(seen)):
                if at_once:
                    os.write(fd, data)
                else:
                    send(data, due)

        timer = threading.Timer(delay_ms / 1000.0, send_when_due)
        timer.daemon = True
        timer.start()

    def sealed(body):
        return body + crc16(body)

    last = [b""]

    def answer(request):
        read_at = time.monotonic()
        requests[0] += 1
        request_came = came[0]
        reply = registers_reply(1, request)
        if mode == "crossing":
            os.write(fd, last[0])
            went(request_came)
            last[0] = reply
        if answer_ms is not None:
            due = request_came + answer_ms / 1000.0
            time.sleep(max(0.0, due - time.monotonic()))
            os.write(fd, reply)
            went(due)
            if mode == "copy":
                later(ms, reply, at_once=True)
            return
        # The request crosses the line, then the slave waits its frame gap: from when the slave read it, by which
        # time it surely came, so that nothing goes sooner than a line could bring it; judged from when the slave
        # could begin on it.
        line_s = len(request) * character + max(0.002, 3.5 * character)
        due = read_at + line_s
        judged = request_came + line_s
        time.sleep(max(0.0, due - time.monotonic()))
        if mode == "station":
            send(sealed(bytes((2,)) + reply[1:-2]), due, judged=judged)
            later(ms, reply)
        elif mode == "checksum":
            send(reply[:-1] + bytes((reply[-1] ^ 0xFF,)), due, judged=judged)
            later(ms, reply)
        elif mode == "trickle":
            send(reply, due, ms / 1000.0, judged)
        elif mode == "twice":
            os.write(fd, reply + reply)
            went(judged)
        else:
            send(reply, due, judged=judged)
            if mode == "echo":
                later(ms, reply, only_while_idle=True, at_once=True)
            elif mode == "stray":
                later(ms, sealed(bytes((1, 3, 2)) + (4242).to_bytes(2, "big")), only_while_idle=True)

    def command(words):
        if words[0] == "late":
            with lock:
                return "late %d" % late[0]
        return None

    run_slave(fd, 1, answer, command=command, came=came)


if __name__ == "__main__":
    main()

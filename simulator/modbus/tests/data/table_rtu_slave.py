#!/usr/bin/python3
"""A raw RTU slave of station 1 on a serial device with all four tables, answering each request late.

    table_rtu_slave.py <device> <baud> <answer_from_ms> <answer_to_ms> <seed>   prints "READY 0"
    table_rtu_slave.py <device> <baud> silent                                  never answers

Coil n is on when n % 3 == 1, discrete input n when n % 4 == 2, holding register n holds 1000 + n and input
register n 2000 + n, so a value read tells which request it answered. Reads of functions 1 to 4 and single writes
(5, 6) are answered once the request has crossed the line at <baud> (its characters and 3.5 more) and a delay
drawn evenly from [answer_from_ms, answer_to_ms] (fixed seed) has passed, a write with its request, as its function
asks; a write is carried out whether or not it is answered. A slave given no delay (0 to 0) answers at once, as on a
virtual line.
Commands on standard input, one per line, each answered with one line:
    count               requests answered so far: "count <n>"
    coil <n>            the coil's state: "coil <0|1>"
    register <n>        the holding register: "register <value>"
    quit
"""
import os
import random
import sys
import threading
import time

from late_rtu_slave import crc16, open_line, run_slave


def coil_on(n):
    return n % 3 == 1


def input_on(n):
    return n % 4 == 2


def packed(states):
    data = bytearray((len(states) + 7) // 8)
    for i, on in enumerate(states):
        if on:
            data[i // 8] |= 1 << (i % 8)
    return bytes(data)


class Tables:
    def __init__(self):
        self.coils = {}
        self.registers = {}

    def coil(self, n):
        return self.coils.get(n, coil_on(n))

    def register(self, n):
        return self.registers.get(n, 1000 + n)

    def answer(self, request):
        """The answer to a whole request, carrying out a write; None for a function this slave lacks."""
        function = request[1]
        address = int.from_bytes(request[2:4], "big")
        value = int.from_bytes(request[4:6], "big")
        if function in (1, 2):
            table = self.coil if function == 1 else input_on
            data = packed([table(address + i) for i in range(value)])
        elif function in (3, 4):
            table = self.register if function == 3 else (lambda n: 2000 + n)
            data = b"".join(table(address + i).to_bytes(2, "big") for i in range(value))
        elif function == 5:
            self.coils[address] = value == 0xFF00
            return request
        elif function == 6:
            self.registers[address] = value
            return request
        else:
            return None
        body = bytes((request[0], function, len(data))) + data
        return body + crc16(body)


def main():
    device, baud = sys.argv[1], int(sys.argv[2])
    silent = sys.argv[3] == "silent"
    delay_from, delay_to = (0, 0) if silent else (int(sys.argv[3]), int(sys.argv[4]))
    chooser = random.Random(0 if silent else int(sys.argv[5]))
    fd = open_line(device)
    tables = Tables()
    lock = threading.Lock()

    def answer(request):
        crossing = (len(request) + 3.5) * 10.0 / baud if delay_to > 0 else 0.0
        due = time.monotonic() + crossing + chooser.uniform(delay_from, delay_to) / 1000.0
        with lock:
            reply = tables.answer(request)
        if silent or reply is None:
            return False
        time.sleep(max(0.0, due - time.monotonic()))
        os.write(fd, reply)
        return True

    def command(words):
        with lock:
            if words[0] == "coil":
                return "coil %d" % int(tables.coil(int(words[1])))
            if words[0] == "register":
                return "register %d" % tables.register(int(words[1]))
        return None

    run_slave(fd, 1, answer, functions=(1, 2, 3, 4, 5, 6), command=command)


if __name__ == "__main__":
    main()

"""Modbus TCP clients (pymodbus) that hold a slave's connections, for the tests of who gets in beside them.

Usage: polling_clients.py PORT KIND ADDRESSES [HOST]. ADDRESSES is a comma-separated list of addresses, one
connection from each (the same one may be named more than once), to the slave at HOST (127.0.0.1 unless given). KIND "polling" reads holding register 100 every 100 ms; "silent" connects and asks
nothing. A connection the slave closes is opened again. Prints "held" once all are open, runs until its
standard input ends, then prints "reads=<n>".
"""
import os
import socket
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient

port = int(sys.argv[1])
kind = sys.argv[2]
addresses = sys.argv[3].split(",")
host = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
connected = set()
reads = 0
lock = threading.Lock()


def hold(index, address):
    while True:
        try:
            connect(index, address)
        except OSError:
            pass
        time.sleep(0.05)


def connect(index, address):
    global reads
    if kind == "silent":
        with socket.create_connection((host, port), source_address=(address, 0)) as sock:
            with lock:
                connected.add(index)
            while sock.recv(1024):
                pass
        return
    client = ModbusTcpClient(host, port=port, source_address=(address, 0), timeout=2, retries=0)
    try:
        if client.connect():
            with lock:
                connected.add(index)
            while not client.read_holding_registers(100, 1, slave=255).isError():
                with lock:
                    reads += 1
                time.sleep(0.1)
    except Exception:
        pass
    finally:
        client.close()


for index, address in enumerate(addresses):
    threading.Thread(target=hold, args=(index, address), daemon=True).start()
while len(connected) < len(addresses):
    time.sleep(0.01)
print("held", flush=True)
sys.stdin.readline()
print("reads=%d" % reads, flush=True)
os._exit(0)

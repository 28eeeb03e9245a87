#!/usr/bin/python3
"""modbus_client.py <port> <unit>: reads holding registers 0 and 1 of 127.0.0.1:<port>,
writes 5 into register 2 and prints "read <r0> <r1> wrote 5"."""
import logging
import sys

from pymodbus.client import ModbusTcpClient

logging.basicConfig(level=logging.CRITICAL)
client = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=10)
if not client.connect():
    print("no connection")
    sys.exit(1)
unit = int(sys.argv[2])
read = client.read_holding_registers(0, 2, slave=unit)
wrote = client.write_register(2, 5, slave=unit)
print("read %d %d wrote %d" % (read.registers[0], read.registers[1], wrote.value))
client.close()

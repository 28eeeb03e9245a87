#!/usr/bin/python3
"""serial_client.py <device> <unit>: reads holding register 100 over Modbus RTU,
writes 9 into it and prints "read <value> wrote <value>"."""
import logging
import sys

from pymodbus.client import ModbusSerialClient

logging.basicConfig(level=logging.CRITICAL)
client = ModbusSerialClient(port=sys.argv[1], baudrate=9600, timeout=3)
if not client.connect():
    print("no connection")
    sys.exit(1)
unit = int(sys.argv[2])
read = client.read_holding_registers(100, 1, slave=unit)
wrote = client.write_register(100, 9, slave=unit)
if read.isError() or wrote.isError():
    print("error %s %s" % (read, wrote))
    sys.exit(1)
print("read %d wrote %d" % (read.registers[0], wrote.value))
client.close()

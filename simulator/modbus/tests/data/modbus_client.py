#!/usr/bin/python3
"""A Modbus client for the tests:

    modbus_client.py <port> <unit> [<host>]         TCP on <host>:<port> (127.0.0.1)
    modbus_client.py rtu|ascii <device> <unit>      serial at 9600 baud

reads holding registers 0 and 1, writes 5 into register 2 and prints "read <r0> <r1> wrote 5".

    modbus_client.py poll <port> <unit> <seconds>   TCP: reads ten holding registers from 1
                                                   for that long, prints "polled <n> in <s>"."""
import time
import logging
import sys

from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer

logging.basicConfig(level=logging.CRITICAL)
if sys.argv[1] == "poll":
    client = ModbusTcpClient("127.0.0.1", port=int(sys.argv[2]), timeout=10)
    if not client.connect():
        print("no connection")
        sys.exit(1)
    unit, seconds = int(sys.argv[3]), float(sys.argv[4])
    polled, start = 0, time.monotonic()
    while time.monotonic() - start < seconds:
        if client.read_holding_registers(1, 10, slave=unit).isError():
            print("read failed")
            sys.exit(1)
        polled += 1
    print("polled %d in %.3f" % (polled, time.monotonic() - start))
    client.close()
    sys.exit(0)
if sys.argv[1] in ("rtu", "ascii"):
    framer = ModbusAsciiFramer if sys.argv[1] == "ascii" else ModbusRtuFramer
    client = ModbusSerialClient(port=sys.argv[2], framer=framer, baudrate=9600, timeout=10)
    unit = int(sys.argv[3])
else:
    host = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    client = ModbusTcpClient(host, port=int(sys.argv[1]), timeout=10)
    unit = int(sys.argv[2])
if not client.connect():
    print("no connection")
    sys.exit(1)
read = client.read_holding_registers(0, 2, slave=unit)
if read.isError():
    print("read failed: %s" % read)
    sys.exit(1)
wrote = client.write_register(2, 5, slave=unit)
print("read %d %d wrote %d" % (read.registers[0], read.registers[1], wrote.value))
client.close()

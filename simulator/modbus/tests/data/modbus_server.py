#!/usr/bin/python3
"""A Modbus server for the tests: TCP on 127.0.0.1 or RTU/ASCII on a serial device.

On a serial device each RTU answer waits as long as the request took to cross a line of 9600 baud and the silence
of 3.5 characters after it: a pseudo-terminal brings a request at once, and a master refuses an answer sooner than
a line could have carried its request.

    modbus_server.py tcp 0 [unit]          prints "READY <port>"
    modbus_server.py rtu|ascii <device> [unit]   prints "READY 0"

Commands on standard input, one per line, each answered with one line:
    get <address> <count>            holding registers: "values v1 v2 ..."
    set <address> <v1> [v2 ...]      holding registers: "ok"
    coils <address> <count>          coils: "values 0 1 ..."
    count                            holding register reads so far: "count <n>"
    quit
"""
import asyncio
import logging
import sys
import threading
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer

logging.basicConfig(level=logging.CRITICAL)


class CountingBlock(ModbusSequentialDataBlock):
    """Counts the reads, so that a benchmark can tell how often a master polled."""

    reads = 0

    def getValues(self, address, count=1):
        CountingBlock.reads += 1
        return super().getValues(address, count)


BAUD = 9600


def answered_in_line_time(response):
    """Waits for the request to have crossed the line before the answer goes (pymodbus's response hook)."""
    function = response.function_code & 0x7F
    count = getattr(response, "count", 0)
    request = 9 + 2 * count if function == 16 else 9 + (count + 7) // 8 if function == 15 else 8
    time.sleep((request + 3.5) * 10.0 / BAUD)
    return response, False


def block():
    return ModbusSequentialDataBlock(0, [0] * 10000)


def main():
    kind, where = sys.argv[1], sys.argv[2]
    unit = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    slave = ModbusSlaveContext(di=block(), co=block(), hr=CountingBlock(0, [0] * 10000), ir=block(), zero_mode=True)
    context = ModbusServerContext(slaves={unit: slave}, single=False)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    async def run():
        if kind == "tcp":
            server = ModbusTcpServer(context, address=("127.0.0.1", int(where)), defer_start=False,
                                     allow_reuse_address=True)
            task = asyncio.ensure_future(server.serve_forever())
            await server.serving
            port = server.server.sockets[0].getsockname()[1]
        else:
            framer = ModbusAsciiFramer if kind == "ascii" else ModbusRtuFramer
            server = ModbusSerialServer(context, framer, port=where, baudrate=BAUD, timeout=0.05,
                                        response_manipulator=answered_in_line_time if kind == "rtu" else None)
            await server.start()
            task = None
            port = 0
        print("READY %d" % port, flush=True)
        while True:
            await asyncio.sleep(3600)
        del task

    def commands():
        for line in sys.stdin:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "quit":
                break
            if parts[0] in ("get", "coils"):
                table = 3 if parts[0] == "get" else 1
                values = slave.getValues(table, int(parts[1]), int(parts[2]))
                print("values " + " ".join(str(int(v)) for v in values), flush=True)
            elif parts[0] == "count":
                print("count %d" % CountingBlock.reads, flush=True)
            elif parts[0] == "set":
                slave.setValues(3, int(parts[1]), [int(v) for v in parts[2:]])
                print("ok", flush=True)
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=commands, daemon=True).start()
    loop.create_task(run())
    loop.run_forever()


if __name__ == "__main__":
    main()

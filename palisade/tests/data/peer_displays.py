"""One peer's displays (python3-websockets), opened one after another, and a newcomer of the same peer.

Usage: peer_displays.py URL KINDS PINGED. KINDS holds one letter a display, in the order they open:
  w  only watches: reads all it is sent and answers pings
  o  sends one input once greeted (a "goto" to the screen "Second", answered by the runtime's "nav"), then watches
  p  sends one input as "o" does, then another every 100 ms
With PINGED "1" every display waits for a keepalive ping of the runtime (one with no payload) and its answer
first. Prints "held" once all are open, and on a line of its standard input opens the newcomer and prints
"closed <index> <code> <reason>" for each display closed and "newest open" or "newest closed".
"""
import asyncio
import json
import logging
import os
import sys

import websockets
from websockets.frames import Opcode

url, kinds, pinged = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
keepalives = {}


class Keepalives(logging.Handler):
    def emit(self, record):
        frame = record.args[0] if isinstance(record.args, tuple) and record.args else None
        if record.msg == "< %s" and getattr(frame, "opcode", None) == Opcode.PING and not frame.data:
            keepalives[record.name] = keepalives.get(record.name, 0) + 1


displayLog = logging.getLogger("display")
displayLog.setLevel(logging.DEBUG)
displayLog.propagate = False
displayLog.addHandler(Keepalives())


async def until(ws, kind):
    while json.loads(await asyncio.wait_for(ws.recv(), 20))["t"] != kind:
        pass


async def greeted(name):
    ws = await websockets.connect(url, ping_interval=None, logger=logging.getLogger(name))
    await until(ws, "hello")
    return ws


async def read(ws):
    try:
        async for _ in ws:
            pass
    except websockets.ConnectionClosed:
        pass


async def poll(ws):
    try:
        while True:
            await asyncio.sleep(0.1)
            await ws.send('{"t":"retry","until":1e300}')
    except websockets.ConnectionClosed:
        pass


async def main():
    loop = asyncio.get_running_loop()
    displays = []
    tasks = []
    for i, kind in enumerate(kinds):
        ws = await greeted("display.%d" % i)
        if kind in "op":
            await ws.send('{"t":"goto","screenId":"Second","until":1e300}')
            await until(ws, "nav")
        displays.append(ws)
        tasks.append(asyncio.create_task(read(ws)))
        if kind == "p":
            tasks.append(asyncio.create_task(poll(ws)))
    for _ in range(600):
        if not pinged or all(keepalives.get("display.%d" % i, 0) > 0 for i in range(len(kinds))):
            break
        await asyncio.sleep(0.1)
    print("held" if not pinged or len(keepalives) == len(kinds) else "unpinged %s" % keepalives, flush=True)
    await loop.run_in_executor(None, sys.stdin.readline)
    newest = await greeted("display.new")
    for _ in range(100):
        if any(ws.close_code is not None for ws in displays):
            break
        await asyncio.sleep(0.1)
    # Any other that would give way is told in the same turn.
    await asyncio.sleep(0.5)
    for i, ws in enumerate(displays):
        if ws.close_code is not None:
            print("closed", i, ws.close_code, ws.close_reason, flush=True)
    print("newest", "open" if newest.open else "closed", flush=True)
    # Its connections end with it, without each one's closing handshake.
    os._exit(0)


asyncio.run(main())

"""A crowd of connections to one of the runtime's ports, for the tests that check its own client gets in.

Usage: crowd_peer.py PORT KIND COUNT ADDRESSES [HOST]. ADDRESSES is a comma-separated list of addresses the
connections come from in turn; HOST is where the runtime listens (127.0.0.1 unless given). KIND is one of:
  silent   connects and sends nothing
  half-http, half-ws, half-frame  sends the first part of an HTTP request, a WebSocket handshake or a pack
           transfer record and stops
  young-http  sends the first part of an HTTP request and opens it again 0.4 s later, on and on
  asking   reads its pack transfer challenge, asks for it once and waits
  knock    reads its pack transfer challenge, asks for it once and closes 20 ms later
  forged   reads its pack transfer challenge and sends a whole record that no key signed
  keeper   a WebSocket display (python3-websockets) that reads all it is sent and answers pings
  polling  a WebSocket display that sends an input every 100 ms
A connection the runtime closes is opened again. Prints "held" once all COUNT are open, runs until its
standard input ends, then prints "opened=<n> closed=<n>".
"""
import asyncio
import os
import struct
import sys

port = int(sys.argv[1])
kind = sys.argv[2]
count = int(sys.argv[3])
addresses = sys.argv[4].split(",")
host = sys.argv[5] if len(sys.argv) > 5 else "127.0.0.1"
url_host = "[%s]" % host if ":" in host else host
opened = 0
closed = 0


def frame(sub, payload=b""):
    head = struct.pack(">BBHI", 0x22, 0x80, sub, len(payload)) + payload
    return head + struct.pack(">H", (-sum(head)) & 0xFFFF)


HALF = {
    "half-http": b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n",
    "young-http": b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n",
    "half-ws": b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n",
    "half-frame": frame(0x21, bytes(96))[:20],
}
connected = set()


async def raw(index, ready):
    reader, writer = await asyncio.open_connection(host, port, local_addr=(addresses[index % len(addresses)], 0))
    try:
        if kind in ("asking", "knock", "forged"):
            await reader.readexactly(8 + 32 + 2)
            writer.write(frame(0x20) if kind != "forged" else frame(0x21, bytes(72) + b"HMI\0" + bytes(32)))
        writer.write(HALF.get(kind, b""))
        await writer.drain()
        joined(index, ready)
        if kind == "knock":
            await asyncio.sleep(0.02)
            return
        if kind == "young-http":
            await asyncio.wait_for(reader.read(65536), 0.4)
            return
        while await reader.read(65536):
            pass
    finally:
        writer.close()


def joined(index, ready):
    connected.add(index)
    if len(connected) == count:
        ready.set()


async def display(index, ready):
    import websockets

    async with websockets.connect("ws://%s:%d/" % (url_host, port), local_addr=(addresses[index % len(addresses)], 0)) as ws:
        # Its handshake done, it counts as come, though the runtime closes it at once.
        joined(index, ready)
        if kind == "polling":
            async def poll():
                while True:
                    await ws.send('{"t":"retry","until":1e300}')
                    await asyncio.sleep(0.1)

            asyncio.ensure_future(poll())
        async for _ in ws:
            pass


async def one(index, ready):
    global opened, closed
    while True:
        opened += 1
        try:
            await (display if kind in ("keeper", "polling") else raw)(index, ready)
        except Exception:
            pass
        closed += 1
        await asyncio.sleep(0.05 if kind != "knock" else 0.005)


async def main():
    loop = asyncio.get_running_loop()
    ready = asyncio.Event()
    for i in range(count):
        asyncio.ensure_future(one(i, ready))
        # Displays open one after another, as pages do; raw connections at once.
        if kind in ("keeper", "polling"):
            await asyncio.sleep(0.02)
    await ready.wait()
    print("held", flush=True)
    await loop.run_in_executor(None, sys.stdin.readline)
    print("opened=%d closed=%d" % (opened, closed), flush=True)
    # Its connections end with it, without each one's closing handshake.
    os._exit(0)


asyncio.run(main())

"""A new host's clients of the runtime, for the tests of who gives way to it.

Usage: host_probe.py KIND HOST PORT FROM COUNT. From the address FROM to the runtime at HOST:PORT:
  ws    opens COUNT displays one after another (python3-websockets), each kept open once greeted; prints
        "greeted=<n>" with the count greeted within 10 s each
  http  asks GET /api/health COUNT times; prints "codes=<code>,<code>,..." (0 for no answer)
"""
import asyncio
import json
import sys

kind, host, port, source, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
url_host = "[%s]" % host if ":" in host else host


async def greeted_display():
    import websockets

    ws = await websockets.connect("ws://%s:%d/" % (url_host, port), local_addr=(source, 0))
    try:
        while json.loads(await asyncio.wait_for(ws.recv(), 10))["t"] != "hello":
            pass
        return ws
    except Exception:
        await ws.close()
        return None


async def health():
    try:
        reader, writer = await asyncio.open_connection(host, port, local_addr=(source, 0))
        writer.write(b"GET /api/health HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % url_host.encode())
        await writer.drain()
        answer = await asyncio.wait_for(reader.read(65536), 10)
        writer.close()
        return int(answer.split(b" ")[1])
    except Exception:
        return 0


async def main():
    if kind == "ws":
        displays = [await greeted_display() for _ in range(count)]
        print("greeted=%d" % sum(1 for d in displays if d is not None), flush=True)
        for d in displays:
            if d is not None:
                await d.close()
    else:
        codes = [await health() for _ in range(count)]
        print("codes=" + ",".join(str(c) for c in codes), flush=True)


asyncio.run(main())

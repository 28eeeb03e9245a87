"""A relay between a browser and the runtime that can hold what passes, as a network that drops its packets leaves
them with their senders until it carries them again.

Usage: held_relay.py LISTEN TARGET PORT... Listens on the address LISTEN at each PORT and carries each connection to
the address TARGET at the same port. Prints "READY 0" once it listens, then answers each line of its standard input:
"hold" stops carrying bytes either way (what comes waits with the relay and in the senders' kernels), "hold up"
only those from the connecting side (what it is sent still reaches it), "pass" carries them again, in order; each
answered "ok". "quit" or the end of its input ends it.
"""
import asyncio
import sys

listen, target, ports = sys.argv[1], sys.argv[2], [int(p) for p in sys.argv[3:]]
# Whether bytes from the connecting side (up) and to it (down) are carried.
up = None
down = None


async def carry(reader, writer, passing):
    try:
        while True:
            await passing.wait()
            data = await reader.read(65536)
            if not data:
                break
            # What was read as the hold began waits for its end.
            await passing.wait()
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


def relay(port):
    async def serve(reader, writer):
        try:
            far_reader, far_writer = await asyncio.open_connection(target, port)
        except OSError:
            writer.close()
            return
        await asyncio.gather(carry(reader, far_writer, up), carry(far_reader, writer, down))

    return serve


async def main():
    global up, down
    up, down = asyncio.Event(), asyncio.Event()
    up.set()
    down.set()
    servers = [await asyncio.start_server(relay(port), listen, port) for port in ports]
    print("READY 0", flush=True)
    loop = asyncio.get_running_loop()
    while True:
        line = (await loop.run_in_executor(None, sys.stdin.readline)).strip()
        if not line or line == "quit":
            break
        if line in ("hold", "hold up"):
            up.clear()
        if line == "hold":
            down.clear()
        elif line == "pass":
            up.set()
            down.set()
        print("ok", flush=True)
    for server in servers:
        server.close()


asyncio.run(main())

# A stand-in for the runtime's gateway that the web page talks to: it serves the page's files
# from the web folder and /api/health over HTTP, and on the same port greets each WebSocket with
# a hello and one patch of the elements given, as the gateway would; given {"patches": [elements, ...]} it sends
# one patch of each list in turn, the first whole and the others marked delta.
#   page_server.py <web folder> <elements.json>
# Prints "port <n>" once it listens; ends when its standard input closes.
import asyncio
import http
import json
import mimetypes
import os
import sys

import websockets


async def main(web, elements_file):
    with open(elements_file, encoding="utf-8") as f:
        elements = json.load(f)
    port = 0

    async def files(path, headers):
        if headers.get("Upgrade", "").lower() == "websocket":
            return None
        name = path.split("?")[0].lstrip("/") or "index.html"
        if name == "api/health":
            body = json.dumps({"ok": True, "wsPort": port, "deviceWidth": 800, "deviceHeight": 480}).encode()
            return http.HTTPStatus.OK, [("Content-Type", "application/json")], body
        file = os.path.join(web, name)
        if "/" in name or not os.path.isfile(file):
            return http.HTTPStatus.NOT_FOUND, [], b"not found"
        with open(file, "rb") as f:
            body = f.read()
        kind = mimetypes.guess_type(name)[0] or "application/octet-stream"
        return http.HTTPStatus.OK, [("Content-Type", kind)], body

    async def display(ws, _path):
        await ws.send(json.dumps({"t": "hello", "session": "net-1", "screenId": "Main", "writePolicy": "full",
                                  "popupId": "P", "drawings": ""}))
        patches = elements["patches"] if isinstance(elements, dict) else [elements]
        for n, patch in enumerate(patches):
            await ws.send(json.dumps({"t": "patch", "screenId": "Main", "screenWidth": 800, "screenHeight": 480,
                                      "delta": n > 0, "elements": patch}))
        async for _ in ws:
            pass

    async with websockets.serve(display, "127.0.0.1", 0, process_request=files) as server:
        port = server.sockets[0].getsockname()[1]
        print("port %d" % port, flush=True)
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)


asyncio.run(main(sys.argv[1], sys.argv[2]))

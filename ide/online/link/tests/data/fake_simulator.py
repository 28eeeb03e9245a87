# Stands in for the simulator's control server in the process manager's tests:
# one line per connection, instances as listening sockets, SHUTDOWN ends it.
import os
import socket
import time

# A loaded machine's slow start, or a program that ends before it listens.
time.sleep(float(os.environ.get("QV_TEST_LISTEN_AFTER_S", "0")))
if os.environ.get("QV_TEST_EXIT_AT_ONCE"):
    raise SystemExit(3)
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(os.environ["QV_TEST_CONTROL_PORT"])))
server.listen(8)
server.settimeout(0.2)
instances = {}
deadline = time.time() + 60
running = True
while running and time.time() < deadline:
    try:
        conn, _ = server.accept()
    except socket.timeout:
        continue
    conn.settimeout(2)
    try:
        line = conn.recv(4096).decode().strip()
    except socket.timeout:
        conn.close()
        continue
    fields = line.split(":")
    if fields[0] == "CREATE_INSTANCE" and len(fields) == 3:
        data = socket.socket()
        data.bind(("127.0.0.1", 0))
        data.listen(4)
        instances[fields[1]] = data
        conn.sendall(("OK:%d\n" % data.getsockname()[1]).encode())
    elif fields[0] == "DESTROY_INSTANCE" and len(fields) == 2:
        if fields[1] in instances:
            instances.pop(fields[1]).close()
        conn.sendall(b"OK\n")
    elif fields[0] == "SHUTDOWN":
        conn.sendall(b"OK\n")
        running = False
    else:
        conn.sendall(b"ERR:unknown\n")
    conn.close()
server.close()

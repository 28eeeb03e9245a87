# Stands in for the HMI runtime in the process manager's tests: records how it
# was started, then listens on its transfer port until terminated.
import json
import os
import signal
import socket
import sys
import time

args = sys.argv[1:]
port = int(args[args.index("--transfer-port") + 1])
log = os.environ.get("QV_TEST_RUNTIME_LOG")
if log:
    with open(log, "a") as f:
        f.write(json.dumps({"args": args, "shm": os.environ.get("HMI_LOCAL_SHM_NAME"),
                            "tarnlink": os.environ.get("TARNLINK_ROOT"), "key": os.environ.get("HMI_TRANSFER_KEY"),
                            "pid": os.getpid()}) + "\n")
if os.environ.get("QV_TEST_RUNTIME_EXIT"):
    sys.exit(3)
signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(8)
server.settimeout(0.2)
deadline = time.time() + 60
while time.time() < deadline:
    try:
        conn, _ = server.accept()
    except socket.timeout:
        continue
    # As the runtime does, a connection that sends nothing is closed once its peer has closed it: the side that
    # closes first keeps the closed connection in TIME_WAIT, and that must not be the transfer port.
    conn.settimeout(2)
    try:
        while conn.recv(4096):
            pass
    except socket.timeout:
        pass
    conn.close()

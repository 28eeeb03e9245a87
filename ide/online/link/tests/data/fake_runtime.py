# Stands in for the HMI runtime in the process manager's tests: records how it
# was started, then listens on its display and transfer ports until terminated.
import json
import os
import signal
import socket
import sys
import time

args = sys.argv[1:]


def option(name):
    return int(args[args.index(name) + 1])


port = option("--transfer-port")
log = os.environ.get("QV_TEST_RUNTIME_LOG")
if log:
    with open(log, "a") as f:
        f.write(json.dumps({"args": args, "shm": os.environ.get("HMI_LOCAL_SHM_NAME"),
                            "tarnlink": os.environ.get("TARNLINK_ROOT"), "key": os.environ.get("HMI_TRANSFER_KEY"),
                            "pid": os.getpid()}) + "\n")
if os.environ.get("QV_TEST_RUNTIME_EXIT"):
    sys.exit(int(os.environ["QV_TEST_RUNTIME_EXIT"]))

# Another program takes the port of that option before the runtime binds it, the first time only: its process
# id goes into the file QV_TEST_RUNTIME_HOLDER names, and it holds the port until it is ended.
taken = os.environ.get("QV_TEST_RUNTIME_TAKE")
holder_file = os.environ.get("QV_TEST_RUNTIME_HOLDER")
if taken and holder_file and not os.path.exists(holder_file):
    holder = socket.socket()
    holder.bind(("127.0.0.1", option(taken)))
    holder.listen(1)
    if os.fork() == 0:
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        with open(holder_file + ".part", "w") as f:
            f.write(str(os.getpid()))
        os.rename(holder_file + ".part", holder_file)
        time.sleep(60)
        os._exit(0)
    while not os.path.exists(holder_file):
        time.sleep(0.01)
    holder.close()


def listener(listen_port):
    # As the runtime does, it stops with 3 when another program holds one of its ports.
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        server.bind(("127.0.0.1", listen_port))
    except OSError:
        sys.exit(3)
    server.listen(8)
    return server


display = [listener(option(name)) for name in ("--http-port", "--ws-port")]
signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
server = listener(port)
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

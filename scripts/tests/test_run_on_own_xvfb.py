"""The runner of the test programs that need an X display: run-on-own-xvfb.sh.

A program that fails shows as failed, and copies started together each run on a display of their own.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "run-on-own-xvfb.sh")

# Run on the display the runner gives it: connects to that X server, sends the connection set-up
# and prints the display with the server's first answer byte (1: the server took the connection).
# Then it writes its display into FOLDER and waits until COPIES copies have, so all run at once.
GREETER = r"""
import os, socket, sys, time
folder, copies, status = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
display = os.environ["DISPLAY"]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(60)
s.connect("/tmp/.X11-unix/X" + display.lstrip(":"))
s.sendall(b"l\0\x0b\0\0\0\0\0\0\0\0\0")
answer = s.recv(1)
with open(os.path.join(folder, display.lstrip(":") + ".part"), "w") as f:
    f.write(display)
os.rename(os.path.join(folder, display.lstrip(":") + ".part"), os.path.join(folder, display.lstrip(":")))
deadline = time.monotonic() + 120
while len([n for n in os.listdir(folder) if not n.endswith(".part")]) < copies and time.monotonic() < deadline:
    time.sleep(0.05)
print(display, answer[0] if answer else -1, len(os.listdir(folder)), flush=True)
sys.exit(status)
"""


def start(folder, copies, status):
    return subprocess.Popen(["bash", RUNNER, sys.executable, "-c", GREETER, folder, str(copies), str(status)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finish(process):
    out, err = process.communicate(timeout=300)
    return process.returncode, out.split(), err


class RunOnOwnXvfb(unittest.TestCase):
    def test_a_program_that_fails_shows_as_failed_with_its_own_status(self):
        with tempfile.TemporaryDirectory() as folder:
            status, words, err = finish(start(folder, 1, 3))
        self.assertEqual(status, 3, err)
        self.assertEqual(words[1:], ["1", "1"], err)

    def test_four_copies_started_at_once_each_run_on_a_display_of_their_own(self):
        with tempfile.TemporaryDirectory() as folder:
            runs = [finish(p) for p in [start(folder, 4, 0) for _ in range(4)]]
        for status, words, err in runs:
            self.assertEqual(status, 0, err)
            self.assertEqual(words[1:], ["1", "4"], "served, and ran while the other three did: " + err)
        self.assertEqual(len({words[0] for _, words, _ in runs}), 4, runs)


if __name__ == "__main__":
    if shutil.which("Xvfb") is None:
        if os.environ.get("QUORVANTIS_ALLOW_MISSING_PEERS") == "1":
            print("Skipped\nmissing peer: Xvfb is not installed (scripts/install-deps.sh)\n[  SKIPPED ]")
            sys.exit(77)
        sys.exit("Xvfb is not installed (scripts/install-deps.sh); QUORVANTIS_ALLOW_MISSING_PEERS=1 skips this test")
    unittest.main()

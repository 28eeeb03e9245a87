"""A benchmark program leaves the user's folders alone: `test_bench_user_folders.py BENCH_HOMES PROGRAM ARGS...`
runs PROGRAM as a user whose home is a fresh folder, and checks that nothing lands in that home and that the
folders the program used instead, under BENCH_HOMES, went with it."""
import os
import subprocess
import sys
import tempfile
import unittest

BENCH_HOMES = PROGRAM = None
ARGUMENTS = []
PRIVATE_VARIABLES = ("QUORVANTIS_TEST_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")


def files_under(top):
    return sorted(os.path.relpath(os.path.join(d, f), top) for d, _, names in os.walk(top) for f in names)


def homes():
    return set(os.listdir(BENCH_HOMES)) if os.path.isdir(BENCH_HOMES) else set()


class BenchUserFolders(unittest.TestCase):
    def test_a_benchmark_writes_nothing_into_the_users_home(self):
        with tempfile.TemporaryDirectory() as home:
            environment = {k: v for k, v in os.environ.items() if k not in PRIVATE_VARIABLES}
            environment["HOME"] = home
            before = homes()
            run = subprocess.run([PROGRAM] + ARGUMENTS, env=environment, capture_output=True, text=True,
                                 timeout=240)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("iterations", run.stdout)  # the benchmark ran
            self.assertEqual(files_under(home), [])
            self.assertEqual(homes() - before, set())


if __name__ == "__main__":
    BENCH_HOMES, PROGRAM, ARGUMENTS = sys.argv[1], sys.argv[2], sys.argv[3:]
    unittest.main(argv=sys.argv[:1])

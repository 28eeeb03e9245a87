"""The end-of-run list of skipped tests that test.sh prints, over a ctest JUnit file."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "list-skipped-tests.py")


def listing(junit):
    done = subprocess.run([sys.executable, SCRIPT, junit], capture_output=True, text=True, check=True)
    return done.stdout.splitlines()


class SkippedTests(unittest.TestCase):
    def test_each_skipped_test_is_listed_with_its_reason_and_the_tests_that_ran_are_not(self):
        self.assertEqual(listing(os.path.join(HERE, "data", "skipped-junit.xml")), [
            "3 skipped tests:",
            "  Link.OtherAddress: this machine has no address besides loopback",
            "  Peer.AgreesWithTheClient: missing peer: npm test peer omron-fins is not installed "
            "(scripts/install-deps.sh)",
            "  fuzz_frames_seeds: not run: Unable to find executable: /build/bin/fuzz_frames",
        ])

    def test_a_run_without_skips_says_so(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "quorvantis-no-skips-junit.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write('<testsuite><testcase name="A.B" status="run"><system-out>ok</system-out></testcase></testsuite>')
        try:
            self.assertEqual(listing(path), ["No test was skipped."])
        finally:
            os.remove(path)


if __name__ == "__main__":
    unittest.main()

"""The end-of-run list of skipped and failed tests that test.sh prints, over a ctest JUnit file."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "list-skipped-and-failed-tests.py")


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

    def test_each_failed_test_ends_the_run_with_its_failure_reports_or_its_last_lines(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "quorvantis-failed-junit.xml")
        passed = "[ RUN      ] A.Passes\n[       OK ] A.Passes (1 ms)\n"
        failed = ("[ RUN      ] A.Fails\nsetting up\n../a/ATest.cpp:12: Failure\nValue of: ready\n  Actual: false\n"
                  "a line it logged\n../a/ATest.cpp:20: Failure\nExpected equality\n"
                  "[  FAILED  ] A.Fails (9 ms)\n")
        crashed = "\n".join(f"line {i}" for i in range(30))
        with open(path, "w", encoding="utf-8") as f:
            f.write("<testsuite>"
                    f'<testcase name="A.Passes" status="run"><system-out>{passed}</system-out></testcase>'
                    f'<testcase name="A.Fails" status="fail"><failure message="Failed"/>'
                    f"<system-out>{failed}</system-out></testcase>"
                    f'<testcase name="A.Crashes" status="fail"><failure message="SEGFAULT"/>'
                    f"<system-out>{crashed}</system-out></testcase>"
                    "</testsuite>")
        try:
            self.assertEqual(listing(path), [
                "No test was skipped.",
                "Failed: A.Crashes",
            ] + [f"  line {i}" for i in range(20, 30)] + [
                "Failed: A.Fails",
                "  ../a/ATest.cpp:12: Failure",
                "  Value of: ready",
                "    Actual: false",
                "  a line it logged",
                "  ../a/ATest.cpp:20: Failure",
                "  Expected equality",
            ])
        finally:
            os.remove(path)


if __name__ == "__main__":
    unittest.main()

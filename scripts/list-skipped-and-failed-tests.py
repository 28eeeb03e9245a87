#!/usr/bin/env python3
"""Lists the tests a ctest run skipped, with the reason each gave, then what each failed test said.

Reads the JUnit file of the run (ctest --output-junit). A test skipped for a
missing peer or tool (QUORVANTIS_ALLOW_MISSING_PEERS=1) says "missing peer:";
the others say why the machine cannot run them. The failures come last, so
that the end of a long run's log shows why it failed.
"""
import sys
import xml.etree.ElementTree as ET


def reason(output, message):
    """The lines GoogleTest printed between "Skipped" and the skip line; for a test ctest did not start
    (its program missing, a test disabled), ctest's own words."""
    lines = (output or "").splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") or line == "Skipped":
            said = []
            for follow in lines[i + 1:]:
                if follow.startswith("[  SKIPPED ]"):
                    break
                said.append(follow.strip())
            return " ".join(s for s in said if s) or "no reason given"
    if message and message != "SKIP_REGULAR_EXPRESSION_MATCHED":
        return "not run: " + (lines[0] if lines else message)
    return "no reason given"


def skipped_tests(path):
    tests = []
    for case in ET.parse(path).getroot().iter("testcase"):
        skipped = case.find("skipped")
        if skipped is None:
            continue
        out = case.find("system-out")
        tests.append((case.get("name"), reason(out.text if out is not None else "", skipped.get("message"))))
    return tests


# Lines of one failed test's output kept at the end of the run: enough for its failures, never a flood.
FAILURE_LINES = 40


def failure_lines(output):
    """GoogleTest's failure reports (each "file:line: Failure" with what follows it up to the next report or the
    test's end); for a test that did not report one (a crash, a time-out), its last lines."""
    lines = (output or "").splitlines()
    said = []
    inside = False
    for line in lines:
        if line.endswith(": Failure") or line.startswith("[  FAILED  ]"):
            inside = not line.startswith("[  FAILED  ]")
        elif line.startswith("[ RUN      ]") or line.startswith("[       OK ]"):
            inside = False
        if inside:
            said.append(line)
    return (said or lines[-10:])[:FAILURE_LINES]


def failed_tests(path):
    tests = []
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") != "fail":
            continue
        out = case.find("system-out")
        tests.append((case.get("name"), failure_lines(out.text if out is not None else "")))
    return tests


def main():
    tests = skipped_tests(sys.argv[1])
    if not tests:
        print("No test was skipped.")
    else:
        print(f"{len(tests)} skipped tests:")
        for name, why in sorted(tests):
            print(f"  {name}: {why}")
    for name, said in sorted(failed_tests(sys.argv[1])):
        print(f"Failed: {name}")
        for line in said:
            print(f"  {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

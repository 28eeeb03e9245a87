#!/usr/bin/env python3
"""Runs the dependency check on one rule's fixture tree (its map.json) and
passes only when the check fails with exactly the problems of expected.txt."""
import os
import subprocess
import sys

fixture = sys.argv[1]
check = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "check-dependencies.py")
run = subprocess.run([sys.executable, check, os.path.join(fixture, "map.json")],
                     capture_output=True, text=True)
with open(os.path.join(fixture, "expected.txt"), encoding="utf-8") as f:
    expected = f.read()
if run.returncode != 1 or run.stdout != expected:
    print(f"exit code {run.returncode}, expected 1")
    print("--- expected\n" + expected + "--- got\n" + run.stdout + run.stderr)
    sys.exit(1)
print(f"{os.path.basename(fixture)}: the check fails as expected")

"""What ./run.sh builds and the environment it starts the IDE in.

test_run_script.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = None


def write_script(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("#!/usr/bin/env bash\n" + text)
    os.chmod(path, 0o755)


class RunScript(unittest.TestCase):
    def test_the_ide_starts_with_what_test_sh_sets_after_a_build_of_the_installation_only(self):
        # run.sh of the checkout in a tree whose installer, build and IDE only tell what they were asked.
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "scripts"))
            shutil.copy(os.path.join(ROOT, "run.sh"), tree)
            shutil.copy(os.path.join(ROOT, "scripts", "program-environment.sh"), os.path.join(tree, "scripts"))
            record = os.path.join(tree, "record")
            write_script(os.path.join(tree, "scripts", "install-deps.sh"), "")
            write_script(os.path.join(tree, "scripts", "build.sh"), f'echo "build: $*" >> "{record}"\n')
            write_script(os.path.join(tree, "build", "bin", "Quorvantis"),
                         f'echo "ide: $* sandbox=${{QTWEBENGINE_DISABLE_SANDBOX:-}}" >> "{record}"\n')
            env = {k: v for k, v in os.environ.items() if k not in ("QTWEBENGINE_DISABLE_SANDBOX", "QUORVANTIS_BUILD_DIR")}
            subprocess.run(["bash", os.path.join(tree, "run.sh"), "project.qvproj"], env=env, check=True, timeout=60)
            with open(record, encoding="utf-8") as f:
                lines = f.read().splitlines()
        sandbox = "1" if os.geteuid() == 0 else ""
        self.assertEqual(lines, ["build: installation", f"ide: project.qvproj sandbox={sandbox}"])

    def test_the_installation_holds_the_programs_and_what_they_load_but_no_test_or_benchmark(self):
        done = subprocess.run(["ninja", "-C", BUILD, "-t", "query", "installation"], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        inputs = lines[lines.index("  input: phony") + 1:lines.index("  outputs:")]
        built = sorted(os.path.basename(line.strip()) for line in inputs)
        for wanted in ("Quorvantis", "QuorvantisSIM", "palisade", "OpenDHCPServer", "libQuillon.so", "libTavrel.so",
                       "libferrule.so", "libDunmereTool.so", "libmurrelet.so", "libfoundation_widgets.so", "libsnap7.so",
                       "tarnlink_modbus_tcp.so", "tarnlink_sim.so", "brindle_opcua_server.so"):
            self.assertIn(wanted, built)
        self.assertEqual([n for n in built if n.endswith(("_tests", "_bench")) or "test" in n or "fake" in n], [])

if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()

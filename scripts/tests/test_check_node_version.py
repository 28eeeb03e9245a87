"""The Node.js version check of install-deps.sh, run by the node on PATH against "engines" ranges
around that node's own version."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check-node-version.js")
NODE = shutil.which("node")


def check(manifest=None):
    return subprocess.run([NODE, SCRIPT] + ([manifest] if manifest else []), capture_output=True, text=True,
                          timeout=60)


class NodeVersionCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        done = subprocess.run([NODE, "-p", "process.version + ' ' + process.execPath"], capture_output=True,
                              text=True, check=True)
        version, cls.program = done.stdout.strip().split(" ", 1)
        cls.version = version.lstrip("v")
        cls.major, cls.minor, cls.patch = (int(n) for n in cls.version.split("."))

    def engines(self, node_range):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        manifest = os.path.join(folder, "package.json")
        with open(manifest, "w", encoding="utf-8") as f:
            json.dump({"name": "peers", "engines": {"node": node_range}}, f)
        return manifest

    def test_the_node_that_runs_the_tests_is_one_the_peers_support(self):
        done = check()
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    def test_ranges_around_the_running_version(self):
        m, n, p = self.major, self.minor, self.patch
        cases = [
            (f"^{m}.0.0", True),
            (f"^{m - 1}.0.0 || ^{m}.{n}.{p}", True),
            (f"^{m + 1}.0.0 || ^{m - 1}.0.0", False),
            (f">={m}.{n}.{p + 1}", False),
            (f">{m - 1}.99.99", True),
            (f">{m}.{n}.{p}", False),
            (f"{m}.{n}.{p}", True),
            (f"<={m}.{n}.{p}", True),
            (f">=1.0.0 <{m}.0.0", False),
            (f">=18 <{m + 1}", True),
        ]
        for node_range, supported in cases:
            with self.subTest(node_range=node_range):
                done = check(self.engines(node_range))
                self.assertEqual(done.returncode, 0 if supported else 1, done.stderr)

    def test_a_refusal_names_the_version_found_and_the_versions_supported(self):
        node_range = f"^{self.major + 1}.2.0 || ^{self.major + 3}.0.0"
        manifest = self.engines(node_range)
        done = check(manifest)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.strip(),
                         f"Node.js {self.version} ({self.program}) is not supported by the npm test peers: "
                         f"they need Node.js {node_range} (the \"engines\" of {manifest}). Install a supported nodejs "
                         "(Debian 12 and 13: apt-get install nodejs) or put one first on PATH.")

    def test_a_range_it_cannot_read_is_an_error_not_a_pass(self):
        done = check(self.engines("~18.1 || lts/*"))
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('cannot read "~18.1"', done.stderr)


if __name__ == "__main__":
    if NODE is None:
        if os.environ.get("QUORVANTIS_ALLOW_MISSING_PEERS") == "1":
            print("Skipped\nmissing peer: node is not installed (scripts/install-deps.sh)\n[  SKIPPED ]")
            sys.exit(77)
        sys.exit("node is not installed (scripts/install-deps.sh); QUORVANTIS_ALLOW_MISSING_PEERS=1 skips this test")
    unittest.main()

"""The user-folder check watches what the suite's programs could write there, and nothing else."""
import importlib.util
import io
import os
import tempfile
import unittest
from contextlib import redirect_stdout
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("user_folders", os.path.join(HERE, "user_folders.py"))
user_folders = importlib.util.module_from_spec(spec)
spec.loader.exec_module(user_folders)


def write(path, text="x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class UserFolders(unittest.TestCase):
    def test_only_the_names_of_the_suite_are_reported(self):
        with tempfile.TemporaryDirectory() as home, mock.patch.dict(os.environ, {"HOME": home}):
            programs = os.path.join(home, "build", "bin")
            write(os.path.join(programs, "dunmeretool_tests"))
            write(os.path.join(programs, "libDunmereTool.so.1"))
            write(os.path.join(home, ".config", "QuorvantisTests", "kept.conf"))
            state = os.path.join(home, "state.json")
            self.assertEqual(user_folders.main(["", "snapshot", state, programs]), 0)

            others = [".cache/mesa_shader_cache/index", ".config/pulse/cookie", ".local/share/recently-used.xbel",
                      ".cache/ccache/0/stats"]
            for path in others:
                write(os.path.join(home, path))
            self.assertEqual(self.compare(state, programs), (0, []))

            ours = [".cache/dunmeretool_tests/qmlcache/a", ".config/DunmereTool.conf",
                    ".config/QuorvantisTests/kept.conf", ".local/share/palisade/hmi-pki/server_key.der",
                    ".local/state/Quorvantis/log", ".qttest/data"]
            for path in ours:
                write(os.path.join(home, path), "changed")
            code, lines = self.compare(state, programs)
            self.assertEqual(code, 1)
            self.assertEqual(sorted(line.rsplit("~/", 1)[1] for line in lines), sorted(ours))

    @staticmethod
    def compare(state, programs):
        out = io.StringIO()
        with redirect_stdout(out):
            code = user_folders.main(["", "compare", state, programs])
        return code, out.getvalue().splitlines()


if __name__ == "__main__":
    unittest.main()

"""The exceptions of scripts/asan-odr-suppressions.txt against real AddressSanitizer builds: two shared
libraries that both define one class's static member, loaded by one program, with gcc and with clang. A clash
is reported unless the class is one of the data model's: clang's names tell them apart, under gcc the build
leaves the globals of the data model's shared objects unchecked (--param=asan-globals=0, cmake/Toolchain.cmake)."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SUPPRESSIONS = os.path.join(HERE, "..", "asan-odr-suppressions.txt")

TWIN = """
struct {cls} {{ static const int staticMetaObject[4]; }};
const int {cls}::staticMetaObject[4] = {{1, 2, 3, {n}}};
extern "C" const int *meta{n}() {{ return {cls}::staticMetaObject; }}
"""
MAIN = """
#include <cstdio>
extern "C" const int *meta1();
extern "C" const int *meta2();
int main() { std::printf("%d %d\\n", meta1()[3], meta2()[3]); return 0; }
"""


class OdrSuppressions(unittest.TestCase):
    def run_twins(self, compiler, cls, library_flags=()):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        flags = ["-fsanitize=address", "-fno-omit-frame-pointer", "-g0"]
        for n in (1, 2):
            source = os.path.join(folder, f"twin{n}.cpp")
            with open(source, "w", encoding="utf-8") as f:
                f.write(TWIN.format(cls=cls, n=n))
            subprocess.run([compiler, *flags, *library_flags, "-fPIC", "-shared", source,
                            "-o", os.path.join(folder, f"libtwin{n}.so")], check=True, timeout=120)
        main = os.path.join(folder, "main.cpp")
        with open(main, "w", encoding="utf-8") as f:
            f.write(MAIN)
        program = os.path.join(folder, "twins")
        subprocess.run([compiler, *flags, main, "-L" + folder, "-ltwin1", "-ltwin2", "-Wl,-rpath," + folder,
                        "-o", program], check=True, timeout=120)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:detect_odr_violation=2:suppressions=" + SUPPRESSIONS)
        done = subprocess.run([program], capture_output=True, text=True, env=env, timeout=60)
        return "odr-violation" in done.stderr

    def test_a_class_defined_twice_is_reported_unless_it_is_the_data_models(self):
        exempt = ("--param=asan-globals=0",)
        cases = [("g++", "Twin", (), True), ("g++", "PLC", exempt, False), ("clang++", "Twin", (), True),
                 ("clang++", "PLC", (), False), ("clang++", "PLC_Var", (), False)]
        for compiler, cls, library_flags, reported in cases:
            with self.subTest(compiler=compiler, cls=cls, library_flags=library_flags):
                if not shutil.which(compiler):
                    self.fail(f"{compiler} is missing (scripts/debian-packages.txt installs it)")
                self.assertEqual(self.run_twins(compiler, cls, library_flags), reported)


if __name__ == "__main__":
    unittest.main()

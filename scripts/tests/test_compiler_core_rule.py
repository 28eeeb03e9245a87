"""The compiler core rule of check-dependencies.py over small dependency maps."""
import copy
import importlib.util
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check-dependencies.py")
GUI_MAP = os.path.join(HERE, "data", "compiler-core-gui.json")

spec = importlib.util.spec_from_file_location("check_dependencies", SCRIPT)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)


def load_targets():
    with open(GUI_MAP, encoding="utf-8") as f:
        return json.load(f)["targets"]


class CompilerCoreRule(unittest.TestCase):
    def test_a_core_target_that_reaches_the_project_names_every_gui_library_on_the_way(self):
        self.assertEqual(checker.compiler_core_problems(load_targets()), [
            "compiler core ide_st reaches ide_project, a GUI library (Qt5::Widgets)",
            "compiler core ide_st reaches ide_trend, a GUI library (QCustomPlot::QCustomPlot)",
        ])

    def test_the_ladder_cell_bridge_and_programs_above_the_core_are_no_problem(self):
        targets = [t for t in load_targets() if t["name"] not in ("ide_st", "Quorvantis")]
        self.assertEqual(checker.compiler_core_problems(targets), [])

    def test_a_core_library_with_widgets_of_its_own_fails(self):
        targets = copy.deepcopy(load_targets())
        plcmodel = next(t for t in targets if t["name"] == "ide_plcmodel")
        plcmodel["depends"].append("Qt5::Widgets")
        problems = checker.compiler_core_problems(targets)
        self.assertIn("compiler core ide_plcmodel is a GUI library (Qt5::Widgets)", problems)
        self.assertIn("compiler core ide_st reaches ide_plcmodel, a GUI library (Qt5::Widgets)", problems)

    def test_ladder_cells_or_a_decoder_with_widgets_fail_the_core(self):
        cases = {
            "ladder_cells_shared": "compiler core Quillon reaches ladder_cells_shared, a GUI library (Qt5::Widgets)",
            "Quillon": "compiler core Quillon is a GUI library (Qt5::Widgets)",
        }
        for name, problem in cases.items():
            with self.subTest(name=name):
                targets = copy.deepcopy(load_targets())
                next(t for t in targets if t["name"] == name)["depends"].append("Qt5::Widgets")
                self.assertIn(problem, checker.compiler_core_problems(targets))

    def test_the_check_fails_on_the_map_and_prints_the_problem(self):
        run = subprocess.run([sys.executable, SCRIPT, GUI_MAP], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("compiler core ide_st reaches ide_project, a GUI library (Qt5::Widgets)", run.stdout)


if __name__ == "__main__":
    unittest.main()

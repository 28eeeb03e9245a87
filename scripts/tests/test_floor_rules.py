"""The document and folder floor rules of check-dependencies.py over small target lists."""
import importlib.util
import os
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check-dependencies.py")

spec = importlib.util.spec_from_file_location("check_dependencies", SCRIPT)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

ROOT = os.path.join(os.sep, "src")
BUILD = os.path.join(ROOT, "build")


def library(name, folder, sources=(), depends=()):
    return {"name": name, "kind": "library", "dir": os.path.join(ROOT, folder),
            "sources": [os.path.join(ROOT, folder, s) for s in sources], "depends": list(depends)}


def chain(folder_of_top, length):
    """Libraries c0 .. c<length> each on the one below, c0 and the top in folder_of_top."""
    libs = [library("c0", folder_of_top, ["C0.cpp"])]
    for i in range(1, length):
        libs.append(library(f"c{i}", f"lib/c{i}", [f"C{i}.cpp"], [f"c{i - 1}"]))
    libs.append(library(f"c{length}", folder_of_top, [f"C{length}.cpp"], [f"c{length - 1}"]))
    return libs


class Floors(unittest.TestCase):
    def test_a_floor_is_the_longest_chain_of_own_libraries_below(self):
        targets = [
            library("base", "a"),
            library("mid", "b", depends=["base", "Qt5::Core"]),
            library("top", "c", depends=["base", "mid"]),
            library("side", "d", depends=["top", "base"]),
        ]
        self.assertEqual(checker.floors(targets), {"base": 0, "mid": 1, "top": 2, "side": 3})

    def test_a_cycle_ends_the_walk_instead_of_recursing_forever(self):
        targets = [library("a", "a", depends=["b"]), library("b", "b", depends=["a"])]
        self.assertEqual(sorted(checker.floors(targets).values()), [0, 1])


class FolderFloors(unittest.TestCase):
    def problems(self, targets, listed=None):
        with mock.patch.object(checker, "FOLDERS_NOT_YET_FLOORS", listed or {}):
            return checker.folder_floor_problems(targets, ROOT, BUILD)

    def test_a_folder_fails_from_one_floor_over_the_span(self):
        for length, fails in ((checker.FLOOR_SPAN, False), (checker.FLOOR_SPAN + 1, True)):
            with self.subTest(length=length):
                problems = self.problems(chain("ide/room", length))
                self.assertEqual(bool(problems), fails, problems)
        self.assertEqual(self.problems(chain("ide/room", 6)), [
            "ide/room holds libraries of floors 0 to 6 (c0 0, c6 6); the libraries of one folder stand within 5 floors"])

    def test_tests_folders_and_generated_sources_stand_outside_the_floors(self):
        targets = chain("ide/room", 8)
        low, high = targets[0], targets[-1]
        targets.remove(low)
        targets.remove(high)
        low["dir"] = high["dir"] = os.path.join(ROOT, "ide", "room")
        low["sources"] = [os.path.join(ROOT, "ide", "room", "tests", "Fixture.h"),
                          os.path.join(BUILD, "ide", "room", "qrc_room.cpp")]
        high["sources"] = [os.path.join(ROOT, "ide", "room", "tests", "Plugin.cpp"),
                           os.path.join(BUILD, "ide", "room", "moc_plugin.cpp")]
        self.assertEqual(self.problems(targets + [low, high]), [])

    def test_a_listed_folder_may_span_more_until_it_stands_as_one_floor(self):
        listed = {"ide/room": "why"}
        self.assertEqual(self.problems(chain("ide/room", 8), listed), [])
        self.assertEqual(self.problems(chain("ide/room", 3), listed), [
            "ide/room stands within 5 floors now; remove it from the folders not yet floors"])

    def test_every_folder_of_the_list_is_named_as_a_source_root_path(self):
        for folder in checker.FOLDERS_NOT_YET_FLOORS:
            self.assertFalse(folder.startswith("/") or folder.endswith("/") or "\\" in folder, folder)


class DocumentWidgets(unittest.TestCase):
    def problems(self, targets, documents):
        with mock.patch.object(checker, "DOCUMENT_LIBRARIES", documents):
            return checker.document_widget_problems(targets)

    def test_a_document_over_the_shared_declarations_and_gui_passes(self):
        targets = [
            library("ladder_cells_shared", "ide/ladder/cells", depends=["Qt5::Core"]),
            library("Quillon", "quillon", depends=["ladder_cells_shared", "Qt5::Core"]),
            library("doc", "ide/doc", depends=["Quillon", "Qt5::Core", "Qt5::Gui"]),
        ]
        self.assertEqual(self.problems(targets, {"doc": "why"}), [])

    def test_a_document_drawing_svg_reaches_the_widget_library(self):
        targets = [library("doc", "ide/doc", depends=["Qt5::Core", "Qt5::Gui", "Qt5::Svg"])]
        self.assertEqual(self.problems(targets, {"doc": "why"}), ["document doc is a widget library (Qt5::Svg)"])

    def test_a_document_not_built_yet_is_passed_over(self):
        self.assertEqual(self.problems([library("editor", "ide/ed", depends=["Qt5::Widgets"])], {"doc": "why"}), [])

    def test_every_widget_library_on_the_way_is_named(self):
        targets = [
            library("look", "foundation/widgets", depends=["Qt5::Widgets"]),
            library("plot", "ide/trend", depends=["QCustomPlot::QCustomPlot", "look"]),
            library("doc", "ide/doc", depends=["plot", "Qt5::WebEngineWidgets"]),
        ]
        self.assertEqual(self.problems(targets, {"doc": "why"}), [
            "document doc is a widget library (Qt5::WebEngineWidgets)",
            "document doc reaches look, a widget library (Qt5::Widgets)",
            "document doc reaches plot, a widget library (QCustomPlot::QCustomPlot)",
        ])


if __name__ == "__main__":
    unittest.main()

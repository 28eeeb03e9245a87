#!/usr/bin/env python3
"""Checks the declared dependencies of the suite's targets.

Reads the map that the configure step writes (dependency-map.json) and fails
when the declared dependencies between our own targets form a cycle, when a
source includes a header of a target its own target does not depend on, when
a header of another folder is included without its folder, when a library or
program outside ide/ includes a header of the IDE other than those of the
declared bridges, when a target lists a source outside its own folder, when
the compiler core reaches a GUI library, when an editor reaches the
assistant's libraries above its base, when a document library reaches a widget
library, or when the libraries whose sources lie in one folder stand more than
a few floors apart.

A map may name its folders relative to the map file's own folder (the rule
fixtures under scripts/tests do).
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    base = os.path.dirname(os.path.abspath(path))
    root = os.path.normpath(os.path.join(base, data["sourceRoot"]))
    data["sourceRoot"] = root
    data["binaryRoot"] = os.path.normpath(os.path.join(root, data.get("binaryRoot", "build")))
    if data.get("qtWidgetsHeaders"):
        data["qtWidgetsHeaders"] = os.path.normpath(os.path.join(base, data["qtWidgetsHeaders"]))
    for t in data["targets"]:
        t["dir"] = os.path.normpath(os.path.join(root, t["dir"]))
        t["sources"] = [os.path.normpath(os.path.join(t["dir"], src)) for src in t["sources"]]
    return data


def inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


# Programs and libraries only: tests, benchmarks and fuzz targets may stand
# the IDE up around what they exercise.
PRODUCT_KINDS = ("library", "program")


def ide_header_problems(target, root, included, owners, bridges):
    """A product target outside ide/ that reaches into the IDE past the declared bridges."""
    ide = os.path.join(root, "ide")
    if target["kind"] not in PRODUCT_KINDS or inside(target["dir"], ide):
        return []
    problems = []
    for src, inc, header in included:
        if inside(header, ide) and not any(o in bridges for o in owners.owners(header)):
            problems.append(f"{os.path.relpath(src, root)} ({target['name']}) includes <{inc}> of the IDE; "
                            f"outside ide/ only the bridges {', '.join(bridges) or '(none)'} may be included")
    return problems


def foreign_source_problems(target, root, binary_root):
    problems = []
    for src in target["sources"]:
        if not inside(src, root) or inside(src, binary_root) or inside(src, target["dir"]):
            continue
        problems.append(f"{target['name']} lists {os.path.relpath(src, root)}, outside its folder "
                        f"{os.path.relpath(target['dir'], root)}")
    return problems


def find_cycles(deps):
    """Returns each dependency cycle once, as a list of target names."""
    cycles, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in deps.get(node, ()):
            if state.get(nxt) == "open":
                cycles.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(deps):
        if node not in state:
            visit(node)
    return cycles


def closure(name, deps):
    seen, todo = set(), [name]
    while todo:
        cur = todo.pop()
        if cur in seen:
            continue
        seen.add(cur)
        todo.extend(deps.get(cur, ()))
    return seen


class Owners:
    """Which target a project file belongs to: the one listing it, else the
    library of the deepest folder that holds it."""

    def __init__(self, targets):
        self.by_file = {}
        self.by_dir = {}
        for t in targets:
            for src in t["sources"]:
                self.by_file.setdefault(os.path.normpath(src), t["name"])
            if t["kind"] == "library":
                self.by_dir.setdefault(os.path.normpath(t["dir"]), []).append(t["name"])
        self.tests_by_dir = {}
        for t in targets:
            if t["kind"] == "test":
                self.tests_by_dir.setdefault(os.path.normpath(t["dir"]), t["name"])

    def owners(self, path):
        path = os.path.normpath(path)
        if path in self.by_file:
            return [self.by_file[path]]
        parts = os.path.dirname(path).split(os.sep)
        if "tests" in parts:
            folder = os.sep.join(parts[: parts.index("tests")])
            if folder in self.tests_by_dir:
                return [self.tests_by_dir[folder]]
        d = os.path.dirname(path)
        while len(d) > 1:
            if d in self.by_dir:
                return self.by_dir[d]
            d = os.path.dirname(d)
        return []


# The compiler core: the data model, the assembler and ladder compiler, the ST
# compiler and its grammar. Tools, tests and benchmarks compile with it alone.
COMPILER_CORE = ("ide_plcmodel", "Quillon", "ide_st", "ide_st_grammar")
GUI_MODULES = {"Qt5::Gui", "Qt5::Widgets", "Qt5::PrintSupport", "Qt5::Svg", "Qt5::WebEngineWidgets",
               "Qt5::Quick", "Qt5::QuickWidgets", "QCustomPlot::QCustomPlot"}
# The libraries below the compiler core and the documents that may use a GUI
# module, and why.
CORE_GUI_EXCEPTIONS = {}


def module_problems(targets, tops, modules, title, kind, passed=None):
    """Each library in the closure of a top library present in the map that
    declares one of modules, apart from the declared exceptions and the
    modules `passed` lets a library declare ({library: modules})."""
    names = {t["name"] for t in targets}
    deps = {t["name"]: [d for d in t["depends"] if d in names] for t in targets}
    passed = passed or {}
    declared = {t["name"]: sorted(modules.intersection(t["depends"]) - passed.get(t["name"], set()))
                for t in targets}
    problems = []
    for top in tops:
        if top not in names:
            continue
        for lib in sorted(closure(top, deps)):
            if not declared.get(lib) or lib in CORE_GUI_EXCEPTIONS:
                continue
            what = "is" if lib == top else f"reaches {lib},"
            problems.append(f"{title} {top} {what} {kind} ({', '.join(declared[lib])})")
    return problems


def compiler_core_problems(targets):
    """Each library in a compiler core target's closure that declares a GUI
    module, apart from the declared exceptions."""
    return module_problems(targets, COMPILER_CORE, GUI_MODULES, "compiler core", "a GUI library")


# The frames, the project and the editors stand below the AI assistant: of its
# libraries they reach only its base records and resources. Whatever else an
# editor asks of the assistant goes up through the frames' typed commands.
ASSISTANT_PREFIX = "ide_agent"
ASSISTANT_BASE = ("ide_agent_base", "ide_agent_resources")
EDITORS = re.compile(r"^(ide_frames|ide_project|ide_ladder|ide_st|ide_variables|ide_hardware|ide_hmidesigner"
                     r"|ide_search|ide_online_)")
# Editors that still reach further into the assistant: {editor: {library: why}}.
EDITOR_ASSISTANT_EXCEPTIONS = {}


def editor_assistant_problems(targets):
    """Each editor library whose closure holds an assistant library above its
    base, apart from the declared exceptions; test support libraries may stand
    the assistant up."""
    names = {t["name"] for t in targets}
    deps = {t["name"]: [d for d in t["depends"] if d in names] for t in targets}
    problems = []
    for t in targets:
        name = t["name"]
        if t["kind"] != "library" or not EDITORS.match(name) or name.endswith("_testsupport"):
            continue
        allowed = EDITOR_ASSISTANT_EXCEPTIONS.get(name, {})
        above = sorted(lib for lib in closure(name, deps)
                       if lib.startswith(ASSISTANT_PREFIX) and lib not in ASSISTANT_BASE and lib not in allowed)
        if above:
            problems.append(f"editor {name} reaches {', '.join(above)} of the assistant; "
                            f"the editors may reach only {', '.join(ASSISTANT_BASE)}")
    return problems


# The documents the editors show and the build and the assistant change
# without a window: they link Qt Core (Gui where they must), never a widget
# library. A name not in the map is not built yet and is passed over.
DOCUMENT_LIBRARIES = {
    "ide_hardware_doc": "what the build checks of a PLC's hardware configuration",
    "ide_ladder_doc": "the assistant's form of a ladder program ; a network's cells, checks, compile and records",
    "ide_ladder_doc_undo": "the undo commands of a network's cells",
    "ide_ladder_program": "a ladder program, its networks, their undo steps, compile and the assistant's write",
    "ide_modbus_doc": "the rules of a Modbus master's command rows",
    "ide_project_build": "the build of a PLC's program from its blocks' documents",
    "ide_st_doc": "the text of an ST block",
    "tavrel_model": "the HMI project's screens and their index",
    "ide_variables_doc": "the user variable tables, the variables they stand for and their audit",
}
# Qt Svg is among them: its library links Qt Widgets (QSvgWidget), so a document
# drawing SVG pulls the widget library in; QSvgRenderer belongs in the painting layer.
WIDGET_MODULES = {"Qt5::Widgets", "Qt5::PrintSupport", "Qt5::Svg", "Qt5::WebEngineWidgets", "Qt5::QuickWidgets",
                  "QCustomPlot::QCustomPlot"}


# Qt 5 keeps its undo framework in Qt Widgets (Qt 6 moves it to Qt Gui). These
# documents declare Qt Widgets for it alone: the document rule passes their
# own declaration of it, and their sources include no other header of Qt Widgets.
UNDO_ONLY_WIDGETS = {
    "ide_ladder_doc_undo": "the undo commands of a network's cells",
    "ide_ladder_program": "a ladder program's undo stack and the commands of its network list",
}
UNDO_HEADERS = {"QUndoCommand", "QUndoGroup", "QUndoStack"}


def document_widget_problems(targets):
    """Each document library that is, or whose closure holds, a library
    declaring a widget module, apart from the shared declarations below the
    compiler core and the undo framework's Qt Widgets."""
    passed = {name: {"Qt5::Widgets"} for name in UNDO_ONLY_WIDGETS}
    return module_problems(targets, sorted(DOCUMENT_LIBRARIES), WIDGET_MODULES, "document", "a widget library",
                           passed)


def undo_only_problems(targets, root, widgets_headers):
    """Each include of a Qt Widgets header other than the undo framework's in
    the sources of a document that declares Qt Widgets for that framework
    alone. A header counts as Qt Widgets' when it is written QtWidgets/<name>
    or lies in the map's Qt Widgets header folder."""
    problems = []
    for t in targets:
        if t["name"] not in UNDO_ONLY_WIDGETS:
            continue
        for src in t["sources"]:
            if not os.path.isfile(src):
                continue
            with open(src, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, inc in INCLUDE.findall(text):
                name = inc.split("/")[-1]
                widgets = inc.startswith("QtWidgets/") or (
                    kind == "<" and "/" not in inc and widgets_headers
                    and os.path.isfile(os.path.join(widgets_headers, inc)))
                if widgets and name not in UNDO_HEADERS:
                    problems.append(f"document {t['name']} includes <{inc}> of Qt Widgets in "
                                    f"{os.path.relpath(src, root)}; it declares Qt Widgets only for the undo "
                                    f"framework ({', '.join(sorted(UNDO_HEADERS))})")
    return problems


# The libraries whose sources lie in one folder stand within this many floors
# of each other; a library's floor is the longest chain of our own libraries
# below it.
FLOOR_SPAN = 5
# Folders whose libraries do not stand as one floor yet: {folder: why}.
FOLDERS_NOT_YET_FLOORS = {}


def floors(targets):
    names = {t["name"] for t in targets}
    deps = {t["name"]: [d for d in t["depends"] if d in names] for t in targets}
    floor = {}

    def visit(name, path):
        if name not in floor:
            below = [d for d in deps[name] if d not in path]
            floor[name] = 1 + max((visit(d, path | {name}) for d in below), default=-1)
        return floor[name]

    for name in sorted(names):
        visit(name, frozenset())
    return floor


def folder_floor_problems(targets, root, binary_root):
    """Each folder whose product libraries (their sources outside tests
    folders) span more than FLOOR_SPAN floors, apart from the folders listed as
    not yet floors; a listed folder that stands as one floor is a problem too,
    so the list only shrinks."""
    floor = floors(targets)
    by_folder = {}
    for t in targets:
        if t["kind"] != "library":
            continue
        for src in t["sources"]:
            if not inside(src, root) or inside(src, binary_root):
                continue
            folder = os.path.relpath(os.path.dirname(src), root)
            if "tests" in folder.split(os.sep):
                continue
            by_folder.setdefault(folder, set()).add(t["name"])
    problems = []
    for folder, libs in sorted(by_folder.items()):
        ranked = sorted(libs, key=lambda name: (floor[name], name))
        low, high = floor[ranked[0]], floor[ranked[-1]]
        listed = folder.replace(os.sep, "/") in FOLDERS_NOT_YET_FLOORS
        if high - low > FLOOR_SPAN and not listed:
            problems.append(f"{folder} holds libraries of floors {low} to {high} "
                            f"({', '.join(f'{name} {floor[name]}' for name in ranked)}); "
                            f"the libraries of one folder stand within {FLOOR_SPAN} floors")
        elif high - low <= FLOOR_SPAN and listed:
            problems.append(f"{folder} stands within {FLOOR_SPAN} floors now; "
                            f"remove it from the folders not yet floors")
    return problems


def include_root(root, trees, path):
    rel = os.path.relpath(path, root)
    tree = rel.split(os.sep)[0]
    return os.path.join(root, tree) if tree in trees else root


def main():
    data = load(sys.argv[1])
    root = data["sourceRoot"]
    trees = data["includeTrees"]
    bridges = data.get("ideBridges", [])
    targets = data["targets"]
    names = {t["name"] for t in targets}
    deps = {t["name"]: [d for d in t["depends"] if d in names] for t in targets}
    owners = Owners(targets)
    problems = []

    for cycle in find_cycles(deps):
        problems.append("dependency cycle: " + " -> ".join(cycle))
    problems.extend(compiler_core_problems(targets))
    problems.extend(editor_assistant_problems(targets))
    problems.extend(document_widget_problems(targets))
    problems.extend(undo_only_problems(targets, root, data.get("qtWidgetsHeaders")))
    problems.extend(folder_floor_problems(targets, root, data["binaryRoot"]))

    roots = [os.path.join(root, t) for t in trees] + [root]
    for t in targets:
        problems.extend(foreign_source_problems(t, root, data["binaryRoot"]))
        allowed = closure(t["name"], deps)
        included = []
        for src in t["sources"]:
            if not os.path.isfile(src) or not src.startswith(root + os.sep):
                continue
            with open(src, encoding="utf-8", errors="replace") as f:
                text = f.read()
            here = os.path.dirname(src)
            for kind, inc in INCLUDE.findall(text):
                target_file = None
                if kind == '"':
                    local = os.path.normpath(os.path.join(here, inc))
                    if os.path.isfile(local):
                        if os.path.dirname(local) != here:
                            problems.append(f"{os.path.relpath(src, root)}: \"{inc}\" leaves its folder; "
                                            f"write <{os.path.relpath(local, include_root(root, trees, local))}>")
                        continue
                    hits = [os.path.join(r, inc) for r in roots if os.path.isfile(os.path.join(r, inc))]
                    if hits:
                        problems.append(f"{os.path.relpath(src, root)}: \"{inc}\" is another folder's header; "
                                        f"write <{os.path.relpath(hits[0], include_root(root, trees, hits[0]))}>")
                    continue
                for r in roots:
                    cand = os.path.normpath(os.path.join(r, inc))
                    if os.path.isfile(cand):
                        target_file = cand
                        expected = os.path.relpath(cand, include_root(root, trees, cand))
                        if os.path.normpath(inc) != expected:
                            problems.append(f"{os.path.relpath(src, root)}: <{inc}> should be written <{expected}>")
                        break
                if target_file is None:
                    continue
                included.append((src, inc, target_file))
                owner = owners.owners(target_file)
                if owner and not any(o in allowed for o in owner):
                    problems.append(f"{os.path.relpath(src, root)} ({t['name']}) includes <{inc}> of "
                                    f"{' or '.join(owner)}, which {t['name']} does not declare")
        problems.extend(ide_header_problems(t, root, included, owners, bridges))

    for p in sorted(set(problems)):
        print(p)
    checked = len(targets)
    if problems:
        print(f"{len(set(problems))} dependency problems in {checked} targets")
        return 1
    documents = ", ".join(sorted(n for n in DOCUMENT_LIBRARIES if n in names)) or "none built yet"
    print(f"dependency map of {checked} targets: no cycle, every include declared, "
          f"the IDE reached only through its bridges, every source in its target's folder, "
          f"a compiler core without GUI, the editors below the assistant, "
          f"the documents without widgets ({documents}), every folder one floor")
    return 0


if __name__ == "__main__":
    sys.exit(main())

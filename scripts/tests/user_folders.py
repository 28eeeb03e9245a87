#!/usr/bin/env python3
"""Checks that a test run leaves the user's own folders as they were, where the suite's programs could write.

`user_folders.py snapshot STATE PROGRAMS` records every file under the user's configuration, data, state and
cache folders that belongs to a name the suite's programs write under: an organisation or application name that
the sources set, or the name of a program or library in the folder PROGRAMS (the build's output folder), as a
folder, a settings file or a cache entry of that name. `user_folders.py compare STATE PROGRAMS` (run after all
tests) lists what appeared, changed or went there since and fails if anything did. Other programs of the person
running the suite write beside these meanwhile; they are none of the suite's business.
"""
import json
import os
import re
import sys

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
NAMING_CALL = re.compile(r'set(?:OrganizationName|ApplicationName)\(\s*(?:QStringLiteral\()?\s*"([^"]+)"')
SETTINGS_SUFFIXES = (".conf", ".ini", ".json")
SKIPPED_FOLDERS = {".git", "build", "node_modules"}


def user_folders():
    home = os.path.expanduser("~")
    return home, [".config", os.path.join(".local", "share"), os.path.join(".local", "state"), ".cache"]


def source_names():
    names = set()
    for dirpath, dirnames, filenames in os.walk(SOURCE_ROOT):
        dirnames[:] = [d for d in dirnames if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        for name in filenames:
            if not name.endswith((".cpp", ".h")):
                continue
            try:
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    names.update(NAMING_CALL.findall(f.read()))
            except OSError:
                continue
    return names


def program_names(programs):
    names = set()
    for name in os.listdir(programs) if os.path.isdir(programs) else []:
        if not os.path.isfile(os.path.join(programs, name)):
            continue
        if name.startswith("lib") and ".so" in name:
            name = name[3:name.index(".so")]
        names.add(name)
    return names


def watched_names(programs):
    return {name.lower() for name in source_names() | program_names(programs)}


def entry_name(entry):
    lowered = entry.lower()
    for suffix in SETTINGS_SUFFIXES:
        if lowered.endswith(suffix):
            return lowered[: -len(suffix)]
    return lowered


def listing(programs):
    home, folders = user_folders()
    names = watched_names(programs)
    files = {}
    tops = [os.path.join(home, ".qttest")]
    for folder in folders:
        top = os.path.join(home, folder)
        entries = os.listdir(top) if os.path.isdir(top) else []
        tops += [os.path.join(top, entry) for entry in entries if entry_name(entry) in names]
    for top in tops:
        if os.path.isfile(top) or os.path.islink(top):
            walked = [(os.path.dirname(top), [], [os.path.basename(top)])]
        else:
            walked = os.walk(top)
        for dirpath, _, filenames in walked:
            for name in filenames:
                path = os.path.join(dirpath, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                files[os.path.relpath(path, home)] = [st.st_size, st.st_mtime_ns]
    return files


def main(argv):
    if len(argv) != 4 or argv[1] not in ("snapshot", "compare"):
        print("usage: user_folders.py snapshot|compare STATE PROGRAMS", file=sys.stderr)
        return 2
    state, programs = argv[2], argv[3]
    if argv[1] == "snapshot":
        os.makedirs(os.path.dirname(os.path.abspath(state)), exist_ok=True)
        with open(state, "w", encoding="utf-8") as out:
            json.dump(listing(programs), out)
        return 0
    with open(state, encoding="utf-8") as f:
        before = json.load(f)
    after = listing(programs)
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(p for p in set(before) & set(after) if before[p] != after[p])
    for label, paths in (("written", added), ("changed", changed), ("removed", removed)):
        for path in paths:
            print(f"{label} in the user's folders during the tests: ~/{path}")
    return 1 if added or removed or changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Checks that a test run leaves the user's own folders as they were.

`user_folders.py snapshot STATE` records every file under the user's configuration, data, state and cache
folders; `user_folders.py compare STATE` (run after all tests) lists what appeared, changed or went since and
fails if anything did. ccache's folder is left out: the build writes it, not the tests.
"""
import json
import os
import sys

IGNORED = {os.path.join(".cache", "ccache")}


def user_folders():
    home = os.path.expanduser("~")
    return home, [".config", os.path.join(".local", "share"), os.path.join(".local", "state"), ".cache", ".qttest"]


def listing():
    home, folders = user_folders()
    files = {}
    for folder in folders:
        top = os.path.join(home, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            relative_dir = os.path.relpath(dirpath, home)
            dirnames[:] = [d for d in dirnames if os.path.join(relative_dir, d) not in IGNORED]
            for name in filenames:
                path = os.path.join(dirpath, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                files[os.path.relpath(path, home)] = [st.st_size, st.st_mtime_ns]
    return files


def main(argv):
    if len(argv) != 3 or argv[1] not in ("snapshot", "compare"):
        print("usage: user_folders.py snapshot|compare STATE", file=sys.stderr)
        return 2
    state = argv[2]
    if argv[1] == "snapshot":
        os.makedirs(os.path.dirname(os.path.abspath(state)), exist_ok=True)
        with open(state, "w", encoding="utf-8") as out:
            json.dump(listing(), out)
        return 0
    with open(state, encoding="utf-8") as f:
        before = json.load(f)
    after = listing()
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(p for p in set(before) & set(after) if before[p] != after[p])
    for label, paths in (("written", added), ("changed", changed), ("removed", removed)):
        for path in paths:
            print(f"{label} in the user's folders during the tests: ~/{path}")
    return 1 if added or removed or changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

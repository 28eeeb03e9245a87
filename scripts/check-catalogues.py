#!/usr/bin/env python3
"""Lists the texts of the programs' tr() calls that a shipped Chinese catalogue does not translate.

check-catalogues.py LUPDATE [--write-backlog]

For each catalogue, lupdate reads the sources of its folders (tests left out) into a copy of the
catalogue; every message the copy then holds unfinished is a text the program shows in English
under Simplified Chinese. Texts waiting for a translation are listed in
scripts/tests/data/untranslated-zh_CN.txt; the check fails on an untranslated text missing from
that list, and on a listed text that is translated now or no longer in the sources, so the list
only shrinks. --write-backlog rewrites the list from the sources as they stand.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BACKLOG = os.path.join(ROOT, "scripts", "tests", "data", "untranslated-zh_CN.txt")

# Catalogue, and the folders whose sources it translates.
CATALOGUES = [
    ("ide/main/resources/language/zh_CN.ts", ["ide"]),
    ("ferrule/translations/ferrule_zh_CN.ts", ["ferrule"]),
    ("dunmeretool/translations/voruze_zh_CN.ts", ["dunmeretool"]),
    ("tavrel/translations/tavrel_zh_CN.ts", ["tavrel"]),
]
SOURCE_ENDINGS = (".cpp", ".h", ".ui")


def source_files(folders):
    files = []
    for folder in folders:
        for top, dirs, names in os.walk(os.path.join(ROOT, folder)):
            dirs[:] = sorted(d for d in dirs if d != "tests")
            files += [os.path.join(top, n) for n in sorted(names) if n.endswith(SOURCE_ENDINGS)]
    return files


# A file's own helpers that translate in a fixed context, which lupdate does not follow:
#   QString tr_(const char *text) { return QCoreApplication::translate("Context", text); }
# under any name; a call's adjacent string literals are one text, as for the compiler.
HELPER = re.compile(r'QString (\w+)\(const char \*(\w+)\)\s*\{\s*return QCoreApplication::translate\("(\w+)", \2\);')
LITERALS = r'((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)'
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def unescape(literal):
    """The text of a C++ string literal's body: escapes as the compiler reads them."""
    def one(m):
        if m.group(1):
            return chr(int(m.group(1), 16))
        return {"n": "\n", "t": "\t", "r": "\r"}.get(m.group(2), m.group(2))
    return re.sub(r"\\(?:u([0-9a-fA-F]{4})|(.))", one, literal)


def helper_texts(files):
    """(context, text) of every call of such a helper with literal text, in the file that defines it."""
    texts = set()
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            code = f.read()
        for helper in HELPER.finditer(code):
            for literals in re.findall(r"(?<![\w:.>])" + re.escape(helper.group(1)) + r"\(" + LITERALS, code):
                texts.add((helper.group(3), unescape("".join(LITERAL.findall(literals)))))
    return texts


def untranslated(lupdate, catalogue, folders, work):
    copy = os.path.join(work, os.path.basename(catalogue))
    shutil.copyfile(os.path.join(ROOT, catalogue), copy)
    listing = os.path.join(work, "files.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\n".join(source_files(folders)) + "\n")
    done = subprocess.run([lupdate, "-silent", "-locations", "none", "@" + listing, "-ts", copy],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("lupdate failed on %s:\n%s" % (catalogue, done.stderr))
    missing, finished = set(), set()
    for context in ET.parse(copy).getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            translation = message.find("translation")
            key = (name, message.findtext("source") or "")
            if translation is not None and translation.get("type") == "unfinished":
                missing.add(key)
            elif translation is not None and translation.get("type") not in ("obsolete", "vanished"):
                finished.add(key)
    # lupdate marks the helpers' entries vanished in the copy; the catalogue itself holds them.
    for context in ET.parse(os.path.join(ROOT, catalogue)).getroot().iter("context"):
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is not None and translation.get("type") is None:
                finished.add((context.findtext("name") or "", message.findtext("source") or ""))
    missing |= helper_texts(source_files(folders)) - finished
    return {"\t".join((catalogue, name, source.replace("\\", "\\\\").replace("\n", "\\n")))
            for name, source in missing}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    lupdate = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        found = set()
        for catalogue, folders in CATALOGUES:
            found |= untranslated(lupdate, catalogue, folders, work)
    if "--write-backlog" in sys.argv[2:]:
        with open(BACKLOG, "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in sorted(found)))
        print("%d texts listed in %s" % (len(found), BACKLOG))
        return 0
    with open(BACKLOG, encoding="utf-8") as f:
        listed = {line.rstrip("\n") for line in f if line.strip()}
    new = sorted(found - listed)
    done = sorted(listed - found)
    for line in new:
        print("untranslated: " + line.replace("\t", " | "))
    for line in done:
        print("translated or gone, remove from the list: " + line.replace("\t", " | "))
    if new or done:
        print("%d texts without a Chinese translation, %d list entries out of date" % (len(new), len(done)))
        return 1
    print("every text outside the list has a Chinese translation (%d listed)" % len(listed))
    return 0


if __name__ == "__main__":
    sys.exit(main())

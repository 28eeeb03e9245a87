#!/usr/bin/env python3
"""Builds the HMI library's fallback UI font: a TrueType subset of Noto Sans SC
Regular (5,660 glyphs, vertical metrics kept) from Debian's fonts-noto-cjk, and
its SIL Open Font License text. The runtime's fixed screen texts come first, so
the fallback always covers them. Usage: make-ui-font.py <output folder>"""
import os
import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

SOURCE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
SOURCE_FACE = "Noto Sans CJK SC"
COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"
GLYPHS = 5660
RUNTIME_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hmi-schema", "res", "runtime_ui_text.txt")


def runtime_characters():
    chars = []
    for line in open(RUNTIME_TEXT, encoding="utf-8").read().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            chars += [ch for ch in line if ord(ch) > 31]
    return chars


def candidate_characters():
    """The runtime's texts, ASCII, Latin-1, general and CJK punctuation,
    full-width forms, then the GB 2312 hanzi in code order: the texts an HMI
    panel shows most."""
    chars = runtime_characters() + [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x100)]
    chars += [chr(c) for c in range(0x2010, 0x2070)] + [chr(c) for c in range(0x3000, 0x3040)]
    chars += [chr(c) for c in range(0xFF01, 0xFF5F)]
    for row in range(0xB0, 0xF8):
        for cell in range(0xA1, 0xFF):
            try:
                chars.append(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def open_source_face():
    index = 0
    while True:
        font = TTFont(SOURCE, fontNumber=index, lazy=True)
        if font["name"].getDebugName(4) == SOURCE_FACE:
            return TTFont(SOURCE, fontNumber=index)
        index += 1


def characters_for_glyph_count(font, count):
    cmap = font.getBestCmap()
    glyphs = {".notdef"}
    chosen = []
    for ch in candidate_characters():
        name = cmap.get(ord(ch))
        if name is None:
            continue
        if name not in glyphs and len(glyphs) == count:
            break
        glyphs.add(name)
        chosen.append(ch)
    return chosen


def to_truetype(font):
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["maxp"] = maxp
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyph_order
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"


def licence_text():
    lines = open(COPYRIGHT, encoding="utf-8").read().splitlines()
    start = max(i for i, line in enumerate(lines) if line.strip() == "License: SIL-1.1")
    text = ["Copyright 2014-2021 Adobe (http://www.adobe.com/), with Reserved Font Name 'Source'.",
            "Noto is a trademark of Google Inc.", ""]
    for line in lines[start + 1:]:
        if line and not line.startswith(" "):
            break
        body = line[1:] if line.startswith(" ") else line
        text.append("" if body == "." else body)
    return "\n".join(text).rstrip() + "\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    font = open_source_face()
    # Variation sequences would pull alternate glyphs of their own into the subset.
    font["cmap"].tables = [t for t in font["cmap"].tables if t.format != 14]
    chars = characters_for_glyph_count(font, GLYPHS)
    options = subset.Options()
    options.layout_features = []
    options.layout_closure = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["DSIG"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(chars))
    subsetter.subset(font)
    to_truetype(font)
    font.save(os.path.join(out, "ui-fallback.ttf"))
    with open(os.path.join(out, "OFL.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text())
    print("ui-fallback.ttf: %d glyphs" % len(TTFont(os.path.join(out, "ui-fallback.ttf")).getGlyphOrder()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Makes the report fonts in reports/fonts/ from Debian's fonts-liberation2 (needs python3-fonttools).

The PDF engine walks every code point of the Basic Multilingual Plane through each font it embeds
and runs the font's hinting program over every glyph it outlines, once per document. A font cut to
the characters reports write, without hinting, makes both cheap; the glyphs, their advances and
kerning stay as they are. The fonts' licence reserves their names, so the cut fonts take their own.
Run again only when the character set below changes; the fonts are kept in the source tree.
"""
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

SOURCE = pathlib.Path("/usr/share/fonts/truetype/liberation2")
TARGET = pathlib.Path(__file__).resolve().parent.parent / "reports" / "fonts"
# Latin-1 and Latin Extended-A, the dashes, quotes, bullet, ellipsis, per mille, euro, trade mark
# and minus.
UNICODES = ("U+0020-007E,U+00A0-017F,U+2013-2014,U+2018-201A,U+201C-201E,U+2020-2022,U+2026,U+2030,"
            "U+2039-203A,U+20AC,U+2122,U+2212")
FONTS = [("LiberationSans-Regular.ttf", "VelmorReportSans-Regular.ttf", "Velmor Report Sans", "Regular"),
         ("LiberationSans-Bold.ttf", "VelmorReportSans-Bold.ttf", "Velmor Report Sans", "Bold"),
         ("LiberationMono-Regular.ttf", "VelmorReportMono-Regular.ttf", "Velmor Report Mono", "Regular"),
         ("LiberationMono-Bold.ttf", "VelmorReportMono-Bold.ttf", "Velmor Report Mono", "Bold")]


def rename(font, family, style):
    full = family if style == "Regular" else f"{family} {style}"
    postscript = family.replace(" ", "") + "-" + style
    names = {1: family, 2: style, 3: f"Velmor: {full}", 4: full, 6: postscript}
    table = font["name"]
    # Only the names that say what the font is are kept: copyright, licence and the new names.
    table.names = [n for n in table.names if n.nameID in (0, 7, 13, 14)]
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)


def keep_from_autohinting(font):
    """FreeType hints a TrueType font that has no hinting program at all with its auto-hinter, which
    costs more than the program it replaces; a pre-program that does nothing keeps it off."""
    program = ttProgram.Program()
    program.fromBytecode(b"\xb0\x00\x21")  # PUSHB[0] 0, POP
    prep = newTable("prep")
    prep.program = program
    font["prep"] = prep


def direct_cmap(font):
    """The characters as one table indexed by code (format 6) instead of searched segments: the PDF
    engine looks every code point up once for each font it embeds."""
    mapping = font.getBestCmap()
    table = CmapSubtable.newSubtable(6)
    table.platformID, table.platEncID, table.language = 3, 1, 0
    table.cmap = dict(mapping)
    font["cmap"].tables = [table]


def main():
    TARGET.mkdir(parents=True, exist_ok=True)
    for source, target, family, style in FONTS:
        options = subset.Options()
        options.hinting = False
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.glyph_names = False
        font = subset.load_font(str(SOURCE / source), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=subset.parse_unicodes(UNICODES))
        subsetter.subset(font)
        rename(font, family, style)
        keep_from_autohinting(font)
        direct_cmap(font)
        subset.save_font(font, str(TARGET / target), options)
        print(target, (TARGET / target).stat().st_size, "bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Writes a copy of a font under another family name.

The title font of the program is a freely licensed Debian font whose licence allows a renamed
derivative; this gives it the family name the style asks for. Only the names change (the name
table's family, style, full, unique and PostScript names, the CFF names of an OpenType CFF font,
and the weight class, so that the one face is the family's regular one); the outlines, the
copyright and the licence entries stay as they are, and a description entry says what the file
was made from.

Usage: rename_font.py SOURCE EXPECTED_SOURCE_FAMILY FAMILY OUTPUT
Fails (exit 1) when SOURCE is not the font expected, so that a changed package cannot slip a
different font in under the new name. Runs with Debian's python3-fonttools.
"""

import sys

from fontTools.ttLib import TTFont

WINDOWS, UNICODE_BMP, ENGLISH_US = 3, 1, 0x409
# Family, style, unique id, full name, PostScript name, typographic family and style, WWS
# family and style, variations PostScript prefix: all say the old name.
NAME_IDS_REPLACED = {1, 2, 3, 4, 6, 16, 17, 21, 22, 25}
DESCRIPTION = 10


def rename(source, expected_family, family, output):
    font = TTFont(source, recalcTimestamp=False)
    names = font["name"]
    source_family = names.getDebugName(16) or names.getDebugName(1)
    source_full = names.getDebugName(4)
    if source_family != expected_family and source_full != expected_family:
        print(f"rename_font.py: {source} is '{source_family}' ('{source_full}'), not '{expected_family}'",
              file=sys.stderr)
        return 1

    names.names = [record for record in names.names if record.nameID not in NAME_IDS_REPLACED]
    postscript_name = family.replace(" ", "") + "-Regular"
    for name_id, text in ((1, family), (2, "Regular"), (3, postscript_name), (4, family), (6, postscript_name)):
        names.setName(text, name_id, WINDOWS, UNICODE_BMP, ENGLISH_US)
    names.setName(f"{family}: {source_full} renamed, its outlines unchanged, under the licence of the original.",
                  DESCRIPTION, WINDOWS, UNICODE_BMP, ENGLISH_US)

    os2 = font["OS/2"]
    os2.usWeightClass = 400
    # Regular: neither bold nor italic.
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | 0b1000000
    font["head"].macStyle = 0

    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript_name]
        top = cff.topDictIndex[0]
        top.FamilyName = family
        top.FullName = family
        top.Weight = "Regular"

    font.save(output)
    return 0


def main(argv):
    if len(argv) != 5:
        print("usage: rename_font.py SOURCE EXPECTED_SOURCE_FAMILY FAMILY OUTPUT", file=sys.stderr)
        return 2
    return rename(argv[1], argv[2], argv[3], argv[4])


if __name__ == "__main__":
    sys.exit(main(sys.argv))

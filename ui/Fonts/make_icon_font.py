#!/usr/bin/python3
"""Builds the program's own icon font, family "OrvoIconFont".

It holds the space and exactly eleven glyphs in the private use area, at the code points the
style's icon members name: U+E000 to U+E009 and U+E010 (U+E00A to U+E00F stay empty). The glyphs
are simple straight-edged drawings on a 1000-unit em, so that they read at the small sizes of the
tool bars and sort arrows.

Usage: make_icon_font.py OUTPUT.ttf
Runs with Debian's python3-fonttools; the output is the same for the same fontTools version.
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1000
ASCENT = 800
DESCENT = -200
ADVANCE = 1000
# A fixed creation time (2024-01-01, in seconds since 1904), so that every build makes the same file.
FIXED_TIMESTAMP = 3787081600


def rect(x0, y0, x1, y1):
    """A clockwise (filled) rectangle."""
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def hole(contour):
    """The contour reversed: cut out of the clockwise contour around it."""
    return list(reversed(contour))


def frame(x0, y0, x1, y1, width):
    """A rectangular outline of the given stroke width."""
    return [rect(x0, y0, x1, y1), hole(rect(x0 + width, y0 + width, x1 - width, y1 - width))]


# Each glyph is a list of closed contours; y grows upwards, the base line is 0.
def triangle_down():
    return [[(200, 600), (800, 600), (500, 200)]]


def triangle_up():
    return [[(200, 200), (500, 600), (800, 200)]]


def triangle_left():
    return [[(650, 700), (650, 100), (250, 400)]]


def triangle_right():
    return [[(350, 100), (350, 700), (750, 400)]]


def notification():
    # A bell with its clapper and the knob it hangs from.
    bell = [(150, 170), (250, 270), (250, 500), (310, 630), (420, 690), (580, 690), (690, 630), (750, 500),
            (750, 270), (850, 170)]
    clapper = rect(430, 40, 570, 130)
    knob = rect(460, 690, 540, 770)
    return [bell, clapper, knob]


def quick_add_panel():
    # A plus in a square.
    contours = frame(100, 0, 900, 800, 70)
    contours.append(rect(460, 170, 540, 630))
    contours.append(rect(270, 360, 460, 440))
    contours.append(rect(540, 360, 730, 440))
    return contours


def group_control():
    # Three devices held together: two side by side under one, on a common bar.
    return [rect(330, 470, 670, 760), rect(120, 150, 460, 420), rect(540, 150, 880, 420), rect(120, 20, 880, 90)]


def show_config():
    # Three sliders, each a track with its knob.
    contours = []
    for track_y, knob_x in ((650, 300), (400, 620), (150, 420)):
        contours.append(rect(100, track_y - 25, knob_x - 60, track_y + 25))
        contours.append(rect(knob_x - 60, track_y - 90, knob_x + 60, track_y + 90))
        contours.append(rect(knob_x + 60, track_y - 25, 900, track_y + 25))
    return contours


def hide_rx():
    # A panel with an arrow pointing into it (fold the panel away).
    contours = frame(100, 0, 900, 800, 60)
    contours.append(rect(620, 60, 680, 740))
    contours.append([(540, 600), (540, 200), (240, 400)])
    return contours


def show_rx():
    # A panel with an arrow pointing out of it (unfold the panel).
    contours = frame(100, 0, 900, 800, 60)
    contours.append(rect(320, 60, 380, 740))
    contours.append([(460, 200), (460, 600), (760, 400)])
    return contours


def panel_sort():
    # Bars of falling length beside a downward arrow.
    return [rect(100, 620, 620, 720), rect(100, 370, 480, 470), rect(100, 120, 340, 220),
            rect(740, 250, 820, 760), [(660, 250), (900, 250), (780, 60)]]


GLYPHS = [
    ("triangleDown", 0xE000, triangle_down),
    ("notification", 0xE001, notification),
    ("quickAddPanel", 0xE002, quick_add_panel),
    ("groupControl", 0xE003, group_control),
    ("showConfig", 0xE004, show_config),
    ("hideRx", 0xE005, hide_rx),
    ("showRx", 0xE006, show_rx),
    ("triangleUp", 0xE007, triangle_up),
    ("triangleLeft", 0xE008, triangle_left),
    ("triangleRight", 0xE009, triangle_right),
    ("panelSort", 0xE010, panel_sort),
]


def draw(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo(contour[0])
        for point in contour[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def left_side_bearing(contours):
    return min(x for contour in contours for x, _ in contour) if contours else 0


def build(path):
    notdef = frame(100, 0, 900, 800, 50)
    outlines = {".notdef": notdef, "space": []}
    cmap = {0x20: "space"}
    for name, code_point, drawing in GLYPHS:
        outlines[name] = drawing()
        cmap[code_point] = name

    order = list(outlines)
    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf({name: draw(contours) for name, contours in outlines.items()})
    builder.setupHorizontalMetrics({name: (ADVANCE, left_side_bearing(contours))
                                    for name, contours in outlines.items()})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    builder.setupNameTable({
        "copyright": "Drawn for this program; free to use, change and pass on.",
        "familyName": "OrvoIconFont",
        "styleName": "Regular",
        "uniqueFontIdentifier": "OrvoIconFont-Regular",
        "fullName": "OrvoIconFont",
        "psName": "OrvoIconFont-Regular",
        "version": "Version 1.000",
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                     usWinDescent=-DESCENT, usWeightClass=400, achVendID="ORVO")
    builder.setupPost()
    builder.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.font.recalcTimestamp = False
    builder.save(path)


def main(argv):
    if len(argv) != 2:
        print("usage: make_icon_font.py OUTPUT.ttf", file=sys.stderr)
        return 2
    build(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

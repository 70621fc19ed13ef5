#!/usr/bin/python3
# Writes colour_layers.ttf: a tiny font, family "Colour Layers Test", whose
# "A" is drawn from two colour layers (a red square with a blue square over
# its middle) and whose "B" is a plain outline. Needs fontTools (Debian
# python3-fonttools); the text tests read the written file.
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import otTables  # noqa: F401  (registers table types)
from fontTools.colorLib.builder import buildCOLR, buildCPAL


def square(left, bottom, right, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()


glyph_order = [".notdef", "A", "B", "outer", "inner"]
builder = FontBuilder(1000, isTTF=True)
builder.setupGlyphOrder(glyph_order)
builder.setupCharacterMap({ord("A"): "A", ord("B"): "B"})
builder.setupGlyf({
    ".notdef": square(50, 0, 450, 700),
    "A": square(100, 0, 900, 800),
    "B": square(100, 0, 900, 800),
    "outer": square(100, 0, 900, 800),
    "inner": square(300, 200, 700, 600),
})
# The left side bearings are the outlines' left edges, as TrueType wants.
builder.setupHorizontalMetrics({".notdef": (500, 50), "A": (1000, 100), "B": (1000, 100), "outer": (1000, 100),
                                "inner": (1000, 300)})
builder.setupHorizontalHeader(ascent=900, descent=-100)
builder.setupNameTable({"familyName": "Colour Layers Test", "styleName": "Regular"})
builder.setupOS2(sTypoAscender=900, sTypoDescender=-100, usWinAscent=900, usWinDescent=100)
builder.setupPost()
builder.font["COLR"] = buildCOLR({"A": [("outer", 0), ("inner", 1)]})
builder.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)]])
builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_layers.ttf"))

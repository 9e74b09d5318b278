#!/usr/bin/python3
"""Copies Wine's Tahoma faces with the capital dotted I mended.

Wine draws U+0130 as a bare stem at the left of its box, without the serifs
of its I, so Turkish text shows a gap after every "İ" ("ŞTİ ."). The mended
glyph is the face's own I with the dot centred above it.

usage: tahoma_duzelt.py <wine font folder> <output folder>
"""
import os
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def contours(recording):
    """Splits a recorded outline into its contours."""
    out, cur = [], []
    for op, args in recording.value:
        cur.append((op, args))
        if op in ("closePath", "endPath"):
            out.append(cur)
            cur = []
    return out


def replay(ops, pen):
    for op, args in ops:
        getattr(pen, op)(*args)


def mend(src, dst):
    font = TTFont(src)
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    i_name, idot_name = cmap[ord("I")], cmap[0x130]
    i_glyph = glyf[i_name]
    i_glyph.recalcBounds(glyf)

    rec = RecordingPen()
    glyf[idot_name].draw(rec, glyf)
    # The dot is the contour that lies wholly above the I.
    def lowest(c):
        return min(p[1] for _, args in c for p in args if p is not None)

    dots = [c for c in contours(rec) if lowest(c) > i_glyph.yMax]
    if len(dots) != 1:
        raise SystemExit(f"{src}: no single dot above the I in {idot_name}")
    xs = [p[0] for _, args in dots[0] for p in args if p is not None]
    dx = (i_glyph.xMin + i_glyph.xMax) / 2 - (min(xs) + max(xs)) / 2

    pen = TTGlyphPen(glyf)
    i_glyph.draw(pen, glyf)
    replay(dots[0], TransformPen(pen, (1, 0, 0, 1, round(dx), 0)))
    new = pen.glyph()
    glyf[idot_name] = new
    new.recalcBounds(glyf)
    advance, _ = font["hmtx"][i_name]
    font["hmtx"][idot_name] = (advance, new.xMin)
    font.save(dst)


def main():
    src_dir, out_dir = sys.argv[1:3]
    os.makedirs(out_dir, exist_ok=True)
    for name in ("tahoma.ttf", "tahomabd.ttf"):
        mend(os.path.join(src_dir, name), os.path.join(out_dir, name))


if __name__ == "__main__":
    main()

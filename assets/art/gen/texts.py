"""Text frames of the per-language sheets and the character maps, drawn with
the shipped font."""
from xml.sax.saxutils import escape

import ui
from base import FONT_FAMILY, INK, attrs, circle, f, group, plain_svg, svg, text

# Style of each text frame: frame size (pixels), largest font size, fill,
# outline colour and width. The font size shrinks until the text fits.
HUD = ("#ffffff", INK, 6)
TITLE = ("#ffd23f", INK, 9)
PANEL = ("#ff9f1c", INK, 8)
CAPTION = ("#6b3e1f", None, 0)
STYLES = {
    "STAGE.png": (200, 70, 46, HUD),
    "MOVES.png": (132, 56, 34, HUD),
    "TIMES.png": (132, 56, 34, HUD),
    "BEST.png": (116, 56, 34, HUD),
    # Narrower than the result panel's dashed border (590 wide), so the longest
    # title ("¡HAS PERDIDO!") shrinks inside it.
    "GAMEOVER.png": (560, 136, 96, ("#ff6b5e", INK, 10)),
    "Congratulation.png": (740, 150, 88, ("#ffd23f", INK, 10)),
    "Easy.png": (520, 124, 92, ("#9be15d", INK, 9)),
    "Normal.png": (520, 124, 92, ("#6ec6ff", INK, 9)),
    "Hard.png": (520, 124, 92, ("#ffb347", INK, 9)),
    "Crazy.png": (520, 124, 92, ("#ff7b8a", INK, 9)),
    "STAGE_.png": (270, 100, 72, PANEL),
    "clear-.png": (500, 116, 84, ("#7ed957", INK, 9)),
    "Clear.png": (180, 56, 36, CAPTION),
    "Time.png": (180, 56, 36, CAPTION),
    "Step.png": (180, 56, 36, CAPTION),
}
# The result panel's captions sit between its radishes and the colons: their
# text starts 12 pixels into the frame (just right of the radishes), all three
# on one left edge, and ends at the latest 45 pixels short of the frame's right
# edge (clear of the colon); a longer word shrinks to fit.
CAPTION_SPAN = {"Clear.png": (12, 45), "Time.png": (12, 45), "Step.png": (12, 45)}

MODE_COLOURS = {"E": ("#7ed957", "#4f9a33"), "N": ("#4fb3f2", "#2f82c2"),
                "Ha": ("#ffa53a", "#d9771a"), "C": ("#ff6b5e", "#c9443a")}


def fitted(s, w, h, size, style, metrics, x=None, y=None, anchor="middle"):
    """One line of text centred in a w x h box (or on x, y; with anchor "end",
    ending at x), as large as it fits."""
    fill, stroke, sw = style
    width = metrics.width(s, 1.0)
    if width > 0:
        size = min(size, (w - 8 - sw) / width * 0.95)
    size = min(size, (h - 6 - sw) / 1.05)
    cx = w / 2.0 if x is None else x
    cy = h / 2.0 if y is None else y
    return text(cx, cy + metrics.cap_height(size) / 2.0, s, size, fill, stroke, sw, anchor=anchor)


def text_sheet(lang, table, metrics):
    """Every frame of one language's text sheet, by frame name."""
    out = {}
    for name, (w, h, size, style) in STYLES.items():
        s = table[name[:-4]][lang]
        missing = [c for c in s if c != " " and not metrics.has(c)]
        if missing:
            raise SystemExit("texts: the font has no glyph for %r (%s, %s)" % ("".join(missing), name, lang))
        if name in CAPTION_SPAN:
            left, right = CAPTION_SPAN[name]
            body = fitted(s, w - left - right + 8, h, size, style, metrics, x=left, y=h / 2.0,
                          anchor="start")
        else:
            body = fitted(s, w, h, size, style, metrics)
        out[name] = lambda w=w, h=h, body=body: svg(w, h, body)
    for base, (colour, dark) in MODE_COLOURS.items():
        w, h = 440, 118
        label = table[base][lang]
        badge = circle(62, h / 2.0 + 1, 34, dark) + circle(62, h / 2.0 - 1, 30, colour, sw=0) + \
            ui.at(radish_marks(list(MODE_COLOURS).index(base) + 1), 62, h / 2.0)
        body = ui.wood_sign(w, h) + badge + fitted(label, w - 120, h, 62, ("#fff6df", INK, 7), metrics, x=(w + 110) / 2.0,
                                                    y=h / 2.0 - 1)
        out.update(ui.states(base, w, h, body))
    for base, colour, dark in (("Return", ui.BLUE, ui.BLUE_DARK), ("next-", ui.GREEN, ui.GREEN_DARK)):
        w, h = 250, 110
        label = table[base][lang]
        body = ui.pill(w, h, colour, dark) + fitted(label, w - 24, h - 8, 44, ("#ffffff", INK, 6), metrics,
                                                    x=w / 2.0, y=h / 2.0 - 2)
        out.update(ui.states(base, w, h, body))
    return out


def radish_marks(n):
    """n little white radishes in a row: how hard a mode is."""
    out = []
    for i in range(n):
        x, y = (i - (n - 1) / 2.0) * 14, 0
        out.append(group(
            '<path d="M0 -8 Q9 -7 8 2 Q6 9 0 12 Q-6 9 -8 2 Q-9 -7 0 -8 Z" fill="#ffffff" stroke="%s" '
            'stroke-width="2"/><path d="M0 -8 L-4 -15 M0 -8 L4 -15" stroke="%s" stroke-width="2.5" '
            'stroke-linecap="round"/>' % (INK, INK), "translate(%s,%s)" % (f(x), f(y))))
    return group("".join(out), "scale(0.8)") if n > 2 else "".join(out)


# Glyphs drawn in a character map in place of the character itself: the result
# panel uses ',' as the colon between caption and value and '.' as the seconds mark.
GLYPHS = {"number3.png": {",": ":", ".": "s"}}
MAP_STYLES = {
    "char.png": (58, ("#ffffff", INK, 6)),
    "number.png": (48, ("#ffffff", INK, 6)),
    "number2.png": (100, ("#ffffff", INK, 9)),
    "number3.png": (46, ("#6b3e1f", None, 0)),
}


def charmap(name, cw, ch, first, chars, metrics):
    """A grid of cw x ch cells in character-code order from first, up to the last
    character the code draws; 16 cells a row for long maps, one row otherwise."""
    last = max(ord(c) for c in chars)
    count = last - first + 1
    cols = 16 if count > 16 else count
    rows = (count + cols - 1) // cols
    size, (fill, stroke, sw) = MAP_STYLES[name]
    subst = GLYPHS.get(name, {})
    glyphs = [subst.get(chr(first + i), chr(first + i)) for i in range(count)]
    for g in glyphs:
        if g != " " and not metrics.has(g):
            raise SystemExit("texts: the font has no glyph for %r (%s)" % (g, name))
    # One baseline for the whole map (a label sets its cells side by side):
    # the ink of the tallest and the deepest glyph, outline included, fits the
    # cell's height with a margin, centred on it.
    boxes = [metrics.ink(g, 1.0) for g in glyphs if g != " "]
    top = max(b[3] for b in boxes if b)
    bottom = min(b[1] for b in boxes if b)
    margin = 3.0
    size = min(size, (ch - 2 * margin - sw) / (top - bottom))
    cells, defs = [], []
    for i, g in enumerate(glyphs):
        if g == " ":
            continue
        x0, y0 = (i % cols) * cw, (i // cols) * ch
        box = metrics.ink(g, size)
        if box is None:
            continue
        left, _, right, _ = box
        # Each glyph's ink (not its advance) is centred in its cell, squeezed
        # when it is wider than the cell.
        ink_w = right - left + sw
        squeeze = min(1.0, (cw - 2 * margin) / ink_w) if ink_w > 0 else 1.0
        cx = x0 + cw / 2.0 - (left + right) / 2.0 * squeeze
        base_y = y0 + ch / 2.0 + (top + bottom) / 2.0 * size
        t = "<text %s>%s</text>" % (attrs(x="0", y="0", font_family=FONT_FAMILY, font_weight="bold",
                                          font_size=f(size), text_anchor="start", fill=fill,
                                          stroke=stroke if sw else None, stroke_width=f(sw) if sw else None,
                                          stroke_linejoin="round" if sw else None,
                                          paint_order="stroke" if sw else None), escape(g))
        defs.append('<clipPath id="c%d"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>' % (i, x0, y0, cw, ch))
        cells.append(group(group(t, "translate(%s,%s) scale(%s,1)" % (f(cx), f(base_y), f(squeeze))),
                           clip_path="url(#c%d)" % i))
    return plain_svg(cols * cw, rows * ch, "".join(cells), "".join(defs))

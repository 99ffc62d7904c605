"""Shared pieces of the art generator: the manifest, font metrics and SVG helpers."""
import struct
from xml.sax.saxutils import escape

# ---------------------------------------------------------------- manifest


class Manifest:
    """The parsed manifest.txt: sheets with their frame names, text frames,
    separate images, character maps and the other resource names."""

    def __init__(self, path):
        self.sheets = {}  # sheet name -> list of (kind, args)
        self.sheet_order = []
        self.sheet_how = {}  # sheet name -> "listed" or "fixed"
        # Per-language sheets: base name ("text" for [text], NAME for [text
        # NAME]) -> list of (kind, args); the sheet of a language is base_lang.
        self.text = {}
        self.images = []  # (file, w, h)
        self.charmaps = []  # (file, w, h, first, chars)
        self.sounds, self.fonts, self.documents, self.languages = [], [], [], []
        self.keys, self.achievements, self.leaderboards = [], [], []
        section = None
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = raw.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                if line.startswith("["):
                    section = line.strip("[] ")
                    if section.split()[0] == "text":
                        self.text[section.split()[-1]] = []
                    if section.startswith("sheet "):
                        name, how = section.split()[1:3]
                        self.sheets[name] = []
                        self.sheet_how[name] = how
                        self.sheet_order.append(name)
                    continue
                kind, _, rest = line.partition(" ")
                if kind == "charmap":
                    # The characters are the rest of the line after one blank:
                    # they may begin with a blank themselves.
                    parts = rest.split(" ", 4)
                    self.charmaps.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3]), parts[4]))
                    continue
                args = rest.split()
                if kind == "image":
                    self.images.append((args[0], int(args[1]), int(args[2])))
                elif kind == "sound":
                    self.sounds.append(args[0])
                elif kind == "font":
                    self.fonts.append(args[0])
                elif kind == "document":
                    self.documents.append(args[0])
                elif kind == "language":
                    self.languages.append(args[0])
                elif kind == "key":
                    self.keys.append(args[0])
                elif kind == "achievement":
                    self.achievements.append(int(args[0]))
                elif kind == "leaderboard":
                    self.leaderboards.append(int(args[0]))
                elif section and section.split()[0] == "text":
                    self.text[section.split()[-1]].append((kind, args))
                elif section and section.startswith("sheet "):
                    self.sheets[section.split()[1]].append((kind, args))
                else:
                    raise SystemExit("manifest: unknown line: " + line)


def expand(kind, args):
    """Frame names (with ".png") that one manifest entry stands for."""
    if kind == "frame":
        return [args[0]]
    if kind == "character":
        n = int(args[1])
        return ["%s_%s_%d.png" % (args[0], d, k) for d in "lrud" for k in range(1, n + 1)]
    if kind == "animation":
        return ["%s-%d.png" % (args[0], k) for k in range(1, int(args[1]) + 1)]
    if kind == "button":
        return ["%s%d.png" % (args[0], k) for k in (1, 2, 3)]
    if kind == "switch":
        return ["%s%d.png" % (args[0], k) for k in range(1, int(args[1]) + 1)]
    if kind == "bar":
        return [args[0] + "1.png", args[0] + "2.png"]
    raise SystemExit("manifest: unknown kind " + kind)


# ---------------------------------------------------------------- font metrics


class FontMetrics:
    """Advance widths read straight from a TrueType file (cmap format 4 and
    hmtx), enough to size a line of text to fit a frame before it is drawn."""

    def __init__(self, path):
        data = open(path, "rb").read()
        count = struct.unpack(">H", data[4:6])[0]
        tables = {}
        for i in range(count):
            tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = off
        head, hhea, hmtx = tables["head"], tables["hhea"], tables["hmtx"]
        self.units = struct.unpack(">H", data[head + 18:head + 20])[0]
        metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        os2 = tables.get("OS/2")
        self.cap = 0.7 * self.units
        if os2 is not None and struct.unpack(">H", data[os2:os2 + 2])[0] >= 2:
            self.cap = struct.unpack(">h", data[os2 + 88:os2 + 90])[0]
        self.boxes = self._boxes(data, tables, len(self.advances))
        self.cmap = {}
        cmap = tables["cmap"]
        n = struct.unpack(">H", data[cmap + 2:cmap + 4])[0]
        for i in range(n):
            pid, eid, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
            sub = cmap + off
            if pid == 3 and eid == 1 and struct.unpack(">H", data[sub:sub + 2])[0] == 4:
                self._format4(data, sub)

    def _boxes(self, data, tables, count):
        """Each glyph's ink box (xMin, yMin, xMax, yMax) in font units, from
        loca and glyf; None for a glyph without outlines (a space)."""
        if "loca" not in tables or "glyf" not in tables:
            return {}
        long_offsets = struct.unpack(">h", data[tables["head"] + 50:tables["head"] + 52])[0] == 1
        maxp = tables.get("maxp")
        if maxp is not None:
            count = struct.unpack(">H", data[maxp + 4:maxp + 6])[0]
        loca, glyf = tables["loca"], tables["glyf"]

        def offset(i):
            if long_offsets:
                return struct.unpack(">I", data[loca + 4 * i:loca + 4 * i + 4])[0]
            return 2 * struct.unpack(">H", data[loca + 2 * i:loca + 2 * i + 2])[0]

        boxes = {}
        for g in range(count):
            start, end = offset(g), offset(g + 1)
            if end > start:
                boxes[g] = struct.unpack(">4h", data[glyf + start + 2:glyf + start + 10])
        return boxes

    def ink(self, ch, size):
        """The ink box of one character at font size size, in pixels from its
        origin on the baseline, y up: (left, bottom, right, top); None for none."""
        box = self.boxes.get(self.cmap.get(ord(ch), 0))
        return None if box is None else tuple(v * size / self.units for v in box)

    def _format4(self, data, sub):
        seg2 = struct.unpack(">H", data[sub + 6:sub + 8])[0]
        seg = seg2 // 2
        ends = sub + 14
        starts = ends + seg2 + 2
        deltas = starts + seg2
        ranges = deltas + seg2

        def u16(o):
            return struct.unpack(">H", data[o:o + 2])[0]

        for s in range(seg):
            end, start = u16(ends + 2 * s), u16(starts + 2 * s)
            delta, rng = u16(deltas + 2 * s), u16(ranges + 2 * s)
            for c in range(start, end + 1):
                if c == 0xFFFF:
                    continue
                if rng == 0:
                    glyph = (c + delta) & 0xFFFF
                else:
                    glyph = u16(ranges + 2 * s + rng + 2 * (c - start))
                    if glyph:
                        glyph = (glyph + delta) & 0xFFFF
                self.cmap[c] = glyph

    def has(self, ch):
        return self.cmap.get(ord(ch), 0) != 0

    def width(self, text, size):
        """Width in pixels of text at font size size (no kerning)."""
        total = 0
        for ch in text:
            g = self.cmap.get(ord(ch), 0)
            total += self.advances[min(g, len(self.advances) - 1)]
        return total * size / self.units

    def cap_height(self, size):
        return self.cap * size / self.units


# ---------------------------------------------------------------- SVG helpers

FONT_FAMILY = "Comfortaa"
INK = "#4a2c17"  # the outline colour of every piece


def svg(w, h, body, defs=""):
    """A complete SVG document of w x h pixels. Two almost transparent corner
    pixels keep the packer from trimming the frame, so every frame of a family
    keeps the same size (the rabbit's and wolf's collision boxes come from it)."""
    pins = ('<rect x="0" y="0" width="1" height="1" fill="#000" fill-opacity="0.012"/>'
            '<rect x="%d" y="%d" width="1" height="1" fill="#000" fill-opacity="0.012"/>' % (w - 1, h - 1))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s%s</svg>\n' % (w, h, w, h, defs, body, pins))


def plain_svg(w, h, body, defs=""):
    """An SVG document without the corner pins (backgrounds, character maps)."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>\n' % (w, h, w, h, defs, body))


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return " ".join(out)


def ellipse(cx, cy, rx, ry, fill, stroke=INK, sw=4, **kw):
    return "<ellipse %s/>" % attrs(cx=f(cx), cy=f(cy), rx=f(rx), ry=f(ry), fill=fill,
                                   stroke=stroke if sw else None, stroke_width=f(sw) if sw else None, **kw)


def circle(cx, cy, r, fill, stroke=INK, sw=4, **kw):
    return "<circle %s/>" % attrs(cx=f(cx), cy=f(cy), r=f(r), fill=fill,
                                  stroke=stroke if sw else None, stroke_width=f(sw) if sw else None, **kw)


def rect(x, y, w, h, fill, rx=0, stroke=INK, sw=4, **kw):
    return "<rect %s/>" % attrs(x=f(x), y=f(y), width=f(w), height=f(h), rx=f(rx) if rx else None, fill=fill,
                                stroke=stroke if sw else None, stroke_width=f(sw) if sw else None, **kw)


def path(d, fill, stroke=INK, sw=4, **kw):
    return "<path %s/>" % attrs(d=d, fill=fill, stroke=stroke if sw else None,
                                stroke_width=f(sw) if sw else None, stroke_linejoin="round",
                                stroke_linecap="round", **kw)


def group(body, transform=None, **kw):
    return "<g %s>%s</g>" % (attrs(transform=transform, **kw), body)


def f(v):
    """A number as SVG text: few digits, no trailing zeros, same text every run."""
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def text(x, y, s, size, fill, stroke=None, sw=0, anchor="middle", weight="bold", **kw):
    return "<text %s>%s</text>" % (attrs(x=f(x), y=f(y), font_family=FONT_FAMILY, font_weight=weight,
                                         font_size=f(size), text_anchor=anchor, fill=fill,
                                         stroke=stroke if sw else None, stroke_width=f(sw) if sw else None,
                                         stroke_linejoin="round" if sw else None,
                                         paint_order="stroke" if sw else None, **kw), escape(s))


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"/>' % (f(o), c) for o, c in stops)
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
        id_, f(x1), f(y1), f(x2), f(y2), s)


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join('<stop offset="%s" stop-color="%s"/>' % (f(o), c) for o, c in stops)
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (id_, f(cx), f(cy), f(r), s)


def mirror(body, w):
    """body flipped left to right inside a frame w pixels wide."""
    return group(body, "translate(%d,0) scale(-1,1)" % w)


class Rand:
    """A small seeded generator (LCG), so scattered details are the same on every
    machine and every Python version."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (1103515245 * self.s + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, items):
        return items[int(self.next() * len(items)) % len(items)]

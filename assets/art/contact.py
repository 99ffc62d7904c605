#!/usr/bin/env python3
"""Lays out the rendered frames of one folder as a labelled contact sheet PNG,
for looking at the art:

  contact.py build/assets/art/out/sheets/game game.png [SCALE]

The folder is one that art.py wrote (a sheet's frames, or images/)."""
import os
import struct
import subprocess
import sys
from xml.sax.saxutils import escape


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    width, x, y, row, items = 1400, 0, 0, 0, []
    for n in names:
        w, h = png_size(os.path.join(folder, n))
        w, h = w * scale, h * scale
        if x and x + w > width:
            x, y, row = 0, y + row + 24, 0
        items.append((n, x, y, w, h))
        x, row = x + w + 10, max(row, h)
    body = "".join(
        '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="#c0c" stroke-width="0.5"/>'
        '<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="%s"/>'
        '<text x="%.1f" y="%.1f" font-size="11" font-family="sans-serif">%s</text>'
        % (x, y, w, h, x, y, w, h, escape(n), x, y + h + 12, escape(n)) for n, x, y, w, h in items)
    # rsvg-convert loads pictures only from beside the document, so it goes there.
    doc = os.path.join(folder, ".contact.svg")
    with open(doc, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
                '<rect width="100%%" height="100%%" fill="#9ccf7a"/>%s</svg>' % (width, y + row + 30, body))
    try:
        subprocess.run(["rsvg-convert", "-o", out, doc], check=True)
    finally:
        os.remove(doc)


if __name__ == "__main__":
    main()

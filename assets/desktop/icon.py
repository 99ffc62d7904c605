#!/usr/bin/env python3
"""Draws the program's icon (the rabbit of the game on a grass tile) as SVG:
icon.py OUT.svg. The build renders it to the PNG sizes the desktop uses."""
import os
import sys

sys.dont_write_bytecode = True  # the build writes nothing into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art", "gen"))

from animals import rabbit_front  # noqa: E402
from base import group, rect, svg  # noqa: E402

tile = rect(6, 6, 244, 244, "#7cc56b", rx=48, sw=8)
rabbit = group(rabbit_front(0), "translate(20,14) scale(1.66)")
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write(svg(256, 256, tile + rabbit))

#!/usr/bin/env python3
"""Draws the game's art and renders it to PNG.

Every frame named in manifest.txt is drawn as SVG (the drawings live in gen/),
then rendered with rsvg-convert under a private fontconfig setup that sees only
the font the game ships, so the same sources give the same pixels on every
machine with the same Debian packages. Output, under OUT:

  sheets/<sheet>/<frame>.png   one folder per sprite sheet, ready for respack sheet
  images/<file>.png            separate images and character maps (a ".jpg" image
                               is written as PNG here; the build converts it)
  svg/...                      the SVG sources as rendered, for looking at

A frame is rendered again only when its SVG text changed. The drawn set must
equal the manifest's, or the run fails.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the build writes nothing into the source tree
sys.path.insert(0, os.path.join(HERE, "gen"))

from base import FontMetrics, Manifest, expand  # noqa: E402
import animals  # noqa: E402
import pieces  # noqa: E402
import scenes  # noqa: E402
import texts  # noqa: E402
import ui  # noqa: E402


def read_texts(path):
    table = {}
    langs = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# frame"):
                langs = line[2:].split("\t")[1:]
                continue
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            table[cells[0]] = dict(zip(langs, cells[1:]))
    return table


def sheet_frames(metrics):
    """Every drawing of the language-independent sheets, by frame name."""
    frames = {}
    for d in "lrud":
        for k in range(1, 5):
            frames["rabbit_%s_%d.png" % (d, k)] = lambda d=d, k=k: animals.rabbit_frame(d, k - 1)
            frames["wolf_%s_%d.png" % (d, k)] = lambda d=d, k=k: animals.wolf_frame(d, k - 1)
    for module in (pieces, ui, scenes):
        frames.update(module.frames(metrics))
    return frames


def render(job):
    svg_path, png_path, env = job
    subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=True, env=env)
    return png_path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", default=os.path.join(HERE, "manifest.txt"))
    ap.add_argument("--texts", default=os.path.join(HERE, "texts.tsv"))
    ap.add_argument("--font", required=True, help="the TrueType file the texts are drawn with")
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    manifest = Manifest(args.manifest)
    table = read_texts(args.texts)
    metrics = FontMetrics(args.font)
    out = os.path.abspath(args.out)

    # What to draw: (folder, file name) -> SVG text.
    wanted = {}
    drawings = sheet_frames(metrics)
    for sheet in manifest.sheet_order:
        for kind, entry in manifest.sheets[sheet]:
            for name in expand(kind, entry):
                if name not in drawings:
                    raise SystemExit("art.py: no drawing for %s (sheet %s)" % (name, sheet))
                wanted[("sheets/" + sheet, name)] = drawings.pop(name)
    if drawings:
        raise SystemExit("art.py: drawings not in the manifest: " + ", ".join(sorted(drawings)))
    for lang in manifest.languages:
        lang_frames = texts.text_sheet(lang, table, metrics)
        for base, entries in manifest.text.items():
            for kind, entry in entries:
                for name in expand(kind, entry):
                    if name not in lang_frames:
                        raise SystemExit("art.py: no %s text drawing for %s" % (lang, name))
                    wanted[("sheets/%s_%s" % (base, lang), name)] = lang_frames.pop(name)
        if lang_frames:
            raise SystemExit("art.py: %s text drawings not in the manifest: %s" % (lang, sorted(lang_frames)))
    images = scenes.images()
    for name, w, h in manifest.images:
        png = os.path.splitext(name)[0] + ".png"
        wanted[("images", png)] = lambda name=name, w=w, h=h: images[name](w, h)
    for name, w, h, first, chars in manifest.charmaps:
        wanted[("images", name)] = lambda name=name, w=w, h=h, first=first, chars=chars: \
            texts.charmap(name, w, h, first, chars, metrics)

    # A private fontconfig setup: only the shipped font is visible to the renderer.
    font_dir = os.path.dirname(os.path.abspath(args.font))
    os.makedirs(os.path.join(out, "fontconfig"), exist_ok=True)
    conf = os.path.join(out, "fontconfig", "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n'
                % (font_dir, os.path.join(out, "fontconfig", "cache")))
    env = dict(os.environ, FONTCONFIG_FILE=conf)

    jobs = []
    keep = {}
    for (folder, name), draw in sorted(wanted.items()):
        text = draw()
        svg_dir = os.path.join(out, "svg", folder)
        png_dir = os.path.join(out, folder)
        os.makedirs(svg_dir, exist_ok=True)
        os.makedirs(png_dir, exist_ok=True)
        svg_path = os.path.join(svg_dir, name[:-4] + ".svg")
        png_path = os.path.join(png_dir, name)
        keep.setdefault(png_dir, set()).add(name)
        keep.setdefault(svg_dir, set()).add(name[:-4] + ".svg")
        old = None
        if os.path.exists(svg_path) and os.path.exists(png_path):
            with open(svg_path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(text)
            jobs.append((svg_path, png_path, env))

    # Frames no longer drawn must not linger in a sheet folder.
    for folder, names in keep.items():
        for entry in os.listdir(folder):
            if entry not in names and os.path.isfile(os.path.join(folder, entry)):
                os.remove(os.path.join(folder, entry))
    for top in ("sheets", "svg/sheets"):
        base = os.path.join(out, top)
        for entry in os.listdir(base):
            if os.path.join(base, entry) not in keep:
                for leftover in os.listdir(os.path.join(base, entry)):
                    os.remove(os.path.join(base, entry, leftover))
                os.rmdir(os.path.join(base, entry))

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(render, jobs))
    print("art.py: %d files drawn, %d rendered" % (len(wanted), len(jobs)))


if __name__ == "__main__":
    main()

"""Full-screen backgrounds (800 x 1280 design units, SVG y downwards), the
maker's logo and progress bar, the start screen's frames, the main menu's
title and picture, and the result panel."""
import animals
import pieces
import ui
from base import INK, Rand, circle, ellipse, group, linear, path, plain_svg, radial, rect, svg, text

SKY = [(0, "#6cc8ff"), (1, "#d6f2ff")]
MEADOW = [(0, "#78c850"), (1, "#5aa838")]


def flower(x, y, s, colour):
    petals = "".join(circle(x + 5 * s * dx, y + 5 * s * dy, 3.6 * s, colour, sw=1.2)
                     for dx, dy in ((0, -1), (0.95, -0.31), (0.59, 0.81), (-0.59, 0.81), (-0.95, -0.31)))
    return petals + circle(x, y, 2.8 * s, "#ffcc33", sw=1.2)


def scatter(seed, n, x0, y0, x1, y1, tufts=True):
    rnd = Rand(seed)
    out = []
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        kind = rnd.next()
        s = 0.7 + 0.6 * (y - y0) / max(1.0, y1 - y0)
        if kind < 0.45 and tufts:
            out.append(pieces.tuft(x, y, s, "#4e9a30"))
        else:
            out.append(flower(x, y, s, rnd.choice(["#ffffff", "#ffe066", "#ff9fb2", "#c9b6ff"])))
    return "".join(out)


def cloud(x, y, s):
    blobs = [(0, 0, 30), (34, -12, 36), (70, 0, 28), (36, 10, 30)]
    outline = "".join(circle(x + bx * s, y + by * s, r * s, "#c7e6f5", sw=0) for bx, by, r in blobs)
    fill = "".join(circle(x + bx * s, y + by * s - 3, r * s - 2, "#ffffff", sw=0) for bx, by, r in blobs)
    return outline + fill


def sun(x, y):
    rays = "".join(path("M%d %d L%d %d" % (x, y - 70, x, y - 92), "none", stroke="#ffe066", sw=8,
                        transform="rotate(%d %d %d)" % (a, x, y)) for a in range(0, 360, 30))
    return rays + circle(x, y, 58, "#ffd23f", stroke="#ffb300", sw=5) + circle(x - 18, y - 18, 18, "#fff3b0", sw=0)


def hills(y, colour_far="#9fdc6a", colour_near="#86cf55"):
    return (path("M0 %d Q160 %d 330 %d Q520 %d 800 %d L800 1280 L0 1280 Z" % (y, y - 90, y - 10, y - 110, y - 20),
                 colour_far, sw=0) +
            path("M0 %d Q220 %d 440 %d Q640 %d 800 %d L800 1280 L0 1280 Z" % (y + 60, y - 10, y + 50, y + 10, y + 40),
                 colour_near, sw=0))


def meadow_bg(w, h, seed, horizon, extra=""):
    defs = linear("sky", SKY) + linear("meadow", MEADOW)
    body = [
        rect(0, 0, w, h, "url(#sky)", sw=0),
        sun(660, 150), cloud(90, 210, 1.0), cloud(430, 110, 0.8), cloud(560, 300, 0.6),
        hills(horizon),
        rect(0, horizon + 70, w, h - horizon - 70, "url(#meadow)", sw=0),
        scatter(seed, 70, 10, horizon + 90, w - 10, h - 10),
        extra,
    ]
    return plain_svg(w, h, "".join(body), defs)


def bg1(w, h):
    path_d = "M330 1280 Q360 1000 400 860 Q420 760 400 640 L440 640 Q470 760 450 860 Q420 1000 470 1280 Z"
    return meadow_bg(w, h, 11, 560, path(path_d, "#e8c98f", sw=0, opacity="0.55"))


def bg2(w, h):
    panel = rect(26, 196, 748, 900, "#fff6df", rx=40, sw=0, opacity="0.45") + \
        rect(26, 196, 748, 900, "none", rx=40, stroke="#ffffff", sw=6, opacity="0.7")
    return meadow_bg(w, h, 12, 200, panel)


def bg3(w, h):
    defs = linear("meadow", MEADOW) + linear("wood", [(0, "#d29655"), (1, "#b97a45")]) + \
        radial("field", [(0, "#86d35a"), (1, "#66b843")], r=0.7)
    planks = "".join(path("M0 %d L800 %d" % (y, y), "none", stroke="#9c6634", sw=3, opacity="0.6")
                     for y in (70, 140, 210))
    rnd = Rand(5)
    knots = "".join(ellipse(rnd.uniform(30, 770), rnd.uniform(20, 260), rnd.uniform(8, 14), 4, "none",
                            stroke="#9c6634", sw=2.5, opacity="0.6") for _ in range(10))
    specks = "".join(circle(rnd.uniform(40, 760), rnd.uniform(290, 1010), rnd.uniform(2, 4), "#8fdc63", sw=0,
                            opacity="0.7") for _ in range(160))
    body = [
        rect(0, 0, w, h, "url(#meadow)", sw=0),
        rect(0, 0, w, 290, "url(#wood)", sw=0), planks, knots,
        rect(0, 286, w, 10, "#8b5a2b", sw=0),
        rect(40, 184, 720, 76, "#8b5a2b", rx=26, sw=0, opacity="0.55"),
        rect(20, 272, 760, 760, "#3f8f3a", rx=34, sw=0, opacity="0.5"),
        rect(28, 278, 744, 744, "url(#field)", rx=28, sw=0),
        specks,
        scatter(21, 40, 20, 1050, 780, 1270),
    ]
    return plain_svg(w, h, "".join(body), defs)


def start_background(w, h):
    defs = linear("sky", [(0, "#4fb3f2"), (1, "#bfe9ff")]) + linear("meadow", MEADOW) + \
        linear("shelf", [(0, "#c98a4b"), (1, "#a86f3a")])
    body = [
        rect(0, 0, w, h, "url(#sky)", sw=0),
        cloud(80, 120, 0.9), cloud(520, 80, 0.7), sun(700, 90),
        hills(860, "#a8e070", "#8ed35a"),
        rect(0, 930, w, 350, "url(#meadow)", sw=0),
        scatter(31, 30, 10, 950, 790, 1010),
        rect(40, 272, 720, 276, "#000000", rx=34, sw=0, opacity="0.15"),
        rect(36, 262, 728, 276, "#fff6df", rx=34, stroke=INK, sw=5),
        rect(70, 289, 232, 232, "#ffe7b3", rx=26, sw=0),  # behind the icon at (186, 875)
        rect(0, 1008, w, 232, "url(#shelf)", sw=0),
        rect(0, 1008, w, 232, "none", sw=5),
        rect(60, 1020, 680, 200, "#fff1d0", rx=18, stroke=INK, sw=4),
        path("M0 1240 L800 1240", "none", stroke="#8b5a2b", sw=8),
        scatter(32, 14, 10, 1248, 790, 1276),
    ]
    return plain_svg(w, h, "".join(body), defs)


def images():
    return {"bg1.png": bg1, "bg2.png": bg2, "bg3.png": bg3, "start_background.jpg": start_background}


# ---------------------------------------------------------------- sheet frames


def company_logo(metrics):
    """The maker's mark: a dandelion clock and the name Tuftwhistle Games."""
    import math
    seeds = []
    cx, cy = 260, 130
    for i in range(24):
        a = i * 2 * math.pi / 24
        x, y = cx + 78 * math.cos(a), cy + 78 * math.sin(a)
        seeds.append(path("M%.1f %.1f L%.1f %.1f" % (cx + 16 * math.cos(a), cy + 16 * math.sin(a), x, y), "none",
                          stroke="#8fb8b0", sw=3))
        for da in (-0.18, 0, 0.18):
            seeds.append(path("M%.1f %.1f L%.1f %.1f" % (x, y, x + 14 * math.cos(a + da), y + 14 * math.sin(a + da)),
                              "none", stroke="#ffb347", sw=2.5))
    flying = "".join(group(path("M0 0 L0 -18", "none", stroke="#8fb8b0", sw=2.5) +
                           path("M0 -18 L-7 -28 M0 -18 L0 -30 M0 -18 L7 -28", "none", stroke="#ffb347", sw=2.5),
                           "translate(%d,%d) rotate(%d)" % (x, y, r))
                     for x, y, r in ((380, 60, 30), (420, 110, 50), (450, 40, 20)))
    body = [
        path("M260 140 Q250 210 268 250", "none", stroke="#5aa838", sw=7),
        "".join(seeds), flying,
        circle(cx, cy, 18, "#2e7d6b", sw=0),
        text(260, 330, "Tuftwhistle", 72, "#2e7d6b"),
        text(260, 392, "G A M E S", 40, "#ffb347"),
    ]
    return svg(520, 420, "".join(body))


def bar(fill):
    w, h = 520, 44
    if fill:
        defs = linear("barfill", [(0, "#9be15d"), (1, "#4fae45")])
        return svg(w, h, rect(4, 6, w - 8, h - 12, "url(#barfill)", rx=16, sw=0) +
                   rect(14, 10, w - 28, 8, "#ffffff", rx=4, sw=0, opacity="0.45"), defs)
    return svg(w, h, rect(2, 4, w - 4, h - 8, "#e6e9ee", rx=18, stroke="#b9c0ca", sw=3))


def start_point(current):
    if current:
        return svg(30, 30, circle(15, 15, 12, "#ff9f1c", stroke="#ffffff", sw=4) +
                   circle(15, 15, 14, "none", stroke=INK, sw=1.5))
    return svg(30, 30, circle(15, 15, 8, "#b9c0ca", stroke="#ffffff", sw=2.5))


def featured_card():
    w, h = 720, 340
    body = (rect(8, 14, w - 16, h - 20, "#0f3d43", rx=36) + rect(8, 8, w - 16, h - 20, "#1f6f78", rx=36, sw=0) +
            rect(8, 8, w - 16, h - 20, "none", rx=36, stroke="#ffd23f", sw=8) +
            rect(8, 8, w - 16, h - 20, "none", rx=36, sw=3) +
            rect(30, 20, w - 60, 58, "#174f56", rx=24, sw=0) +
            rect(24, 84, 132, 132, "#ffffff", rx=24, stroke="#ffd23f", sw=5) +
            pieces.star(44, 40, 18) + pieces.star(w - 44, 40, 18))
    return ui.states("start_focusframe_800x1280", w, h, body)


def title(metrics):
    w, h = 660, 210
    defs = linear("title", [(0, "#ffe066"), (1, "#ff9f1c")])
    s = "Hop Home"
    size = min(132, (w - 60) / metrics.width(s, 1.0))
    ears = group(ellipse(0, 0, 13, 34, animals.FUR, sw=5) + ellipse(0, 4, 6, 22, animals.EAR_PINK, sw=0),
                 "translate(84,46) rotate(-18)") + \
        group(ellipse(0, 0, 13, 34, animals.FUR, sw=5) + ellipse(0, 4, 6, 22, animals.EAR_PINK, sw=0),
              "translate(116,42) rotate(14)")
    body = ears + text(w / 2.0, 118 + metrics.cap_height(size) / 2.0, s, size, "url(#title)", INK, 14) + \
        pieces.star(600, 54, 16) + pieces.star(40, 150, 12)
    return svg(w, h, body, defs)


def home_picture():
    w, h = 520, 400
    body = [
        ellipse(260, 380, 300, 96, "#7cc850", stroke="#4e9a30", sw=5),
        scatter(51, 16, 40, 320, 480, 380, tufts=True),
        group(_inner(pieces.tree()), "translate(0,92) scale(1.2)"),
        group(_inner(pieces.house()), "translate(150,52) scale(1.7)"),
        group(animals.rabbit_front(0, "happy", arms_up=True), "translate(372,170) scale(1.1)"),
        rect(440, 300, 10, 40, "#b97a45", rx=3, sw=3), rect(490, 296, 10, 44, "#b97a45", rx=3, sw=3),
        rect(430, 310, 84, 10, "#d29655", rx=4, sw=3),
    ]
    return svg(w, h, "".join(body))


def _inner(doc):
    """The drawing inside an SVG document made by svg(), without the wrapper."""
    start = doc.index("</defs>") + len("</defs>")
    end = doc.rindex("<rect x=\"0\" y=\"0\" width=\"1\"")
    return doc[start:end]


def shop_panel():
    w, h = 680, 820
    body = [
        rect(14, 22, w - 28, h - 30, "#000000", rx=44, sw=0, opacity="0.18"),
        rect(10, 10, w - 20, h - 30, "#c98a4b", rx=44),
        rect(30, 30, w - 60, h - 70, "#fff6df", rx=30, stroke="#8b5a2b", sw=5),
        rect(46, 46, w - 92, h - 102, "none", rx=22, stroke="#e8b77d", sw=3, stroke_dasharray="10 8"),
        rect(70, 210, w - 140, 400, "#fde9bd", rx=24, sw=0),
        circle(36, 36, 7, "#8b5a2b", sw=0), circle(w - 36, 36, 7, "#8b5a2b", sw=0),
        circle(36, h - 56, 7, "#8b5a2b", sw=0), circle(w - 36, h - 56, 7, "#8b5a2b", sw=0),
    ]
    return svg(w, h, "".join(body))


def frames(metrics):
    out = {
        "company.png": lambda: company_logo(metrics),
        "company_bar1.png": lambda: bar(False),
        "company_bar2.png": lambda: bar(True),
        "start_point-1.png": lambda: start_point(False),
        "start_point-2.png": lambda: start_point(True),
        "home.png": lambda: title(metrics),
        "home1.png": home_picture,
        "shop_bg.png": shop_panel,
    }
    w, h = 360, 112
    out.update(ui.states("start_play", w, h, ui.pill(w, h, ui.ORANGE, ui.ORANGE_DARK)))
    out.update(featured_card())
    return out

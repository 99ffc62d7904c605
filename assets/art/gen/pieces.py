"""Board pieces (house, trap, trees, roadblocks), radishes, the tutorial finger
and the animations of the rabbit's fates."""
import animals
from base import INK, Rand, circle, ellipse, group, path, rect, svg

GRASS_TUFT = "#5fae3a"
WOOD = "#b97a45"
WOOD_DARK = "#8b5a2b"
WOOD_LIGHT = "#e0b27a"
STEEL = "#9aa1ab"
STEEL_DARK = "#6f7783"


def tuft(x, y, s=1.0, colour=GRASS_TUFT):
    return path("M%s %s q%s %s %s %s q%s %s %s %s q%s %s %s %s" % (
        x, y, -2 * s, -10 * s, -6 * s, -13 * s, 5 * s, 1 * s, 8 * s, 8 * s,
        2 * s, -9 * s, 7 * s, -12 * s), colour, sw=2.5)


def shadow(cx, cy, rx, ry):
    return ellipse(cx, cy, rx, ry, "#000", sw=0, fill_opacity="0.18")


def house():
    body = [
        shadow(70, 150, 60, 8),
        rect(90, 30, 17, 34, "#b5653e"),
        rect(84, 24, 29, 10, "#9c5232", rx=3),
        rect(22, 80, 96, 70, "#ffe6b8", rx=6),
        rect(22, 132, 96, 18, "#f3cf94", rx=0, sw=0),
        path("M22 150 L118 150", "none", sw=4),
        path("M8 88 L70 24 L132 88 Q134 96 124 96 L16 96 Q6 96 8 88 Z", "#e2574c"),
        path("M28 80 L112 80 M44 64 L96 64 M58 48 L82 48", "none", stroke="#c0413a", sw=3),
        path("M56 150 L56 118 Q56 100 70 100 Q84 100 84 118 L84 150 Z", WOOD_DARK),
        circle(78, 128, 2.6, "#ffd23f", sw=1.5),
        circle(38, 116, 10, "#a6e0ff"), path("M38 106 L38 126 M28 116 L48 116", "none", sw=2.5),
        circle(102, 116, 10, "#a6e0ff"), path("M102 106 L102 126 M92 116 L112 116", "none", sw=2.5),
        path("M64 70 q6 -8 12 0 q-6 8 -6 10 q0 -2 -6 -10 Z", "#ffffff", sw=2.5),
        tuft(16, 150), tuft(112, 150, 0.9),
    ]
    return svg(140, 160, "".join(body))


def trap(closed=False):
    teeth = []
    for i in range(11):
        x = 22 + 7.6 * i
        if closed:
            teeth.append(path("M%s 50 l3.8 -9 l3.8 9 Z" % x, "#ffffff", sw=2))
        else:
            teeth.append(path("M%s 28 l3.8 9 l3.8 -9 Z" % x, "#ffffff", sw=2))
            teeth.append(path("M%s 72 l3.8 -9 l3.8 9 Z" % x, "#ffffff", sw=2))
    body = [
        shadow(60, 70, 54, 9),
        # A patch of dug-up earth under the steel: the trap stands out on grass.
        ellipse(60, 50, 56, 27, "#9b6b3a", sw=3),
        ellipse(60, 50, 44, 18, "#7a5028", sw=0),
        rect(8, 46, 104, 8, STEEL_DARK, rx=4, sw=3),
        ellipse(60, 50, 50, 24, "none", stroke=STEEL, sw=9),
        ellipse(60, 50, 50, 24, "none", stroke=INK, sw=2),
        ellipse(60, 50, 41, 16, "none", stroke=INK, sw=2),
        ellipse(60, 50, 15, 7, "#e0b63c", sw=3),
        "".join(teeth),
        circle(8, 50, 6, STEEL, sw=3), circle(112, 50, 6, STEEL, sw=3),
    ]
    return svg(120, 80, "".join(body))


def tree():
    blobs = [(70, 58, 42), (38, 82, 30), (102, 82, 30), (70, 94, 36), (50, 48, 24), (92, 50, 24)]
    outline = "".join(circle(x, y, r, "#3f8f3a", sw=8) for x, y, r in blobs)
    fill = "".join(circle(x, y, r, "#4fae45", sw=0) for x, y, r in blobs)
    light = "".join(circle(x - r * 0.25, y - r * 0.3, r * 0.55, "#73cc5c", sw=0, opacity="0.7")
                    for x, y, r in blobs[:1] + blobs[4:])
    rnd = Rand(7)
    dots = "".join(circle(rnd.uniform(30, 110), rnd.uniform(40, 110), 3.5, "#ff6b6b", sw=1.5) for _ in range(4))
    body = [
        shadow(70, 150, 50, 9),
        path("M58 152 L62 104 L78 104 L82 152 Q70 156 58 152 Z", WOOD_DARK),
        path("M66 124 L70 116", "none", stroke="#6e4420", sw=2.5),
        outline, fill, light, dots,
        path("M44 96 Q52 104 60 98 M84 70 Q92 76 98 70", "none", stroke="#3f8f3a", sw=3),
    ]
    return svg(140, 160, "".join(body))


def stone1():
    body = [
        shadow(60, 88, 50, 9),
        path("M14 84 Q6 60 22 42 Q34 22 58 22 Q86 20 100 40 Q114 58 106 84 Z", "#a7adb6"),
        path("M30 44 Q40 32 56 32", "none", stroke="#d3d7dd", sw=5),
        path("M70 56 L80 66 L76 78", "none", stroke="#7d838d", sw=3),
        path("M14 84 Q40 92 106 84", "none", sw=4),
        ellipse(38, 78, 14, 5, "#7fbf4a", sw=2.5),
        tuft(100, 88, 0.8),
    ]
    return svg(120, 100, "".join(body))


def stone2():
    body = [
        shadow(60, 90, 50, 8),
        path("M10 86 Q4 66 20 56 Q40 46 66 50 Q98 50 108 66 Q114 80 108 88 Z", "#8f99a6"),
        path("M34 56 Q26 34 44 22 Q60 14 76 24 Q90 36 82 54 Z", "#b0b8c3"),
        path("M44 28 Q54 22 64 26", "none", stroke="#dde2e8", sw=4),
        path("M24 66 Q36 60 50 62", "none", stroke="#b3bcc8", sw=4),
        path("M86 70 L94 78", "none", stroke="#6b7481", sw=3),
        tuft(14, 90, 0.8), tuft(96, 90),
    ]
    return svg(120, 100, "".join(body))


def treestump():
    body = [
        shadow(60, 100, 52, 8),
        path("M12 98 Q22 90 24 78 L26 40 L94 40 L96 78 Q98 90 108 98 Q84 102 60 100 Q36 102 12 98 Z", WOOD),
        path("M44 60 L44 92 M70 56 L72 94", "none", stroke=WOOD_DARK, sw=3),
        ellipse(60, 40, 34, 13, WOOD_LIGHT),
        ellipse(60, 40, 22, 8, "none", stroke="#c48f55", sw=2.5),
        ellipse(60, 40, 10, 3.5, "none", stroke="#c48f55", sw=2.5),
        path("M88 70 q10 -12 16 0 Z", "#e2574c", sw=2.5), rect(94, 70, 5, 10, "#fff3dc", sw=2),
        circle(93, 64, 1.8, "#fff", sw=0), circle(100, 66, 1.6, "#fff", sw=0),
    ]
    return svg(120, 110, "".join(body))


def signs():
    body = [
        shadow(55, 122, 34, 7),
        rect(49, 40, 12, 84, WOOD_DARK, rx=3),
        path("M55 6 L98 42 L55 78 L12 42 Z", "#ffcc33"),
        path("M55 16 L88 42 L55 68 L22 42 Z", "none", stroke=INK, sw=2.5),
        rect(51.5, 26, 7, 22, INK, rx=3.5, sw=0),
        circle(55, 57, 4.2, INK, sw=0),
        tuft(40, 124, 0.8), tuft(66, 124, 0.8),
    ]
    return svg(110, 130, "".join(body))


def board():
    stripes = []
    for i in range(6):
        x = 14 + i * 18
        stripes.append(path("M%s 34 L%s 34 L%s 58 L%s 58 Z" % (x, x + 9, x + 1, x - 8), "#e2574c", sw=0))
    body = [
        shadow(65, 92, 56, 7),
        rect(18, 30, 12, 62, WOOD_DARK, rx=3), rect(100, 30, 12, 62, WOOD_DARK, rx=3),
        path("M8 60 L24 92 M122 60 L106 92", "none", stroke=WOOD_DARK, sw=6),
        rect(6, 34, 118, 24, "#ffffff", rx=5, sw=0),
        group("".join(stripes), clip_path="url(#plank)"),
        rect(6, 34, 118, 24, "none", rx=5),
        rect(12, 64, 106, 10, WOOD, rx=4, sw=3),
        circle(24, 24, 6, "#ff9f1c", sw=3), circle(106, 24, 6, "#ff9f1c", sw=3),
    ]
    defs = '<clipPath id="plank"><rect x="6" y="34" width="118" height="24" rx="5"/></clipPath>'
    return svg(130, 100, "".join(body), defs)


def radish(earned, scale=1.0, dashed=False):
    """A radish 46 x 56 at scale 1; a missed one is a grey ghost of it."""
    body_fill, leaf, leaf2 = ("#e8385f", "#4fae45", "#3f8f3a") if earned else ("#d9d2ca", "#c2bbb3", "#b0a9a1")
    stroke = INK if earned else "#9a928a"
    extra = {"stroke_dasharray": "5 4"} if dashed else {}
    parts = [
        group(ellipse(16, 12, 5, 11, leaf, stroke=stroke, sw=2.5), "rotate(-30 16 12)"),
        group(ellipse(30, 12, 5, 11, leaf, stroke=stroke, sw=2.5), "rotate(30 30 12)"),
        ellipse(23, 9, 5, 10, leaf2, stroke=stroke, sw=2.5),
        path("M23 19 Q42 21 39 37 Q36 49 23 55 Q10 49 7 37 Q4 21 23 19 Z", body_fill, stroke=stroke, sw=3, **extra),
    ]
    if earned:
        parts.append(path("M13 30 Q14 24 20 23", "none", stroke="#ff9fb2", sw=3.5))
        parts.append(path("M28 44 l3 -2 M25 48 l3 -1.5", "none", stroke="#b02346", sw=2))
    return group("".join(parts), "scale(%s)" % scale if scale != 1.0 else None)


def ring():
    """The mark under the rabbit the keys move: a bright ring on the grass
    round the rabbit's feet, 140 x 140 like a cell."""
    return svg(140, 140, ellipse(70, 98, 58, 26, "none", stroke="#3a2a10", sw=11) +
               ellipse(70, 98, 58, 26, "none", stroke="#ffd23f", sw=6))


def finger(pressed, menu=False):
    """A hand pointing up; pressed, it pushes in and rings. The menu's hand is
    smaller and higher in its frame (see below)."""
    body = [
        rect(26, 104, 48, 24, "#4f8fe0", rx=6),
        rect(24, 98, 52, 10, "#3c74bd", rx=4, sw=3),
        rect(24, 56, 52, 48, "#ffd9b8", rx=18),
        ellipse(22, 78, 9, 14, "#ffd9b8"),
        rect(40, 8 + (6 if pressed else 0), 20, 62 - (6 if pressed else 0), "#ffd9b8", rx=10),
        path("M50 %s q4 0 4 4" % (14 + (6 if pressed else 0)), "none", stroke="#e9b48f", sw=2.5),
        path("M40 70 Q50 74 60 70 M60 66 L60 90 M68 66 Q72 78 68 90", "none", stroke="#d99a72", sw=2.5),
    ]
    if pressed:
        body.append(circle(50, 12, 11, "none", stroke="#ffffff", sw=4, opacity="0.9"))
        body.append(circle(50, 12, 18, "none", stroke="#ffffff", sw=3, opacity="0.6"))
    if menu:
        # The menu places the frame's centre at (400, 525), by the lower edge
        # of "Easy": the fingertip, 100 units above it and 82 to the left,
        # touches the button between its icon (which ends at x 276) and its
        # word (which starts at x 356 or further right in every language); the
        # hand stays on the button, clear of "Normal".
        return svg(230, 240, group("".join(body), "translate(-9.5,13.2) scale(0.85)"))
    # The fingertip sits at the frame's centre, where the sprite is placed: the
    # hand hangs below the rabbit it points at, hiding nothing.
    return svg(100, 240, group("".join(body), "translate(0,112)"))


def rabbit_home(k):
    body = animals.shadow() + animals.rabbit_front(0, "happy", arms_up=True)
    if k == 2:
        body = animals.shadow() + group(animals.rabbit_front(1, "happy", arms_up=True), "translate(0,-2)")
        body += path("M104 20 q6 -8 12 0 q-6 8 -6 10 q0 -2 -6 -10 Z", "#ff6b8a", sw=2.5)
    return svg(130, 140, body)


def stars(cx, cy, r, phase, n=3, size=6):
    out = []
    for i in range(n):
        a = (phase * 30 + i * 360 / n) * 3.14159 / 180
        import math
        x, y = cx + r * math.cos(a), cy + r * 0.35 * math.sin(a)
        out.append(star(x, y, size))
    return "".join(out)


def star(x, y, s, fill="#ffd23f"):
    import math
    pts = []
    for i in range(10):
        rr = s if i % 2 == 0 else s * 0.45
        a = math.pi / 2 + i * math.pi / 5
        pts.append("%.2f %.2f" % (x + rr * math.cos(a), y - rr * math.sin(a)))
    return path("M" + " L".join(pts) + " Z", fill, sw=1.8)


def trap_front_jaw(cx, cy, rx, ry, sw=9):
    """The near half of a closed trap, drawn over whatever sits in it."""
    teeth = []
    n = int(rx / 4.5)
    for i in range(n):
        x = cx - rx + 6 + i * (2 * rx - 12) / max(1, n - 1)
        teeth.append(path("M%.1f %.1f l3.5 -8 l3.5 8 Z" % (x - 3.5, cy + 2), "#ffffff", sw=1.8))
    return "".join(teeth) + path("M%s %s Q%s %s %s %s" % (cx - rx, cy, cx, cy + ry * 2, cx + rx, cy),
                                 "none", stroke=STEEL, sw=sw) + \
        path("M%s %s Q%s %s %s %s" % (cx - rx, cy, cx, cy + ry * 2, cx + rx, cy), "none", sw=2)


def trap_back_jaw(cx, cy, rx, ry, sw=9):
    return path("M%s %s Q%s %s %s %s" % (cx - rx, cy, cx, cy - ry * 2, cx + rx, cy), "none", stroke=STEEL, sw=sw) + \
        path("M%s %s Q%s %s %s %s" % (cx - rx, cy, cx, cy - ry * 2, cx + rx, cy), "none", sw=2)


def trap_h(k):
    sink = [0, 10, 20, 28][k - 1]
    expr = ["scared", "scared", "sad", "dizzy"][k - 1]
    rabbit = group(animals.rabbit_front(0, expr), "translate(0,%d)" % sink)
    clip = '<clipPath id="above"><rect x="0" y="0" width="130" height="122"/></clipPath>'
    body = [
        trap_back_jaw(65, 118, 52, 9),
        group(rabbit, clip_path="url(#above)"),
        trap_front_jaw(65, 118, 52, 9),
    ]
    if k >= 3:
        body.append(stars(65, 20 + sink, 30, k, 3, 7))
    if k <= 2:
        body.append(path("M108 10 L104 34", "none", stroke="#e2574c", sw=5) + circle(102.5, 42, 3, "#e2574c", sw=0))
    return svg(130, 140, "".join(body), clip)


def beat(k):
    rnd = Rand(100 + k)
    puffs = []
    for i in range(9):
        import math
        a = i * 2 * math.pi / 9 + k * 0.5
        x = 80 + 42 * math.cos(a) + rnd.uniform(-6, 6)
        y = 84 + 34 * math.sin(a) + rnd.uniform(-6, 6)
        puffs.append((x, y, rnd.uniform(20, 28)))
    puffs.append((80, 84, 40))
    outline = "".join(circle(x, y, r, INK, sw=8) for x, y, r in puffs)
    fill = "".join(circle(x, y, r, "#f3ead8", sw=0) for x, y, r in puffs)
    shade = "".join(circle(x + 4, y + 5, r * 0.6, "#e2d5bb", sw=0) for x, y, r in puffs[:4])
    extras = []
    if k % 2 == 1:
        extras.append(group(ellipse(0, 0, 8, 20, animals.FUR, sw=3) + ellipse(0, 2, 4, 13, animals.EAR_PINK, sw=0),
                            "translate(40,30) rotate(-30)"))
        extras.append(path("M120 120 Q146 118 150 96 Q138 104 128 104 Z", animals.WOLF, sw=3))
    else:
        extras.append(path("M34 118 L20 138 L40 130 Z", animals.WOLF, sw=3))
        extras.append(group(ellipse(0, 0, 8, 20, animals.FUR, sw=3) + ellipse(0, 2, 4, 13, animals.EAR_PINK, sw=0),
                            "translate(122,34) rotate(35)"))
    extras.append(star(30 + 8 * k, 130 - 4 * k, 9))
    extras.append(star(128 - 6 * k, 40 + 10 * k, 8))
    extras.append(path("M14 70 L2 66 M16 90 L2 94 M146 70 L158 64 M146 92 L158 98", "none", sw=3.5))
    return svg(160, 160, outline + fill + shade + "".join(extras))


def footprints(k):
    prints = []
    for i in range(k):
        t = i / 5.0
        x = 24 + 172 * t
        y = 66 - 40 * t + (8 if i % 2 else -8)
        last = i == k - 1
        op = "0.95" if last else "%.2f" % (0.45 + 0.08 * i)
        p = ellipse(0, 4, 7, 9, WOOD_DARK, sw=0) + circle(-7, -8, 3.2, WOOD_DARK, sw=0) + \
            circle(0, -11, 3.2, WOOD_DARK, sw=0) + circle(7, -8, 3.2, WOOD_DARK, sw=0)
        prints.append(group(p, "translate(%.1f,%.1f) rotate(70)" % (x, y), opacity=op))
    return svg(220, 90, "".join(prints))


def rabbit_wolf(k):
    shake = [0, 3, 0, -3][k - 1]
    wolf = group(animals.wolf_front(0, expr="grin"), "translate(40,-12) scale(2.1)")
    rabbit = group(animals.rabbit_front(0, "scared"), "translate(%d,118) scale(1.25)" % (150 + shake))
    paws = ellipse(150 + shake + 36, 210, 20, 14, animals.WOLF) + ellipse(150 + shake + 128, 210, 20, 14, animals.WOLF)
    body = [ellipse(180, 286, 150, 14, "#000", sw=0, fill_opacity="0.16"), wolf, rabbit, paws]
    if k in (2, 3):
        body.append(path("M318 40 L310 80", "none", stroke="#e2574c", sw=7) + circle(307.5, 94, 4.5, "#e2574c", sw=0))
    body.append(path("M%d 150 q-4 8 0 12 q4 -4 0 -12 Z" % (158 + shake), "#7fd0ff", sw=2))
    return svg(360, 300, "".join(body))


def trap_rabbit(k):
    bob = [0, 2, 4, 2][k - 1]
    rabbit = group(animals.rabbit_front(0, "sad"), "translate(76,%d) scale(1.6)" % (44 + bob))
    tears = path("M%d %d q-5 10 0 15 q5 -5 0 -15 Z" % (150, 150 + 6 * k), "#7fd0ff", sw=2)
    body = [
        ellipse(180, 272, 140, 16, "#000", sw=0, fill_opacity="0.16"),
        rect(40, 238, 280, 14, STEEL_DARK, rx=7, sw=3),
        trap_back_jaw(180, 236, 120, 22, 14),
        group(rabbit, clip_path="url(#intrap)"),
        trap_front_jaw(180, 236, 120, 22, 14),
        circle(40, 244, 12, STEEL, sw=3), circle(320, 244, 12, STEEL, sw=3),
        tears,
        stars(180, 62 + bob, 80, k, 3, 12),
    ]
    clip = '<clipPath id="intrap"><rect x="0" y="0" width="360" height="240"/></clipPath>'
    return svg(360, 300, "".join(body), clip)


def rab(k):
    jump = [0, 22, 34, 14][k - 1]
    rnd = Rand(40 + k)
    confetti = []
    colours = ["#ff6b6b", "#ffd23f", "#4fc3f7", "#7ed957", "#c77dff"]
    for i in range(18):
        x, y = rnd.uniform(10, 350), rnd.uniform(10, 230)
        c = colours[i % 5]
        confetti.append(rect(x, y, 12, 6, c, rx=2, sw=1.5,
                             transform="rotate(%d %.1f %.1f)" % (int(rnd.uniform(0, 180)), x, y)))
    sh = 1.0 - jump / 80.0
    body = [
        ellipse(180, 340, 80 * sh, 12 * sh, "#000", sw=0, fill_opacity="0.18"),
        "".join(confetti),
        group(animals.rabbit_front(k - 1, "happy", arms_up=jump > 0), "translate(50,%d) scale(2)" % (60 - jump)),
    ]
    return svg(360, 360, "".join(body))


def frames(metrics):
    out = {
        "house.png": house,
        "trap.png": trap,
        "tree1.png": tree,
        "stone1.png": stone1,
        "stone2.png": stone2,
        "treestump.png": treestump,
        "signs.png": signs,
        "board.png": board,
        "finger.png": lambda: finger(False),
        "ring.png": ring,
        "finger-1.png": lambda: finger(False, menu=True),
        "finger-2.png": lambda: finger(True, menu=True),
        "radish1.png": lambda: svg(46, 56, radish(True)),
        "radish2.png": lambda: svg(46, 56, radish(False)),
        # The result panel's radishes stand 125 apart: at 106 tall they no
        # longer touch.
        "radish_tt1.png": lambda: svg(92, 112, group(radish(True, 1.9), "translate(2.3,3)")),
        "radish_tt2.png": lambda: svg(92, 112, group(radish(False, 1.9, dashed=True), "translate(2.3,3)")),
    }
    for k in (1, 2):
        out["rabbit_home-%d.png" % k] = lambda k=k: rabbit_home(k)
    for k in range(1, 5):
        out["trapH-%d.png" % k] = lambda k=k: trap_h(k)
        out["beat-%d.png" % k] = lambda k=k: beat(k)
        out["rabbit_wolf-%d.png" % k] = lambda k=k: rabbit_wolf(k)
        out["trap_rabbit-%d.png" % k] = lambda k=k: trap_rabbit(k)
        out["rab-%d.png" % k] = lambda k=k: rab(k)
    for k in range(1, 7):
        out["foot-%d.png" % k] = lambda k=k: footprints(k)
    return out

"""Buttons (normal, pressed and disabled frames from one drawing), switches and
the icons on them."""
import math

from base import INK, circle, ellipse, group, path, rect, svg

PRESS_FILTER = ('<filter id="press" x="-5%" y="-5%" width="110%" height="110%">'
                '<feColorMatrix type="matrix" values="0.8 0 0 0 0 0 0.8 0 0 0 0 0 0.8 0 0 0 0 0 1 0"/></filter>')
GREY_FILTER = ('<filter id="grey" x="-5%" y="-5%" width="110%" height="110%">'
               '<feColorMatrix type="saturate" values="0.08"/></filter>')

GREEN, GREEN_DARK = "#5cc45a", "#3a8f3c"
ORANGE, ORANGE_DARK = "#ffa53a", "#d9771a"
BLUE, BLUE_DARK = "#4fb3f2", "#2f82c2"
RED, RED_DARK = "#ff6b5e", "#c9443a"
WOOD, WOOD_DARK, WOOD_LIGHT = "#c98a4b", "#8b5a2b", "#e8b77d"
CREAM = "#fff6df"


def states(base, w, h, body, defs=""):
    """Frames base1 (normal), base2 (pressed: darker, pushed in) and base3
    (disabled: grey, faded) of one button drawing."""
    cx, cy = w / 2.0, h / 2.0
    pressed = group(group(body, filter="url(#press)"),
                    "translate(%s,%s) scale(0.95) translate(%s,%s)" % (cx, cy + 2, -cx, -cy))
    disabled = group(group(body, filter="url(#grey)"), opacity="0.6")
    d = defs + PRESS_FILTER + GREY_FILTER
    return {
        base + "1.png": lambda: svg(w, h, body, d),
        base + "2.png": lambda: svg(w, h, pressed, d),
        base + "3.png": lambda: svg(w, h, disabled, d),
    }


def round_base(w, colour, dark):
    r = w / 2.0 - 5
    c = w / 2.0
    return (circle(c, c + 3, r, dark) + circle(c, c - 1, r - 1, colour, sw=0) +
            circle(c, c + 3, r, "none") +
            path("M%s %s A%s %s 0 0 1 %s %s" % (c - r * 0.62, c - r * 0.35, r * 0.7, r * 0.7, c + r * 0.62,
                                                c - r * 0.35), "none", stroke="#ffffff", sw=5, opacity="0.45"))


def pill(w, h, colour, dark):
    r = (h - 12) / 2.0
    return (rect(5, 8, w - 10, h - 12, dark, rx=r) + rect(5, 4, w - 10, h - 12, colour, rx=r, sw=0) +
            rect(5, 8, w - 10, h - 12, "none", rx=r) +
            rect(20, 12, w - 40, (h - 12) * 0.28, "#ffffff", rx=(h - 12) * 0.14, sw=0, opacity="0.35"))


def wood_sign(w, h, point=None):
    """A wooden plank; point "left" makes it an arrow-shaped signboard."""
    if point == "left":
        d = "M6 %s L%s 6 L%s 6 Q%s 6 %s 14 L%s %s Q%s %s %s %s L%s %s Z" % (
            h / 2.0, h * 0.45, w - 14, w - 6, w - 6, w - 6, h - 14, w - 6, h - 6, w - 14, h - 6, h * 0.45, h - 6)
    else:
        d = "M14 6 L%s 6 Q%s 6 %s 14 L%s %s Q%s %s %s %s L14 %s Q6 %s 6 %s L6 14 Q6 6 14 6 Z" % (
            w - 14, w - 6, w - 6, w - 6, h - 14, w - 6, h - 6, w - 14, h - 6, h - 6, h - 6, h - 14)
    grain = path("M%s %s Q%s %s %s %s M%s %s Q%s %s %s %s" % (
        w * 0.3, h * 0.36, w * 0.5, h * 0.3, w * 0.72, h * 0.38,
        w * 0.22, h * 0.7, w * 0.45, h * 0.76, w * 0.66, h * 0.68), "none", stroke=WOOD_DARK, sw=2.5, opacity="0.5")
    return (group(path(d, WOOD_DARK), "translate(0,4)") + path(d, WOOD) + grain +
            circle(w - 22, 20, 4, WOOD_DARK, sw=0) + circle(w - 22, h - 22, 4, WOOD_DARK, sw=0))


# ---------------------------------------------------------------- icons (centred on 0,0, about 60 wide)


def icon_gear():
    teeth = []
    for i in range(8):
        a = i * 45
        teeth.append(rect(-7, -31, 14, 14, "#ffffff", rx=3, sw=3, transform="rotate(%d)" % a))
    return "".join(teeth) + circle(0, 0, 21, "#ffffff", sw=3) + circle(0, 0, 8, ORANGE, sw=3)


def icon_trophy():
    return (path("M-20 -24 L20 -24 L18 -4 Q14 10 0 12 Q-14 10 -18 -4 Z", "#ffd23f", sw=3.5) +
            path("M-19 -18 Q-32 -18 -30 -6 Q-28 4 -16 4 M19 -18 Q32 -18 30 -6 Q28 4 16 4", "none", sw=3.5) +
            rect(-5, 12, 10, 10, "#ffd23f", sw=3) + rect(-15, 22, 30, 8, "#d99a2b", rx=2, sw=3) +
            path("M-8 -16 L-8 -4", "none", stroke="#ffffff", sw=4))


def icon_note():
    return (path("M-6 14 L-6 -24 L22 -30 L22 8", "none", sw=6, stroke="#ffffff") +
            path("M-6 14 L-6 -24 L22 -30 L22 8", "none", sw=2) +
            ellipse(-14, 16, 10, 8, "#ffffff", sw=3) + ellipse(14, 10, 10, 8, "#ffffff", sw=3))


def icon_speaker():
    return (path("M-26 -10 L-14 -10 L2 -24 L2 24 L-14 10 L-26 10 Z", "#ffffff", sw=3.5) +
            path("M12 -12 Q20 0 12 12 M18 -22 Q32 0 18 22", "none", stroke="#ffffff", sw=5) +
            path("M12 -12 Q20 0 12 12 M18 -22 Q32 0 18 22", "none", sw=1.5))


def icon_slash():
    return path("M-28 -28 L28 28", "none", stroke=RED, sw=9) + path("M-28 -28 L28 28", "none", sw=2)


def arc_arrow(r, start, end):
    """A circular arrow of radius r from angle start to angle end (degrees, y
    down: increasing angles turn clockwise on screen), head at the end."""
    a0, a1 = math.radians(start), math.radians(end)
    p0 = (r * math.cos(a0), r * math.sin(a0))
    p1 = (r * math.cos(a1), r * math.sin(a1))
    sign = 1 if end > start else -1
    t = (-math.sin(a1) * sign, math.cos(a1) * sign)
    n = (-t[1], t[0])
    large = 1 if abs(end - start) > 180 else 0
    sweep = 1 if sign > 0 else 0
    arc = "M%.2f %.2f A%s %s 0 %d %d %.2f %.2f" % (p0[0], p0[1], r, r, large, sweep, p1[0], p1[1])
    tip = (p1[0] + t[0] * 14, p1[1] + t[1] * 14)
    head = "M%.2f %.2f L%.2f %.2f L%.2f %.2f Z" % (tip[0], tip[1], p1[0] + n[0] * 13 - t[0] * 2,
                                                  p1[1] + n[1] * 13 - t[1] * 2, p1[0] - n[0] * 13 - t[0] * 2,
                                                  p1[1] - n[1] * 13 - t[1] * 2)
    return (path(arc, "none", sw=13) + path(arc, "none", stroke="#ffffff", sw=8) + path(head, "#ffffff", sw=3.5))


def icon_undo():
    return group(arc_arrow(21, 120, -150), "translate(2,2)")


def icon_replay():
    return group(arc_arrow(21, 150, 395), "translate(-2,2)")


def icon_restart():
    """Back to the start: a nearly closed circle ending in an arrow head,
    round a flag planted at the starting cell."""
    flag = (path("M-6 12 L-6 -14", "none", sw=4) +
            path("M-6 -14 L10 -8 L-6 -2 Z", "#ffd23f", sw=2.5))
    return group(arc_arrow(23, -80, 215), "translate(0,2)") + flag


def icon_bulb():
    """A light bulb: the hint."""
    return (path("M-16 -6 A18 18 0 1 1 16 -6 Q12 4 8 10 L-8 10 Q-12 4 -16 -6 Z", "#ffe066", sw=3.5) +
            rect(-9, 12, 18, 6, "#ffffff", rx=2, sw=3) + rect(-7, 19, 14, 6, "#ffffff", rx=2, sw=3) +
            path("M-6 -10 Q-8 -20 2 -22", "none", stroke="#ffffff", sw=4))


def icon_play():
    return path("M-14 -24 L24 0 L-14 24 Z", "#ffffff", sw=4)


def icon_grid():
    out = []
    for r in range(3):
        for c in range(3):
            out.append(rect(-26 + 18 * c, -26 + 18 * r, 15, 15, "#ffffff", rx=3, sw=2.5))
    return "".join(out)


def icon_house():
    return (path("M-28 0 L0 -26 L28 0", "none", stroke="#ffffff", sw=8) + path("M-28 0 L0 -26 L28 0", "none", sw=2) +
            path("M-18 -4 L-18 24 L18 24 L18 -4", "#ffffff", sw=3.5) + rect(-6, 8, 12, 16, GREEN_DARK, rx=3, sw=2.5))


def icon_arrow(direction):
    d = "M-30 0 L2 -28 L2 -12 L28 -12 L28 12 L2 12 L2 28 Z"
    body = path(d, "#ffffff", sw=4)
    return body if direction == "left" else group(body, "scale(-1,1)")


def icon_lock():
    return (path("M-14 -4 L-14 -16 A14 14 0 0 1 14 -16 L14 -4", "none", stroke="#7b8290", sw=7) +
            path("M-14 -4 L-14 -16 A14 14 0 0 1 14 -16 L14 -4", "none", sw=2) +
            rect(-22, -6, 44, 34, "#ffcc33", rx=6, sw=3.5) + circle(0, 8, 5, INK, sw=0) + rect(-2, 10, 4, 9, INK, sw=0))


def at(icon, x, y, s=1.0):
    return group(icon, "translate(%s,%s) scale(%s)" % (x, y, s))


# ---------------------------------------------------------------- the buttons


def round_button(base, w, colour, dark, icon, scale=1.0):
    return states(base, w, w + 4, round_base(w, colour, dark) + at(icon, w / 2.0, w / 2.0 - 1, scale))


def level_box(base, locked):
    w, h = 160, 170
    if locked:
        face = (rect(8, 12, w - 16, h - 18, "#8d949e", rx=22) + rect(8, 8, w - 16, h - 18, "#b7bec8", rx=22, sw=0) +
                rect(8, 12, w - 16, h - 18, "none", rx=22) +
                rect(24, 24, w - 48, h - 52, "#9aa2ad", rx=14, sw=3) + at(icon_lock(), w / 2.0, h / 2.0 - 4, 1.3))
    else:
        face = (rect(8, 12, w - 16, h - 18, WOOD_DARK, rx=22) + rect(8, 8, w - 16, h - 18, WOOD, rx=22, sw=0) +
                rect(8, 12, w - 16, h - 18, "none", rx=22) +
                rect(22, 22, w - 44, h - 50, CREAM, rx=14, sw=3) +
                path("M30 30 Q80 22 130 30", "none", stroke="#ffffff", sw=4, opacity="0.8") +
                circle(22, 24, 3.5, WOOD_DARK, sw=0) + circle(w - 22, 24, 3.5, WOOD_DARK, sw=0))
    frames = states(base, w, h, face)
    if locked:
        # The picker shows a locked level as a disabled button: its stone is
        # grey already, and solid, so the scene behind does not show through.
        frames[base + "3.png"] = lambda: svg(w, h, face)
    return frames


def page_arrow(base, direction):
    w, h = 150, 104
    return states(base, w, h, pill(w, h, GREEN, GREEN_DARK) + at(icon_arrow(direction), w / 2.0, h / 2.0 - 2, 1.2))


def switch_frames(base, icon, w=110):
    on = round_base(w, BLUE, BLUE_DARK) + at(icon, w / 2.0, w / 2.0 - 1, 0.95)
    off = group(round_base(w, "#a9b1bc", "#7b8390") + at(icon, w / 2.0, w / 2.0 - 1, 0.95)) + \
        at(icon_slash(), w / 2.0, w / 2.0 - 1, 0.95)
    return {base + "1.png": lambda: svg(w, w + 4, on), base + "2.png": lambda: svg(w, w + 4, off)}


def frames(metrics):
    out = {}
    out.update(round_button("setting", 120, ORANGE, ORANGE_DARK, icon_gear(), 1.05))
    out.update(round_button("rank", 120, ORANGE, ORANGE_DARK, icon_trophy(), 1.15))
    out.update(round_button("undo", 110, BLUE, BLUE_DARK, icon_undo(), 1.0))
    out.update(round_button("restart", 110, BLUE, BLUE_DARK, icon_restart(), 1.0))
    out.update(round_button("hint", 110, ORANGE, ORANGE_DARK, icon_bulb(), 1.05))
    out.update(round_button("exit", 130, ORANGE, ORANGE_DARK, icon_grid(), 1.1))
    out.update(round_button("next", 130, GREEN, GREEN_DARK, icon_play(), 1.15))
    out.update(round_button("replay_again", 130, BLUE, BLUE_DARK, icon_replay(), 1.1))
    out.update(round_button("homepage", 130, GREEN, GREEN_DARK, icon_house(), 1.1))
    out.update(switch_frames("music", icon_note()))
    out.update(switch_frames("volume", icon_speaker()))
    out.update(level_box("box1", False))
    out.update(level_box("box2", True))
    out.update(page_arrow("left_2", "left"))
    out.update(page_arrow("right", "right"))
    lw, lh = 132, 100
    out.update(states("left_wood", lw, lh, wood_sign(lw, lh, "left") +
                      at(icon_arrow("left"), lw / 2.0 + 8, lh / 2.0, 0.8)))
    return out


"""The rabbit and the wolf: bodies in four directions, walking phases, faces.
Frames are 130 x 140 board units (a cell is 140), feet on the ground near the
bottom edge, so an animal stands in the middle of its cell."""
from base import INK, circle, ellipse, group, mirror, path, rect, svg

W, H = 130, 140

FUR = "#f7f4ef"
FUR_SHADE = "#e3ddd4"
EAR_PINK = "#ffa3b5"
CHEEK = "#ffb3c1"
NOSE = "#ff7f98"

WOLF = "#7e8999"
WOLF_DARK = "#5b6575"
WOLF_LIGHT = "#d9dee6"
WOLF_EYE = "#ffd23f"

# Per walking phase: body lift and foot lifts (left, right) in board units.
BOB = [0, 3, 0, 3]
LIFT = [(0, 0), (6, 0), (0, 0), (0, 6)]
HOP = [0, 4, 7, 3]


def shadow(cx=65, cy=131, rx=34, ry=7):
    return ellipse(cx, cy, rx, ry, "#000", sw=0, fill_opacity="0.18")


def rabbit_face(expr):
    """Eyes, nose, mouth and cheeks of the front-facing rabbit (head at 65, 62)."""
    out = []
    if expr == "happy":
        out.append(path("M49 61 Q55 53 61 61", "none", sw=3.5))
        out.append(path("M69 61 Q75 53 81 61", "none", sw=3.5))
    elif expr == "dizzy":
        for cx in (55, 75):
            out.append(path("M%d 56 L%d 64 M%d 56 L%d 64" % (cx - 4, cx + 4, cx + 4, cx - 4), "none", sw=3))
    elif expr == "scared":
        for cx in (55, 75):
            out.append(circle(cx, 59, 6.5, "#fff", sw=2.5))
            out.append(circle(cx, 60, 2.4, INK, sw=0))
    else:
        for cx in (55, 75):
            out.append(ellipse(cx, 60, 4.6, 5.6, INK, sw=0))
            out.append(circle(cx + 1.6, 57.6, 1.7, "#fff", sw=0))
    if expr == "sad":
        out.append(path("M48 52 L59 55 M82 52 L71 55", "none", sw=2.5))
    out.append(ellipse(47, 70, 5.5, 3.2, CHEEK, sw=0, opacity="0.8"))
    out.append(ellipse(83, 70, 5.5, 3.2, CHEEK, sw=0, opacity="0.8"))
    out.append(ellipse(65, 68.5, 4.2, 3.2, NOSE, sw=2))
    if expr in ("scared", "dizzy"):
        out.append(ellipse(65, 78, 4.5, 5, "#7a2633", sw=2.5))
    elif expr == "sad":
        out.append(path("M59 79 Q65 74 71 79", "none", sw=2.5))
    else:
        out.append(path("M60 73 Q65 78 65 72 Q65 78 70 73", "none", sw=2.5))
    if expr == "sad":
        out.append(path("M51 66 Q47 74 51 77 Q55 74 51 66 Z", "#7fd0ff", sw=1.5))
    return "".join(out)


def rabbit_front(phase=0, expr="normal", back=False, arms_up=False):
    """The rabbit facing down (towards the player), or up (back=True)."""
    lift_l, lift_r = LIFT[phase % 4]
    bob = BOB[phase % 4]
    ears_inner = FUR_SHADE if back else EAR_PINK
    parts = [
        ellipse(47, 124 - lift_l, 14, 8, FUR),
        ellipse(83, 124 - lift_r, 14, 8, FUR),
        group(ellipse(52, 24, 10, 22, FUR) + ellipse(52, 26, 5, 15, ears_inner, sw=0), "rotate(-12 52 44)"),
        group(ellipse(78, 24, 10, 22, FUR) + ellipse(78, 26, 5, 15, ears_inner, sw=0), "rotate(12 78 44)"),
        ellipse(65, 101, 31, 26, FUR),
    ]
    if not back:
        parts.append(ellipse(65, 106, 18, 16, "#ffffff", sw=0))
    if arms_up:
        parts.append(group(ellipse(38, 84, 7, 12, FUR), "rotate(35 38 84)"))
        parts.append(group(ellipse(92, 84, 7, 12, FUR), "rotate(-35 92 84)"))
    elif not back:
        parts.append(ellipse(46, 104, 7.5, 10, FUR))
        parts.append(ellipse(84, 104, 7.5, 10, FUR))
    parts.append(circle(65, 62, 26, FUR))
    if back:
        parts.append(circle(65, 113, 10, "#ffffff", sw=3))
        parts.append(path("M52 46 Q65 40 78 46", "none", stroke=FUR_SHADE, sw=3))
    else:
        parts.append(rabbit_face(expr))
    return group("".join(parts), "translate(0,%d)" % -bob)


def rabbit_side(phase=0, expr="normal"):
    """The rabbit facing left, in a hop: body up, paws stretched."""
    hop = HOP[phase % 4]
    front = [(0, 0), (-5, 3), (-8, 6), (-3, 2)][phase % 4]
    back_foot = [(0, 0), (6, 1), (4, 4), (1, 1)][phase % 4]
    eye = (ellipse(36, 63, 4.2, 5.4, INK, sw=0) + circle(37.4, 60.8, 1.6, "#fff", sw=0)) if expr != "happy" \
        else path("M31 64 Q36 57 41 64", "none", sw=3.2)
    parts = [
        group(ellipse(72, 34, 9, 23, FUR_SHADE) + ellipse(72, 36, 4.5, 15, EAR_PINK, sw=0), "rotate(40 60 56)"),
        ellipse(84 + back_foot[0], 125 - back_foot[1], 21, 7, FUR),
        ellipse(76, 101, 34, 24, FUR),
        ellipse(90, 106, 17, 15, FUR),
        circle(109, 93, 10, "#ffffff", sw=3),
        ellipse(50 + front[0], 122 - front[1], 9, 7, FUR),
        group(ellipse(62, 30, 9, 23, FUR) + ellipse(62, 32, 4.5, 15, EAR_PINK, sw=0), "rotate(32 52 56)"),
        circle(44, 67, 25, FUR),
        eye,
        ellipse(32, 75, 5, 3, CHEEK, sw=0, opacity="0.8"),
        circle(20.5, 71, 3.6, NOSE, sw=2),
        path("M21 76 Q25 80 29 77", "none", sw=2.3),
    ]
    return group("".join(parts), "translate(0,%d)" % -hop)


def rabbit_frame(direction, phase):
    if direction == "d":
        body = rabbit_front(phase)
    elif direction == "u":
        body = rabbit_front(phase, back=True)
    elif direction == "l":
        body = rabbit_side(phase)
    else:
        body = mirror(rabbit_side(phase), W)
    return svg(W, H, shadow() + body)


def wolf_head_front(expr="normal"):
    parts = [
        path("M38 56 L42 16 L63 42 Z", WOLF),
        path("M44 48 L46 26 L57 42 Z", WOLF_DARK, sw=0),
        path("M92 56 L88 16 L67 42 Z", WOLF),
        path("M86 48 L84 26 L73 42 Z", WOLF_DARK, sw=0),
        path("M35 60 Q33 40 52 36 L78 36 Q97 40 95 60 L99 70 L91 72 Q86 88 65 88 Q44 88 39 72 L31 70 Z", WOLF),
        ellipse(65, 73, 15, 11, WOLF_LIGHT, sw=3),
        ellipse(65, 66.5, 6.5, 4.5, INK, sw=0),
    ]
    if expr == "grin":
        parts.append(path("M54 77 Q65 88 76 77 Z", "#7a2633", sw=2.5))
        parts.append(path("M57 78 L60 83 L62 79 M73 78 L70 83 L68 79", "#fff", sw=1.5))
    else:
        parts.append(path("M57 77 Q65 82 73 77", "none", sw=2.5))
        parts.append(path("M69 78 L70.5 83 L72 78", "#fff", sw=1.5))
    for cx, brow in ((52, "M44 47 L59 52"), (78, "M86 47 L71 52")):
        parts.append(ellipse(cx, 56, 5.5, 4.6, WOLF_EYE, sw=2))
        parts.append(circle(cx + (1 if cx < 65 else -1), 56.5, 2.3, INK, sw=0))
        parts.append(path(brow, "none", sw=3.5))
    return "".join(parts)


def wolf_front(phase=0, back=False, expr="normal"):
    lift_l, lift_r = LIFT[phase % 4]
    bob = BOB[phase % 4]
    sway = [0, 4, 0, -4][phase % 4]
    tail = path("M86 108 Q116 %d 112 %d Q104 92 96 96 Q92 100 86 108 Z" % (96 + sway, 70 + sway), WOLF)
    if back:
        tail = path("M58 104 Q%d 122 %d 136 Q%d 142 %d 134 Q%d 120 72 104 Z" % (
            50 + sway, 60 + sway, 68 + sway, 76 + sway, 82 + sway), WOLF) + \
            path("M%d 134 Q%d 138 %d 132" % (62 + sway, 68 + sway, 74 + sway), "none", stroke=WOLF_LIGHT, sw=4)
    parts = [] if back else [tail]
    parts += [
        ellipse(50, 124 - lift_l, 11, 8, WOLF),
        ellipse(80, 124 - lift_r, 11, 8, WOLF),
        ellipse(65, 101, 30, 25, WOLF),
    ]
    if back:
        parts.append(tail)
        parts.append(path("M38 56 L42 16 L63 42 Z", WOLF) + path("M92 56 L88 16 L67 42 Z", WOLF))
        parts.append(path("M35 60 Q33 40 52 36 L78 36 Q97 40 95 60 L99 70 L91 72 Q86 86 65 86 Q44 86 39 72 "
                          "L31 70 Z", WOLF))
        parts.append(path("M50 50 Q65 44 80 50", "none", stroke=WOLF_DARK, sw=3))
    else:
        parts.append(path("M52 82 Q65 118 78 82 Z", WOLF_LIGHT, sw=3))
        parts.append(wolf_head_front(expr))
    return group("".join(parts), "translate(0,%d)" % -bob)


def wolf_side(phase=0):
    """The wolf facing left, trotting: legs swing in opposite pairs."""
    swing = [0, 5, 0, -5][phase % 4]
    bob = BOB[phase % 4]

    def leg(x, angle, dark):
        body = rect(x - 6, 96, 12, 30, WOLF_DARK if dark else WOLF, rx=6, sw=3) + \
            ellipse(x - 1, 126, 8, 5, WOLF_DARK if dark else WOLF, sw=3)
        return group(body, "rotate(%d %d 98)" % (angle, x))

    parts = [
        leg(52, -3 * swing, True), leg(96, 3 * swing, True),
        path("M102 90 Q112 %d 119 %d Q127 %d 124 %d Q120 100 104 102 Z" % (
            76 - swing, 58 - swing, 70 - swing, 86 - swing), WOLF),
        path("M118 %d Q122 %d 123.5 %d" % (61 - swing, 64 - swing, 72 - swing), "none", stroke=WOLF_LIGHT, sw=4),
        ellipse(74, 97, 36, 21, WOLF),
        ellipse(74, 106, 24, 9, WOLF_LIGHT, sw=0),
        leg(46, 3 * swing, False), leg(90, -3 * swing, False),
        path("M34 54 L40 28 L54 52 Z", WOLF),
        path("M39 50 L41 36 L49 50 Z", WOLF_DARK, sw=0),
        ellipse(40, 70, 22, 19, WOLF),
        path("M26 64 L6 72 Q1 80 9 84 L30 84 Z", WOLF_LIGHT, sw=3),
        circle(6, 75, 4.2, INK, sw=0),
        path("M10 83 Q18 86 26 83", "none", sw=2.3),
        ellipse(31, 64, 4.6, 3.8, WOLF_EYE, sw=2),
        circle(29.6, 64.4, 2, INK, sw=0),
        path("M23 57 L36 60", "none", sw=3.2),
        path("M52 62 L58 70 L52 74 L60 80", "none", stroke=WOLF_DARK, sw=2.5),
    ]
    return group("".join(parts), "translate(0,%d)" % -bob)


def wolf_frame(direction, phase):
    if direction == "d":
        body = wolf_front(phase)
    elif direction == "u":
        body = wolf_front(phase, back=True)
    elif direction == "l":
        body = wolf_side(phase)
    else:
        body = mirror(wolf_side(phase), W)
    return svg(W, H, shadow() + body)

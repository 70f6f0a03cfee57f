#!/usr/bin/env python3
"""Draws the phone's skin: one SVG per picture number or name, and skin.qrc listing them.

The pictures are named by the number (or name) the windows ask for, so the file name is the key
that SkinCatalog looks up. Run it after changing the artwork: python3 draw_skin.py
Sizes are logical pixels; the SVGs are rendered at the screen's device-pixel ratio.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

ACCENT = "#1f5fa8"
ACCENT_LIGHT = "#3f86d4"
ACCENT_PALE = "#dcecfa"
INK = "#19324f"
GREEN = "#2e9d48"
GREEN_LIGHT = "#43b85e"
RED = "#d23c3c"
RED_LIGHT = "#e85a5a"
AMBER = "#e0a020"
ORANGE = "#f07c1e"
PURPLE = "#7a4fbf"
GREY = "#8a9bb0"
TITLE_BAND = "#c4dcf4"

pictures = {}


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<defs>{defs}</defs>{body}</svg>\n')


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def rounded(w, h, fill, stroke=None, r=8, inset=1, extra=""):
    s = f' stroke="{stroke}" stroke-width="1.5"' if stroke else ""
    return (f'<rect x="{inset}" y="{inset}" width="{w - 2 * inset}" height="{h - 2 * inset}" rx="{r}"'
            f' fill="{fill}"{s}{extra}/>')


def text(x, y, t, size, fill, weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="{weight}"'
            f' fill="{fill}" text-anchor="middle">{t}</text>')


def add(key, content):
    pictures[str(key)] = content


# --- window faces -------------------------------------------------------------------------------
def face(w, h, title_band=True, panel=None):
    defs = vgrad("bg", "#ffffff", ACCENT_PALE)
    body = f'<rect width="{w}" height="{h}" rx="14" fill="url(#bg)" stroke="#a9c6e6" stroke-width="2"/>'
    if title_band:
        body += f'<path d="M2 14 a12 12 0 0 1 12 -12 h{w - 28} a12 12 0 0 1 12 12 v16 h-{w - 4} z" fill="{TITLE_BAND}"/>'
    if panel:
        x, y, pw, ph = panel
        body += (f'<rect x="{x}" y="{y}" width="{pw}" height="{ph}" rx="10" fill="#ffffff"'
                 f' stroke="#a9c6e6" stroke-width="1.5"/>')
    return svg(w, h, body, defs)


# Phone window. (The internet warning brings its own dark ground, while it shows.)
add(317, face(272, 502, panel=(8, 36, 256, 92)))
add(322, face(320, 240, panel=(8, 34, 304, 198))[:-7]  # login dialog, titled in its band
    + text(40, 22, "Quarn", 14, INK) + "</svg>\n")
add(289, face(272, 502, panel=(8, 36, 256, 420)))  # recent calls
add(237, face(272, 502, panel=(8, 36, 256, 420)))  # contacts


# --- dial pad: accent keys, brighter under the pointer (the caption draws the digit) -------------
# The captions are grey (181, 181, 181) at rest and white under the pointer: every face is dark
# enough for its caption to read at 4.5:1 or more, and the gloss is a thin line above the caption.
def key(w, h, top, bottom, ring=None):
    defs = vgrad("k", top, bottom)
    body = rounded(w, h, "url(#k)", ring or "#0f2744", r=10)
    body += f'<rect x="8" y="2.5" width="{w - 16}" height="3" rx="1.5" fill="#ffffff" opacity="0.22"/>'
    return svg(w, h, body, defs)


DIAL_NORMAL = [279, 273, 283, 276, 275, 281, 280, 274, 278, 318, 284, 277]
DIAL_HOVER = [338, 339, 340, 341, 342, 343, 344, 345, 346, 347, 336, 348]
for n in DIAL_NORMAL:
    add(n, key(64, 38, "#1c4272", "#15345c"))
for n in DIAL_HOVER:
    add(n, key(64, 38, "#2f6cb0", "#25599a", ring="#ffffff"))

# Login button and its hover picture
add(324, key(140, 36, "#154a26", "#103c1e", ring="#0c2e17"))
add(337, key(140, 36, "#238040", "#1b6a33", ring="#ffffff"))


# --- call, end and the framework bitmap buttons (found by caption) -----------------------------
def handset(cx, cy, colour, turn=0):
    return (f'<g transform="translate({cx} {cy}) rotate({turn})"><path d="M-11 -4 q11 -8 22 0 l-2 5 l-5 -1 l-1 -3 '
            f'q-3 -1 -6 0 l-1 3 l-5 1 z" fill="{colour}"/></g>')


def pill(w, h, top, bottom, glyph):
    defs = vgrad("p", top, bottom)
    return svg(w, h, rounded(w, h, "url(#p)", "#ffffff", r=h / 2 - 1) + glyph, defs)


add("CMDCALLU", pill(100, 40, GREEN_LIGHT, GREEN, handset(50, 22, "#ffffff")))
add("CMDCALLD", pill(100, 40, GREEN, "#23803a", handset(50, 24, "#ffffff")))
add("CMDENDU", pill(100, 40, RED_LIGHT, RED, handset(50, 20, "#ffffff", 180)))
add("CMDENDD", pill(100, 40, RED, "#a82b2b", handset(50, 22, "#ffffff", 180)))
# The login dialog's sign that an attempt was made: a green pill with a white handset, each reading at
# 3:1 or more against the other and against the dialog's white ground.
add("LOGINATTEMPTED", pill(60, 20, GREEN, GREEN, handset(30, 11, "#ffffff")))
add("CMDCLEARU", svg(30, 24, rounded(30, 24, "#ffffff", ACCENT, r=6) + text(15, 17, "C", 13, ACCENT)))
add("CMDCALLSU", pill(90, 28, ACCENT_LIGHT, ACCENT, text(45, 19, "Calls ▾", 12, "#ffffff")))
add("CMDCONTACTSU", pill(90, 28, ACCENT_LIGHT, ACCENT, text(45, 19, "Contacts ▾", 12, "#ffffff")))


# --- line buttons: colour and shape tell the state -----------------------------------------------
def line_button(number, fill, stroke, ink, badge=""):
    body = rounded(40, 30, fill, stroke, r=7)
    body += text(20, 20, str(number), 14, ink) + badge
    return svg(40, 30, body)


PAUSE = '<rect x="29" y="5" width="2.5" height="8" fill="#ffffff"/><rect x="33" y="5" width="2.5" height="8" fill="#ffffff"/>'
RING = ('<path d="M29 5 a6 6 0 0 1 6 6" stroke="#ffffff" stroke-width="1.8" fill="none"/>'
        '<path d="M29 9 a2.5 2.5 0 0 1 2.5 2.5" stroke="#ffffff" stroke-width="1.8" fill="none"/>')
LINK = ('<circle cx="29" cy="8" r="2.4" fill="#ffffff"/><circle cx="35" cy="8" r="2.4" fill="#ffffff"/>')

LINES = {
    # line: (idle, idle highlighted, on hold, incoming)
    1: (157, 193, 269, 257),
    2: (158, 194, 268, 267),
    3: (159, 195, 286, 285),
    4: (160, 190, 288, 287),
    5: (161, 191, "LINEHOLD5", "LINEINCOMING5"),
    6: (156, 192, "LINEHOLD6", "LINEINCOMING6"),
}
for line, (idle, idle_hi, hold, incoming) in LINES.items():
    add(idle, line_button(line, "#ffffff", ACCENT, ACCENT))
    add(idle_hi, line_button(line, ACCENT_PALE, ACCENT_LIGHT, ACCENT))
    add(hold, line_button(line, AMBER, "#b07b10", "#ffffff", PAUSE))
    add(incoming, line_button(line, ORANGE, "#c25c0c", "#ffffff", RING))
    add(f"LINECONF{line}", line_button(line, PURPLE, "#5a3596", "#ffffff", LINK))


# --- feature buttons: white with an accent glyph; the highlighted picture is filled -----------
def feature(glyph, highlighted):
    fill, stroke, ink = (ACCENT, "#174a85", "#ffffff") if highlighted else ("#ffffff", ACCENT, ACCENT)
    return svg(40, 30, rounded(40, 30, fill, stroke, r=7) + glyph(ink))


GLYPHS = {
    "hold": lambda c: f'<rect x="14" y="8" width="4" height="14" fill="{c}"/><rect x="22" y="8" width="4" height="14" fill="{c}"/>',
    "transfer": lambda c: (f'<path d="M9 15 h18" stroke="{c}" stroke-width="2.5"/>'
                           f'<path d="M24 9 l7 6 l-7 6 z" fill="{c}"/>'),
    "conference": lambda c: (f'<circle cx="13" cy="12" r="3.5" fill="{c}"/><circle cx="27" cy="12" r="3.5" fill="{c}"/>'
                             f'<circle cx="20" cy="10" r="4" fill="{c}"/><path d="M9 23 q11 -10 22 0 z" fill="{c}"/>'),
    "record": lambda c: f'<circle cx="20" cy="15" r="7" fill="none" stroke="{c}" stroke-width="2"/><circle cx="20" cy="15" r="4" fill="{RED}"/>',
    "autoanswer": lambda c: text(20, 20, "AA", 12, c),
    "dnd": lambda c: (f'<circle cx="20" cy="15" r="8" fill="none" stroke="{c}" stroke-width="2"/>'
                      f'<path d="M15 15 h10" stroke="{c}" stroke-width="2.5"/>'),
}
FEATURES = {
    # glyph: (normal, highlighted)
    "hold": (211, 206),
    "transfer": (209, 202),
    "conference": (271, 272),
    "record": (208, 207),
    "autoanswer": ("AUTOANSWER", "AUTOANSWERH"),
    "dnd": (219, 205),
}
for glyph, (normal, highlighted) in FEATURES.items():
    add(normal, feature(GLYPHS[glyph], False))
    add(highlighted, feature(GLYPHS[glyph], True))


# --- small skinned buttons ----------------------------------------------------------------------
def small(w, h, glyph, fill="#ffffff", stroke=ACCENT, r=6):
    return svg(w, h, rounded(w, h, fill, stroke, r=r) + glyph)


add(216, small(20, 20, '<path d="M5 14 h10" stroke="#ffffff" stroke-width="2.5"/>', ACCENT_LIGHT, "#ffffff"))  # minimize
add(214, small(20, 20, '<path d="M6 6 l8 8 M14 6 l-8 8" stroke="#ffffff" stroke-width="2.5"/>', RED_LIGHT, "#ffffff"))  # close
add(215, small(20, 20, text(10, 15, "?", 13, "#ffffff"), ACCENT_LIGHT, "#ffffff"))  # help
add(242, small(18, 18, '<path d="M5 5 l8 8 M13 5 l-8 8" stroke="#ffffff" stroke-width="2.2"/>', RED_LIGHT, "#ffffff"))  # side window close

# Bottom row: recent calls, contacts, account, menu
add(260, small(48, 32, (f'<circle cx="24" cy="16" r="9" fill="none" stroke="{ACCENT}" stroke-width="2"/>'
                        f'<path d="M24 10 v6 h5" stroke="{ACCENT}" stroke-width="2" fill="none"/>')))
add(315, small(48, 32, (f'<circle cx="24" cy="12" r="5" fill="{ACCENT}"/>'
                        f'<path d="M14 26 q10 -14 20 0 z" fill="{ACCENT}"/>')))
add(298, small(48, 32, (f'<rect x="14" y="9" width="20" height="14" rx="2" fill="none" stroke="{ACCENT}" stroke-width="2"/>'
                        f'<path d="M14 13 h20" stroke="{ACCENT}" stroke-width="3"/>')))
add(309, small(48, 32, ''.join(f'<rect x="15" y="{y}" width="18" height="2.5" rx="1" fill="{ACCENT}"/>' for y in (9, 15, 21))))
add(179, small(20, 32, text(10, 21, "»", 16, ACCENT)))   # >>
add(220, small(20, 32, text(10, 21, "«", 16, ACCENT)))   # <<
add(264, small(40, 30, (f'<path d="M12 15 l6 -7 h13 v14 h-13 z" fill="none" stroke="{ACCENT}" stroke-width="2"/>'
                        f'<path d="M20 12 l6 6 M26 12 l-6 6" stroke="{ACCENT}" stroke-width="1.8"/>')))  # back
add(266, small(40, 30, text(20, 20, "C", 14, ACCENT)))
add(310, small(60, 26, text(30, 18, "Submit", 12, ACCENT)))
add(365, small(40, 30, (f'<path d="M13 12 h5 l6 -5 v16 l-6 -5 h-5 z" fill="{ACCENT}"/>'
                        f'<path d="M27 10 q4 5 0 10" stroke="{ACCENT}" stroke-width="1.8" fill="none"/>')))


# --- volume: mute buttons and slider parts -------------------------------------------------------
def mic(c):
    return (f'<rect x="8.5" y="4" width="5" height="9" rx="2.5" fill="{c}"/>'
            f'<path d="M6 10 q5 7 10 0 M11 15 v3" stroke="{c}" stroke-width="1.6" fill="none"/>')


def speaker(c):
    return (f'<path d="M4 9 h4 l5 -4 v12 l-5 -4 h-4 z" fill="{c}"/>'
            f'<path d="M15.5 8 q3 3 0 6" stroke="{c}" stroke-width="1.6" fill="none"/>')


CROSS = f'<path d="M4 4 l14 14" stroke="{RED}" stroke-width="2.4"/>'
add(375, small(22, 22, mic(ACCENT)))
add(379, small(22, 22, mic(GREY) + CROSS, ACCENT_PALE, RED))
add(377, small(22, 22, speaker(ACCENT)))
add(380, small(22, 22, speaker(GREY) + CROSS, ACCENT_PALE, RED))


def channel(w, h):
    defs = vgrad("c", ACCENT_LIGHT, "#c9dcf0")
    return svg(w, h, f'<rect x="{w / 2 - 3}" y="2" width="6" height="{h - 4}" rx="3" fill="url(#c)" stroke="#8fb3dc"/>', defs)


def thumb(w, h):
    defs = vgrad("t", "#ffffff", ACCENT_PALE)
    return svg(w, h, rounded(w, h, "url(#t)", ACCENT, r=5) + f'<path d="M6 {h / 2} h{w - 12}" stroke="{ACCENT}" stroke-width="1.5"/>', defs)


add(148, channel(16, 140))
add(290, channel(16, 140))
add(147, thumb(22, 14))
add(299, thumb(22, 14))


# --- tree icons -------------------------------------------------------------------------------
def arrow_icon(colour, direction):
    # direction: 1 points out (dialed), -1 points in (received)
    path = "M4 12 L12 4 M7 4 h5 v5" if direction > 0 else "M12 4 L4 12 M4 7 v5 h5"
    return svg(16, 16, f'<circle cx="8" cy="8" r="7.5" fill="#ffffff"/><path d="{path}" stroke="{colour}" stroke-width="2" fill="none"/>')


add(248, arrow_icon(GREEN, 1))     # dialed
add(246, arrow_icon(RED, -1))      # missed
add(247, arrow_icon(ACCENT, -1))   # received
add(374, arrow_icon(GREY, 1))      # dialed, not answered
add(369, svg(16, 14, f'<circle cx="8" cy="4.5" r="3.5" fill="{ACCENT}"/><path d="M1 14 q7 -10 14 0 z" fill="{ACCENT}"/>'))

# --- window and tray icon -----------------------------------------------------------------------
add(302, svg(64, 64, (f'<rect x="2" y="2" width="60" height="60" rx="14" fill="{ACCENT}"/>'
                      f'<g transform="translate(32 34) scale(2.2)"><path d="M-11 -4 q11 -8 22 0 l-2 5 l-5 -1 l-1 -3 '
                      f'q-3 -1 -6 0 l-1 3 l-5 1 z" fill="#ffffff"/></g>'
                      f'<circle cx="48" cy="16" r="6" fill="{GREEN_LIGHT}" stroke="#ffffff" stroke-width="2"/>')))


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".svg"):
            os.remove(os.path.join(OUT, old))
    for key_, content in pictures.items():
        with open(os.path.join(OUT, key_ + ".svg"), "w") as f:
            f.write(content)
    with open(os.path.join(HERE, "skin.qrc"), "w") as f:
        f.write('<RCC>\n  <qresource prefix="/skin">\n')
        for key_ in sorted(pictures):
            f.write(f'    <file alias="{key_}.svg">images/{key_}.svg</file>\n')
        f.write('  </qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the symbol libraries' pictures as XPM files and writes the resource list that
the four symbol libraries share (pictures.rc). Run it after changing a drawing; its
output is kept with the sources."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

COLOURS = {
    '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#C0C0C0', 'd': '#808080',
    'r': '#C00000', 'b': '#0000C0', 'y': '#E0E000', 'e': '#008000', 'c': '#00A0A0',
    'm': '#A000A0', 'o': '#E08000', 'l': '#E0E0FF',
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.p = [[fill] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def box(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def xpm(self, name):
        used = sorted({c for row in self.p for c in row})
        lines = [f'"{self.w} {self.h} {len(used)} 1"']
        lines += [f'"{c} c {COLOURS[c]}"' for c in used]
        lines += ['"' + ''.join(row) + '"' for row in self.p]
        return '/* XPM */\nstatic char *' + name + '[] = {\n' + ',\n'.join(lines) + '\n};\n'


# Module icons, 32 x 32: each shows what its module keeps.
def icon_chart():
    c = Canvas(32, 32)
    c.box(1, 1, 30, 30, 'w'); c.frame(1, 1, 30, 30, 'k')
    c.line(5, 4, 5, 26, 'k'); c.line(5, 26, 28, 26, 'k')
    for x, h, col in ((8, 8, 'r'), (14, 14, 'b'), (20, 10, 'e'), (25, 18, 'y')):
        c.box(x, 26 - h, x + 3, 25, col); c.frame(x, 26 - h, x + 3, 25, 'k')
    return c

def icon_database():
    # A drum of records: a cylinder with its bands.
    c = Canvas(32, 32)
    def ellipse(cy, col, edge):
        for y in range(cy - 4, cy + 5):
            for x in range(4, 28):
                d = ((x - 15.5) / 12) ** 2 + ((y - cy) / 4) ** 2
                if d <= 1:
                    c.dot(x, y, edge if d > 0.7 else col)
    ellipse(25, 'c', 'k')
    c.box(4, 7, 27, 25, 'c')
    c.line(4, 7, 4, 25, 'k'); c.line(27, 7, 27, 25, 'k')
    for y in (13, 19):
        for x in range(5, 27):
            c.dot(x, y + round(3 * (1 - ((x - 15.5) / 12) ** 2) ** 0.5), 'k')
    ellipse(7, 'l', 'k')
    return c

def icon_terminal():
    c = Canvas(32, 32)
    c.box(3, 3, 28, 21, 'g'); c.frame(3, 3, 28, 21, 'k'); c.box(6, 6, 25, 18, 'k')
    for y in (8, 11, 14):
        c.line(8, y, 8 + (y * 3) % 14 + 4, y, 'e')
    c.box(10, 22, 21, 24, 'd'); c.box(5, 25, 26, 28, 'g'); c.frame(5, 25, 26, 28, 'k')
    return c

def icon_labels():
    c = Canvas(32, 32)
    c.box(3, 8, 28, 24, 'y'); c.frame(3, 8, 28, 24, 'k')
    c.disc(7, 16, 2, '.'); c.frame(5, 14, 9, 18, 'k')
    for y in (12, 16, 20):
        c.line(12, y, 25, y, 'k')
    return c

def icon_address_book():
    c = Canvas(32, 32)
    c.box(4, 2, 27, 29, 'r'); c.frame(4, 2, 27, 29, 'k'); c.box(8, 5, 25, 26, 'w')
    c.disc(16, 12, 3, 'd'); c.box(11, 17, 21, 22, 'd')
    for y in (6, 12, 18, 24):
        c.box(2, y, 5, y + 1, 'k')
    return c

def icon_spreadsheet():
    c = Canvas(32, 32)
    c.box(2, 3, 29, 28, 'w'); c.frame(2, 3, 29, 28, 'k'); c.box(3, 4, 28, 7, 'e')
    for y in range(11, 28, 4):
        c.line(3, y, 28, y, 'd')
    for x in (9, 16, 23):
        c.line(x, 8, x, 27, 'd')
    return c

# Control strip: button frames (raised, latched, pressed) and the glyph cell.
def strip_frame(state):
    c = Canvas(24, 16, 'g')
    light, dark = ('w', 'd') if state == 'raised' else ('d', 'w')
    c.frame(0, 0, 23, 15, 'k')
    c.line(1, 1, 22, 1, light); c.line(1, 1, 1, 14, light)
    c.line(1, 14, 22, 14, dark); c.line(22, 1, 22, 14, dark)
    if state == 'latched':
        for y in range(2, 14):
            for x in range(2 + y % 2, 22, 2):
                c.dot(x, y, 'w')
    return c

def glyph_cell():
    return Canvas(16, 10, 'g')

# Fill patterns, 8 x 8, monochrome.
def fill_pattern(code):
    c = Canvas(8, 8, 'w')
    kind = code % 6
    for y in range(8):
        for x in range(8):
            on = ((x + y) % 4 == 0, (x * y) % 3 == 0, x % 4 == y % 4 or x % 4 == 3 - y % 4,
                  (x // 2 + y // 2) % 2 == 0, y % 3 == 0 and x % 2 == 0, (x + 2 * y) % 5 == 0)[kind]
            if on:
                c.dot(x, y, 'k')
    return c

# QuickButton pictures, 20 x 18: a shape and a colour for each number.
SHAPE_COLOURS = 'rbecmoyk'

def quick_button(n):
    c = Canvas(20, 18, 'g')
    col = SHAPE_COLOURS[n % len(SHAPE_COLOURS)]
    shape = (n // len(SHAPE_COLOURS)) % 10
    if shape == 0:
        c.box(5, 4, 14, 13, col)
    elif shape == 1:
        c.disc(9.5, 8.5, 5, col)
    elif shape == 2:
        for y in range(4, 14):
            c.line(10 - (y - 4) // 2, y, 9 + (y - 4) // 2, y, col)
    elif shape == 3:
        c.box(4, 7, 15, 10, col); c.box(8, 3, 11, 14, col)
    elif shape == 4:
        c.box(4, 7, 15, 10, col)
    elif shape == 5:
        for d in range(-1, 2):
            c.line(4, 3 + d, 15, 14 + d, col); c.line(15, 3 + d, 4, 14 + d, col)
    elif shape == 6:
        c.box(3, 7, 11, 10, col)
        for i in range(6):
            c.line(11 + i, 3 + i, 11 + i, 14 - i, col)
    elif shape == 7:
        c.box(8, 7, 16, 10, col)
        for i in range(6):
            c.line(8 - i, 3 + i, 8 - i, 14 - i, col)
    elif shape == 8:
        c.frame(4, 3, 15, 14, col); c.frame(5, 4, 14, 13, col)
    else:
        for k in range(3):
            c.box(4 + k * 4, 12 - k * 4, 6 + k * 4, 14, col)
    c.frame(0, 0, 19, 17, 'd')
    return c

def empty_cell():
    c = Canvas(20, 18, 'g')
    c.frame(0, 0, 19, 17, 'd')
    return c

# Database strip buttons, 48 x 24, each in three states from 5001: normal, pressed,
# greyed. The face is the strip's grey with a raised (or, pressed, sunken) edge; the
# glyph moves one pixel down and right when pressed, and is drawn embossed when greyed.
def strip_button(glyph, state):
    c = Canvas(48, 24, 'g')
    light, dark = ('w', 'd') if state != 'pressed' else ('d', 'w')
    c.frame(0, 0, 47, 23, 'k')
    c.line(1, 1, 46, 1, light); c.line(1, 1, 1, 22, light)
    c.line(1, 22, 46, 22, dark); c.line(46, 1, 46, 22, dark)
    if state == 'normal':
        c.line(2, 21, 45, 21, 'd'); c.line(45, 2, 45, 21, 'd')
    shift = 1 if state == 'pressed' else 0
    if state == 'greyed':
        glyph(c, 1, 1, 'w')
        glyph(c, 0, 0, 'd')
    else:
        glyph(c, shift, shift, 'k')
    return c

def triangle(c, tip_x, cy, direction, dx, dy, col):
    # a solid triangle 7 pixels deep, pointing left (-1) or right (1)
    for i in range(7):
        x = tip_x - direction * i
        c.line(x + dx, cy - i + dy, x + dx, cy + i + dy, col)

def glyph_first(c, dx, dy, col):
    c.box(16 + dx, 6 + dy, 17 + dx, 17 + dy, col)
    triangle(c, 19, 11, -1, dx, dy, col); triangle(c, 19, 12, -1, dx, dy, col)
    triangle(c, 26, 11, -1, dx, dy, col); triangle(c, 26, 12, -1, dx, dy, col)

def glyph_last(c, dx, dy, col):
    c.box(30 + dx, 6 + dy, 31 + dx, 17 + dy, col)
    triangle(c, 28, 11, 1, dx, dy, col); triangle(c, 28, 12, 1, dx, dy, col)
    triangle(c, 21, 11, 1, dx, dy, col); triangle(c, 21, 12, 1, dx, dy, col)

def glyph_next(c, dx, dy, col):
    triangle(c, 27, 11, 1, dx, dy, col); triangle(c, 27, 12, 1, dx, dy, col)

def glyph_previous(c, dx, dy, col):
    triangle(c, 20, 11, -1, dx, dy, col); triangle(c, 20, 12, -1, dx, dy, col)

def glyph_edit_records(c, dx, dy, col):
    # a form: a card with two labelled fields
    c.frame(14 + dx, 4 + dy, 33 + dx, 19 + dy, col)
    for y in (8, 13):
        c.line(16 + dx, y + dy, 19 + dx, y + dy, col)
        c.frame(21 + dx, y - 2 + dy, 31 + dx, y + 2 + dy, col)

def glyph_list_view(c, dx, dy, col):
    # a table: a frame, a heading row and columns
    c.frame(13 + dx, 4 + dy, 34 + dx, 19 + dy, col)
    c.line(13 + dx, 7 + dy, 34 + dx, 7 + dy, col)
    for y in (11, 15):
        c.line(13 + dx, y + dy, 34 + dx, y + dy, col)
    for x in (20, 27):
        c.line(x + dx, 4 + dy, x + dx, 19 + dy, col)

def glyph_field_tool(c, dx, dy, col):
    # an entry box with a caret
    c.frame(13 + dx, 7 + dy, 34 + dx, 16 + dy, col)
    c.line(16 + dx, 9 + dy, 16 + dx, 14 + dy, col)
    c.line(15 + dx, 9 + dy, 17 + dx, 9 + dy, col); c.line(15 + dx, 14 + dy, 17 + dx, 14 + dy, col)
    for x in range(19, 32, 2):
        c.dot(x + dx, 14 + dy, col)

def glyph_text_tool(c, dx, dy, col):
    # a capital A
    c.line(19 + dx, 18 + dy, 24 + dx, 4 + dy, col); c.line(20 + dx, 18 + dy, 25 + dx, 4 + dy, col)
    c.line(24 + dx, 4 + dy, 29 + dx, 18 + dy, col); c.line(25 + dx, 4 + dy, 30 + dx, 18 + dy, col)
    c.line(21 + dx, 13 + dy, 28 + dx, 13 + dy, col)

def glyph_receive(c, dx, dy, col):
    # an arrow down into a tray
    c.box(22 + dx, 3 + dy, 25 + dx, 11 + dy, col)
    for i in range(6):
        c.line(18 + i + dx, 12 + i + dy, 29 - i + dx, 12 + i + dy, col)
    c.line(14 + dx, 19 + dy, 33 + dx, 19 + dy, col)
    c.line(14 + dx, 16 + dy, 14 + dx, 19 + dy, col); c.line(33 + dx, 16 + dy, 33 + dx, 19 + dy, col)

def glyph_send(c, dx, dy, col):
    # an arrow up out of a tray
    for i in range(6):
        c.line(23 - i + dx, 3 + i + dy, 24 + i + dx, 3 + i + dy, col)
    c.box(22 + dx, 9 + dy, 25 + dx, 16 + dy, col)
    c.line(14 + dx, 19 + dy, 33 + dx, 19 + dy, col)
    c.line(14 + dx, 16 + dy, 14 + dx, 19 + dy, col); c.line(33 + dx, 16 + dy, 33 + dx, 19 + dy, col)

def glyph_hangup(c, dx, dy, col):
    # a handset lying on its cradle
    c.box(14 + dx, 6 + dy, 33 + dx, 8 + dy, col)
    c.box(13 + dx, 9 + dy, 17 + dx, 11 + dy, col); c.box(30 + dx, 9 + dy, 34 + dx, 11 + dy, col)
    c.box(16 + dx, 14 + dy, 31 + dx, 19 + dy, col)
    c.box(20 + dx, 12 + dy, 27 + dx, 13 + dy, col)

def glyph_connect():
    # a plug before a socket, 16 x 10
    c = Canvas(16, 10, 'g')
    c.box(1, 3, 6, 6, 'k'); c.line(7, 3, 7, 3, 'k'); c.line(7, 6, 7, 6, 'k')
    c.line(8, 3, 9, 3, 'k'); c.line(8, 6, 9, 6, 'k')
    c.frame(11, 1, 14, 8, 'k'); c.dot(12, 3, 'k'); c.dot(12, 6, 'k')
    return c

def glyph_magnifier(c, dx, dy, col, plus):
    # a lens with a handle, and a plus or minus in it
    c.frame(16 + dx, 4 + dy, 27 + dx, 15 + dy, col)
    for i in range(5):
        c.line(27 + i + dx, 15 + i + dy, 28 + i + dx, 15 + i + dy, col)
    c.line(19 + dx, 9 + dy, 24 + dx, 9 + dy, col); c.line(19 + dx, 10 + dy, 24 + dx, 10 + dy, col)
    if plus:
        c.line(21 + dx, 7 + dy, 21 + dx, 12 + dy, col); c.line(22 + dx, 7 + dy, 22 + dx, 12 + dy, col)

def glyph_zoom_in(c, dx, dy, col):
    glyph_magnifier(c, dx, dy, col, True)

def glyph_zoom_out(c, dx, dy, col):
    glyph_magnifier(c, dx, dy, col, False)

TERMINAL_GLYPHS = [('hangup', glyph_hangup), ('send', glyph_send), ('receive', glyph_receive)]

STRIP_GLYPHS = [
    ('first', glyph_first), ('last', glyph_last), ('next', glyph_next),
    ('previous', glyph_previous), ('edit_records', glyph_edit_records),
    ('list_view', glyph_list_view), ('field_tool', glyph_field_tool),
    ('text_tool', glyph_text_tool),
]


def pictures():
    out = [
        ('ICON', 3000, 'spreadsheet', icon_spreadsheet()),
        ('ICON', 4000, 'chart', icon_chart()),
        ('ICON', 5000, 'database', icon_database()),
        ('ICON', 6000, 'terminal', icon_terminal()),
        ('ICON', 7000, 'labels', icon_labels()),
        ('ICON', 8000, 'address_book', icon_address_book()),
        ('BITMAP', 1250, 'strip_raised', strip_frame('raised')),
        ('BITMAP', 1251, 'strip_latched', strip_frame('latched')),
        ('BITMAP', 1252, 'strip_pressed', strip_frame('pressed')),
        ('BITMAP', 1060, 'glyph_cell', glyph_cell()),
        ('BITMAP', 15099, 'palette_empty', empty_cell()),
    ]
    # Fill codes 7 to 11 and 20 to 31 take bitmap 1019 + code.
    for code in list(range(7, 12)) + list(range(20, 32)):
        out.append(('BITMAP', 1019 + code, f'fill_{code}', fill_pattern(code)))
    for n in range(80):
        out.append(('BITMAP', 15000 + n, f'quick_{n:02d}', quick_button(n)))
    for i, (name, glyph) in enumerate(STRIP_GLYPHS):
        for k, state in enumerate(('normal', 'pressed', 'greyed')):
            out.append(('BITMAP', 5001 + 3 * i + k, f'db_{name}_{state}', strip_button(glyph, state)))
    # The terminal's strip: hang-up 6001, send 6004, receive 6007, each in three states,
    # and the connect latch 6010.
    for i, (name, glyph) in enumerate(TERMINAL_GLYPHS):
        for k, state in enumerate(('normal', 'pressed', 'greyed')):
            out.append(('BITMAP', 6001 + 3 * i + k, f'term_{name}_{state}', strip_button(glyph, state)))
    out.append(('BITMAP', 6010, 'term_connect', glyph_connect()))
    # The label maker's preview strip: Zoom In 7001, 7006 pressed, 7004 greyed; Zoom Out
    # 7002, 7007, 7005.
    for name, glyph, numbers in (('zoom_in', glyph_zoom_in, (7001, 7006, 7004)),
                                 ('zoom_out', glyph_zoom_out, (7002, 7007, 7005))):
        for number, state in zip(numbers, ('normal', 'pressed', 'greyed')):
            out.append(('BITMAP', number, f'label_{name}_{state}', strip_button(glyph, state)))
    return out


def main():
    os.makedirs(os.path.join(HERE, 'pictures'), exist_ok=True)
    rc = ['// The pictures every symbol library holds, under the same numbers.',
          '// Written by make_pictures.py.']
    for kind, number, name, canvas in pictures():
        file = f'pictures/{name}.xpm'
        with open(os.path.join(HERE, file), 'w') as f:
            f.write(canvas.xpm(name))
        rc.append(f'{number} {kind} "{file}"')
    with open(os.path.join(HERE, 'pictures.rc'), 'w') as f:
        f.write('\n'.join(rc) + '\n')


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Draws the game's icon (the picture of packaging/io.github.skyrend.Skyrend.svg:
a ship's chevron coming down over the sound wave the player hears) into a
Windows .ico with the 16, 32 and 48 pixel sizes Explorer and the taskbar use.
The build has no SVG renderer, so the three shapes are drawn here, each pixel
sampled 4x4 times for smooth edges."""
import struct
import sys

NAVY, ORANGE, CYAN = (0x10, 0x1A, 0x2E), (0xF2, 0xA9, 0x3B), (0x5F, 0xD3, 0xE8)


def cubic(p0, p1, p2, p3, steps=16):
    return [tuple((1 - t) ** 3 * a + 3 * (1 - t) ** 2 * t * b + 3 * (1 - t) * t * t * c + t ** 3 * d
                  for a, b, c, d in zip(p0, p1, p2, p3)) for t in (i / steps for i in range(steps + 1))]


# The wave: M20 84 C28 62 36 62 42 84, then each S reflects the last control point.
WAVE = cubic((20, 84), (28, 62), (36, 62), (42, 84))
last = (36, 62)
for ctrl, end in (((56, 106), (64, 84)), ((78, 62), (86, 84)), ((100, 106), (108, 84))):
    start = WAVE[-1]
    first = (2 * start[0] - last[0], 2 * start[1] - last[1])
    WAVE += cubic(start, first, ctrl, end)[1:]
    last = ctrl
CHEVRON = [(34, 26), (64, 52), (94, 26)]


def near_line(x, y, points, half_width):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width ** 2:
            return True
    return False


def in_rounded_square(x, y):
    cx, cy = min(max(x, 28), 100), min(max(y, 28), 100)
    return 8 <= x <= 120 and 8 <= y <= 120 and (x - cx) ** 2 + (y - cy) ** 2 <= 400


def colour_at(x, y):
    if near_line(x, y, CHEVRON, 5):
        return ORANGE
    if near_line(x, y, WAVE, 3.5):
        return CYAN
    return NAVY if in_rounded_square(x, y) else None


def pixel(size, px, py, n=4):
    r = g = b = a = 0
    for sy in range(n):
        for sx in range(n):
            c = colour_at((px + (sx + 0.5) / n) * 128 / size, (py + (sy + 0.5) / n) * 128 / size)
            if c:
                r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
    return (b // a, g // a, r // a, 255 * a // (n * n)) if a else (0, 0, 0, 0)


def bitmap(size):
    rows = [b"".join(bytes(pixel(size, x, y)) for x in range(size)) for y in range(size)]
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = b"\0" * (((size + 31) // 32) * 4)  # all shown: the alpha decides
    return header + b"".join(reversed(rows)) + mask_row * size


def main(out):
    sizes = (16, 32, 48)
    images = [bitmap(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])

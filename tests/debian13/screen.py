#!/usr/bin/env python3
"""What a screenshot of the show (grim -t ppm) shows.

screen.py slide FILE    0 when the slide is up at the output's centre
screen.py filled FILE   the slide to the output's edges, the logo, the clock
                        and the badge; says what is missing
screen.py box FILE      0 when an error box stands at the centre, the slide
                        around it to the output's edges
screen.py pointer FILE  prints how many pixels differ from the slide outside
                        the logo, the clock and the badge: a drawn pointer

The slides are solid (40, 90, 160); the overlays are white.
"""
import sys

SLIDE = (40, 90, 160)
WHITE = (255, 255, 255)
BOX_GROUND = (220, 218, 213)


class Screen:
    def __init__(self, path):
        with open(path, "rb") as f:
            magic, width, height, _, pixels = f.read().split(maxsplit=4)
        if magic != b"P6":
            raise SystemExit(f"{path}: not a binary PPM")
        self.width, self.height, self.pixels = int(width), int(height), pixels

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def count(self, x0, y0, w, h, colour, tolerance):
        return sum(
            1
            for y in range(max(y0, 0), min(y0 + h, self.height))
            for x in range(max(x0, 0), min(x0 + w, self.width))
            if near(self.at(x, y), colour, tolerance)
        )


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def slide_at_centre(s):
    return near(s.at(s.width // 2, s.height // 2), SLIDE, 4)


def filled(s):
    w, h = s.width, s.height
    missing = []
    for x, y in ((2, 2), (w - 3, h // 2), (w // 2, h - 3), (w // 2, 2), (w // 2, h // 2)):
        if not near(s.at(x, y), SLIDE, 4):
            missing.append(f"slide at {x},{y} ({s.at(x, y)})")
    if s.count(w - 435, 25, 400, 130, WHITE, 8) <= 2000:
        missing.append("logo")
    if s.count(0, h - 100, 200, 50, WHITE, 8) <= 2000:
        missing.append("clock")
    if s.count(w - 200, h - 30, 150, 25, WHITE, 60) <= 20:
        missing.append("badge")
    return missing


def box_shown(s):
    # The slide to all four edges around it: a window just enlarged to the
    # output and not yet painted anew shows its gray ground there too.
    w, h, cx, cy = s.width, s.height, s.width // 2, s.height // 2
    around = ((2, 2), (w - 3, cy), (cx, h - 3), (cx, 2))
    return s.count(cx - 150, cy - 50, 300, 100, BOX_GROUND, 8) > 10000 and all(
        near(s.at(x, y), SLIDE, 4) for x, y in around
    )


def pointer_pixels(s):
    w, h = s.width, s.height
    clock_rows = [y for y in range(h) if s.at(2, y) == WHITE]
    odd = 0
    for y in range(h):
        if clock_rows and clock_rows[0] - 5 <= y <= clock_rows[-1] + 5:
            continue
        for x in range(w):
            in_logo = x > w - 470 and y < 190
            in_badge = x > w - 260 and y > h - 50
            if not (in_logo or in_badge) and not near(s.at(x, y), SLIDE, 12):
                odd += 1
    return odd


def main():
    check, path = sys.argv[1], sys.argv[2]
    s = Screen(path)
    if check == "slide":
        return 0 if slide_at_centre(s) else 1
    if check == "filled":
        missing = filled(s)
        if missing:
            print("missing: " + ", ".join(missing))
        return 1 if missing else 0
    if check == "box":
        return 0 if box_shown(s) else 1
    if check == "pointer":
        print(pointer_pixels(s))
        return 0
    raise SystemExit(f"unknown check {check}")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the demo slides (demo/1.jpg ...): soft colour fields with rings,
each slide in its own colours, so a change of slide is easy to see.
Needs cjpeg. Usage: make_demo_slides.py OUTPUT_DIR"""
import math
import subprocess
import sys

WIDTH, HEIGHT = 1920, 1080
PALETTES = [
    ((12, 40, 90), (40, 150, 200)),
    ((80, 20, 60), (230, 120, 60)),
    ((10, 70, 40), (150, 210, 90)),
    ((40, 30, 90), (200, 110, 220)),
]


def slide(top, bottom, seed):
    rings = [((seed * 397 + k * 611) % WIDTH, (seed * 211 + k * 347) % HEIGHT, 120 + 90 * k) for k in range(4)]
    rows = bytearray()
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        base = [a + (b - a) * t for a, b in zip(top, bottom)]
        for x in range(WIDTH):
            glow = 0.0
            for cx, cy, r in rings:
                d = math.hypot(x - cx, y - cy)
                glow += max(0.0, 1.0 - abs(d - r) / 28.0) * 0.35
            rows += bytes(min(255, int(c + (255 - c) * glow)) for c in base)
    return b"P6 %d %d 255\n" % (WIDTH, HEIGHT) + bytes(rows)


def main():
    out = sys.argv[1]
    for number, (top, bottom) in enumerate(PALETTES, start=1):
        ppm = slide(top, bottom, number)
        with open(f"{out}/{number}.jpg", "wb") as jpg:
            subprocess.run(["cjpeg", "-quality", "85", "-optimize"], input=ppm, stdout=jpg, check=True)


if __name__ == "__main__":
    main()

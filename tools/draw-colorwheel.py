#!/usr/bin/env python3
"""Draws the colour-wheel icon: hue around the circle, saturation from the white centre out.

Usage: draw-colorwheel.py [OUTPUT.png] [SIZE]
Default output: resources/images/colorwheel.png next to this tools folder, 64 x 64 pixels.
"""

import colorsys
import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # supersampling per axis for a smooth rim


def wheel_pixel(x, y, size):
    """Straight RGBA of pixel (x, y), averaged over SAMPLES x SAMPLES points."""
    centre = size / 2.0
    radius = size / 2.0 - 0.5
    red = green = blue = coverage = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES - centre
            py = y + (sy + 0.5) / SAMPLES - centre
            distance = math.hypot(px, py)
            if distance > radius:
                continue
            hue = (math.atan2(-py, px) / (2.0 * math.pi)) % 1.0
            r, g, b = colorsys.hsv_to_rgb(hue, distance / radius, 1.0)
            red += r
            green += g
            blue += b
            coverage += 1.0
    if coverage == 0.0:
        return (0, 0, 0, 0)
    alpha = coverage / (SAMPLES * SAMPLES)
    return (round(255 * red / coverage), round(255 * green / coverage),
            round(255 * blue / coverage), round(255 * alpha))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(size, pixels):
    rows = b"".join(b"\x00" + bytes(v for p in pixels[y * size:(y + 1) * size] for v in p)
                    for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "images", "colorwheel.png")
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    pixels = [wheel_pixel(x, y, size) for y in range(size) for x in range(size)]
    with open(output, "wb") as out:
        out.write(encode_png(size, pixels))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the wallet's raster images (logo, white logo, slider disc, app icon)
into resources/assets/imgs/. Plain Python: shapes are sampled per pixel with
4x4 supersampling and written as PNG (zlib) and ICO (PNG inside)."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "resources", "assets", "imgs")
ORANGE = (0xFF, 0x74, 0x25)
GOLD = (0xBD, 0x92, 0x08)
WHITE = (0xFF, 0xFF, 0xFF)


def png_bytes(w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(size, shade):
    """shade(u, v) -> (r, g, b, a) or None, with u, v in [-1, 1]."""
    px = []
    n = 4
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    u = ((x + (sx + 0.5) / n) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / n) / size) * 2 - 1
                    c = shade(u, v)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            a = acc[3] / (n * n)
            if acc[3] > 0:
                px += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)]
            else:
                px += [0, 0, 0, 0]
    return px


def mark(u, v):
    """The wallet's mark: a hexagon outline with a rising chevron inside."""
    ang = math.atan2(v, u)
    r = math.hypot(u, v)
    # Distance of a regular hexagon (pointy top) in polar form.
    k = math.cos(math.pi / 6) / math.cos((ang - math.pi / 2) % (math.pi / 3) - math.pi / 6)
    ring = 0.62 * k <= r <= 0.80 * k
    chevron = abs(v + 0.05 - (abs(u) * 0.9 - 0.25)) < 0.11 and abs(u) < 0.38
    bar = abs(u) < 0.09 and -0.45 < v < 0.42
    return ring or chevron or bar


def logo(u, v):
    if math.hypot(u, v) > 0.98:
        return None
    if mark(u * 1.25, v * 1.25):
        return WHITE + (255,)
    return ORANGE + (255,)


def logo_white(u, v):
    return WHITE + (255,) if mark(u, v) else None


def slider(u, v):
    r = math.hypot(u, v)
    if r > 0.98 or r < 0.30:
        return None
    seg = int(((math.atan2(v, u) + math.pi) / (2 * math.pi)) * 12) % 12
    base = ORANGE if seg % 2 == 0 else GOLD
    alpha = 255 if r > 0.8 else 150
    return base + (alpha,)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("brevane_logo.png", png_bytes(128, 128, render(128, logo)))
    write("logo_white.png", png_bytes(64, 64, render(64, logo_white)))
    write("slider.png", png_bytes(128, 128, render(128, slider)))
    icon = png_bytes(64, 64, render(64, logo))
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 64, 64, 0, 0, 1, 32, len(icon), 6 + 16)
    write("app_icon.ico", header + entry + icon)


if __name__ == "__main__":
    main()

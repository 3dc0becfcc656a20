#!/usr/bin/python3
"""tarvelo-make's --sizes against Pillow's Image.reduce.

Usage: make_sizes_against_pillow.py MAKE WORKDIR

Draws a 256 x 256 picture with soft edges and partial alpha, has tarvelo-make scale it to 16, 20,
32 and 40 pels into a Windows icon of 32-bit entries (which keep every channel), and compares each
entry with Pillow: reduce(16) and reduce(8) for 16 and 32; for 20 and 40, whose ratios are not
whole, the picture enlarged five times by nearest pel and then reduced by 64 and 32, which is the
same area average. Exit status 1 when a channel differs by more than 1, 77 when Pillow is missing.
"""
import os
import struct
import subprocess
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter
except ImportError:
    print("Pillow is missing: nothing compared")
    sys.exit(77)

SIZES = [16, 20, 32, 40]


def picture():
    """Gradients under a blurred, half-transparent disc and a hard-edged square."""
    im = Image.new("RGBA", (256, 256))
    im.putdata([(x, y, (x * y) % 256, 255 if (x // 32 + y // 32) % 2 else 96) for y in range(256) for x in range(256)])
    disc = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    ImageDraw.Draw(disc).ellipse((40, 50, 210, 220), fill=(230, 120, 20, 200))
    disc = disc.filter(ImageFilter.GaussianBlur(12))
    im = Image.alpha_composite(im, disc)
    ImageDraw.Draw(im).rectangle((100, 10, 157, 60), fill=(10, 200, 90, 0))
    return im


def reference(im, side):
    if 256 % side == 0:
        return im.reduce(256 // side)
    return im.resize((1280, 1280), Image.NEAREST).reduce(1280 // side)


def entries(data):
    """The RGBA pels of each 32-bit entry of a Windows icon, top row first."""
    count = struct.unpack_from("<H", data, 4)[0]
    out = []
    for i in range(count):
        offset = struct.unpack_from("<I", data, 6 + 16 * i + 12)[0]
        size, width, height2, _, bits = struct.unpack_from("<IiiHH", data, offset)
        assert bits == 32, f"entry {i} has {bits} bits per pel"
        height = height2 // 2
        rows = data[offset + size:offset + size + 4 * width * height]
        pels = []
        for y in range(height - 1, -1, -1):
            for x in range(width):
                b, g, r, a = rows[4 * (y * width + x):4 * (y * width + x) + 4]
                pels.append((r, g, b, a))
        out.append((width, height, pels))
    return out


def main():
    make, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    source = picture()
    png = os.path.join(workdir, "in.png")
    ico = os.path.join(workdir, "out.ico")
    source.save(png)
    subprocess.run([make, "--to", "windows", "--alpha", "--sizes", ",".join(map(str, SIZES)), png, ico], check=True)
    with open(ico, "rb") as f:
        made = entries(f.read())
    assert [(w, h) for w, h, _ in made] == [(s, s) for s in SIZES], [(w, h) for w, h, _ in made]
    worst = 0
    for side, (_, _, pels) in zip(SIZES, made):
        expected = list(reference(source, side).getdata())
        diff = max(abs(a - b) for p, q in zip(pels, expected) for a, b in zip(p, q))
        print(f"{side} x {side}: largest difference {diff}")
        worst = max(worst, diff)
    sys.exit(0 if worst <= 1 else 1)


if __name__ == "__main__":
    main()

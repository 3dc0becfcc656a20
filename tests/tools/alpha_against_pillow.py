#!/usr/bin/python3
"""The export tool's pels over magenta against Pillow's alpha_composite of the same frames.

Usage: alpha_against_pillow.py EXPORT WORKDIR [FILE or FOLDER...]

Writes two icons with soft shadows and anti-aliased edges through Pillow's own ICO writer (one of
32-bit bitmap entries, one of PNG entries), then, for them and every Windows icon or cursor named
(or lying in a FOLDER named), exports each image with --background FF00FF and compares every pel with Pillow's frame
composited over magenta. Pels that invert the screen (AND and colour white: shown as the inverse
of magenta, green, where Pillow has them transparent) are left out. Prints the figures; exit
status 1 when a pel differs by more than 1 in a channel, 77 when Pillow is missing.
"""
import io
import json
import os
import struct
import subprocess
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter, IcoImagePlugin
except ImportError:
    print("Pillow is missing: nothing compared")
    sys.exit(77)

MAGENTA = (255, 0, 255, 255)
INVERSE_OF_MAGENTA = (0, 255, 0)


def soft_shadow_picture(side):
    """A disc with an anti-aliased edge over a blurred, half-transparent shadow."""
    big = side * 4
    shadow = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).ellipse((big // 5, big // 4, big - big // 10, big - big // 20), fill=(0, 0, 40, 150))
    shadow = shadow.filter(ImageFilter.GaussianBlur(big / 16))
    disc = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    ImageDraw.Draw(disc).ellipse((big // 10, big // 10, big - big // 5, big - big // 5), fill=(230, 120, 20, 255))
    return Image.alpha_composite(shadow, disc).resize((side, side), Image.LANCZOS)


def write_pillow_icons(workdir):
    picture = soft_shadow_picture(64)
    sizes = [(16, 16), (24, 24), (32, 32), (48, 48), (64, 64)]
    paths = []
    for name, options in (("pillow-bmp.ico", {"bitmap_format": "bmp"}), ("pillow-png.ico", {})):
        path = os.path.join(workdir, name)
        picture.save(path, sizes=sizes, **options)
        paths.append(path)
    return paths


def windows_frames(data):
    """Pillow's frames of a Windows file in directory order. A cursor is read as an icon whose
    entries carry the bit count of their bitmap, which is what Pillow's icon reader needs."""
    count = struct.unpack_from("<H", data, 4)[0]
    patched = bytearray(data)
    patched[2:4] = struct.pack("<H", 1)
    offsets = []
    for i in range(count):
        entry = 6 + 16 * i
        offset = struct.unpack_from("<I", data, entry + 12)[0]
        offsets.append(offset)
        if data[offset:offset + 8] != b"\x89PNG\r\n\x1a\n":
            patched[entry + 4:entry + 8] = struct.pack("<HH", 1, struct.unpack_from("<H", data, offset + 14)[0])
    ico = IcoImagePlugin.IcoFile(io.BytesIO(bytes(patched)))
    by_offset = {entry["offset"]: i for i, entry in enumerate(ico.entry)}
    return [ico.frame(by_offset[offset]).convert("RGBA") for offset in offsets]


def export(tool, path, outdir):
    run = subprocess.run([tool, "-q", "--background", "FF00FF", path, outdir], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"{path}: {run.stderr.strip()}")
    return json.loads(run.stdout)["images"]


def compare(tool, path, outdir, totals):
    if not os.path.isfile(path):
        return
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] not in (b"\0\0\1\0", b"\0\0\2\0"):
        return
    frames = windows_frames(data)
    images = export(tool, path, outdir)
    if len(images) != len(frames):
        print(f"{os.path.basename(path)}: {len(images)} images, Pillow {len(frames)}")
        totals["frames_unmatched"] += 1
        return
    for image, frame in zip(images, frames):
        ours = Image.open(os.path.join(outdir, image["png"])).convert("RGB")
        theirs = Image.alpha_composite(Image.new("RGBA", frame.size, MAGENTA), frame).convert("RGB")
        alpha = frame.getchannel("A")
        if ours.size != theirs.size:
            print(f"{os.path.basename(path)} image {image['index']}: size {ours.size}, Pillow {theirs.size}")
            totals["frames_unmatched"] += 1
            continue
        totals["frames"] += 1
        soft = False
        for xy_ours, xy_theirs, a in zip(ours.getdata(), theirs.getdata(), alpha.getdata()):
            if a == 0 and xy_ours == INVERSE_OF_MAGENTA:
                totals["inverting"] += 1
                continue
            soft = soft or 0 < a < 255
            totals["pels"] += 1
            worst = max(abs(p - q) for p, q in zip(xy_ours, xy_theirs))
            totals["worst"] = max(totals["worst"], worst)
            if worst > 1:
                totals["differ"] += 1
            elif worst == 1:
                totals["off_by_one"] += 1
            if 0 < a < 255:
                totals["soft"] += 1
        totals["soft_frames"] += soft


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, workdir = sys.argv[1], sys.argv[2]
    files = []
    for name in sys.argv[3:]:
        if os.path.isdir(name):
            files += [os.path.join(name, f) for f in sorted(os.listdir(name))]
        elif os.path.isfile(name):
            files.append(name)
        else:
            print(f"{name} is not there: left out")
    os.makedirs(workdir, exist_ok=True)
    totals = dict.fromkeys(
        ("frames", "frames_unmatched", "soft_frames", "pels", "soft", "inverting", "off_by_one", "differ", "worst"), 0)
    for i, path in enumerate(write_pillow_icons(workdir) + files):
        compare(tool, path, os.path.join(workdir, f"out{i}"), totals)
    print(f"{totals['frames']} frames ({totals['soft_frames']} with partial alpha), {totals['pels']} pels "
          f"({totals['soft']} partly transparent), {totals['inverting']} inverting pels left out: "
          f"{totals['off_by_one']} differ by 1, {totals['differ']} by more (worst {totals['worst']}); "
          f"{totals['frames_unmatched']} frames unmatched")
    return 0 if totals["differ"] == 0 and totals["frames_unmatched"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

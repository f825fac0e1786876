#!/usr/bin/env python3
"""Compares two folders of PNG pictures of the same names, pixel by pixel.

    scripts/compare-pictures.py BEFORE_DIR AFTER_DIR [--tolerance 24] [--share 99]

For every PNG in BEFORE_DIR that AFTER_DIR also holds, prints the share of
pixels whose every channel lies within the tolerance (out of 255) of the
other picture's, the largest difference, and how many pixels differ at all;
exits 1 when any picture's share is below --share per cent (or a picture is
missing or of another size). Decoding is ImageMagick's (`convert`, from
scripts/setup.sh), so this needs nothing beyond the project's packages.
"""
import argparse
import os
import subprocess
import sys


def pixels(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True).stdout
    w, h = (int(v) for v in size.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    return w, h, raw


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--tolerance", type=int, default=24)
    ap.add_argument("--share", type=float, default=99.0)
    a = ap.parse_args()
    names = sorted(n for n in os.listdir(a.before) if n.endswith(".png"))
    if not names:
        print(f"compare-pictures: no PNG pictures in {a.before}", file=sys.stderr)
        return 2
    failed = False
    print(f"| picture | within {a.tolerance}/255 | largest difference | pixels differing |")
    print("|---|---|---|---|")
    for n in names:
        other = os.path.join(a.after, n)
        if not os.path.exists(other):
            print(f"| {n} | missing in {a.after} | | |")
            failed = True
            continue
        w, h, p = pixels(os.path.join(a.before, n))
        w2, h2, q = pixels(other)
        if (w, h) != (w2, h2):
            print(f"| {n} | {w}x{h} against {w2}x{h2} | | |")
            failed = True
            continue
        within = differing = largest = 0
        for i in range(0, len(p), 4):
            d = max(abs(p[i] - q[i]), abs(p[i + 1] - q[i + 1]), abs(p[i + 2] - q[i + 2]), abs(p[i + 3] - q[i + 3]))
            if d <= a.tolerance:
                within += 1
            if d:
                differing += 1
                largest = max(largest, d)
        share = 100.0 * within / (w * h)
        failed = failed or share < a.share
        print(f"| {n} | {share:.2f} % | {largest} | {differing} ({100.0 * differing / (w * h):.2f} %) |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Relative RMSE of renders against a reference, on luminance.

usage: image_noise.py REFERENCE.pfm IMAGE.pfm [IMAGE.pfm ...]
       image_noise.py --compare REFERENCE_A.pfm REFERENCE_B.pfm

Images are colour PFM files: lumivexon's benchmark writes CIE XYZ, pbrt-v4
writes linear sRGB (the luminance is taken from whichever the header and
--rgb say). Relative RMSE = sqrt(mean((Y - Yref)^2)) / mean(Yref) over the
pixels taken: all of them, and without the light's pixels (those whose
reference luminance is above a tenth of its largest, grown by one pixel on
every side, so the filter's reach at the light's edge is left out too).
--compare scales B to A's mean outside the light and prints the scale and
the relative RMS difference of 8 x 8 pixel block means outside the light.
--spread IMAGE.pfm IMAGE.pfm [...] (renders of one scene with other seeds)
prints, by class of pixel, the relative standard deviation between them:
the light's inner pixels, its edge, the pixels beside it, the rest.
"""
import math
import struct
import sys


def read_pfm(path, rgb):
    with open(path, "rb") as f:
        kind = f.readline().strip()
        if kind != b"PF":
            raise SystemExit(f"{path}: not a colour PFM")
        width, height = map(int, f.readline().split())
        scale = float(f.readline())
        fmt = "<" if scale < 0 else ">"
        data = struct.unpack(f"{fmt}{width * height * 3}f", f.read(width * height * 12))
    # Rows bottom to top in the file; luminance per pixel, top row first.
    lum = [0.0] * (width * height)
    for row in range(height):
        y = height - 1 - row
        for x in range(width):
            i = (row * width + x) * 3
            c = data[i:i + 3]
            lum[y * width + x] = (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) if rgb else c[1]
    return width, height, lum


def light_mask(width, height, ref):
    top = max(ref)
    bright = [v > 0.1 * top for v in ref]
    mask = [False] * len(ref)
    for y in range(height):
        for x in range(width):
            if bright[y * width + x]:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        xx, yy = x + dx, y + dy
                        if 0 <= xx < width and 0 <= yy < height:
                            mask[yy * width + xx] = True
    return mask


def rel_rmse(ref, img, take):
    idx = [i for i in range(len(ref)) if take[i]]
    mean = sum(ref[i] for i in idx) / len(idx)
    mse = sum((img[i] - ref[i]) ** 2 for i in idx) / len(idx)
    return math.sqrt(mse) / mean


def spread(paths, rgb):
    images = [read_pfm(p, rgb) for p in paths]
    w, h = images[0][0], images[0][1]
    n = len(images)
    mean = [sum(im[2][i] for im in images) / n for i in range(w * h)]
    top = max(mean)
    bright = [v > 0.1 * top for v in mean]

    def kind(i):
        x, y = i % w, i // w
        near = [bright[(y + dy) * w + x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                if 0 <= x + dx < w and 0 <= y + dy < h]
        if not bright[i]:
            return "beside" if any(near) else "rest"
        return "inner" if all(near) else "edge"

    sums = {}
    for i in range(w * h):
        var = sum((im[2][i] - mean[i]) ** 2 for im in images) / (n - 1)
        s = sums.setdefault(kind(i), [0, 0.0, 0.0])
        s[0] += 1
        s[1] += var
        s[2] += mean[i]
    for k, (count, var, m) in sorted(sums.items()):
        print(f"{k}: {count} pixels, relative standard deviation {math.sqrt(var / count) / (m / count):.4f}")


def main(argv):
    rgb = "--rgb" in argv
    args = [a for a in argv if a != "--rgb"]
    if args and args[0] == "--spread":
        spread(args[1:], rgb)
        return
    if args and args[0] == "--compare":
        wa, ha, a = read_pfm(args[1], False)
        wb, hb, b = read_pfm(args[2], True)
        mask = light_mask(wa, ha, a)
        out = [not m for m in mask]
        ma = sum(a[i] for i in range(len(a)) if out[i])
        mb = sum(b[i] for i in range(len(b)) if out[i])
        k = ma / mb
        diffs = []
        for by in range(0, ha, 8):
            for bx in range(0, wa, 8):
                cells = [(by + y) * wa + bx + x for y in range(8) for x in range(8)]
                if any(mask[i] for i in cells):
                    continue
                sa = sum(a[i] for i in cells)
                sb = k * sum(b[i] for i in cells)
                if sa > 0:
                    diffs.append((sb - sa) / sa)
        rms = math.sqrt(sum(d * d for d in diffs) / len(diffs))
        print(f"scale {k:.6g}  block rms difference {rms:.4f}  largest {max(abs(d) for d in diffs):.4f}"
              f"  light pixels {sum(mask)}")
        return
    w, h, ref = read_pfm(args[0], rgb)
    mask = light_mask(w, h, ref)
    every = [True] * len(ref)
    out = [not m for m in mask]
    for path in args[1:]:
        _, _, img = read_pfm(path, rgb)
        print(f"{path}: with light {rel_rmse(ref, img, every):.4f}  without {rel_rmse(ref, img, out):.4f}"
              f"  light only {rel_rmse(ref, img, mask):.4f}")


main(sys.argv[1:])

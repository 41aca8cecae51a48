#!/usr/bin/env python3
"""A spot diagram and an MTF of the Cooke triplet sample, from Python.

    PYTHONPATH=build/python python3 examples/spot_and_mtf.py [LENS] [OUT_DIR]

With matplotlib installed, draws both into OUT_DIR/spot_and_mtf.png; without it, writes the
program's own pictures of the same analyses as SVG files (spot-d-full.svg, mtf-d-full.svg, ...)
into OUT_DIR.  Prints the rms spot radius at each field and the MTF at a few frequencies.
"""

import os
import sys

import numpy as np

import lumivane

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "cooke-triplet.txt")
    out_dir = sys.argv[2] if len(sys.argv) > 2 else "."
    lens = lumivane.load(path)

    spots = {}
    for field in (0.0, 0.7, 1.0):
        spot = lumivane.spot(lens, field=field, band="all", grid=32)
        dx, dy = spot["x"] - spot["x"].mean(), spot["y"] - spot["y"].mean()
        spots[field] = spot
        print(f"field {field:3.1f}: rms spot radius {np.sqrt(np.mean(dx**2 + dy**2)):.6f}, "
              f"{spot['rays']['failed']} of {spot['rays']['traced']} rays failed")

    mtf = lumivane.mtf(lens, field=1.0, band="all")
    for frequency in (10, 25, 50):
        t = np.interp(frequency, mtf["frequency"], mtf["tangential"])
        s = np.interp(frequency, mtf["frequency"], mtf["sagittal"])
        print(f"MTF at {frequency} cycles per unit, edge of the field: T {t:.3f}  S {s:.3f}")

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        for analysis in ("spots", "mtf"):
            for name, svg in lumivane.pictures(lens, analysis).items():
                with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as file:
                    file.write(svg)
        print(f"matplotlib is not installed: the program's pictures are in {out_dir} as SVG")
        return

    figure, (left, right) = plt.subplots(1, 2, figsize=(11, 5))
    colours = {0: "tab:blue", 1: "tab:green", 2: "tab:red"}
    spot = spots[1.0]
    for band, colour in colours.items():
        chosen = spot["band"] == band
        left.plot(spot["x"][chosen], spot["y"][chosen], ".", ms=2, color=colour,
                  label=f"{lens.wavelengths[band]:.1f} nm")
    left.set_aspect("equal")
    left.set_title("Spot diagram, edge of the field")
    left.legend()
    right.plot(mtf["frequency"], mtf["tangential"], label="tangential")
    right.plot(mtf["frequency"], mtf["sagittal"], "--", label="sagittal")
    right.plot(mtf["frequency"], mtf["diffraction_limit"], ":", color="grey",
               label="diffraction limit")
    right.set_xlabel("cycles per lens unit")
    right.set_title("Polychromatic MTF, edge of the field")
    right.legend()
    target = os.path.join(out_dir, "spot_and_mtf.png")
    figure.savefig(target, dpi=100)
    print(f"drawn into {target}")


if __name__ == "__main__":
    main()

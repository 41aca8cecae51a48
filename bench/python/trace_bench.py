#!/usr/bin/env python3
"""The million-ray trace called from Python beside the C++ benchmark of the same rays.

    PYTHONPATH=build-bench/python python3 bench/python/trace_bench.py build-bench/bench/lumivane_bench

The lens and the rays are the C++ benchmark's (BM_CookeTripletMillionRays: the triplet of
bench/bench_lenses.h, 0.7 of the field, a 1129 x 1129 grid over the entrance pupil, the corners
outside it left out: about a million rays).  Each run traces the rays in place into a verdict array
kept from run to run, as the C++ benchmark does, from start rays copied back in with the clock
stopped; the least time of the runs is taken on both sides (the machine may be shared: run it
twice).  The target: Python within 1.2 times the C++ time.
"""

import json
import subprocess
import sys
import time

import numpy as np

import lumivane

SIDE = 1129
RUNS = 21


def cooke_triplet():
    # bench/bench_lenses.h: CookeTriplet()
    rows = [(1 / 21.48, 2.0, 6.5, 1.6201, 60.3), (-1 / 124.1, 5.26, 6.5, 1.0, 0.0),
            (-1 / 19.1, 1.25, 4.5, 1.6034, 38.0), (1 / 22.0, 4.69, 4.5, 1.0, 0.0),
            (1 / 328.9, 2.25, 6.0, 1.6201, 60.3), (-1 / 16.7, 43.0, 6.0, 1.0, 0.0)]
    return lumivane.Lens(1e6 + 1, 0.36, [
        {"curvature": c, "separation": t, "clear_radius": r, "nd": n, "abbe": v}
        for c, t, r, n, v in rows])


def start_rays(lens):
    coordinate = (2 * np.arange(SIDE) + 1 - SIDE) / SIDE
    px, py = np.meshgrid(coordinate, coordinate)
    inside = px ** 2 + py ** 2 <= 1
    return lumivane.pupil_rays(lens, 0.7, px[inside], py[inside])


def python_seconds(lens, start, threads):
    rays = start.copy()
    results = np.zeros(start.shape[1], dtype=np.int16)  # reused, as the C++ batch's
    best = float("inf")
    for _ in range(RUNS):
        np.copyto(rays, start)
        begin = time.perf_counter()
        lumivane.trace(lens, rays, in_place=True, threads=threads, results=results)
        best = min(best, time.perf_counter() - begin)
    return best


def cpp_seconds(program, threads):
    name = f"BM_CookeTripletMillionRays/{threads}/real_time"
    run = subprocess.run([program, f"--benchmark_filter=^{name}$", "--benchmark_format=json",
                          "--benchmark_repetitions=5"],
                         capture_output=True, text=True, check=True)
    times = [b["real_time"] for b in json.loads(run.stdout)["benchmarks"]
             if b["name"] == name and b.get("run_type") == "iteration"]
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[json.loads(run.stdout)["benchmarks"][0]["time_unit"]]
    return min(times) * unit


def main():
    lens = cooke_triplet()
    start = start_rays(lens)
    print(f"{start.shape[1]} rays, instruction set {lumivane.instruction_set()}")
    for threads, label in ((1, "one thread"), (0, "all threads")):
        python = python_seconds(lens, start, threads)
        line = f"{label:12} Python {python * 1e3:8.2f} ms"
        if len(sys.argv) > 1:
            cpp = cpp_seconds(sys.argv[1], threads)
            line += f"   C++ {cpp * 1e3:8.2f} ms   ratio {python / cpp:5.2f} (target <= 1.2)"
        print(line)


if __name__ == "__main__":
    main()

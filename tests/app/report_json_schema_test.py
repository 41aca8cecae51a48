#!/usr/bin/env python3
"""Every sample's JSON report, and reports with the settings changed, checked against the JSON
Schema in docs/report-schema.json (draft 2020-12) with Debian's python3-jsonschema.

Usage: report_json_schema_test.py LUMIVANE SOURCE_DIR
Exits 77 (skipped) when jsonschema is not installed, 1 on any report that does not match."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile

SKIPPED = 77

# Rays that leave the front sphere beyond its edge and others totally reflected at the back:
# the ray fans and spot diagrams hold failed rays.
OVERFILLED_BALL = """units mm
object inf field 1.1458
10      4     1.5168/64.17   12
-50     0     AIR            20
image inf
"""

# An even asphere: a conic front with polynomial terms, whose report lists its shapes.
ASPHERIC_SINGLET = """units mm
object inf field 2
50 6 N-BK7 12 conic=-0.6 a4=-2.5e-6 a6=1e-9
inf 0 AIR 12
image inf
"""


def main():
    try:
        import jsonschema
    except ImportError:
        print("skipped: python3-jsonschema is not installed (scripts/setup installs it)")
        return SKIPPED
    lumivane, source = sys.argv[1], pathlib.Path(sys.argv[2])
    schema = json.loads((source / "docs" / "report-schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    with tempfile.TemporaryDirectory(prefix="lumivane-json-") as directory:
        return check(lumivane, source, validator, pathlib.Path(directory))


def check(lumivane, source, validator, work):
    ball = work / "ball.txt"
    ball.write_text(OVERFILLED_BALL)
    asphere = work / "asphere.txt"
    asphere.write_text(ASPHERIC_SINGLET)
    # The lens files among the examples (the committed reports are text files too).
    samples = sorted(p for p in (source / "examples").iterdir()
                     if p.suffix in (".lens", ".txt") and not p.stem.endswith("-report"))
    runs = [([], sample) for sample in samples + [asphere]]
    triplet = source / "examples" / "cooke-triplet.lens"
    runs += [
        (["--field", "0,0.7,1", "--wavelengths", "450,550,650", "--weights", "1,2,1",
          "--wavelength", "s", "--grid", "32", "--unit", "in", "--rings", "3"], triplet),
        (["--focus", "best", "--frequencies", "20,40", "--focus-step", "0.01",
          "--focus-frequency", "30", "--grid", "32"], triplet),
        (["--field", "0.5", "--svg", str(work / "svg"), "--only", "system,fans,spots"], triplet),
        (["--only", "lsa,fans,spots,distortion,wavefront,mtf"], ball),
    ]
    failures = 0
    seen_failed_ray = seen_pictures = seen_shapes = False
    for options, sample in runs:
        command = [lumivane, "report", "--json", "-"] + options + [str(sample)]
        run = subprocess.run(command, capture_output=True, text=True)
        label = " ".join(command[2:])
        if run.returncode != 0:
            print(f"FAILED to run: {label}\n{run.stderr}")
            failures += 1
            continue
        document = json.loads(run.stdout)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:10]:
            print(f"{label}: at {'/'.join(map(str, error.path))}: {error.message[:300]}")
        failures += bool(errors)
        ids = [part["id"] for part in document["parts"]]
        if len(ids) != len(set(ids)):
            print(f"{label}: part ids repeat: {ids}")
            failures += 1
        seen_failed_ray |= '"failed": "Ray missed surface' in run.stdout
        seen_pictures |= any("pictures" in part for part in document["parts"])
        seen_shapes |= "shapes" in ids
        print(f"ok: {label} ({len(ids)} parts)")
    # The schema refuses what a reader could misread: a missing count, a field outside 0..1, a
    # cell that is neither a value nor an outcome.
    document = json.loads(subprocess.run([lumivane, "report", "--json", "--only", "system,lsa",
                                          str(triplet)], capture_output=True, text=True).stdout)
    broken = []
    for path, value in ((("head", "surfaces"), None), (("settings", "fields"), [2]),
                        (("parts", 1, "table", "rows", 0, 1), {"value": 1})):
        copy = json.loads(json.dumps(document))
        at = copy
        for key in path[:-1]:
            at = at[key]
        if value is None:
            del at[path[-1]]
        else:
            at[path[-1]] = value
        if validator.is_valid(copy):
            broken.append(path)
    if broken:
        print(f"the schema takes documents it should refuse: {broken}")
        failures += 1
    # The runs above must reach the kinds of cells the schema allows, or they prove little.
    if not seen_failed_ray:
        print("no report held a ray that missed a surface")
        failures += 1
    if not seen_shapes:
        print("no report listed the shapes of aspheric surfaces")
        failures += 1
    if not seen_pictures:
        print("no report named its pictures")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

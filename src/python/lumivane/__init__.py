"""Lumivane: the analyses of centred lens systems, from Python.

    import lumivane
    lens = lumivane.Lens.load("examples/cooke-triplet.txt")
    spot = lumivane.spot(lens, field=0.7)          # numpy arrays of image points
    mtf = lumivane.mtf(lens, field=1.0)            # frequencies and MTF, tangential and sagittal
    svg = lumivane.pictures(lens, "spots")         # the program's pictures as SVG text
    report = lumivane.report(lens, only=["seidel"])  # the report as `report --json` has it
    best = lumivane.optimize(lens, open("examples/cooke-triplet.opt").read())
    made = lumivane.tolerance(lens, trials=200)    # sensitivity and Monte Carlo trials

Lengths are in the lens's own unit; wavelengths in nanometres; fields relative to the object
size (1: the edge of the field).  A lens file that cannot be read or written raises
LensFileError (a ValueError), bad values ValueError, both with the program's own words.
"""

import datetime as _datetime
import json as _json

from ._lumivane import (  # noqa: F401
    Lens,
    LensFileError,
    __version__,
    analyses,
    design_kinds,
    instruction_set,
    mtf,
    optimize,
    pictures,
    psf,
    pupil_rays,
    report_json,
    spot,
    tolerance,
    trace,
    trace_ray,
    wavefront,
)

# The report's settings as report() takes them, and the command line's options they stand for.
_REPORT_SETTINGS = {
    "only": "--only",
    "field": "--field",
    "rings": "--rings",
    "grid": "--grid",
    "unit": "--unit",
    "focus": "--focus",
    "wavelengths": "--wavelengths",
    "weights": "--weights",
    "wavelength": "--wavelength",
    "frequencies": "--frequencies",
    "focus_step": "--focus-step",
    "focus_frequency": "--focus-frequency",
}


def _option_value(value):
    if isinstance(value, (list, tuple)):
        return ",".join(_option_value(v) for v in value)
    if isinstance(value, float):
        return repr(value)
    return str(value)


def report(lens, name="", **settings):
    """Every analysis of the lens (or those of `only`) as plain data: the document of
    `lumivane report --json` (docs/report-schema.json), read into dicts and lists.

    The settings are the report's, by the names of its options: only (a list of section names),
    field (one or several relative fields), rings, grid, unit, focus (a shift or "best"),
    wavelengths, weights, wavelength ("s", "m" or "l"), frequencies, focus_step,
    focus_frequency.  `name` stands for the file's name in the head.
    """
    arguments = []
    for key, value in settings.items():
        if key not in _REPORT_SETTINGS:
            raise TypeError(f"report() has no setting {key!r}: "
                            f"it takes {', '.join(_REPORT_SETTINGS)}")
        if value is None:
            continue
        arguments.append((_REPORT_SETTINGS[key], _option_value(value)))
    date = _datetime.datetime.now(_datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")
    return _json.loads(report_json(lens, arguments, name, date))


def load(path):
    """The lens system of a system file, text prescription or .zmx file."""
    return Lens.load(path)


def convert(source, target):
    """Reads `source` (any of the three formats) and writes it in the format `target` names."""
    Lens.load(source).save(target)

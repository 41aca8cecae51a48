"""Lumivane: the analyses of centred lens systems, from Python.

    import lumivane
    lens = lumivane.Lens.load("examples/cooke-triplet.txt")
    spot = lumivane.spot(lens, field=0.7)          # numpy arrays of image points
    mtf = lumivane.mtf(lens, field=1.0)            # frequencies and MTF, tangential and sagittal
    svg = lumivane.pictures(lens, "spots")         # the program's pictures as SVG text

Lengths are in the lens's own unit; wavelengths in nanometres; fields relative to the object
size (1: the edge of the field).  A lens file that cannot be read or written raises
LensFileError (a ValueError), bad values ValueError, both with the program's own words.
"""

from ._lumivane import (  # noqa: F401
    Lens,
    LensFileError,
    __version__,
    analyses,
    instruction_set,
    mtf,
    pictures,
    psf,
    pupil_rays,
    spot,
    trace,
    trace_ray,
    wavefront,
)


def load(path):
    """The lens system of a system file, text prescription or .zmx file."""
    return Lens.load(path)


def convert(source, target):
    """Reads `source` (any of the three formats) and writes it in the format `target` names."""
    Lens.load(source).save(target)

#pragma once
// Whole-system edits of the lens data: inserting and removing a surface, and scaling every
// length.  An entry is the eight values of one surface and the space after it; insertion and
// deletion move whole entries, so the derived indices travel with their glass.

#include "core/lens/lens_system.h"

namespace lumivane {

// Inserts a surface at position `a` (1..lastSurface+1) and returns true.  Surfaces a..N move up
// by one and the new surface a starts as a copy of the one that was there, with the space and
// glass after it.  A new last surface (a = N+1) takes over the old image entry and starts with
// clear radius 0, as that entry held the image size.  Returns false and changes nothing when
// the position is out of range or the arrays are full (N = 25).
bool InsertSurface(LensSystem& lens, int a);

// Removes surface `d` (1..lastSurface) with the space after it and returns true: the space
// before it then leads to the surface that followed.  Returns false and changes nothing when
// `d` is out of range (which is always so with no lens surface).
bool RemoveSurface(LensSystem& lens, int d);

// Multiplies every length of surfaces 0..N+1 by k > 0 (separations, clear radii, the object
// height and image size) and divides curvatures and thin-lens powers by k.  An infinite
// separation (1.0E6 or more, signed) keeps its value and its clear radius, which is then an
// angle.  Returns false and changes nothing unless k > 0.
bool ScaleLens(LensSystem& lens, double k);

}  // namespace lumivane

#pragma once
// Vignetting: every lens opening imaged into object space and projected, from the edge of the
// field, onto the plane of the entrance pupil; the share of the smallest projected opening that
// all of them leave free.

#include <array>

#include "core/lens/lens_system.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

struct Vignetting {
  // kOk when everything below was computed: else the failed check of the stops, or
  // kClosedApertureStop (CheckAperture) when no light passes the stop.
  ParaxialCheck check;
  int16_t lastSurface = 0;  // the surfaces 1..lastSurface below belong to
  StopsAndPupils stops;     // of the imaged lens
  // Per lens surface 1..N: radius of the projected opening (signed: negative when the opening
  // is imaged inverted) and the distance of its centre from the axis in the meridional plane.
  // With the entrance pupil at infinity (and the object not) both are angles in radians, as
  // seen from the top of the object, like the pupil radius itself.
  SurfaceArray projectedRadius{};
  SurfaceArray projectedDisplacement{};
  // True for an opening whose projection has no finite size: it is imaged into the plane the
  // projection starts from (or, for an object at infinity, to infinity).  Such an opening is
  // left out of the factor.
  std::array<bool, kEntries> unbounded{};
  // Common area of all bounded projections over the area of the smallest one; 1 means no
  // vignetting.  Not defined when no projection is bounded.
  double vignettingFactor = 0;
  bool factorDefined = false;
};

// Projects the openings of the imaged lens with its stops and pupils and sums the common area
// in 50 strips across the smallest one.  Radii enter the area by their magnitude.
Vignetting ComputeVignetting(const ImagedSystem& imaged);

}  // namespace lumivane

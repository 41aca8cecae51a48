#pragma once
// Zernike polynomials on the unit pupil and the least-squares fit of a wavefront to them.
//
// The pupil point is (x, y) = (px, py) of GridPupilCoordinate: x across, y in the meridional
// plane, the pupil's edge at r = 1 (the normalisation radius), the angle t counted from the
// x axis towards y.  Each polynomial is R_n^m(r) times cos(m t) or sin(m t) (m >= 0), with the
// radial polynomial
//   R_n^m(r) = sum over s = 0 .. (n - m)/2 of
//              (-1)^s (n - s)! / (s! ((n + m)/2 - s)! ((n - m)/2 - s)!) r^(n - 2s),
// so that R_n^m(1) = 1.  Two orderings name the same functions differently:
//
// Fringe (University of Arizona; J. C. Wyant and K. Creath, "Basic wavefront aberration
// theory for optical metrology", Applied Optics and Optical Engineering XI, 1992, ch. 1):
// 37 terms, unnormalised (1 at the pupil's edge where the angular factor is 1), grouped by
// (n + m)/2 and within a group by m falling, the cosine before the sine:
//   Z1 1 piston, Z2 r cos t tilt x, Z3 r sin t tilt y, Z4 2r^2 - 1 defocus,
//   Z5 r^2 cos 2t, Z6 r^2 sin 2t astigmatism 0 and 45 degrees,
//   Z7 (3r^3 - 2r) cos t, Z8 (3r^3 - 2r) sin t coma x and y, Z9 6r^4 - 6r^2 + 1 spherical,
//   Z10, Z11 trefoil, Z12, Z13 secondary astigmatism, Z14, Z15 secondary coma,
//   Z16 20r^6 - 30r^4 + 12r^2 - 1 secondary spherical, ... Z36 (n = 10, m = 0), and last
//   Z37 the n = 12 spherical term.
//
// Noll (R. J. Noll, "Zernike polynomials and atmospheric turbulence", J. Opt. Soc. Am. 66,
// 207 (1976)): j = 1, 2, ... by n rising and within n by m rising; for m > 0 the even j is the
// cosine and the odd j the sine.  Each is normalised to unit rms over the unit disc:
// sqrt(n + 1) R_n^0 for m = 0, sqrt(2 (n + 1)) R_n^m cos or sin (m t) otherwise.  So
//   Z1 1, Z2 2r cos t, Z3 2r sin t, Z4 sqrt 3 (2r^2 - 1), Z5 sqrt 6 r^2 sin 2t,
//   Z6 sqrt 6 r^2 cos 2t, Z7 sqrt 8 (3r^3 - 2r) sin t, Z8 sqrt 8 (3r^3 - 2r) cos t,
//   Z9, Z10 trefoil, Z11 sqrt 5 (6r^4 - 6r^2 + 1), ...
// and a Noll coefficient is the rms, in waves, its term adds to the wavefront.

#include <cstdint>
#include <string>
#include <vector>

#include "core/wave/wavefront_map.h"

namespace lumivane {

enum class ZernikeOrdering : int8_t { kFringe, kNoll };

// The terms the Fringe ordering has, and those a fit in the Noll ordering offers (every n up
// to 10).
inline constexpr int kFringeTerms = 37;
inline constexpr int kMaxNollTerms = 66;
// The terms of the tables: all 37 Fringe terms, and the Noll terms up to the same j.
inline constexpr int kZernikeTableTerms = 37;

// The polynomial of one term: radial degree n, azimuthal frequency m (0 <= m <= n, n - m
// even), the sine or the cosine of m t.
struct ZernikeTerm {
  int n = 0;
  int m = 0;
  bool sine = false;
};

// The most terms of `ordering`.
int MaxZernikeTerms(ZernikeOrdering ordering);
// Term j (1-based, 1 .. MaxZernikeTerms) of the ordering.
ZernikeTerm ZernikeTermOf(ZernikeOrdering ordering, int j);
// The factor before R_n^m cos or sin (m t): 1 for Fringe, the unit-rms factor for Noll.
double ZernikeNormalisation(ZernikeOrdering ordering, int j);
// The value of term j at the pupil point (x, y), r^2 = x^2 + y^2 (meant for r <= 1).
double ZernikeValue(ZernikeOrdering ordering, int j, double x, double y);
// The classical name: "piston", "tilt x", "defocus", "astigmatism 0", "coma y", "spherical",
// "secondary trefoil 30", ... (the angle in degrees of the axis of a sine term is 90/m).
std::string ZernikeName(const ZernikeTerm& term);

// The least-squares fit, equal weights, of a wavefront to the first terms of an ordering.
struct ZernikeFit {
  ZernikeOrdering ordering = ZernikeOrdering::kFringe;
  // Of term j at index j - 1, in waves.  A term the points cannot tell from the terms before
  // it (fewer points than terms, a pupil too dark) is left out of the fit at 0 and marked.
  std::vector<double> coefficients;
  std::vector<bool> determined;
  int points = 0;  // the points that pass light, fitted
  // The wavefront minus the fitted terms: its rms and its peak-to-valley, in waves.  With the
  // piston, tilt x and tilt y alone, the wavefront with piston and tilt removed.
  double residualRmsWaves = 0;
  double residualPeakToValleyWaves = 0;
};

// Fits the points of `map` that pass light (amplitude not 0, a finite OPD) to terms 1 .. terms
// (taken within 1 .. MaxZernikeTerms) of `ordering` over the pupil coordinates of
// GridPupilCoordinate.  The normal equations are gathered in one pass over the pupil and solved
// by Cholesky factorisation in the order of the terms, a term whose own part (its pivot against
// its diagonal) is lost in rounding being left out.  No point passing light: every coefficient
// 0, none determined.
ZernikeFit FitZernike(const WavefrontMap& map, ZernikeOrdering ordering, int terms);

}  // namespace lumivane

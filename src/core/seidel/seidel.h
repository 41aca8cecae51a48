#pragma once
// Third-order (Seidel) aberration coefficients and first-order colour of each lens surface,
// from the marginal and chief paraxial rays, with their sums over the system and the
// image-space aberrations they amount to.
//
// Sign convention: S, C, A and D are the classical Seidel surface contributions (spherical
// aberration, coma, astigmatism, distortion) with the opposite sign, P is the Petzval term
// c (1/n' - 1/n) without the factor H^2, and AC and LC are the classical axial and lateral
// colour contributions with the opposite sign.  Only nd and the dispersion (nd - 1) / abbe
// are used.

#include <array>
#include <cstdint>

#include "core/lens/lens_system.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

// The columns of one row of coefficients, in the order of the table.
enum SeidelColumn {
  kSeidelSpherical,      // S
  kSeidelComa,           // C
  kSeidelAstigmatism,    // A
  kSeidelPetzval,        // P
  kSeidelDistortion,     // D
  kSeidelAxialColour,    // AC
  kSeidelLateralColour,  // LC
  kSeidelColumns
};

using SeidelRow = std::array<double, kSeidelColumns>;

struct SeidelCoefficients {
  int16_t lastSurface = 0;
  // H = n (u ybar - ubar y) in object space, the Lagrange invariant of the marginal and chief
  // rays.
  double opticalInvariant = 0;
  // -1 / (n' u') of the marginal ray in image space, and half of it: the factors that turn
  // the colour sums and the monochromatic sums into image-space aberrations.  Undefined
  // (imageAtInfinity) when the image distance separation[N] is infinite, and 0 when the
  // marginal ray has no slope there.
  double kColour = 0;
  double kMono = 0;
  bool imageAtInfinity = false;
  std::array<SeidelRow, kEntries> surface{};  // rows 1..lastSurface
  SeidelRow sums{};
  // kMono times the sums of S, C, A, P and D, kColour times those of AC and LC; all zero when
  // the image is at infinity.
  SeidelRow imageSpace{};
};

// The coefficients of surfaces 1..N of the imaged lens from its marginal and chief rays
// (imaged.stops, which must have been found).  Reads curv with each surface's shape (an
// asphere adds its fourth-order departure from the vertex sphere), nd, dispersion and the image
// distance separation[N].
SeidelCoefficients ComputeSeidelCoefficients(const ImagedSystem& imaged);

}  // namespace lumivane

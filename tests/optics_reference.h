#pragma once
// Optics the tests check the program against, worked out apart from it: refractive indices from
// the Sellmeier coefficients SCHOTT publishes in its glass datasheets, and the first-order
// figures of a system from ray-transfer matrices.  Nothing here comes from the program's code or
// its compiled catalogue.

#include <cmath>
#include <vector>

namespace lumivane::optics_reference {

// n^2 - 1 = B1 L^2/(L^2 - C1) + B2 L^2/(L^2 - C2) + B3 L^2/(L^2 - C3), L in micrometres and the
// C in square micrometres, as SCHOTT's datasheets give them.
struct Sellmeier {
  double b1, b2, b3, c1, c2, c3;
};

inline constexpr Sellmeier kNBk7{1.03961212,    0.231792344,  1.01046945,
                                 0.00600069867, 0.0200179144, 103.560653};
inline constexpr Sellmeier kNLak9{1.46231905,    0.344399589,  1.15508372,
                                  0.00724270156, 0.0243353131, 85.4686868};
inline constexpr Sellmeier kNSf5{1.52481889,  0.187085527,  1.42729015,
                                 0.011254756, 0.0588995392, 129.141675};
inline constexpr Sellmeier kNBak1{1.12365662,    0.309276848,  0.881511957,
                                  0.00644742752, 0.0222284402, 107.297751};
inline constexpr Sellmeier kSf2{1.40301821,   0.231767504,  0.939056586,
                                0.0105795466, 0.0493226978, 112.405955};

// The index at `nanometres`.
inline double Index(const Sellmeier& glass, double nanometres) {
  const double l2 = (nanometres / 1000) * (nanometres / 1000);
  return std::sqrt(1 + glass.b1 * l2 / (l2 - glass.c1) + glass.b2 * l2 / (l2 - glass.c2) +
                   glass.b3 * l2 / (l2 - glass.c3));
}

// The Fraunhofer lines F, d and C in nanometres, and the Abbe value (nd - 1)/(nF - nC).
inline constexpr double kLineF = 486.1327, kLineD = 587.5618, kLineC = 656.2725;
inline double AbbeValue(const Sellmeier& glass) {
  return (Index(glass, kLineD) - 1) / (Index(glass, kLineF) - Index(glass, kLineC));
}

// One surface of a system in air and the gap after it: its curvature, the thickness to the
// next surface, the index there.
struct Gap {
  double curv;
  double thickness;
  double n;
};

// The focal length F' and back focal distance LF' of `gaps` (the object in air) from
// ray-transfer matrices: each surface refracts (y, nu) by [[1, 0], [-phi, 1]] with
// phi = (n' - n) curv, each gap transfers it by [[1, t/n], [0, 1]].  A ray entering at height 1
// parallel to the axis leaves with (A, C): F' = -n'/C and LF' = -A n'/C.
struct FirstOrder {
  double focalLength;
  double backFocalDistance;
};

inline FirstOrder TransferMatrices(const std::vector<Gap>& gaps) {
  double a = 1, c = 0;  // the first column of the system matrix so far: the ray's y and nu
  double before = 1;
  for (size_t k = 0; k < gaps.size(); ++k) {
    if (k > 0) a += gaps[k - 1].thickness / before * c;
    c -= (gaps[k].n - before) * gaps[k].curv * a;
    before = gaps[k].n;
  }
  return {-before / c, -a * before / c};
}

}  // namespace lumivane::optics_reference

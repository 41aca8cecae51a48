// The wave-optics analyses against what optics says they must give: the Seidel wave
// aberration coefficients (and the Zernike spherical term), the analytic MTF of a perfect pupil,
// the Marechal relation between the rms wavefront error and the Strehl ratio, Parseval's theorem
// for the PSF.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/seidel/seidel.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/zernike.h"
#include "exact/exact_lenses.h"
#include "paraxial/lens_samples.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;

// A plano-convex crown singlet of focal length 100 (radius 51.68, n 1.5168), curved side to
// a distant object, its first surface the stop of radius `aperture` (f-number 50 / aperture), a
// field of tangent 0.05; or with the stop 20 before the lens.  Its spherical aberration grows
// as the aperture^4, so a small aperture makes it as good as perfect.  Or the same lens with an
// object of height 15 at 300 (the same field angle).
LensSystem Singlet(double aperture, bool stopBefore = false, bool finiteObject = false) {
  const double distance = finiteObject ? 300 : kInfiniteDistance;
  const double size = finiteObject ? 15 : 0.05;
  if (stopBefore)
    return MakeLens(distance - 20 * finiteObject, size,
                    {{0, 20, aperture}, {1 / 51.68, 4, 20, 1.5168, 64.17}, {0, 0, 20}});
  return MakeLens(distance, size, {{1 / 51.68, 4, aperture, 1.5168, 64.17}, {0, 0, 20}});
}

SeidelCoefficients Seidel(const LensSystem& lens) {
  return ComputeSeidelCoefficients(ImageSystem(lens));
}

double Wavelength() { return WavelengthInLensUnits(kMiddleWavelength, LengthUnit::kMillimetre); }

// The program's S is the classical Seidel sum S_I with the opposite sign, and the classical
// wave aberration of third-order spherical aberration at the rim of the exit pupil is
// W040 = S_I / 8 (Welford, Aberrations of Optical Systems, ch. 7).  The exact OPD differs by
// the fifth and higher orders, which fall as the square of the aperture: the difference must
// shrink fourfold with each halving.
TEST(OpticalPathDifferences, SphericalAberrationIsTheSeidelCoefficientUpToHigherOrders) {
  for (bool finite : {false, true}) {
    SCOPED_TRACE(finite ? "object at 300" : "object at infinity");
    double previousResidue = 0;
    for (double aperture : {8.0, 4.0, 2.0}) {
      const LensSystem lens = Singlet(aperture, false, finite);
      const double w040 = -Seidel(lens).sums[kSeidelSpherical] / 8 / Wavelength();
      const OpticalPathDifferences opd = ComputeOpticalPathDifferences(
          ImageSystem(lens), WaveSettings{}, {0, 0, 0, 0.6}, {0, 1, 0.5, -0.8});
      ASSERT_EQ(opd.reference.status, WaveStatus::kOk);
      EXPECT_EQ(opd.opdWaves[0], 0.0) << "the chief ray's own difference";
      EXPECT_GT(w040, 0) << "an undercorrected singlet";
      const double residue = opd.opdWaves[1] / w040 - 1;
      EXPECT_LT(std::fabs(residue), 0.03) << aperture;
      // Rotational symmetry: every point at the rim alike, a quarter of the way in 1/16.
      EXPECT_NEAR(opd.opdWaves[3], opd.opdWaves[1], 1e-9 * w040);
      EXPECT_NEAR(opd.opdWaves[2], w040 / 16, 0.01 * w040 / 16 + 0.02 * w040);
      if (previousResidue != 0) {
        EXPECT_GT(previousResidue / residue, 3.5) << aperture;
        EXPECT_LT(previousResidue / residue, 4.5) << aperture;
      }
      previousResidue = residue;
    }
  }
}

// On the axis the wavefront on the paraxial image plane is W040 r^4 and the higher orders; with
// Fringe Z9 = 6r^4 - 6r^2 + 1 and Z4 = 2r^2 - 1, r^4 = Z9/6 + Z4/2 + Z1/3, so the fit's Z9 is
// W040 / 6 and its Z4 W040 / 2, up to the fifth-order residue, which must shrink fourfold with
// each halving of the aperture; the terms without rotational symmetry vanish.
TEST(FitZernike, TheSphericalTermOfASingletIsTheSeidelCoefficient) {
  double previousResidue = 0;
  for (double aperture : {8.0, 4.0, 2.0}) {
    const LensSystem lens = Singlet(aperture);
    const double w040 = -Seidel(lens).sums[kSeidelSpherical] / 8 / Wavelength();
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), WaveSettings{});
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    const ZernikeFit fit = FitZernike(map, ZernikeOrdering::kFringe, kFringeTerms);
    const double residue = fit.coefficients[8] / (w040 / 6) - 1;
    EXPECT_LT(std::fabs(residue), 0.03) << aperture;
    EXPECT_NEAR(fit.coefficients[3], w040 / 2, 0.03 * w040 / 2) << aperture;
    for (const int j : {2, 3, 5, 6, 7, 8, 10, 11, 12, 13})
      EXPECT_NEAR(fit.coefficients[j - 1], 0, 1e-9 * w040) << "Z" << j;
    if (previousResidue != 0) {
      EXPECT_GT(previousResidue / residue, 3.5) << aperture;
      EXPECT_LT(previousResidue / residue, 4.5) << aperture;
    }
    previousResidue = residue;
  }
}

// Where the exit pupil lies changes the reference sphere's radius (here -250, -3788 and +200,
// the last a pupil beyond the image) but hardly the wavefront error, and the stop's place does
// not change spherical aberration: each time W040 within the fifth-order residue of f/10.
TEST(OpticalPathDifferences, TheExitPupilsPlaceHardlyMatters) {
  for (double gap : {60.0, 97.36, 150.0}) {
    const LensSystem lens = MakeLens(kInfiniteDistance, 0.05,
                                     {{0, gap, 5}, {1 / 51.68, 4, 20, 1.5168, 64.17}, {0, 0, 20}});
    const double w040 = -Seidel(lens).sums[kSeidelSpherical] / 8 / Wavelength();
    const OpticalPathDifferences opd =
        ComputeOpticalPathDifferences(ImageSystem(lens), WaveSettings{}, {0}, {1});
    ASSERT_EQ(opd.reference.status, WaveStatus::kOk);
    EXPECT_NEAR(opd.opdWaves[0], w040, 0.02 * w040) << gap;
    LensSystem paraxial = lens;
    WriteImage(paraxial, LocateImage(paraxial));
    const StopsAndPupils stops = ComputeStopsAndPupils(paraxial);
    EXPECT_NEAR(opd.reference.referenceRadius,
                stops.exitPupilPos - paraxial.separation[paraxial.lastSurface], 1e-6)
        << "on the axis the chief ray runs along it";
  }
}

// Off the axis, the tangential fan W(py) at the full field holds third-order coma W131 py^3 =
// S_II/2 py^3 in its odd part and astigmatism W222 = S_III/2 in the difference of its even
// part from the sagittal fan's; the sagittal rim is W040 + W220 with field curvature
// W220 = (S_III + S_IV)/4.  (All with the program's opposite sign; S_IV = H^2 P.)  The
// linear part of the odd fan is nearly 0, the chief ray being the reference: without the
// common starting wavefront of the parallel beam it would be r sin(alpha)/lambda, some 400
// waves.  Coma keeps field-dependent higher orders at this field of 2.9 degrees: 8%.  Coma's
// sign goes with the side of the axis the image point lies on: the paraxial chief ray of a
// finite object starts below the axis, the real rays of field +1 from the object point above.
TEST(OpticalPathDifferences, FansOffTheAxisHoldTheSeidelComaAndAstigmatism) {
  for (int c = 0; c < 4; ++c) {
    const bool stopBefore = c % 2, finite = c / 2;
    SCOPED_TRACE(finite ? "object at 300" : "object at infinity");
    const LensSystem lens = Singlet(5, stopBefore, finite);
    const SeidelCoefficients seidel = Seidel(lens);
    LensSystem paraxial = lens;
    WriteImage(paraxial, LocateImage(paraxial));
    const StopsAndPupils stops = ComputeStopsAndPupils(paraxial);
    const double paraxialSide = std::copysign(1.0, stops.chiefY[lens.lastSurface + 1]);
    const double lambda = Wavelength();
    const double h = seidel.opticalInvariant;
    const double w131 = -seidel.sums[kSeidelComa] / 2 / lambda;
    const double w222 = -seidel.sums[kSeidelAstigmatism] / 2 / lambda;
    const double w220 =
        -(seidel.sums[kSeidelAstigmatism] + h * h * seidel.sums[kSeidelPetzval]) / 4 / lambda;
    const double w040 = -seidel.sums[kSeidelSpherical] / 8 / lambda;
    WaveSettings settings;
    settings.fieldFraction = 1;
    const OpdFan fan = ComputeOpdFan(ImageSystem(lens), settings, 5);  // pupil -1, -0.5, 0, 0.5, 1
    const std::vector<double>& t = fan.tangential[1];
    const std::vector<double>& s = fan.sagittal[1];
    const double odd1 = (t[4] - t[0]) / 2, oddHalf = (t[3] - t[1]) / 2;
    const double cubic = (odd1 - 2 * oddHalf) / 0.75;
    const double linear = odd1 - cubic;
    const double realSide = std::copysign(1.0, fan.reference[1].chiefY);
    EXPECT_NEAR(cubic * realSide, w131 * paraxialSide, 0.08 * std::fabs(w131)) << stopBefore;
    EXPECT_LT(std::fabs(linear), 0.01) << stopBefore;
    EXPECT_NEAR((t[4] + t[0]) / 2 - (s[4] + s[0]) / 2, w222, 0.03 * std::fabs(w222)) << stopBefore;
    EXPECT_NEAR((s[4] + s[0]) / 2 - w040, w220, 0.03 * std::fabs(w220)) << stopBefore;
    EXPECT_NEAR(s[4], s[0], 1e-9) << "the sagittal fan is even: the meridional plane is a mirror";
  }
}

// On the d-line image plane a singlet's F light comes to focus short of it and its C light
// beyond: defocus of opposite signs, W020 = dz / (8 N^2) at the rim for a focus shift dz at
// working f-number N, with dz of a thin lens f^2 (nF - nd) (c1 - c2).
TEST(OpdFan, ThreeWavelengthsShowTheAxialColour) {
  const LensSystem lens = Singlet(5);
  const OpdFan fan = ComputeOpdFan(ImageSystem(lens), WaveSettings{}, 11);
  ASSERT_EQ(fan.pupil.size(), 11u);
  const double focal = 100, fNumber = 10;
  for (int b : {0, 2}) {
    ASSERT_EQ(fan.reference[b].status, WaveStatus::kOk);
    const double index = b == 0 ? lens.nShort[1] : lens.nLong[1];
    const double shift = focal * focal * (index - lens.nd[1]) / 51.68;
    const double lambda = fan.reference[b].wavelength;
    const double w020 = shift / (8 * fNumber * fNumber) / lambda;
    // The difference from the d fan at the rim, the spherical aberration nearly alike at the
    // three lines (the index changes by 0.5%); 5% for that and the thin-lens focus shift.
    const double colour =
        fan.tangential[b][10] - fan.tangential[1][10] * fan.reference[1].wavelength / lambda;
    EXPECT_NEAR(colour, w020, 0.05 * std::fabs(w020)) << b;
    for (size_t k = 0; k < 11; ++k) {
      EXPECT_NEAR(fan.tangential[b][k], fan.sagittal[b][k], 1e-9) << "on the axis the fans agree";
      EXPECT_NEAR(fan.tangential[b][k], fan.tangential[b][10 - k], 1e-9) << "and are even";
      EXPECT_EQ(fan.tangentialResult[b][k], 0);
    }
  }
  EXPECT_GT(fan.tangential[0][10], fan.tangential[1][10]);
  EXPECT_LT(fan.tangential[2][10], fan.tangential[1][10]);
}

// The same lens written in centimetres or inches, told so, gives the same waves.
TEST(OpticalPathDifferences, TheLengthUnitScalesTheWavelength) {
  const LensSystem lens = Singlet(5);
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  const std::vector<double> px = {0, 0.3, -0.6, 0.1}, py = {1, -0.4, 0.7, -0.95};
  const OpticalPathDifferences mm =
      ComputeOpticalPathDifferences(ImageSystem(lens), settings, px, py);
  for (auto [unit, size] : {std::pair{LengthUnit::kCentimetre, 10.0}, {LengthUnit::kInch, 25.4}}) {
    LensSystem scaled = lens;
    for (int i = 0; i <= scaled.lastSurface + 1; ++i) {
      scaled.curv[i] *= size;
      if (std::fabs(scaled.separation[i]) < kInfinity) scaled.separation[i] /= size;
      if (i > 0) scaled.clrad[i] /= size;  // clrad[0] at infinity is an angle
    }
    settings.unit = unit;
    const OpticalPathDifferences other =
        ComputeOpticalPathDifferences(ImageSystem(scaled), settings, px, py);
    for (size_t k = 0; k < px.size(); ++k)
      EXPECT_NEAR(other.opdWaves[k], mm.opdWaves[k], 1e-7 * std::fabs(mm.opdWaves[k]) + 1e-9);
  }
}

using wave_testing::PerfectPupil;

// The MTF of a perfect circular pupil is (2/pi)(acos nu - nu sqrt(1 - nu^2)), nu = f / fc with
// fc = 1 / (lambda N).  The pupil sampled on a grid follows it to within 0.005 from 128 points
// across (the rim of a 64-point disc is coarser).
TEST(ComputeMtf, APerfectPupilGivesTheDiffractionLimit) {
  for (int size : {128, 256}) {
    const WavefrontMap map = PerfectPupil(size);
    EXPECT_EQ(map.chiefPointIntensity, 1.0);
    const ModulationTransfer mtf = ComputeMtf(map);
    ASSERT_EQ(mtf.frequency.size(), static_cast<size_t>(size + 1));
    EXPECT_DOUBLE_EQ(mtf.cutoffFrequency, 1 / (0.0005 * 4));
    EXPECT_DOUBLE_EQ(mtf.frequency.back(), mtf.cutoffFrequency);
    for (size_t k = 0; k < mtf.frequency.size(); ++k) {
      const double nu = mtf.frequency[k] / mtf.cutoffFrequency;
      const double analytic = 2 / std::numbers::pi * (std::acos(nu) - nu * std::sqrt(1 - nu * nu));
      EXPECT_NEAR(mtf.tangential[k], analytic, 0.005) << size << " at " << nu;
      EXPECT_NEAR(mtf.sagittal[k], analytic, 0.005) << size << " at " << nu;
      EXPECT_NEAR(mtf.diffractionLimit[k], analytic, 1e-12);
    }
  }
}

// A real lens stopped down to f/50 is diffraction-limited on the axis: its wavefront is flat to
// a thousandth of a wave, and its MTF is the perfect pupil's.
TEST(ComputeMtf, ASlowSingletIsDiffractionLimited) {
  WaveSettings settings;
  settings.gridSize = 128;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Singlet(1)), settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  EXPECT_LT(map.peakToValleyWaves, 0.001);
  EXPECT_NEAR(map.reference.workingFNumber, 50, 0.5);
  const ModulationTransfer mtf = ComputeMtf(map);
  EXPECT_NEAR(mtf.cutoffFrequency, 1 / (Wavelength() * 50), 0.01 / (Wavelength() * 50));
  for (size_t k = 0; k < mtf.frequency.size(); ++k) {
    EXPECT_NEAR(mtf.tangential[k], mtf.diffractionLimit[k], 0.005) << k;
    EXPECT_NEAR(mtf.sagittal[k], mtf.diffractionLimit[k], 0.005) << k;
  }
  // Spherical aberration of a fifth of a wave at f/10 lowers the middle frequencies.
  settings.gridSize = 64;
  const ModulationTransfer aberrated = ComputeMtf(ImageSystem(Singlet(5)), settings);
  EXPECT_LT(aberrated.tangential[32], aberrated.diffractionLimit[32] - 0.05);
}

// For small aberrations the Strehl ratio is about exp(-(2 pi sigma)^2) (Marechal; the
// neglected terms are of the order (2 pi sigma)^4 / 2, some 0.002 here); and the PSF's centre,
// computed by the FFT, is the Strehl ratio computed over the pupil.
TEST(WavefrontMap, TheStrehlRatioOfASmallAberrationFollowsMarechal) {
  for (double aperture : {4.0, 5.0}) {
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Singlet(aperture)), WaveSettings{});
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    EXPECT_GT(map.rmsWaves, 0.02);
    EXPECT_LT(map.rmsWaves, 0.1);
    const double marechal = std::exp(-std::pow(2 * std::numbers::pi * map.rmsWaves, 2));
    EXPECT_NEAR(map.chiefPointIntensity, marechal, 0.01) << aperture;
    // Third-order spherical aberration rho^4 about its mean has rms W040 sqrt(4/45).
    const double w040 = -Seidel(Singlet(aperture)).sums[kSeidelSpherical] / 8 / Wavelength();
    EXPECT_NEAR(map.rmsWaves, w040 * std::sqrt(4.0 / 45), 0.03 * map.rmsWaves);
    EXPECT_NEAR(map.peakToValleyWaves, w040, 0.03 * w040);
    const PointSpreadFunction psf = ComputePsf(map);
    EXPECT_NEAR(psf.intensity[(psf.size / 2) * psf.size + psf.size / 2], map.chiefPointIntensity,
                1e-9);
  }
}

struct Centroid {
  double x = 0, y = 0, energy = 0;
};
Centroid CentroidOf(const PointSpreadFunction& psf) {
  Centroid c;
  for (int j = 0; j < psf.size; ++j) {
    for (int i = 0; i < psf.size; ++i) {
      const double e = psf.intensity[j * psf.size + i];
      c.x += e * i;
      c.y += e * j;
      c.energy += e;
    }
  }
  c.x /= c.energy;
  c.y /= c.energy;
  return c;
}

// Parseval: the PSF holds the pupil's energy, for any padding; a pupil symmetric about its
// centre (on the axis) puts the PSF's centroid on the chief ray's point, the middle of the
// grid; off the axis coma moves it along the meridional direction only.
TEST(ComputePsf, KeepsThePupilsEnergyAndCentresOnTheChiefRay) {
  for (int padding : {2, 3}) {
    for (double field : {0.0, 1.0}) {
      WaveSettings settings;
      settings.fieldFraction = field;
      settings.gridSize = 32;
      const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Singlet(5)), settings);
      const PointSpreadFunction psf = ComputePsf(map, padding);
      ASSERT_EQ(psf.size, 32 * padding);
      double amplitude = 0, energy = 0;
      for (double a : map.amplitude) {
        amplitude += a;
        energy += a * a;
      }
      const Centroid c = CentroidOf(psf);
      // intensity = |transform|^2 / (sum A)^2, and the sum of |transform|^2 is size^2 times
      // the pupil's energy.
      EXPECT_NEAR(c.energy * amplitude * amplitude / (psf.size * psf.size), energy, 1e-9 * energy);
      EXPECT_NEAR(psf.psfEnergy, psf.pupilEnergy, 1e-9 * energy);
      EXPECT_NEAR(c.x, psf.size / 2, 1e-6) << padding << " " << field;
      if (field == 0)
        EXPECT_NEAR(c.y, psf.size / 2, 1e-6) << padding;
      else
        EXPECT_GT(std::fabs(c.y - psf.size / 2), 0.01) << padding;
      EXPECT_NEAR(psf.sampleSpacingX, Wavelength() * 10 / padding, 0.01 * Wavelength() * 10);
    }
  }
}

// Lenses whose clear radii exceed their radii of curvature: the rays that fail are dark points
// of the pupil, counted, and never a number of waves; every figure comes from the rays that
// passed alone.  The outer zones must fail: a parallel ray passes beside a sphere higher than
// its radius, beyond 20 / 21.25 of the pupil of the singlet and 10 / 12 of the ball's.
TEST(WavefrontMap, FailedRaysAreDarkPointsLeftOutOfEveryFigure) {
  struct Case {
    const char* name;
    LensSystem lens;
    double sphereReach;  // of the pupil radius
    double litWithin;    // the rays that pass lie inside this fraction of the pupil
  };
  const Case cases[] = {
      {"overfilled singlet", wave_testing::OverfilledSinglet(), 20 / 21.25, 0.6},
      {"overfilled ball", exact_testing::OverfilledBall(), 10 / 12.0, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveSettings settings;
    settings.gridSize = 32;
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(c.lens), settings);
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    int inside = 0, dark = 0;
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 32; ++i) {
        const double r = std::hypot(GridPupilCoordinate(i, 32), GridPupilCoordinate(j, 32));
        const size_t k = j * 32 + i;
        if (r > 1) continue;
        ++inside;
        if (r > c.sphereReach) {
          EXPECT_EQ(map.amplitude[k], 0) << "beside the sphere at " << r;
        }
        if (map.amplitude[k] == 0) {
          ++dark;
          EXPECT_TRUE(std::isnan(map.opdWaves[k])) << "a failed ray has no waves, at " << r;
        } else {
          EXPECT_LT(r, c.litWithin);
          EXPECT_TRUE(std::isfinite(map.opdWaves[k]));
        }
      }
    }
    EXPECT_EQ(map.rays.traced, inside);
    EXPECT_EQ(map.rays.failed, dark);
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, inside);

    // Whatever a dark point holds, no figure changes: the statistics, the PSF and the MTF are
    // those of the lit points.
    WavefrontMap garbage = map;
    for (size_t k = 0; k < garbage.opdWaves.size(); ++k)
      if (garbage.amplitude[k] == 0) garbage.opdWaves[k] = 1e6;
    ComputeWavefrontStatistics(garbage);
    EXPECT_EQ(garbage.rmsWaves, map.rmsWaves);
    EXPECT_EQ(garbage.peakToValleyWaves, map.peakToValleyWaves);
    EXPECT_EQ(garbage.chiefPointIntensity, map.chiefPointIntensity);
    const PointSpreadFunction psf = ComputePsf(map);
    EXPECT_EQ(ComputePsf(garbage).intensity, psf.intensity);
    EXPECT_EQ(psf.pupilEnergy, inside - dark) << "one unit of energy per lit point";
    const ModulationTransfer mtf = ComputeMtf(map);
    EXPECT_EQ(ComputeMtf(garbage).tangential, mtf.tangential);
    // Each figure carries the count of the wavefront it was made from; the polychromatic MTF
    // that of its three wavelengths.
    EXPECT_EQ(psf.rays.failed, dark);
    EXPECT_EQ(psf.rays.traced, inside);
    EXPECT_EQ(mtf.rays.failed, dark);
    EXPECT_EQ(mtf.rays.traced, inside);
    const ModulationTransfer poly = ComputePolychromaticMtf(ImageSystem(c.lens), settings);
    EXPECT_EQ(poly.rays.traced, 3 * inside);
    EXPECT_GT(poly.rays.failed, 2 * dark);

    // The fans: a failed ray has no waves, and each fan counts its failures over F, d and C.
    const OpdFan fan = ComputeOpdFan(ImageSystem(c.lens), settings, 21);
    for (const bool tangential : {true, false}) {
      SCOPED_TRACE(tangential ? "tangential" : "sagittal");
      int failed = 0;
      for (int b = 0; b < 3; ++b) {
        const std::vector<double>& opd = tangential ? fan.tangential[b] : fan.sagittal[b];
        const std::vector<int16_t>& result =
            tangential ? fan.tangentialResult[b] : fan.sagittalResult[b];
        for (size_t k = 0; k < fan.pupil.size(); ++k) {
          if (std::fabs(fan.pupil[k]) > c.sphereReach) {
            EXPECT_EQ(result[k], 1) << fan.pupil[k];
          }
          EXPECT_EQ(std::isnan(opd[k]), result[k] != 0) << fan.pupil[k];
          failed += result[k] != 0;
        }
      }
      const RayCount& rays = tangential ? fan.tangentialRays : fan.sagittalRays;
      EXPECT_EQ(rays.traced, 3 * 21);
      EXPECT_EQ(rays.failed, failed);
      EXPECT_GE(failed, 3 * 4);
    }
  }
}

// A chief ray that fails leaves nothing to refer to.
TEST(WavefrontMap, AFailedChiefRayLeavesNoWavefront) {
  WaveSettings settings;
  settings.gridSize = 32;
  settings.fieldFraction = 1;
  const WavefrontMap none =
      ComputeWavefrontMap(ImageSystem(exact_testing::StopBehindABall()), settings);
  EXPECT_EQ(none.reference.status, WaveStatus::kChiefRayFailed);
  EXPECT_GT(none.reference.chiefTraceResult, 0);
  const ModulationTransfer mtf = ComputeMtf(none);
  EXPECT_TRUE(mtf.frequency.empty());
}

// The polychromatic MTF with one band's weight alone is that band's MTF; with all three its
// frequencies reach the cutoff of the shortest wavelength.
TEST(ComputePolychromaticMtf, WeighsTheBands) {
  const LensSystem lens = Singlet(5);
  WaveSettings settings;
  settings.gridSize = 32;
  const ModulationTransfer d = ComputeMtf(ImageSystem(lens), settings);
  const ModulationTransfer onlyD = ComputePolychromaticMtf(ImageSystem(lens), settings, {0, 1, 0});
  ASSERT_EQ(onlyD.frequency.size(), d.frequency.size());
  for (size_t k = 0; k < d.frequency.size(); ++k) {
    EXPECT_NEAR(onlyD.frequency[k], d.frequency[k], 1e-9 * d.cutoffFrequency);
    EXPECT_NEAR(onlyD.tangential[k], d.tangential[k], 1e-12);
  }
  const ModulationTransfer all = ComputePolychromaticMtf(ImageSystem(lens), settings);
  settings.band = WavelengthBand::kShort;
  EXPECT_DOUBLE_EQ(all.cutoffFrequency, ComputeMtf(ImageSystem(lens), settings).cutoffFrequency);
  EXPECT_LT(all.tangential[8], d.tangential[8]) << "axial colour blurs the mixture";
  const std::vector<ModulationTransfer> set = ComputeMtfSet(
      ImageSystem(lens), settings, {0, 1}, {WavelengthBand::kMiddle, WavelengthBand::kLong});
  ASSERT_EQ(set.size(), 4u);
  settings.band = WavelengthBand::kMiddle;
  EXPECT_EQ(set[0].tangential, d.tangential);
  settings.band = WavelengthBand::kLong;
  settings.fieldFraction = 1;
  EXPECT_EQ(set[3].sagittal, ComputeMtf(ImageSystem(lens), settings).sagittal);
}

}  // namespace
}  // namespace lumivane

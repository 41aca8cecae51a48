// The PSF as the real rays see it: the Strehl ratio as the PSF's true peak against a direct sum
// of the pupil's Fourier integral, the working f-numbers of each direction against rim rays
// traced here, the sampling of the Airy disc, and the polychromatic PSF.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "core/analysis/wave_tables.h"
#include "core/exact/exact_trace.h"
#include "core/lens/band_words.h"
#include "core/parallel/worker_pool.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/working_f_number.h"
#include "exact/exact_lenses.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;
using testing_samples::LoadSample;

// The plano-convex crown singlet of focal length 100 of the wave-optics tests, its front
// surface the stop of radius `aperture`, a field of tangent 0.05.
LensSystem Singlet(double aperture) {
  return MakeLens(kInfiniteDistance, 0.05, {{1 / 51.68, 4, aperture, 1.5168, 64.17}, {0, 0, 20}});
}

// The same singlet with the stop 20 before it and a field of tangent 0.5 (26.6 degrees): the
// beam of the field's edge meets the lens far off its centre and the image plane obliquely, so
// that its pupil is strongly distorted and its two working f-numbers part.
LensSystem WideFieldSinglet(double aperture) {
  return MakeLens(kInfiniteDistance, 0.5,
                  {{0, 20, aperture}, {1 / 51.68, 4, 40, 1.5168, 64.17}, {0, 0, 60}});
}

// The intensity at the image point (x, y) from the chief ray's image point, against the peak of
// the same pupil without aberration, summed straight from the optics: the ray through the
// pupil point (px, py) converges on the image, its direction cosines running over a span
// 1 / (n N) across the pupil in each direction from +1/(2 n N) at the bottom of the pupil to
// -1/(2 n N) at its top, so its plane wave has the phase -2 pi (px x / (2 lambda Ns) +
// py y / (2 lambda Nt)) at (x, y); its path is W waves short of the chief ray's (W > 0 where the
// wavefront is ahead), a phase of -2 pi W.
double DirectIntensity(const WavefrontMap& map, double x, double y) {
  const int n = map.gridSize;
  const double lambda = map.reference.wavelength;
  const double ns = SagittalFNumber(map.reference), nt = TangentialFNumber(map.reference);
  std::complex<double> sum = 0;
  double amplitude = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(j) * n + i;
      if (map.amplitude[k] == 0) continue;
      const double px = GridPupilCoordinate(i, n), py = GridPupilCoordinate(j, n);
      const double phase =
          2 * std::numbers::pi *
          (-map.opdWaves[k] - px * x / (2 * lambda * ns) - py * y / (2 * lambda * nt));
      sum += map.amplitude[k] * std::polar(1.0, phase);
      amplitude += map.amplitude[k];
    }
  }
  return std::norm(sum) / (amplitude * amplitude);
}

// A pupil that passes light everywhere, with the wavefront W = tiltX px + tiltY py + focus
// (px^2 + py^2) in waves, at f/4 and 500 nm.
WavefrontMap SyntheticPupil(int size, double tiltX, double tiltY, double focus = 0) {
  WavefrontMap map;
  map.reference.wavelength = 0.0005;
  map.reference.workingFNumber = 4;
  map.gridSize = size;
  map.opdWaves.assign(size * size, NAN);
  map.amplitude.assign(size * size, 0.0);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
      if (x * x + y * y > 1) continue;
      map.amplitude[j * size + i] = 1;
      map.opdWaves[j * size + i] = tiltX * x + tiltY * y + focus * (x * x + y * y);
    }
  }
  ComputeWavefrontStatistics(map);
  return map;
}

struct Sample {
  int i = 0, j = 0;
  double value = -1;
};
Sample HighestSampleOf(const PointSpreadFunction& psf) {
  Sample best;
  for (int j = 0; j < psf.size; ++j)
    for (int i = 0; i < psf.size; ++i)
      if (psf.intensity[j * psf.size + i] > best.value)
        best = {i, j, psf.intensity[j * psf.size + i]};
  return best;
}

// Aberrated cases whose peak lies off the chief ray's point and between the samples: coma at
// the edge of a singlet's field, the Cooke triplet off the axis, the wide-field singlet.
TEST(StrehlRatio, IsThePsfsPeakFoundBetweenItsSamples) {
  struct Case {
    const char* name;
    LensSystem lens;
    double field;
    int grid;
  };
  const Case cases[] = {
      {"singlet, coma at the field's edge", Singlet(5), 1, 32},
      {"Cooke triplet at 0.7", LoadSample("cooke-triplet.lens"), 0.7, 32},
      {"wide-field singlet", WideFieldSinglet(1), 1, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveSettings settings;
    settings.fieldFraction = c.field;
    settings.gridSize = c.grid;
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(c.lens), settings);
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    const PointSpreadFunction psf = ComputePsf(map);
    const int m = psf.size;
    // The transform's samples are the integral's values at their places: the scale and the
    // orientation of the image.
    const Sample best = HighestSampleOf(psf);
    const double sx = psf.sampleSpacingX, sy = psf.sampleSpacingY;
    ASSERT_GT(best.i, 2);
    ASSERT_GT(best.j, 2);
    ASSERT_LT(best.i, m - 3);
    ASSERT_LT(best.j, m - 3);
    for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, -1}, {-2, 3}}) {
      const int i = best.i + di, j = best.j + dj;
      EXPECT_NEAR(psf.intensity[j * m + i],
                  DirectIntensity(map, (i - m / 2) * sx, (j - m / 2) * sy), 1e-9)
          << di << " " << dj;
    }
    EXPECT_EQ(psf.highestSample, best.value);
    // The Strehl ratio is the integral at the peak found, and the peak is a maximum.
    EXPECT_NEAR(DirectIntensity(map, psf.peakX, psf.peakY), psf.strehlRatio, 1e-9);
    for (const double ax : {-1.0, 0.0, 1.0}) {
      for (const double ay : {-1.0, 0.0, 1.0}) {
        const double around =
            DirectIntensity(map, psf.peakX + 0.02 * ax * sx, psf.peakY + 0.02 * ay * sy);
        EXPECT_LE(around, psf.strehlRatio + 1e-12) << ax << " " << ay;
      }
    }
    // No point of a fine scan over two samples each way round the highest sample lies higher,
    // and the best of the scan comes within its own coarseness of the peak.
    double scanned = 0;
    for (int a = -20; a <= 20; ++a)
      for (int b = -20; b <= 20; ++b)
        scanned = std::max(scanned, DirectIntensity(map, (best.i - m / 2 + 0.1 * a) * sx,
                                                    (best.j - m / 2 + 0.1 * b) * sy));
    EXPECT_LE(scanned, psf.strehlRatio + 1e-12);
    EXPECT_GT(scanned, psf.strehlRatio - 2e-3 * psf.strehlRatio);
    EXPECT_GE(psf.strehlRatio, best.value);
    // Off the axis the tilt moves the peak off the chief ray's point: the intensity there is
    // lower than the peak, and the peak no sample.
    EXPECT_GT(std::fabs(psf.peakY), 0.01 * sy);
    EXPECT_GT(psf.strehlRatio, map.chiefPointIntensity);
    EXPECT_GT(std::fabs(psf.peakY / sy - std::round(psf.peakY / sy)), 1e-3);
  }
}

// The pupil's Fourier integral at (x, y) as DirectIntensity sums it, in long double, with its
// gradient and Hessian: each ray's phase phi = 2 pi (-W - px x / (2 lambda Ns) - py y /
// (2 lambda Nt)) is linear in x and y, so d/dx brings down i dphi/dx.  Against the peak of the
// same pupil without aberration.
struct DirectLocal {
  long double value = 0, gx = 0, gy = 0, hxx = 0, hxy = 0, hyy = 0;
};
DirectLocal DirectLocalLong(const WavefrontMap& map, long double x, long double y) {
  using Long = std::complex<long double>;
  const int n = map.gridSize;
  const long double pi = std::numbers::pi_v<long double>;
  const long double lambda = map.reference.wavelength;
  const long double ns = SagittalFNumber(map.reference), nt = TangentialFNumber(map.reference);
  Long f = 0, fx = 0, fy = 0, fxx = 0, fxy = 0, fyy = 0;
  long double amplitude = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(j) * n + i;
      if (map.amplitude[k] == 0) continue;
      const long double px = GridPupilCoordinate(i, n), py = GridPupilCoordinate(j, n);
      const long double kx = -2 * pi * px / (2 * lambda * ns),
                        ky = -2 * pi * py / (2 * lambda * nt);
      const long double phase =
          -2 * pi * static_cast<long double>(map.opdWaves[k]) + kx * x + ky * y;
      const Long p =
          static_cast<long double>(map.amplitude[k]) * Long(std::cos(phase), std::sin(phase));
      f += p;
      fx += Long(0, kx) * p;
      fy += Long(0, ky) * p;
      fxx += -kx * kx * p;
      fxy += -kx * ky * p;
      fyy += -ky * ky * p;
      amplitude += map.amplitude[k];
    }
  }
  const long double c = 1 / (amplitude * amplitude);
  DirectLocal local;
  local.value = c * std::norm(f);
  local.gx = c * 2 * std::real(std::conj(f) * fx);
  local.gy = c * 2 * std::real(std::conj(f) * fy);
  local.hxx = c * 2 * (std::norm(fx) + std::real(std::conj(f) * fxx));
  local.hyy = c * 2 * (std::norm(fy) + std::real(std::conj(f) * fyy));
  local.hxy = c * 2 * std::real(std::conj(fx) * fy + std::conj(f) * fxy);
  return local;
}

// The PSF on one thread: as a part of a run that holds the shared pool, so that every run
// inside it (the transform's, the Strehl ratio's sums) stays on that part's thread.
PointSpreadFunction PsfOnOneThread(const WavefrontMap& map) {
  PointSpreadFunction psf;
  SharedWorkerPool().Run(2, 2, [&](int part) {
    if (part == 0) psf = ComputePsf(map);
  });
  return psf;
}

// On grids large enough that the sums run in many parts over the pool, odd ones whose lines of
// the pupil pass an odd number of points, aberrated and off the axis: the Strehl ratio is the
// integral summed straight in long double at the peak found, to rounding, and the peak is the
// integral's maximum: a Newton step of the long double sums from it moves it by less than
// 1e-7 of a sample.  (Near its top the intensity falls as the square of the distance, so a
// search that keeps a step when the value grows in double cannot place the peak closer than
// about 1e-8 of a sample.)  On one thread every figure and every sample are the same as on all.
TEST(StrehlRatio, TheFastSearchMatchesTheIntegralSummedStraightOnAnyThreads) {
  struct Case {
    const char* name;
    WavefrontMap map;
  };
  const auto lensMap = [](const LensSystem& lens, double field, int grid) {
    WaveSettings settings;
    settings.fieldFraction = field;
    settings.gridSize = grid;
    return ComputeWavefrontMap(ImageSystem(lens), settings);
  };
  const Case cases[] = {
      {"Cooke triplet at full field, 128", lensMap(LoadSample("cooke-triplet.lens"), 1, 128)},
      {"Cooke triplet at 0.7, 97", lensMap(LoadSample("cooke-triplet.lens"), 0.7, 97)},
      {"wide-field singlet, 100", lensMap(WideFieldSinglet(1), 1, 100)},
      {"tilted and defocused, 45", SyntheticPupil(45, 0.37, -0.61, 0.3)},
  };
  ASSERT_GE(SharedWorkerPool().threadCount(), 4) << "needs a machine of at least 4 processors";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.map.reference.status, WaveStatus::kOk);
    const PointSpreadFunction psf = ComputePsf(c.map);
    const double sx = psf.sampleSpacingX, sy = psf.sampleSpacingY;
    const DirectLocal at = DirectLocalLong(c.map, psf.peakX, psf.peakY);
    EXPECT_NEAR(psf.strehlRatio, static_cast<double>(at.value), 1e-12 * psf.strehlRatio);
    const long double det = at.hxx * at.hyy - at.hxy * at.hxy;
    ASSERT_LT(at.hxx, 0);
    ASSERT_GT(det, 0);
    const long double dx = -(at.hyy * at.gx - at.hxy * at.gy) / det;
    const long double dy = -(at.hxx * at.gy - at.hxy * at.gx) / det;
    EXPECT_LT(std::fabs(static_cast<double>(dx)), 1e-7 * sx);
    EXPECT_LT(std::fabs(static_cast<double>(dy)), 1e-7 * sy);
    // Off the axis: the peak is off the chief ray's point, so the search had a way to go.
    EXPECT_GT(std::hypot(psf.peakX / sx, psf.peakY / sy), 0.05);

    const PointSpreadFunction one = PsfOnOneThread(c.map);
    EXPECT_EQ(one.strehlRatio, psf.strehlRatio);
    EXPECT_EQ(one.peakX, psf.peakX);
    EXPECT_EQ(one.peakY, psf.peakY);
    EXPECT_EQ(one.highestSample, psf.highestSample);
    EXPECT_EQ(one.psfEnergy, psf.psfEnergy);
    EXPECT_EQ(one.pupilEnergy, psf.pupilEnergy);
    EXPECT_EQ(one.marechalStrehl, psf.marechalStrehl);
    EXPECT_TRUE(one.intensity == psf.intensity);
  }
}

// A perfect pupil has the Strehl ratio 1, however tilted: the tilt only moves the peak, to
// x = -2 lambda N a for a tilt of a waves at the rim (a wavefront ahead at +x turns its rays
// towards -x), and the intensity at the chief ray's point falls.
TEST(StrehlRatio, APerfectPupilHasOneWhereverTheTiltPutsItsPeak) {
  for (const auto& [a, b] : {std::pair{0.0, 0.0}, {0.37, -0.23}, {1.3, 0.05}, {-0.5, 2.25}}) {
    SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
    const WavefrontMap map = SyntheticPupil(64, a, b);
    const PointSpreadFunction psf = ComputePsf(map);
    EXPECT_NEAR(psf.strehlRatio, 1, 1e-9);
    EXPECT_NEAR(psf.peakX, -2 * 0.0005 * 4 * a, 1e-9 * 0.002);
    EXPECT_NEAR(psf.peakY, -2 * 0.0005 * 4 * b, 1e-9 * 0.002);
    EXPECT_NEAR(psf.marechalStrehl, 1, 1e-12) << "no error once the tilt is removed";
    if (a != 0) {
      EXPECT_LT(map.chiefPointIntensity, 0.9);
    }
  }
}

// Marechal's estimate exp(-(2 pi sigma)^2), sigma with piston and tilt removed, stands beside
// the Strehl ratio and is close to it for small aberrations (the neglected terms are of the
// order (2 pi sigma)^4 / 2); the tables show both, each once, the estimate labelled as such.
TEST(StrehlRatio, MarechalsEstimateIsCloseForSmallAberrationsAndLabelled) {
  for (const double field : {0.0, 0.2}) {
    for (const double aperture : {4.0, 5.0}) {
      SCOPED_TRACE(std::to_string(field) + " " + std::to_string(aperture));
      WaveSettings settings;
      settings.fieldFraction = field;
      const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Singlet(aperture)), settings);
      const PointSpreadFunction psf = ComputePsf(map);
      const double sigma = map.rmsTiltRemovedWaves;
      EXPECT_LT(sigma, 0.1);
      EXPECT_GT(sigma, 0.02);
      EXPECT_LE(sigma, map.rmsWaves + 1e-12);
      EXPECT_NEAR(psf.marechalStrehl, std::exp(-std::pow(2 * std::numbers::pi * sigma, 2)), 1e-12);
      EXPECT_NEAR(psf.strehlRatio, psf.marechalStrehl, 0.01);
      for (const Table& table : {WavefrontTable(map, psf, settings, kFraunhoferWavelengths),
                                 PsfTable(psf, settings, kFraunhoferWavelengths)}) {
        SCOPED_TRACE(table.title);
        std::vector<const Row*> rows;
        for (const Row& row : table.rows) rows.push_back(&row);
        for (const TableNote& note : table.notes)
          if (note.IsRow()) rows.push_back(&note.row);
        int strehl = 0, marechal = 0;
        for (const Row* row : rows) {
          const std::string& label = row->cells[0].text;
          if (label.find("Strehl") == std::string::npos) continue;
          if (label == kStrehlLabel) {
            ++strehl;
            EXPECT_EQ(row->cells[1].value, psf.strehlRatio);
          } else {
            ++marechal;
            EXPECT_EQ(label, "Strehl ratio (Marechal estimate)");
            EXPECT_EQ(row->cells[1].value, psf.marechalStrehl);
          }
        }
        EXPECT_EQ(strehl, 1);
        EXPECT_EQ(marechal, 1);
      }
    }
  }
  // Piston and tilt removed, a focus term is left alone: over a disc px, py and 1 are
  // orthogonal to px^2 + py^2 minus its mean, whose rms is summed here.
  const WavefrontMap focus = SyntheticPupil(48, 0.4, -0.3, 0.05);
  double count = 0, sum = 0, sum2 = 0;
  for (int j = 0; j < 48; ++j)
    for (int i = 0; i < 48; ++i) {
      const double r2 =
          std::pow(GridPupilCoordinate(i, 48), 2) + std::pow(GridPupilCoordinate(j, 48), 2);
      if (r2 > 1) continue;
      ++count;
      sum += 0.05 * r2;
      sum2 += 0.05 * r2 * 0.05 * r2;
    }
  EXPECT_NEAR(focus.rmsTiltRemovedWaves, std::sqrt(sum2 / count - sum * sum / count / count),
              1e-12);
}

// The working f-numbers of each direction, 1 / (n |c(+1) - c(-1)|) from the image-space
// direction cosines of the rim rays, traced here one by one.
struct RimFNumbers {
  double tangential = 0, sagittal = 0;
};
RimFNumbers TraceRim(const ImagedSystem& imaged, double field) {
  const bool infinite = ObjectAtInfinityByMagnitude(imaged.lens);
  const double pupilPos = imaged.stops.entrancePupilPos;
  const double radius = std::fabs(imaged.stops.entrancePupilRadius);
  const LensSystem lens = LensForTrace(imaged.lens, infinite, pupilPos);
  const SurfaceArray& index = IndexArray(lens, WavelengthBand::kMiddle);
  const int last = lens.lastSurface;
  auto cosines = [&](double px, double py) {
    ExactRay ray;
    SetUpStartRay(lens, infinite, pupilPos, field, px * radius, py * radius, ray);
    TraceExactRay(lens, index, ray);
    EXPECT_EQ(ray.traceResult, 0);
    const double l = ray.exactL[last], m = ray.exactM[last], n = ray.exactN[last];
    const double norm = std::sqrt(l * l + m * m + n * n);
    return std::pair{l / norm, m / norm};
  };
  const double n = index[last];
  RimFNumbers f;
  f.tangential = 1 / (n * std::fabs(cosines(0, 1).second - cosines(0, -1).second));
  f.sagittal = 1 / (n * std::fabs(cosines(1, 0).first - cosines(-1, 0).first));
  return f;
}

// The PSF's sampling and the MTF's cutoffs follow the real f-numbers in each direction; with a
// strongly distorted pupil off the axis they part from the paraxial f-number and from each
// other, and on the axis of a lens near the sine condition the three agree.
TEST(WorkingFNumbers, AreTheRimRaysAndScaleThePsfAndTheMtf) {
  struct Case {
    const char* name;
    LensSystem lens;
    double field;
    double paraxialWithin;  // of the paraxial f-number, relative; 0: must differ by 3 % or more
  };
  const Case cases[] = {
      {"wide-field singlet, edge", WideFieldSinglet(2), 1, 0},
      {"wide-field singlet, 0.6", WideFieldSinglet(2), 0.6, 0},
      {"Cooke triplet, edge", LoadSample("cooke-triplet.lens"), 1, 0},
      {"Cooke triplet, axis", LoadSample("cooke-triplet.lens"), 0, 0.005},
      {"f/50 singlet, axis", Singlet(1), 0, 2e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagedSystem imaged = ImageSystem(c.lens);
    const RimFNumbers rim = TraceRim(imaged, c.field);
    WaveSettings settings;
    settings.fieldFraction = c.field;
    settings.gridSize = 32;
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    const WaveReference& ref = map.reference;
    EXPECT_NEAR(ref.tangentialFNumber, rim.tangential, 1e-12 * rim.tangential);
    EXPECT_NEAR(ref.sagittalFNumber, rim.sagittal, 1e-12 * rim.sagittal);
    const double paraxial = ref.workingFNumber;
    if (c.paraxialWithin > 0) {
      EXPECT_NEAR(rim.tangential, paraxial, c.paraxialWithin * paraxial);
      EXPECT_NEAR(rim.sagittal, rim.tangential, 1e-12 * rim.tangential) << "rotational symmetry";
    } else {
      EXPECT_GT(std::fabs(rim.tangential / paraxial - 1), 0.03);
      EXPECT_GT(std::fabs(rim.tangential / rim.sagittal - 1), 0.03);
    }
    // The PSF: lambda N gridSize / size in each direction.
    const PointSpreadFunction psf = ComputePsf(map);
    const double lambda = ref.wavelength;
    EXPECT_NEAR(psf.sampleSpacingX, lambda * rim.sagittal * 32 / psf.size, 1e-12 * lambda);
    EXPECT_NEAR(psf.sampleSpacingY, lambda * rim.tangential * 32 / psf.size, 1e-12 * lambda);
    // The MTF: each direction's cutoff 1 / (lambda N), where its diffraction limit ends.
    const ModulationTransfer mtf = ComputeMtf(map);
    const double ft = 1 / (lambda * rim.tangential), fs = 1 / (lambda * rim.sagittal);
    EXPECT_NEAR(mtf.tangentialCutoff, ft, 1e-9 * ft);
    EXPECT_NEAR(mtf.sagittalCutoff, fs, 1e-9 * fs);
    EXPECT_NEAR(mtf.cutoffFrequency, std::max(ft, fs), 1e-9 * ft);
    EXPECT_NEAR(mtf.frequency.back(), std::max(ft, fs), 1e-9 * ft);
    EXPECT_EQ(CutoffsDiffer(mtf), c.paraxialWithin == 0);
    for (size_t k = 0; k < mtf.frequency.size(); ++k) {
      const double f = mtf.frequency[k];
      EXPECT_NEAR(mtf.diffractionLimit[k], DiffractionLimitedMtf(f / ft), 1e-12);
      EXPECT_NEAR(mtf.sagittalDiffractionLimit[k], DiffractionLimitedMtf(f / fs), 1e-12);
      if (f >= ft) {
        EXPECT_EQ(mtf.tangential[k], mtf.tangential.back()) << f;
      }
      if (f > fs * (1 + 1e-9)) {
        EXPECT_EQ(SampleMtf(mtf, f).sagittal, 0) << f;
      }
    }
  }
}

// At least four samples of the PSF fall on the Airy radius 1.22 lambda N in each direction:
// the transform is the smallest even product of 2, 3, 5 and 7 that gives them.
TEST(PsfSampling, FourSamplesPerAiryRadiusFromTheSmallestFastTransform) {
  auto smooth = [](int n) {
    for (int p : {2, 3, 5, 7})
      while (n % p == 0) n /= p;
    return n == 1;
  };
  for (int grid = kMinGridSize; grid <= kMaxGridSize; grid += grid < 300 ? 1 : 97) {
    const int size = PsfTransformSize(grid);
    EXPECT_GE(1.22 * size / grid, 4 - 1e-12) << grid;
    EXPECT_TRUE(size % 2 == 0 && smooth(size)) << grid;
    for (int smaller = size - 1; 1.22 * smaller / grid >= 4; --smaller)
      EXPECT_FALSE(smaller % 2 == 0 && smooth(smaller)) << grid << " " << smaller;
  }
  EXPECT_EQ(PsfTransformSize(1024), 3360);
  WaveSettings settings;
  settings.fieldFraction = 1;
  settings.gridSize = 40;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(WideFieldSinglet(2)), settings);
  const PointSpreadFunction psf = ComputePsf(map);
  const double lambda = map.reference.wavelength;
  EXPECT_GE(1.22 * lambda * SagittalFNumber(map.reference) / psf.sampleSpacingX, 4);
  EXPECT_GE(1.22 * lambda * TangentialFNumber(map.reference) / psf.sampleSpacingY, 4);
}

// The polychromatic PSF: one band's weight alone gives that band's PSF, moved to its chief
// ray's place on the middle wavelength's sampling; all three, a sum that peaks no higher than
// the best band and holds the bands' energies.
TEST(PolychromaticPsf, SumsTheBandsOnTheMiddleWavelengthsSampling) {
  // At f/25 the axial colour defocuses F and C by some 0.4 waves: one clear peak each.
  const LensSystem lens = Singlet(2);
  const ImagedSystem imaged = ImageSystem(lens);
  WaveSettings settings;
  settings.fieldFraction = 1;
  settings.gridSize = 24;
  std::array<PointSpreadFunction, 3> band;
  std::array<WavefrontMap, 3> maps;
  const WavelengthBand bands[3] = {WavelengthBand::kShort, WavelengthBand::kMiddle,
                                   WavelengthBand::kLong};
  for (int b = 0; b < 3; ++b) {
    WaveSettings one = settings;
    one.band = bands[b];
    maps[b] = ComputeWavefrontMap(imaged, one);
    band[b] = ComputePsf(maps[b]);
  }
  const PointSpreadFunction onlyD = ComputePolychromaticPsf(imaged, settings, {0, 1, 0});
  EXPECT_TRUE(onlyD.polychromatic);
  ASSERT_EQ(onlyD.size, band[1].size);
  for (size_t k = 0; k < onlyD.intensity.size(); ++k)
    EXPECT_NEAR(onlyD.intensity[k], band[1].intensity[k], 1e-12);
  EXPECT_NEAR(onlyD.strehlRatio, band[1].strehlRatio, 1e-12);

  // F alone: its Strehl ratio and peak, the peak shifted by the lateral colour of the chief
  // ray, read off on d's samples.
  const PointSpreadFunction onlyF = ComputePolychromaticPsf(imaged, settings, {1, 0, 0});
  const double shift = maps[0].reference.chiefY - maps[1].reference.chiefY;
  EXPECT_GT(std::fabs(shift), 0.1 * band[1].sampleSpacingY) << "lateral colour to see";
  EXPECT_NEAR(onlyF.strehlRatio, band[0].strehlRatio, 1e-9);
  EXPECT_NEAR(onlyF.peakX, band[0].peakX, 1e-9 * band[0].sampleSpacingX);
  EXPECT_NEAR(onlyF.peakY, band[0].peakY + shift, 1e-6 * band[0].sampleSpacingY);
  EXPECT_EQ(onlyF.sampleSpacingY, band[1].sampleSpacingY);

  const PointSpreadFunction all = ComputePolychromaticPsf(imaged, settings);
  EXPECT_EQ(all.rays.traced, 3 * maps[1].rays.traced);
  EXPECT_LE(all.strehlRatio,
            std::max({band[0].strehlRatio, band[1].strehlRatio, band[2].strehlRatio}) + 1e-12);
  EXPECT_GT(all.strehlRatio, 0.5 * band[1].strehlRatio);
  EXPECT_NEAR(all.psfEnergy, band[0].psfEnergy + band[1].psfEnergy + band[2].psfEnergy,
              1e-9 * all.psfEnergy);
  // Each band holds the same energy in the sum, 1 / (sum of 1 / E_b) times three of the unit
  // a perfect sum's peak is 1 in: the sum's integral is 3 / (sum of 1 / E_b).
  double inverse = 0;
  for (int b = 0; b < 3; ++b) {
    double energy = 0;
    for (double v : band[b].intensity) energy += v;
    inverse += 1 / (energy * band[b].sampleSpacingX * band[b].sampleSpacingY);
  }
  double total = 0;
  for (double v : all.intensity) total += v;
  EXPECT_NEAR(total * all.sampleSpacingX * all.sampleSpacingY, 3 / inverse, 0.01 * 3 / inverse);
  const Table table = PsfTable(all, settings, kFraunhoferWavelengths);
  EXPECT_NE(table.settings.find("weighted equally"), std::string::npos) << table.settings;
}

// The PSF stands where the rays put the light: its centroid is the rays' spot's, about the
// chief ray's image point, for the comatic image of a singlet with its stop in front (the
// diffraction centroid is the geometric one as the aperture grows and diffraction's share of
// the blur falls).
TEST(PointSpreadFunction, ItsCentroidIsTheRaysSpotsCentroid) {
  for (const double stop : {3.0, 5.0}) {
    SCOPED_TRACE(stop);
    const ImagedSystem imaged = ImageSystem(
        MakeLens(kInfinity, 0.1, {{0, 20, stop}, {1 / 51.68, 4, 20, 1.5168, 64.17}, {0, 0, 20}}));
    WaveSettings settings;
    settings.fieldFraction = 1;
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    const PointSpreadFunction psf = ComputePsf(map);
    const int m = psf.size;
    double total = 0, y = 0;
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const double value = psf.intensity[static_cast<size_t>(j) * m + i];
        total += value;
        y += value * (j - m / 2) * psf.sampleSpacingY;
      }
    // The rays of the same grid, traced one by one to the image plane, about the chief ray's
    // image point.
    const bool atInfinity = true;
    const LensSystem lens = LensForTrace(imaged, atInfinity);
    ExactRay chief;
    SetUpStartRay(lens, atInfinity, imaged.pupil.entrancePupilPos, 1, 0, 0, chief);
    TraceExactRay(lens, lens.nMiddle, chief);
    wave_testing::RayByRaySpot spot;
    wave_testing::TraceSpotRayByRay(imaged, 1, WavelengthBand::kMiddle, map.gridSize, spot);
    const double geometric = spot.sy / spot.n - chief.exactY[lens.lastSurface + 1];
    ASSERT_GT(std::fabs(geometric), 1e-3);
    EXPECT_NEAR(y / total, geometric, 0.05 * std::fabs(geometric));
  }
}

}  // namespace
}  // namespace lumivane

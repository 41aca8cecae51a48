// Through focus against what each plane must be: the middle plane the figures at the system's
// own focus computed directly, the spot ray by ray; a slow lens's wavefront the closed form of
// pure defocus; the MTF highest at the plane nearest the best focus; and the same numbers on
// one thread and on four.

#include "core/wave/through_focus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/plot/through_focus_pictures.h"
#include "core/wave/focus.h"
#include "core/wave/mtf.h"
#include "core/wave/wavefront_map.h"
#include "exact/exact_lenses.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

// The rms spot radius about the centroid, ray by ray through the wavefront's pupil grid, on
// the image surface `imaged` puts at its focus shift.
double SpotRadiusRayByRay(const ImagedSystem& imaged, const WaveSettings& settings) {
  return wave_testing::SpotRmsRayByRay(imaged, settings.fieldFraction, settings.band,
                                       settings.gridSize);
}

// A plano-convex singlet of index n and focal length R / (n - 1) = f seen from infinity, its
// curved first surface the stop: f/N exactly.
LensSystem PlanoConvex(double n, double f, double fNumber) {
  return MakeLens(kInfiniteDistance, 0.05,
                  {{1 / ((n - 1) * f), 4, f / (2 * fNumber), n, 40}, {0, 0, 20}});
}

// The middle plane is the system's focus, a shift of its own here: its MTF, wavefront and spot
// are those computed at that focus directly, on the axis and off it.
TEST(ThroughFocus, TheMiddlePlaneIsTheFiguresAtTheSystemsFocus) {
  ImagedSystem imaged = ImageSystem(LoadSample("cooke-triplet.lens"));
  imaged.lens.focusShift = 0.03;
  for (const double field : {0.0, 0.7}) {
    SCOPED_TRACE(field);
    WaveSettings settings;
    settings.fieldFraction = field;
    settings.gridSize = 48;
    const ThroughFocus tf = ComputeThroughFocus(imaged, settings);
    ASSERT_EQ(tf.reference.status, WaveStatus::kOk);
    ASSERT_EQ(tf.planes.size(), 11u);
    const ThroughFocusPlane& middle = tf.planes[kThroughFocusHalf];
    EXPECT_EQ(middle.offset, 0);
    EXPECT_EQ(middle.shift, 0.03);
    const MtfSample mtf = SampleMtf(ComputeMtf(imaged, settings), tf.frequency);
    EXPECT_EQ(middle.tangential, mtf.tangential);
    EXPECT_EQ(middle.sagittal, mtf.sagittal);
    EXPECT_EQ(middle.rmsWavefrontWaves, ComputeWavefrontMap(imaged, settings).rmsTiltRemovedWaves);
    const double spot = SpotRadiusRayByRay(imaged, settings);
    EXPECT_NEAR(middle.rmsSpotRadius, spot, 1e-9 * spot);
    // The other planes are the same figures with the image surface moved: one of them checked.
    ImagedSystem moved = imaged;
    moved.lens.focusShift = 0.03 + 2 * tf.step;
    EXPECT_DOUBLE_EQ(tf.planes[7].shift, moved.lens.focusShift);
    EXPECT_NEAR(tf.planes[7].rmsSpotRadius, SpotRadiusRayByRay(moved, settings),
                1e-9 * tf.planes[7].rmsSpotRadius);
    EXPECT_EQ(tf.planes[7].rmsWavefrontWaves,
              ComputeWavefrontMap(moved, settings).rmsTiltRemovedWaves);
    // The triplet is no f/40: the step and the frequency are its own, rounded.
    EXPECT_GT(tf.planes[7].rmsSpotRadius, 0);
  }
}

// An f/40 lens on the axis is all defocus away from its focus: W020 = shift / (8 N^2) over
// the pupil, whose rms with piston removed is W020 / sqrt(12), the same either side.  The step
// is lambda N^2 / 2 rounded (0.47 to 0.5), the frequency a quarter of 1 / (lambda N) rounded
// (10.6 to 10 cycles/mm), and the MTF falls away from the focus on both sides.
TEST(ThroughFocus, ASlowLensFollowsPureDefocus) {
  // Two things part the wavefront of a singlet from pure defocus, each by a per cent or two
  // and each odd in the shift: its little spherical aberration (the more, the longer the
  // lens), and the reference sphere's radius growing with the shift, W020 = shift / (8 N^2) *
  // f / (f + shift) (the less, the longer the lens).  A flint lens of focal length 150 keeps
  // both within 2 %.
  const ImagedSystem imaged = ImageSystem(PlanoConvex(1.8, 150, 40));
  WaveSettings settings;
  settings.gridSize = 64;
  const ThroughFocus tf = ComputeThroughFocus(imaged, settings);
  ASSERT_EQ(tf.reference.status, WaveStatus::kOk);
  ASSERT_EQ(tf.planes.size(), 11u);
  const double lambda = tf.reference.wavelength, n = 40;
  EXPECT_NEAR(lambda, 587.56e-6, 0.01e-6);
  EXPECT_NEAR(tf.depthOfFocus, 2 * lambda * n * n, 1e-6 * tf.depthOfFocus);
  EXPECT_EQ(tf.step, 0.5);
  EXPECT_EQ(tf.frequency, 10);
  for (int k = 1; k <= kThroughFocusHalf; ++k) {
    SCOPED_TRACE(k);
    const double expected = k * tf.step / (8 * n * n * lambda) / std::sqrt(12.0);
    const ThroughFocusPlane& before = tf.planes[kThroughFocusHalf - k];
    const ThroughFocusPlane& after = tf.planes[kThroughFocusHalf + k];
    EXPECT_DOUBLE_EQ(before.offset, -k * tf.step);
    EXPECT_DOUBLE_EQ(after.offset, k * tf.step);
    EXPECT_NEAR(before.rmsWavefrontWaves, expected, 0.02 * expected);
    EXPECT_NEAR(after.rmsWavefrontWaves, expected, 0.02 * expected);
    // The spot of pure defocus is a disc of radius shift / (2 N): rms radius / sqrt 2.  The
    // rays' spherical aberration moves the two sides' apart, oddly in the shift: their mean
    // square holds.
    const double disc = k * tf.step / (2 * n) / std::sqrt(2.0);
    const double spot = std::hypot(before.rmsSpotRadius, after.rmsSpotRadius) / std::sqrt(2.0);
    EXPECT_NEAR(spot, disc, 0.01 * disc);
    EXPECT_LT(after.tangential, tf.planes[kThroughFocusHalf + k - 1].tangential);
    EXPECT_LT(before.sagittal, tf.planes[kThroughFocusHalf - k + 1].sagittal);
  }
  EXPECT_LT(tf.planes[kThroughFocusHalf].rmsWavefrontWaves, 0.01);
  // On the axis the two directions are one.
  for (const ThroughFocusPlane& plane : tf.planes)
    EXPECT_NEAR(plane.tangential, plane.sagittal, 1e-9);
  EXPECT_EQ(tf.BestMtfPlane(), kThroughFocusHalf);
}

// An undercorrected f/10 singlet, a few tenths of a wave of spherical aberration at the
// paraxial focus and some 0.02 wave rms at the best: with the system focused two steps short
// of its best wavefront focus, the plane k = +2 lies at that focus, and there the MTF and the
// wavefront are best (the spot's least rms radius lies elsewhere, nearer the paraxial focus).
TEST(ThroughFocus, TheMtfPeaksAtThePlaneNearestTheBestFocus) {
  ImagedSystem imaged = ImageSystem(PlanoConvex(1.5168, 100, 10));
  WaveSettings settings;
  settings.gridSize = 64;
  const BestFocus best = BestWavefrontFocus(imaged, settings, kMiddleBand);
  ASSERT_TRUE(best.found);
  const double step = ComputeThroughFocus(imaged, settings).step;
  ASSERT_GT(step, 0);
  imaged.lens.focusShift = best.shift - 2 * step;
  const ThroughFocus tf = ComputeThroughFocus(imaged, settings);
  ASSERT_EQ(tf.planes.size(), 11u);
  EXPECT_EQ(tf.step, step);
  EXPECT_EQ(tf.BestMtfPlane(), kThroughFocusHalf + 2);
  int leastWavefront = 0;
  for (int k = 0; k < kThroughFocusPlanes; ++k)
    if (tf.planes[k].rmsWavefrontWaves < tf.planes[leastWavefront].rmsWavefrontWaves)
      leastWavefront = k;
  EXPECT_EQ(leastWavefront, kThroughFocusHalf + 2);
  EXPECT_GT(tf.planes[kThroughFocusHalf + 2].rmsWavefrontWaves, 0.015);
  int leastSpot = 0;
  for (int k = 0; k < kThroughFocusPlanes; ++k)
    if (tf.planes[k].rmsSpotRadius < tf.planes[leastSpot].rmsSpotRadius) leastSpot = k;
  EXPECT_LT(leastSpot, kThroughFocusHalf + 2);
}

// The spot diagram of pure defocus is a disc of radius shift / (2 N), evenly filled: the
// grid's points reach out to its rim (the outermost of 21 across lie within a ray of it) and no
// further, about its centre; the picture puts each plane under a tick of its own offset, every
// spot on one scale.
TEST(ThroughFocus, TheSpotDiagramsOfPureDefocusAreDiscs) {
  const ImagedSystem imaged = ImageSystem(PlanoConvex(1.8, 150, 40));
  WaveSettings settings;
  settings.gridSize = 32;
  const ThroughFocus tf = ComputeThroughFocus(imaged, settings);
  ASSERT_EQ(tf.planes.size(), 11u);
  const double n = 40;
  for (int k = 0; k < kThroughFocusPlanes; ++k) {
    SCOPED_TRACE(k);
    const ThroughFocusPlane& plane = tf.planes[k];
    ASSERT_EQ(plane.spotX.size(), plane.spotY.size());
    ASSERT_GT(plane.spotX.size(), 300u);  // pi / 4 of 21 x 21
    double largest = 0, mx = 0, my = 0;
    for (size_t i = 0; i < plane.spotX.size(); ++i) {
      largest = std::max(largest, std::hypot(plane.spotX[i], plane.spotY[i]));
      mx += plane.spotX[i], my += plane.spotY[i];
    }
    EXPECT_NEAR(mx / plane.spotX.size(), 0, 1e-12);
    EXPECT_NEAR(my / plane.spotX.size(), 0, 1e-12);
    const double disc = std::fabs(plane.offset) / (2 * n);
    if (k == kThroughFocusHalf) {
      EXPECT_LT(largest, 0.002) << "at the focus the spot is the lens's small aberration";
      continue;
    }
    EXPECT_LE(largest, 1.03 * disc);
    EXPECT_GE(largest, 0.9 * disc);
  }
  const std::vector<Picture> pictures = ThroughFocusPictures(tf, {});
  ASSERT_EQ(pictures.size(), 4u);
  const Picture& spots = pictures[3];
  EXPECT_TRUE(spots.equalScale);
  EXPECT_TRUE(spots.x.fixedTicks);
  ASSERT_EQ(spots.x.ticks.size(), 11u);
  EXPECT_EQ(spots.x.ticks.front().label, "-2.5");
  EXPECT_EQ(spots.x.ticks[kThroughFocusHalf].label, "0.0");
  EXPECT_EQ(spots.x.ticks.back().label, "2.5");
  // Each spot inside its own slot, between its neighbours' ticks.
  const double slot = spots.x.ticks[1].value - spots.x.ticks[0].value;
  size_t points = 0;
  for (const Series& series : spots.series) {
    for (const PlotPoint& p : series.points) {
      const double nearest = std::round(p.x / slot) * slot;
      EXPECT_LT(std::fabs(p.x - nearest), 0.5 * slot);
      ++points;
    }
  }
  size_t expected = 0;
  for (const ThroughFocusPlane& plane : tf.planes) expected += plane.spotX.size();
  EXPECT_EQ(points, expected);
  // The layout holds the ticks as placed when the equal scale widens the view.
  const PlotView view = MakePlotView(spots, 0, 0, 700, 200, 8, 6, 1);
  ASSERT_EQ(view.x.ticks.size(), 11u);
  EXPECT_EQ(view.x.ticks[3].value, spots.x.ticks[3].value);
}

TEST(ThroughFocus, TheNumbersDoNotDependOnTheThreads) {
  const ImagedSystem imaged = ImageSystem(LoadSample("cooke-triplet.lens"));
  WaveSettings settings;
  settings.fieldFraction = 1;
  settings.gridSize = 32;
  settings.threads = 1;
  const ThroughFocus one = ComputeThroughFocus(imaged, settings);
  settings.threads = 4;
  const ThroughFocus four = ComputeThroughFocus(imaged, settings);
  ASSERT_EQ(one.planes.size(), 11u);
  ASSERT_EQ(four.planes.size(), 11u);
  for (int k = 0; k < kThroughFocusPlanes; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(one.planes[k].shift, four.planes[k].shift);
    EXPECT_EQ(one.planes[k].tangential, four.planes[k].tangential);
    EXPECT_EQ(one.planes[k].sagittal, four.planes[k].sagittal);
    EXPECT_EQ(one.planes[k].rmsSpotRadius, four.planes[k].rmsSpotRadius);
    EXPECT_EQ(one.planes[k].rmsWavefrontWaves, four.planes[k].rmsWavefrontWaves);
  }
}

// A chief ray that fails leaves nothing to refer to: no planes, and the reason.
TEST(ThroughFocus, AFailedChiefRayLeavesNoPlanes) {
  WaveSettings settings;
  settings.gridSize = 16;
  settings.fieldFraction = 1;
  const ThroughFocus tf =
      ComputeThroughFocus(ImageSystem(exact_testing::StopBehindABall()), settings);
  EXPECT_EQ(tf.reference.status, WaveStatus::kChiefRayFailed);
  EXPECT_TRUE(tf.planes.empty());
  EXPECT_EQ(tf.BestMtfPlane(), -1);
}

TEST(RoundToOneDigit, KeepsOneSignificantDigit) {
  EXPECT_DOUBLE_EQ(RoundToOneDigit(0.0047), 0.005);
  EXPECT_DOUBLE_EQ(RoundToOneDigit(106.3), 100);
  EXPECT_DOUBLE_EQ(RoundToOneDigit(9.6), 10);
  EXPECT_DOUBLE_EQ(RoundToOneDigit(1.5), 2);
  EXPECT_EQ(RoundToOneDigit(0), 0);
  EXPECT_EQ(RoundToOneDigit(-3), 0);
}

}  // namespace
}  // namespace lumivane

// Figures against field: each field's figures against the single-field computations (the spot
// traced ray by ray here), how they change across the field and with colour, and the failed
// rays.

#include "core/wave/field_figures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/plot/wave_pictures.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/focus.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"
#include "wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

constexpr WavelengthBand kBandsInOrder[3] = {WavelengthBand::kShort, WavelengthBand::kMiddle,
                                             WavelengthBand::kLong};

using Spot = wave_testing::RayByRaySpot;
using wave_testing::TraceSpotRayByRay;

// At the axis and off it, with the image surface moved off the located image (the figures
// must be at the system's own plane), every figure is the single-field computation's.
TEST(FieldFigures, EachFieldIsTheSingleFieldComputation) {
  ImagedSystem imaged = ImageSystem(LoadSample("cooke-triplet.lens"));
  imaged.lens.focusShift = 0.04;
  WaveSettings settings;
  settings.gridSize = 32;
  const FieldFigures figures = ComputeFieldFigures(imaged, settings);
  ASSERT_TRUE(figures.Made());
  ASSERT_EQ(figures.field.size(), 11u);
  EXPECT_DOUBLE_EQ(figures.field[10], 1.0);
  ASSERT_EQ(figures.frequency.size(), 3u);
  for (const size_t f : {size_t{0}, size_t{7}}) {
    SCOPED_TRACE(figures.field[f]);
    Spot all;
    double squares = 0;
    for (int b = 0; b < 3; ++b) {
      Spot spot;
      TraceSpotRayByRay(imaged, figures.field[f], kBandsInOrder[b], settings.gridSize, spot);
      TraceSpotRayByRay(imaged, figures.field[f], kBandsInOrder[b], settings.gridSize, all);
      EXPECT_NEAR(figures.rmsSpot[b][f], spot.Rms(), 1e-9 * spot.Rms());
      WaveSettings one = settings;
      one.fieldFraction = figures.field[f];
      one.band = kBandsInOrder[b];
      const double rms = ComputeWavefrontMap(imaged, one).rmsTiltRemovedWaves;
      EXPECT_NEAR(figures.rmsWavefront[b][f], rms, 1e-12);
      squares += rms * rms;
    }
    EXPECT_NEAR(figures.rmsSpot[kPolychromatic][f], all.Rms(), 1e-9 * all.Rms());
    EXPECT_NEAR(figures.rmsWavefront[kPolychromatic][f], std::sqrt(squares / 3), 1e-12);
    EXPECT_EQ(figures.spotRays[f].traced, all.traced);
    EXPECT_EQ(figures.spotRays[f].failed, 0);

    WaveSettings middle = settings;
    middle.fieldFraction = figures.field[f];
    const ModulationTransfer mtf = ComputeMtf(imaged, middle);
    for (size_t k = 0; k < figures.frequency.size(); ++k) {
      const MtfSample sample = SampleMtf(mtf, figures.frequency[k]);
      EXPECT_NEAR(figures.tangential[k][f], sample.tangential, 1e-12);
      EXPECT_NEAR(figures.sagittal[k][f], sample.sagittal, 1e-12);
    }
    if (f == 0) {
      EXPECT_DOUBLE_EQ(figures.axialCutoff, mtf.cutoffFrequency);
      // On the axis the two directions are one.
      for (size_t k = 0; k < figures.frequency.size(); ++k)
        EXPECT_NEAR(figures.tangential[k][0], figures.sagittal[k][0], 1e-9);
    }
  }
  // The focus shift counts: at the located image the axial spot is another.
  ImagedSystem located = imaged;
  located.lens.focusShift = 0;
  const FieldFigures atLocated = ComputeFieldFigures(located, settings);
  EXPECT_GT(std::fabs(atLocated.rmsSpot[1][0] - figures.rmsSpot[1][0]), 1e-4);
}

// The frequencies the figures choose: a tenth, a quarter and a half of the cutoff, each to one
// significant digit.
TEST(FieldFigures, ChoosesRoundFrequencies) {
  struct Case {
    double cutoff;
    std::vector<double> expected;
  };
  const Case cases[] = {{425, {40, 100, 200}}, {1702, {200, 400, 900}}, {38, {4, 10, 20}}};
  for (const Case& c : cases) {
    const std::vector<double> frequencies = FigureFrequencies(c.cutoff);
    ASSERT_EQ(frequencies.size(), c.expected.size());
    for (size_t k = 0; k < frequencies.size(); ++k)
      EXPECT_NEAR(frequencies[k], c.expected[k], 1e-9 * c.expected[k]) << c.cutoff;
  }
  // Given frequencies are used as they are.
  const FieldFigures figures =
      ComputeFieldFigures(ImageSystem(LoadSample("cooke-triplet.lens")), WaveSettings{}, {12.5});
  ASSERT_EQ(figures.frequency.size(), 1u);
  EXPECT_EQ(figures.frequency[0], 12.5);
  EXPECT_EQ(figures.tangential.size(), 1u);
}

// The Cooke triplet's image is worse at the edge of the field than on the axis; a singlet's
// colour spreads the three wavelengths' spots apart, so that together they are wider than the
// middle one's alone.
TEST(FieldFigures, FollowTheImageAcrossTheFieldAndTheColours) {
  WaveSettings settings;
  settings.gridSize = 32;
  const FieldFigures cooke =
      ComputeFieldFigures(ImageSystem(LoadSample("cooke-triplet.lens")), settings);
  ASSERT_TRUE(cooke.Made());
  for (int b = 0; b <= kPolychromatic; ++b)
    EXPECT_GT(cooke.rmsWavefront[b][10], cooke.rmsWavefront[b][0]) << b;

  const FieldFigures singlet = ComputeFieldFigures(
      ImageSystem(MakeLens(kInfinity, 0.1, {{1 / 51.68, 4, 5, 1.5168, 64.17}, {0, 0, 5}})),
      settings);
  ASSERT_TRUE(singlet.Made());
  for (size_t f = 0; f < singlet.field.size(); ++f) {
    EXPECT_GT(singlet.rmsSpot[kPolychromatic][f], singlet.rmsSpot[1][f]) << f;
    EXPECT_GT(singlet.rmsWavefront[kPolychromatic][f], singlet.rmsWavefront[1][f]) << f;
  }
}

// Rays that miss a surface or are totally reflected are counted and left out of the spot; the
// spot of the rest is still the one traced ray by ray.
TEST(FieldFigures, FailedRaysAreLeftOutAndCounted) {
  WaveSettings settings;
  settings.gridSize = 32;
  const ImagedSystem imaged = ImageSystem(wave_testing::OverfilledSinglet());
  const FieldFigures figures = ComputeFieldFigures(imaged, settings);
  ASSERT_TRUE(figures.Made());
  Spot spot;
  TraceSpotRayByRay(imaged, 0, WavelengthBand::kMiddle, settings.gridSize, spot);
  ASSERT_GT(spot.failed, 0);
  EXPECT_NEAR(figures.rmsSpot[1][0], spot.Rms(), 1e-9 * spot.Rms());
  EXPECT_EQ(figures.spotRays[0].traced, 3 * spot.traced);
  EXPECT_GT(figures.spotRays[0].failed, 2 * spot.failed);
  EXPECT_GT(figures.SpotRayTotal().failed, figures.spotRays[0].failed);
  WaveSettings middle = settings;
  const WavefrontMap map = ComputeWavefrontMap(imaged, middle);
  EXPECT_EQ(figures.wavefrontRays[0].traced, 3 * map.rays.traced);
  EXPECT_NEAR(figures.rmsWavefront[1][0], map.rmsTiltRemovedWaves, 1e-12);
}

// A system without an image plane has no figures.
TEST(FieldFigures, AnAfocalSystemHasNone) {
  const FieldFigures figures = ComputeFieldFigures(
      ImageSystem(MakeLens(1e10, 0.05, {{0.01, 150, 10}, {0.02, 0, 10}})), WaveSettings{});
  EXPECT_EQ(figures.reference.status, WaveStatus::kImageAtInfinity);
  EXPECT_TRUE(figures.rmsSpot[0].empty());
  EXPECT_TRUE(figures.frequency.empty());
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The system's weights count in every figure taken over the three wavelengths: the figures
// against field weigh each band's square (the wavefront) and rays (the spot); the PSF, the MTF
// and the geometric encircled energy are those of the weights given explicitly; best focus over
// the three with one band alone weighted is that band's; and the words say the weights.
TEST(BandWeights, CountInEveryPolychromaticFigure) {
  LensSystem lens = LoadSample("cooke-triplet.lens");
  ASSERT_TRUE(SetBandWeights(lens, {1, 2, 0}));
  const ImagedSystem imaged = ImageSystem(lens);
  WaveSettings settings;
  settings.gridSize = 32;

  const FieldFigures figures = ComputeFieldFigures(imaged, settings);
  ASSERT_TRUE(figures.Made());
  EXPECT_EQ(figures.weights, (BandWeights{1, 2, 0}));
  for (size_t f = 0; f < figures.field.size(); ++f) {
    SCOPED_TRACE(f);
    const double a = figures.rmsWavefront[0][f], b = figures.rmsWavefront[1][f];
    EXPECT_NEAR(figures.rmsWavefront[kPolychromatic][f], std::sqrt((a * a + 2 * b * b) / 3), 1e-12);
  }
  // The long band weighs nothing: with the short one weighed nothing too, the spot of all
  // three is the middle band's own.
  LensSystem middleOnly = lens;
  ASSERT_TRUE(SetBandWeights(middleOnly, {0, 1, 0}));
  const ImagedSystem middleImaged = ImageSystem(middleOnly);
  const FieldFigures middle = ComputeFieldFigures(middleImaged, settings);
  EXPECT_EQ(middle.rmsSpot[kPolychromatic], middle.rmsSpot[1]);
  EXPECT_EQ(middle.rmsWavefront[kPolychromatic], middle.rmsWavefront[1]);

  settings.fieldFraction = 0.7;
  const ModulationTransfer mtf = ComputePolychromaticMtf(imaged, settings);
  const ModulationTransfer given = ComputePolychromaticMtf(imaged, settings, {1, 2, 0});
  const ModulationTransfer equal = ComputePolychromaticMtf(imaged, settings, kEqualWeights);
  EXPECT_EQ(mtf.tangential, given.tangential);
  EXPECT_EQ(mtf.weights, (BandWeights{1, 2, 0}));
  EXPECT_NE(mtf.tangential, equal.tangential);
  const PointSpreadFunction psf = ComputePolychromaticPsf(imaged, settings);
  EXPECT_EQ(psf.strehlRatio, ComputePolychromaticPsf(imaged, settings, {1, 2, 0}).strehlRatio);
  EXPECT_NE(psf.strehlRatio, ComputePolychromaticPsf(imaged, settings, kEqualWeights).strehlRatio);
  EXPECT_EQ(ComputePolychromaticGeometricEncircledEnergy(imaged, settings).radius80,
            ComputePolychromaticGeometricEncircledEnergy(imaged, settings, {1, 2, 0}).radius80);

  const BestFocus spotAll = BestSpotFocus(middleImaged, 0.7, kAllBands);
  const BestFocus spotMiddle = BestSpotFocus(middleImaged, 0.7, kMiddleBand);
  EXPECT_EQ(spotAll.shift, spotMiddle.shift);
  EXPECT_NE(spotAll.shift, BestSpotFocus(imaged, 0.7, kAllBands).shift);
  const BestFocus waveAll = BestWavefrontFocus(middleImaged, settings, kAllBands);
  EXPECT_EQ(waveAll.shift, BestWavefrontFocus(middleImaged, settings, kMiddleBand).shift);

  EXPECT_EQ(PolychromaticWords(lens.wavelengths, lens.bandWeights), "F, d, C weighted 1 : 2 : 0");
  EXPECT_EQ(PolychromaticWords(lens.wavelengths, {3, 3, 3}), "F, d, C weighted equally");
}

// Weights below 0, not finite, or all 0 are no system's; the writer refuses them.
TEST(BandWeights, RefusesWeightsNoSystemCanHave) {
  LensSystem lens;
  for (const BandWeights& weights : {BandWeights{-1, 1, 1}, BandWeights{0, 0, 0},
                                     BandWeights{1, NAN, 1}, BandWeights{1, INFINITY, 1}}) {
    EXPECT_FALSE(SetBandWeights(lens, weights));
    EXPECT_EQ(lens.bandWeights, kEqualWeights);
  }
  EXPECT_TRUE(SetBandWeights(lens, {0, 0, 0.5}));
}

}  // namespace
}  // namespace lumivane

#include "core/paraxial/imaged_system.h"

#include <gtest/gtest.h>

#include "core/exact/exact_analyses.h"
#include "core/paraxial/vignetting.h"
#include "core/seidel/seidel.h"
#include "core/wave/wavefront_map.h"
#include "exact/exact_lenses.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;

// A lens whose last separation and image size hold something from an earlier state, not its
// image: what a caller may hand over before anything located the image.
LensSystem WithStaleImage(LensSystem lens) {
  lens.separation[lens.lastSurface] = 3.75;
  lens.clrad[lens.lastSurface + 1] = 42;
  return lens;
}

// The thin-lens equation 1/s' = 1/f + 1/s (s = -30 for an object 30 before a lens of focal
// length 10) puts the image at s' = 15, magnification s'/s = -1/2 of the height 2.  Exact to
// rounding: three multiplications and a division.
TEST(ImageSystem, LocatesTheImageOnItsOwnCopyAndFindsThePupil) {
  const LensSystem given = WithStaleImage(MakeLens(30, 2, {{0.1, 0, 10}}));
  const LensSystem before = given;
  const ImagedSystem imaged = ImageSystem(given);
  EXPECT_EQ(given, before);
  ASSERT_EQ(imaged.image.check.status, ParaxialStatus::kOk);
  ASSERT_EQ(imaged.stops.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(imaged.image.distance, 15, 1e-12);
  EXPECT_NEAR(imaged.image.size, -1, 1e-12);
  EXPECT_EQ(imaged.lens.separation[1], imaged.image.distance);
  EXPECT_EQ(imaged.lens.clrad[2], imaged.image.size);
  // The lens is its own stop and entrance pupil: radius 10 on surface 1.
  EXPECT_EQ(imaged.stops.apertureStop, 1);
  EXPECT_NEAR(imaged.pupil.entrancePupilPos, 0, 1e-12);
  EXPECT_NEAR(imaged.pupil.entrancePupilRadius, 10, 1e-12);
  // Apart from the image, the imaged lens is the one given.
  LensSystem rest = imaged.lens;
  rest.separation[1] = given.separation[1];
  rest.clrad[2] = given.clrad[2];
  EXPECT_EQ(rest, given);
}

TEST(ImageSystem, ASystemWithoutAnImageKeepsItsLensAndHasNoPupil) {
  LensSystem lens = MakeLens(30, 2, {{0.1, 0, 10}});
  SetGlass(lens, 0, 0, lens.abbe[0]);  // no slope is defined in object space
  const ImagedSystem imaged = ImageSystem(lens);
  EXPECT_EQ(imaged.image.check.status, ParaxialStatus::kZeroIndex);
  EXPECT_EQ(imaged.stops.check.status, ParaxialStatus::kZeroIndex);
  EXPECT_EQ(imaged.lens, lens);
  EXPECT_EQ(imaged.pupil.entrancePupilPos, 0);
  EXPECT_EQ(imaged.pupil.entrancePupilRadius, 0);
}

// ComputeStopsAndPupils takes the image into account (it may limit the field, and the chief
// ray runs to it) without writing it: from a stale lens it gives what the lens with its image
// written gives, and the lens stays as it was.
TEST(ComputeStopsAndPupils, LeavesTheLensAndMatchesTheLensWithItsImageWritten) {
  for (const LensSystem& sample : {exact_testing::Singlet(), exact_testing::SingletAtInfinity(),
                                   exact_testing::SevenSurfaces()}) {
    const LensSystem stale = WithStaleImage(sample);
    LensSystem located = stale;
    WriteImage(located, LocateImage(stale));
    const StopsAndPupils fromStale = ComputeStopsAndPupils(stale);
    const StopsAndPupils fromLocated = ComputeStopsAndPupils(located);
    EXPECT_EQ(stale, WithStaleImage(sample));
    ASSERT_EQ(fromStale.check.status, ParaxialStatus::kOk);
    EXPECT_EQ(fromStale.apertureStop, fromLocated.apertureStop);
    EXPECT_EQ(fromStale.fieldStop, fromLocated.fieldStop);
    EXPECT_EQ(fromStale.chiefY, fromLocated.chiefY);
    EXPECT_EQ(fromStale.marginalU, fromLocated.marginalU);
    EXPECT_EQ(fromStale.exitWindowPos, fromLocated.exitWindowPos);
    EXPECT_EQ(fromStale.exitWindowRadius, fromLocated.exitWindowRadius);
  }
}

// The analyses read the image from the imaged system, never from the stale lens data they
// were built from: a stale last separation changes none of their results.
TEST(ImagedSystemAnalyses, AStaleLastSeparationChangesNothing) {
  for (const LensSystem& sample : {exact_testing::Singlet(), exact_testing::SingletAtInfinity()}) {
    LensSystem located = sample;
    WriteImage(located, LocateImage(sample));
    const ImagedSystem fromStale = ImageSystem(WithStaleImage(sample));
    const ImagedSystem fromLocated = ImageSystem(located);

    const LsaTable lsa = ComputeLsa(fromStale);
    // The near-axis zone focuses on the paraxial image plane the rays end on.
    EXPECT_EQ(lsa.lsa[kLineD][0].outcome, RayOutcome::kReached);
    EXPECT_NEAR(lsa.lsa[kLineD][0].value, 0, 1e-6);
    for (int k = 0; k <= 10; ++k)
      EXPECT_EQ(lsa.lsa[kLineD][k].value, ComputeLsa(fromLocated).lsa[kLineD][k].value) << k;
    const ZoneTable distortion = ComputeDistortion(fromStale);
    EXPECT_EQ(distortion[10].value, ComputeDistortion(fromLocated)[10].value);
    const SpotDiagram spot = ComputeSpotDiagram(fromStale, 1, 4, WavelengthBand::kMiddle);
    EXPECT_EQ(spot.spotRms, ComputeSpotDiagram(fromLocated, 1, 4, WavelengthBand::kMiddle).spotRms);
    EXPECT_EQ(ComputeSeidelCoefficients(fromStale).sums,
              ComputeSeidelCoefficients(fromLocated).sums);
    EXPECT_EQ(ComputeVignetting(fromStale).vignettingFactor,
              ComputeVignetting(fromLocated).vignettingFactor);
    WaveSettings settings;
    settings.gridSize = 16;
    const WavefrontMap map = ComputeWavefrontMap(fromStale, settings);
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    EXPECT_EQ(map.rmsWaves, ComputeWavefrontMap(fromLocated, settings).rmsWaves);
  }
}

}  // namespace
}  // namespace lumivane

// Best focus: the plane of least rms spot radius or of least rms wavefront error, against
// searches over the planes written here, and the wavefront of pure defocus against its closed
// form.

#include "core/wave/focus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/wave/wavefront_map.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

// The rms spot radius about the centroid at the plane `shift` beyond the located image, ray by
// ray with the single-ray trace through the same pupil grid.
double SpotRadiusAt(const ImagedSystem& imaged, double field, WavelengthBand band, int grid,
                    double shift) {
  ImagedSystem moved = imaged;
  moved.lens.focusShift = shift;
  return wave_testing::SpotRmsRayByRay(moved, field, band, grid);
}

double WavefrontRmsAt(const ImagedSystem& imaged, WaveSettings settings, double shift) {
  ImagedSystem moved = imaged;
  moved.lens.focusShift = shift;
  return ComputeWavefrontMap(moved, settings).rmsTiltRemovedWaves;
}

struct FocusCase {
  const char* name;
  double field;
};

// The closed form of the spot's least rms radius against a scan of planes; the wavefront's
// minimisation against a scan of its own.  The Cooke triplet's axial image is undercorrected
// and its edge astigmatic, so neither best plane is the paraxial one.
TEST(BestFocus, TheLeastBlurOfAScanOfPlanesIsTheBestFocus) {
  const ImagedSystem imaged = ImageSystem(LoadSample("cooke-triplet.lens"));
  for (const FocusCase& c : {FocusCase{"axis", 0.0}, FocusCase{"edge", 1.0}}) {
    SCOPED_TRACE(c.name);
    const BestFocus spot = BestSpotFocus(imaged, c.field, kMiddleBand, 24);
    ASSERT_TRUE(spot.found);
    EXPECT_NEAR(spot.value, SpotRadiusAt(imaged, c.field, WavelengthBand::kMiddle, 24, spot.shift),
                1e-9);
    for (const double step : {-0.01, -0.001, 0.001, 0.01})
      EXPECT_LT(spot.value,
                SpotRadiusAt(imaged, c.field, WavelengthBand::kMiddle, 24, spot.shift + step));

    WaveSettings settings;
    settings.fieldFraction = c.field;
    settings.gridSize = 32;
    const BestFocus wave = BestWavefrontFocus(imaged, settings, kMiddleBand);
    ASSERT_TRUE(wave.found);
    EXPECT_NEAR(wave.value, WavefrontRmsAt(imaged, settings, wave.shift), 1e-12);
    double scanBest = std::numeric_limits<double>::infinity(), scanShift = 0;
    for (double shift = wave.shift - 0.2; shift <= wave.shift + 0.2; shift += 0.002) {
      const double rms = WavefrontRmsAt(imaged, settings, shift);
      if (rms < scanBest) scanBest = rms, scanShift = shift;
    }
    EXPECT_LE(wave.value, scanBest + 1e-9);
    EXPECT_NEAR(wave.shift, scanShift, 0.002);
    EXPECT_GT(std::fabs(wave.shift), 0.005);  // not the paraxial plane
  }
}

// A slow singlet's wavefront is nearly all defocus away from focus: its rms with tilt removed
// is W020 / sqrt(12), with W020 = shift / (8 N^2) in lens units, and its best focus is the
// located image.
TEST(BestFocus, PureDefocusHasItsClosedFormAndItsBestPlaneAtTheImage) {
  const ImagedSystem imaged =
      ImageSystem(MakeLens(kInfinity, 0, {{1 / 51.68, 4, 1.25, 1.5168, 64.17}, {0, 0, 20}}));
  WaveSettings settings;
  settings.gridSize = 128;
  const WavefrontMap focused = ComputeWavefrontMap(imaged, settings);
  ASSERT_EQ(focused.reference.status, WaveStatus::kOk);
  const double fNumber = focused.reference.workingFNumber;
  const double wavelength = focused.reference.wavelength;
  ASSERT_GT(fNumber, 35);
  EXPECT_LT(focused.rmsTiltRemovedWaves, 1e-3);
  for (const double shift : {-0.5, 0.25, 1.0}) {
    const double w020 = shift / (8 * fNumber * fNumber) / wavelength;
    EXPECT_NEAR(WavefrontRmsAt(imaged, settings, shift), std::fabs(w020) / std::sqrt(12.0),
                0.01 * std::fabs(w020))
        << shift;
  }
  const BestFocus best = BestWavefrontFocus(imaged, settings, kMiddleBand);
  ASSERT_TRUE(best.found);
  const double depth = 2 * wavelength * fNumber * fNumber;
  EXPECT_LT(std::fabs(best.shift), 0.01 * depth);
  EXPECT_LT(best.value, 1e-3);
}

// Over the three wavelengths the spot is all their rays about one centroid: an achromat's best
// plane lies between its wavelengths' own.
TEST(BestFocus, ThreeWavelengthsTakeOnePlaneForAll) {
  const ImagedSystem imaged = ImageSystem(LoadSample("cemented-achromat.lens"));
  const BestFocus all = BestSpotFocus(imaged, 0, kAllBands, 24);
  ASSERT_TRUE(all.found);
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  for (const WavelengthBand band : kAllBands) {
    const WavelengthBand one[1] = {band};
    const BestFocus own = BestSpotFocus(imaged, 0, one, 24);
    lowest = std::min(lowest, own.shift), highest = std::max(highest, own.shift);
  }
  EXPECT_GE(all.shift, lowest);
  EXPECT_LE(all.shift, highest);
}

TEST(BestFocus, ASystemWithoutRaysHasNone) {
  LensSystem lens = MakeLens(kInfinity, 0, {{1 / 51.68, 4, 10, 1.5168, 64.17}, {0, 0, 20}});
  SetGlass(lens, 1, 0, 0);
  const ImagedSystem imaged = ImageSystem(lens);
  EXPECT_FALSE(BestSpotFocus(imaged, 0, kMiddleBand).found);
  EXPECT_FALSE(BestWavefrontFocus(imaged, WaveSettings{}, kMiddleBand).found);
}

}  // namespace
}  // namespace lumivane

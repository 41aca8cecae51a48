// Tolerances: the file that sets them, the made lens, the criterion with its refocus, the
// sensitivity against closed forms, and Monte Carlo trials that are the same whatever the
// threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/paraxial/imaged_system.h"
#include "core/prescription/lens_disk.h"
#include "core/tolerance/tolerance_run.h"
#include "core/wave/focus.h"
#include "core/wave/mtf.h"
#include "exact/exact_lenses.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

LensSystem Cooke() {
  const LensFileLoad load =
      LoadLensFile((testing_samples::SampleDirectory() / "cooke-triplet.txt").string());
  EXPECT_EQ(load.result, LoadResult::kLoaded);
  return load.lens;
}

TEST(ToleranceFile, DefaultsAndSettingsAreRead) {
  ToleranceSettings settings;
  std::string error;
  ASSERT_TRUE(ParseToleranceSettings("", settings, error));
  EXPECT_EQ(settings.defaults[0], 0.001);
  EXPECT_EQ(settings.defaults[1], 0.05);
  EXPECT_EQ(settings.defaults[2], 0.001);
  EXPECT_EQ(settings.defaults[3], 0.005);
  EXPECT_EQ(settings.distribution, Distribution::kNormal);
  EXPECT_EQ(settings.sigmas, 2);

  const std::string text =
      "# a comment\n"
      "radius 0.2%   # every radius\n"
      "radius 3 0.001\n"
      "thickness 2 0.1\n"
      "index 0\n"
      "abbe 1 1%\n"
      "distribution uniform\n"
      "criterion mtf 25\n"
      "field 0 2\n"
      "field 1\n"
      "wavelengths all\n"
      "grid 16\n"
      "refocus no\n";
  ASSERT_TRUE(ParseToleranceSettings(text, settings, error)) << error;
  EXPECT_DOUBLE_EQ(settings.defaults[0], 0.002);
  EXPECT_EQ(settings.defaults[2], 0);
  ASSERT_EQ(settings.overrides.size(), 3u);
  EXPECT_EQ(settings.overrides[0].place, 3);
  EXPECT_DOUBLE_EQ(settings.overrides[2].limit, 0.01);
  EXPECT_EQ(settings.distribution, Distribution::kUniform);
  EXPECT_EQ(settings.criterion.kind, CriterionKind::kMtf);
  EXPECT_EQ(settings.criterion.frequency, 25);
  ASSERT_EQ(settings.criterion.fields.size(), 2u);
  EXPECT_EQ(settings.criterion.fields[0].weight, 2);
  EXPECT_EQ(settings.criterion.fields[1].field, 1);
  EXPECT_TRUE(settings.criterion.polychromatic);
  EXPECT_EQ(settings.criterion.gridSize, 16);
  EXPECT_FALSE(settings.criterion.refocus);

  // Applied to the Cooke triplet: radius 3 at its own limit, thickness 2 at its own, no index
  // tolerances, Abbe 1 at 1 %.
  const std::vector<Tolerance> tolerances = TolerancesOf(Cooke(), settings);
  int radii = 0, thicknesses = 0;
  for (const Tolerance& t : tolerances) {
    EXPECT_NE(t.kind, ToleranceKind::kIndex);
    if (t.kind == ToleranceKind::kRadius) ++radii;
    if (t.kind == ToleranceKind::kThickness) ++thicknesses;
    if (t.kind == ToleranceKind::kRadius) {
      EXPECT_DOUBLE_EQ(t.limit, t.place == 3 ? 0.001 : 0.002);
    }
    if (t.kind == ToleranceKind::kThickness) {
      EXPECT_DOUBLE_EQ(t.limit, t.place == 2 ? 0.1 : 0.05);
    }
    if (t.kind == ToleranceKind::kAbbe) {
      EXPECT_DOUBLE_EQ(t.limit, t.place == 1 ? 0.01 : 0.005);
    }
  }
  EXPECT_EQ(radii, 6);
  EXPECT_EQ(thicknesses, 5);  // the last gap, to the image, is the compensator's
}

TEST(ToleranceFile, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"radius -1", "line 1: radius wants a fraction below 1 (0.001 or 0.1%), not -1"},
      {"abbe 2 100%", "line 1: abbe 2 wants a fraction below 1 (0.001 or 0.1%), not 100%"},
      {"\n\nthickness 2 x", "line 3: thickness 2 wants a number of 0 or more, not x"},
      {"index 99 0.001", "line 1: index: no surface 99 (0..25)"},
      {"abbe 1 2 3", "line 1: abbe takes a limit, or a surface and a limit"},
      {"# ok\ncolour blue", "line 2: unknown setting colour"},
      {"distribution normal 9",
       "line 1: normal wants the limits' standard deviations, 0.5 to 6, "
       "not 9"},
      {"criterion mtf", "line 1: criterion is wavefront, spot, mtf FREQUENCY, focal or backfocus"},
      {"field 1.5", "line 1: field wants a relative field 0..1 and a weight above 0"},
      {"field 0.5 0", "line 1: field wants a relative field 0..1 and a weight above 0"},
      {"grid 3", "line 1: grid wants the pupil grid's points across, 4 to 256"},
      {"thickness inf", "line 1: thickness wants a number of 0 or more, not inf"},
  };
  for (const Case& c : cases) {
    ToleranceSettings settings;
    settings.defaults[0] = 0.5;
    std::string error;
    EXPECT_FALSE(ParseToleranceSettings(c.text, settings, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(settings.defaults[0], 0.5) << "a refused file changes nothing";
  }
}

TEST(MadeLens, ChangesApplyAsTheirKindsSay) {
  const LensSystem lens = Cooke();
  ToleranceSettings settings;
  const std::vector<Tolerance> tolerances = TolerancesOf(lens, settings);
  // No change: the lens exactly, catalogue glasses and all.
  EXPECT_EQ(PerturbedLens(lens, tolerances, std::vector<double>(tolerances.size(), 0)), lens);

  std::vector<Tolerance> some = {{ToleranceKind::kRadius, 1, 0.01},
                                 {ToleranceKind::kThickness, 2, 0.1},
                                 {ToleranceKind::kIndex, 3, 0.001},
                                 {ToleranceKind::kAbbe, 3, 0.01}};
  const LensSystem made = PerturbedLens(lens, some, {0.01, -0.1, 0.002, 0.02});
  EXPECT_DOUBLE_EQ(1 / made.curv[1], 1.01 / lens.curv[1]);
  EXPECT_DOUBLE_EQ(made.separation[2], lens.separation[2] - 0.1);
  EXPECT_DOUBLE_EQ(made.nd[3], lens.nd[3] + 0.002);
  EXPECT_DOUBLE_EQ(made.nMiddle[3], lens.nMiddle[3] + 0.002);
  EXPECT_DOUBLE_EQ(made.abbe[3], lens.abbe[3] * 1.02);
  // The dispersion follows the Abbe value of the made glass: (nd' - 1) / V' in place of
  // (nd - 1) / V.
  const double scale =
      ((lens.nd[3] + 0.002 - 1) / (lens.abbe[3] * 1.02)) / ((lens.nd[3] - 1) / lens.abbe[3]);
  EXPECT_NEAR(made.dispersion[3], lens.dispersion[3] * scale, 1e-15);
  EXPECT_NEAR(made.nShort[3] - made.nMiddle[3], (lens.nShort[3] - lens.nMiddle[3]) * scale, 1e-15);
  // What was not toleranced is as it was.
  EXPECT_EQ(made.curv[2], lens.curv[2]);
  EXPECT_EQ(made.nShort[1], lens.nShort[1]);
}

// The paraxial focal length of a thick singlet in air, 1 / phi with
// phi = (n - 1)(c1 - c2) + (n - 1)^2 t c1 c2 / n, and its derivative in c1.
double SingletPower(double n, double t, double c1, double c2) {
  return (n - 1) * (c1 - c2) + (n - 1) * (n - 1) * t * c1 * c2 / n;
}

TEST(Sensitivity, FocalLengthFollowsTheThickLensFormula) {
  const LensSystem lens = exact_testing::SingletAtInfinity();
  const double n = lens.nd[1], t = lens.separation[1], c1 = lens.curv[1], c2 = lens.curv[2];
  for (const double limit : {0.01, 1e-5}) {
    ToleranceSettings settings;
    settings.criterion.kind = CriterionKind::kFocalLength;
    settings.defaults[0] = limit;
    settings.defaults[1] = settings.defaults[2] = settings.defaults[3] = 0;
    const ToleranceProblem problem = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
    EXPECT_NEAR(problem.nominal, 1 / SingletPower(n, t, c1, c2), 1e-12);
    const Sensitivity sensitivity = ComputeSensitivity(problem);
    ASSERT_EQ(sensitivity.rows.size(), 2u);
    const SensitivityRow* row = nullptr;
    for (const SensitivityRow& r : sensitivity.rows)
      if (r.tolerance.place == 1) row = &r;
    ASSERT_NE(row, nullptr);
    // At the limits themselves: the radius R1 (1 -+ limit).
    const double minusC1 = c1 / (1 - limit), plusC1 = c1 / (1 + limit);
    EXPECT_NEAR(row->minus, 1 / SingletPower(n, t, minusC1, c2), 1e-10);
    EXPECT_NEAR(row->plus, 1 / SingletPower(n, t, plusC1, c2), 1e-10);
    if (limit == 1e-5) {
      // df/dc1 = -phi'/phi^2 with phi' = (n - 1) + (n - 1)^2 t c2 / n.
      const double phi = SingletPower(n, t, c1, c2);
      const double derivative = -((n - 1) + (n - 1) * (n - 1) * t * c2 / n) / (phi * phi);
      EXPECT_NEAR((row->plus - row->minus) / (plusC1 - minusC1), derivative,
                  1e-6 * std::fabs(derivative));
    }
    // Two tolerances: the root-sum-square of their effects.
    const double a = sensitivity.rows[0].effect, b = sensitivity.rows[1].effect;
    EXPECT_GE(a, b);
    EXPECT_DOUBLE_EQ(sensitivity.rssTotal, std::hypot(a, b));
  }
}

TEST(Sensitivity, TheTripletsRowsAreSortedAndRefocusHelps) {
  ToleranceSettings settings;
  settings.criterion.gridSize = 16;
  const LensSystem lens = Cooke();
  const ToleranceProblem problem = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
  const Sensitivity refocused = ComputeSensitivity(problem);
  ASSERT_EQ(refocused.rows.size(), 6u + 5u + 3u + 3u);
  for (size_t i = 1; i < refocused.rows.size(); ++i)
    EXPECT_GE(refocused.rows[i - 1].effect, refocused.rows[i].effect);
  double sum = 0;
  for (const SensitivityRow& row : refocused.rows) sum += row.effect * row.effect;
  EXPECT_NEAR(refocused.rssTotal, std::sqrt(sum), 1e-12);

  // Without the compensator a made lens is judged at the design's image plane: never better
  // than refocused (within the search's tolerance).
  settings.criterion.refocus = false;
  const ToleranceProblem fixed = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
  const Sensitivity unfocused = ComputeSensitivity(fixed);
  EXPECT_GE(fixed.nominal, problem.nominal - 1e-9);
  for (const SensitivityRow& row : unfocused.rows) {
    for (const SensitivityRow& other : refocused.rows) {
      if (other.tolerance.kind != row.tolerance.kind ||
          other.tolerance.place != row.tolerance.place)
        continue;
      EXPECT_GE(row.plus, other.plus - 1e-6) << ToleranceName(row.tolerance);
      EXPECT_GE(row.minus, other.minus - 1e-6) << ToleranceName(row.tolerance);
    }
  }
  // A thickness change moves the image far more than the fixed plane forgives.
  EXPECT_GT(unfocused.rssTotal, refocused.rssTotal);
}

// The criterion of a made lens against the figures computed here from the analyses
// themselves: refocused to the best plane, or at the design's image plane (its distance from
// the last surface), which a made lens with another thickness puts off its own image.
TEST(Criterion, IsTheFigureOfTheMadeLensAtItsPlane) {
  const LensSystem lens = Cooke();
  const ImagedSystem imaged = ImageSystem(lens);
  const std::vector<Tolerance> thickness = {{ToleranceKind::kThickness, 2, 0.5}};
  const LensSystem made = PerturbedLens(lens, thickness, {0.5});
  const ImagedSystem madeImaged = ImageSystem(made);
  const int n = lens.lastSurface;
  const double offOwnImage = imaged.lens.separation[n] - madeImaged.lens.separation[n];
  ASSERT_GT(std::fabs(offOwnImage), 0.01);

  ToleranceSettings settings;
  settings.criterion.fields = {{0.7, 1}};
  settings.criterion.gridSize = 16;
  settings.criterion.kind = CriterionKind::kSpot;
  ToleranceProblem problem = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
  EXPECT_NEAR(CriterionOf(problem, made), BestSpotFocus(madeImaged, 0.7, kMiddleBand, 16).value,
              1e-12);
  problem.settings.criterion.refocus = false;
  ImagedSystem atDesignPlane = madeImaged;
  atDesignPlane.lens.focusShift = offOwnImage;
  EXPECT_NEAR(CriterionOf(problem, made),
              wave_testing::SpotRmsRayByRay(atDesignPlane, 0.7, WavelengthBand::kMiddle, 16), 1e-9);

  settings.criterion.kind = CriterionKind::kWavefront;
  settings.criterion.polychromatic = true;
  problem = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
  WaveSettings wave;
  wave.gridSize = 16;
  wave.fieldFraction = 0.7;
  const BestFocus best = BestWavefrontFocus(madeImaged, wave, kAllBands);
  EXPECT_NEAR(CriterionOf(problem, made), best.value, 1e-4);

  // The MTF: the mean of its two directions at the frequency, at the wavefront's best plane.
  settings.criterion.kind = CriterionKind::kMtf;
  settings.criterion.polychromatic = false;
  settings.criterion.frequency = 20;
  problem = MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre);
  const BestFocus mono = BestWavefrontFocus(madeImaged, wave, kMiddleBand);
  ImagedSystem focused = madeImaged;
  focused.lens.focusShift = mono.shift;
  const MtfSample sample = SampleMtf(ComputeMtf(focused, wave), 20);
  EXPECT_NEAR(CriterionOf(problem, made), (sample.tangential + sample.sagittal) / 2, 1e-3);

  // Focal length and back focus: the made lens's cardinal points.
  const CardinalPoints points = ComputeCardinalPoints(made);
  settings.criterion.kind = CriterionKind::kFocalLength;
  EXPECT_EQ(CriterionOf(MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre), made),
            points.rearFocalLength);
  settings.criterion.kind = CriterionKind::kBackFocus;
  EXPECT_EQ(CriterionOf(MakeToleranceProblem(lens, settings, LengthUnit::kMillimetre), made),
            points.backFocalDistance);
}

TEST(FocusOverFields, SpotFocusIsTheLeastOfTheWeightedBlur) {
  const ImagedSystem imaged = ImageSystem(Cooke());
  const double fields[] = {0, 0.7, 1};
  const double weights[] = {1, 2, 1};
  const BestFocus best = BestSpotFocusOverFields(imaged, fields, weights, kMiddleBand, 16);
  ASSERT_TRUE(best.found);
  // The blur at any plane, ray by ray with the single-ray trace.
  auto blur = [&](double shift) {
    ImagedSystem moved = imaged;
    moved.lens.focusShift = shift;
    double sum = 0;
    for (int f = 0; f < 3; ++f) {
      const double r = wave_testing::SpotRmsRayByRay(moved, fields[f], WavelengthBand::kMiddle, 16);
      sum += weights[f] * r * r;
    }
    return std::sqrt(sum / 4);
  };
  EXPECT_NEAR(best.value, blur(best.shift), 1e-9);
  EXPECT_NEAR(SpotBlurOverFields(imaged, fields, weights, kMiddleBand, 16, 0.3), blur(0.3), 1e-9);
  EXPECT_LT(best.value, blur(best.shift - 0.01));
  EXPECT_LT(best.value, blur(best.shift + 0.01));
  // One field alone is the one-field focus.
  const BestFocus one =
      BestSpotFocusOverFields(imaged, {fields + 1, 1}, {weights, 1}, kMiddleBand, 16);
  const BestFocus single = BestSpotFocus(imaged, 0.7, kMiddleBand, 16);
  EXPECT_NEAR(one.shift, single.shift, 1e-12);
  EXPECT_NEAR(one.value, single.value, 1e-12);
}

TEST(FocusOverFields, WavefrontFocusIsALeastOfTheWeightedBlur) {
  const ImagedSystem imaged = ImageSystem(Cooke());
  const double fields[] = {0, 0.7, 1};
  const double weights[] = {1, 1, 1};
  WaveSettings settings;
  settings.gridSize = 24;
  const BestFocus best = BestWavefrontFocusOverFields(imaged, settings, fields, weights, kAllBands);
  ASSERT_TRUE(best.found);
  const double at =
      WavefrontBlurOverFields(imaged, settings, fields, weights, kAllBands, best.shift);
  EXPECT_EQ(best.value, at);
  for (const double step : {-0.02, -0.005, 0.005, 0.02})
    EXPECT_LE(best.value, WavefrontBlurOverFields(imaged, settings, fields, weights, kAllBands,
                                                  best.shift + step) +
                              1e-9)
        << step;
  // The blur of one field is that field's own rms wavefront error at the plane.
  ImagedSystem moved = imaged;
  moved.lens.focusShift = 0.1;
  WaveSettings edge = settings;
  edge.fieldFraction = 1;
  EXPECT_NEAR(
      WavefrontBlurOverFields(imaged, settings, {fields + 2, 1}, {weights, 1}, kMiddleBand, 0.1),
      ComputeWavefrontMap(moved, edge).rmsTiltRemovedWaves, 1e-12);
}

TEST(Draws, StayWithinTheLimitsWithTheirSpread) {
  const Tolerance tolerance{ToleranceKind::kThickness, 2, 0.05};
  const int n = 20000;
  for (const Distribution distribution : {Distribution::kUniform, Distribution::kNormal}) {
    double sum = 0, squares = 0;
    for (int k = 0; k < n; ++k) {
      const double d = DrawChange(7, k, tolerance, distribution, 2);
      ASSERT_LE(std::fabs(d), 0.05);
      sum += d;
      squares += d * d;
    }
    const double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 0, 0.002);
    // Uniform: limit / sqrt 3.  Normal at 2 sigma cut off there:
    // sigma sqrt(1 - 2 * 2 phi(2) / (2 Phi(2) - 1)).
    const double sigma = 0.025;
    const double phi2 = std::exp(-2.0) / std::sqrt(2 * kPi);
    const double expected = distribution == Distribution::kUniform
                                ? 0.05 / std::sqrt(3.0)
                                : sigma * std::sqrt(1 - 4 * phi2 / std::erf(2 / std::sqrt(2.0)));
    EXPECT_NEAR(deviation, expected, 0.02 * expected);
  }
  // Another trial, another parameter or another seed: another draw.
  const double d = DrawChange(7, 3, tolerance, Distribution::kUniform, 2);
  EXPECT_NE(d, DrawChange(7, 4, tolerance, Distribution::kUniform, 2));
  EXPECT_NE(d, DrawChange(8, 3, tolerance, Distribution::kUniform, 2));
  EXPECT_NE(d, DrawChange(7, 3, {ToleranceKind::kThickness, 3, 0.05}, Distribution::kUniform, 2));
}

TEST(MonteCarlo, ZeroTolerancesGiveTheDesignInEveryTrial) {
  ToleranceSettings settings;
  settings.criterion.gridSize = 16;
  for (const Distribution distribution : {Distribution::kUniform, Distribution::kNormal}) {
    settings.distribution = distribution;
    ToleranceProblem problem = MakeToleranceProblem(Cooke(), settings, LengthUnit::kMillimetre);
    // Every parameter still drawn, at a limit of 0.
    for (Tolerance& tolerance : problem.tolerances) tolerance.limit = 0;
    const std::vector<double> values = RunTrials(problem, 11, 0, 20);
    for (const double value : values) EXPECT_EQ(value, problem.nominal);
    const MonteCarloStatistics statistics =
        ComputeStatistics(settings.criterion, problem.nominal, values);
    EXPECT_EQ(statistics.mean, problem.nominal);
    EXPECT_EQ(statistics.deviation, 0);
    EXPECT_EQ(statistics.p98, problem.nominal);
  }
}

TEST(MonteCarlo, TheSameSeedGivesTheSameTrialsOnAnyThreads) {
  ToleranceSettings settings;
  settings.criterion.gridSize = 16;
  const ToleranceProblem problem = MakeToleranceProblem(Cooke(), settings, LengthUnit::kMillimetre);
  const std::vector<double> one = RunTrials(problem, 42, 0, 45, 1);
  const std::vector<double> fifteen = RunTrials(problem, 42, 0, 45, 15);
  ASSERT_EQ(one.size(), fifteen.size());
  EXPECT_EQ(std::memcmp(one.data(), fifteen.data(), one.size() * sizeof(double)), 0);
  // A range from the middle is those trials of the whole.
  const std::vector<double> middle = RunTrials(problem, 42, 20, 5, 3);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(middle[k], one[20 + k]);
  // The trials differ from one another and from the design, and another seed gives others.
  EXPECT_NE(one[0], one[1]);
  EXPECT_NE(one[0], problem.nominal);
  EXPECT_NE(RunTrials(problem, 43, 0, 1, 1)[0], one[0]);
}

TEST(MonteCarlo, StatisticsAndYieldOfKnownValues) {
  Criterion lower;  // the wavefront: less is better
  // 1..10 and a failed trial.
  std::vector<double> values = {5, 3, 9, 1, 7, 2, 10, 4, 8, 6, NAN};
  MonteCarloStatistics s = ComputeStatistics(lower, 0, values);
  EXPECT_EQ(s.trials, 11);
  EXPECT_EQ(s.failed, 1);
  EXPECT_DOUBLE_EQ(s.mean, 5.5);
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(82.5 / 9));
  // Nearest rank of 11: ceil(5.5) = 6th, ceil(9.9) = 10th, ceil(10.78) = 11th (the failure).
  EXPECT_EQ(s.p50, 6);
  EXPECT_EQ(s.p90, 10);
  EXPECT_TRUE(std::isnan(s.p98));
  EXPECT_DOUBLE_EQ(YieldAt(lower, 0, values, 4), 400.0 / 11);
  const std::vector<YieldPoint> curve = YieldCurve(lower, 0, values);
  ASSERT_EQ(curve.size(), 10u);
  EXPECT_EQ(curve.front().limit, 1);
  EXPECT_DOUBLE_EQ(curve.back().percent, 1000.0 / 11);

  Criterion higher;
  higher.kind = CriterionKind::kMtf;
  values.pop_back();
  s = ComputeStatistics(higher, 0, values);
  EXPECT_EQ(s.p50, 6);  // half the trials at 6 or more
  EXPECT_EQ(s.p90, 2);
  EXPECT_EQ(s.p98, 1);
  EXPECT_DOUBLE_EQ(YieldAt(higher, 0, values, 8), 30);

  Criterion focal;
  focal.kind = CriterionKind::kFocalLength;
  s = ComputeStatistics(focal, 50, {49, 50.5, 52, 50});
  EXPECT_DOUBLE_EQ(s.mean, 50.375);
  EXPECT_EQ(s.p50, 0.5);  // of the change from the design, in magnitude
  EXPECT_EQ(s.p98, 2);
}

}  // namespace
}  // namespace lumivane

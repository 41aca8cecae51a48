// The designer's merit: its image-quality operands against the analyses that show the same
// figures, its constraints against sags worked out by hand, and the variables' writers.

#include "core/design/design_problem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/lens/lens_builder.h"
#include "core/lens/surface_shape.h"
#include "core/optimize/glass_boundary.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/wave/field_figures.h"
#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"
#include "sample_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

// The Cooke triplet a little out of focus, the red counted twice as much as the blue, so that
// the band weights and the focus shift both take part.
LensSystem Triplet() {
  LensSystem lens = LoadSample("cooke-triplet.lens");
  lens.focusShift = 0.05;
  EXPECT_TRUE(SetBandWeights(lens, {1, 1.5, 2}));
  return lens;
}

DesignProblem OneOperand(const Operand& operand) {
  DesignProblem problem;
  problem.operands.push_back(operand);
  return problem;
}

double SumOfSquares(const std::vector<double>& r) {
  double sum = 0;
  for (const double v : r) sum += v * v;
  return sum;
}

// The rms-spot operand is the spot figures' own rms, field by field and over the three bands
// together, and its per-ray residuals sum to weight x rms^2.
TEST(DesignMerit, RmsSpotIsTheSpotFiguresRms) {
  const LensSystem lens = Triplet();
  WaveSettings settings;
  settings.gridSize = 16;
  const FieldFigures figures = ComputeFieldFigures(ImageSystem(lens), settings);
  ASSERT_TRUE(figures.Made());
  struct Case {
    int field;  // of the figures' 0, 0.1, ..., 1
    BandChoice band;
    int figureBand;
  };
  for (const Case c :
       {Case{0, BandChoice::kAll, kPolychromatic}, Case{7, BandChoice::kAll, kPolychromatic},
        Case{10, BandChoice::kAll, kPolychromatic}, Case{10, BandChoice::kShort, 0},
        Case{5, BandChoice::kLong, 2}}) {
    SCOPED_TRACE(c.field);
    Operand operand;
    operand.kind = OperandKind::kRmsSpot;
    operand.fields = {{c.field / 10.0, 1}};
    operand.bands = c.band;
    operand.gridSize = 16;
    operand.weight = 3;
    const MeritEvaluation merit = EvaluateMerit(OneOperand(operand), lens);
    ASSERT_TRUE(merit.ok);
    const double expected = figures.rmsSpot[c.figureBand][c.field];
    EXPECT_NEAR(merit.operands[0].value, expected, 1e-12 * expected + 1e-15);
    // The figures square the crossings about the axis and subtract the centroid's square, which
    // loses about six digits to cancellation at the edge of the field (a spot 18 off the axis,
    // 0.02 wide); the residuals are the offsets from the centroid themselves.
    EXPECT_NEAR(SumOfSquares(merit.residuals), 3 * expected * expected, 1e-8 * expected * expected);
  }
}

// Several fields: the weighted mean of their squares; with a target the one residual.
TEST(DesignMerit, RmsSpotOverFieldsAndWithATarget) {
  const LensSystem lens = Triplet();
  WaveSettings settings;
  settings.gridSize = 12;
  const FieldFigures figures = ComputeFieldFigures(ImageSystem(lens), settings);
  Operand operand;
  operand.fields = {{0, 1}, {0.7, 2}, {1, 1}};
  const MeritEvaluation merit = EvaluateMerit(OneOperand(operand), lens);
  const auto& rms = figures.rmsSpot[kPolychromatic];
  const double expected =
      std::sqrt((rms[0] * rms[0] + 2 * rms[7] * rms[7] + rms[10] * rms[10]) / 4);
  EXPECT_NEAR(merit.operands[0].value, expected, 1e-12 * expected);
  EXPECT_NEAR(merit.merit, expected * expected, 1e-8 * expected * expected);

  operand.target = 0.001;
  operand.weight = 4;
  const MeritEvaluation targeted = EvaluateMerit(OneOperand(operand), lens);
  ASSERT_EQ(targeted.residuals.size(), 1u);
  EXPECT_NEAR(targeted.residuals[0], 2 * (expected - 0.001), 1e-12);
}

// The rms wavefront is the wavefront map's, piston and tilt removed, and over the bands the
// field figures' weighted root mean square.
TEST(DesignMerit, RmsWavefrontIsTheWavefrontMapsTiltRemovedRms) {
  const LensSystem lens = Triplet();
  const ImagedSystem imaged = ImageSystem(lens);
  for (const double field : {0.0, 1.0}) {
    SCOPED_TRACE(field);
    WaveSettings settings;
    settings.gridSize = 16;
    settings.fieldFraction = field;
    settings.band = WavelengthBand::kShort;
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    Operand operand;
    operand.kind = OperandKind::kRmsWavefront;
    operand.fields = {{field, 1}};
    operand.bands = BandChoice::kShort;
    operand.gridSize = 16;
    const MeritEvaluation merit = EvaluateMerit(OneOperand(operand), lens);
    EXPECT_NEAR(merit.operands[0].value, map.rmsTiltRemovedWaves, 1e-9);
    EXPECT_NEAR(merit.merit, map.rmsTiltRemovedWaves * map.rmsTiltRemovedWaves, 1e-9);
  }
  WaveSettings settings;
  settings.gridSize = 16;
  const FieldFigures figures = ComputeFieldFigures(imaged, settings);
  Operand operand;
  operand.kind = OperandKind::kRmsWavefront;
  operand.fields = {{1, 1}};
  operand.gridSize = 16;
  const MeritEvaluation merit = EvaluateMerit(OneOperand(operand), lens);
  EXPECT_NEAR(merit.operands[0].value, figures.rmsWavefront[kPolychromatic][10], 1e-9);
}

// The first-order operands read the paraxial figures; the total length runs to the image
// plane, the focus shift included.
TEST(DesignMerit, FirstOrderOperands) {
  const LensSystem lens = Triplet();
  const ImagedSystem imaged = ImageSystem(lens);
  const CardinalPoints cardinal = ComputeCardinalPoints(imaged.lens);
  double length = lens.focusShift;
  for (int i = 1; i <= lens.lastSurface; ++i) length += imaged.lens.separation[i];
  struct Case {
    OperandKind kind;
    double expected;
  };
  for (const Case c : {Case{OperandKind::kFocalLength, cardinal.rearFocalLength},
                       Case{OperandKind::kBackFocus, cardinal.backFocalDistance},
                       Case{OperandKind::kTotalLength, length}}) {
    Operand operand;
    operand.kind = c.kind;
    operand.target = 10;
    operand.weight = 0.25;
    const MeritEvaluation merit = EvaluateMerit(OneOperand(operand), lens);
    EXPECT_DOUBLE_EQ(merit.operands[0].value, c.expected);
    EXPECT_DOUBLE_EQ(merit.residuals[0], 0.5 * (c.expected - 10));
  }
  EXPECT_GT(length, 60);  // the published triplet is about 61 long to its image
}

// A biconvex singlet: its edge thickness is the centre thickness less the two sags at the
// smaller clear radius, sags worked out from the spheres.
TEST(DesignMerit, EdgeThicknessPenaltyAndMargins) {
  const double c1 = 0.05, c2 = -0.04, t = 4, h = 8;
  LensSystem lens = MakeLens(1e10, 0.05, {{c1, t, 9, 1.5168, 64.17}, {c2, 0, h}});
  auto sag = [](double c, double r) { return c * r * r / (1 + std::sqrt(1 - c * c * r * r)); };
  const double edge = t - sag(c1, h) + sag(c2, h);
  ASSERT_GT(edge, 0.5);
  Constraints limits;
  limits.minGlassEdge = edge + 0.5;
  limits.minGlassCentre = 3;
  const ConstraintMargins margins = MeasureConstraints(limits, lens);
  EXPECT_NEAR(margins.glassEdge, -0.5, 1e-12);
  EXPECT_NEAR(margins.glassCentre, 1, 1e-12);
  EXPECT_EQ(margins.airEdge, kNoBound);

  DesignProblem problem;
  problem.constraints = limits;
  const MeritEvaluation merit = EvaluateMerit(problem, lens, 100);
  EXPECT_NEAR(merit.penalty, 100 * 0.25, 1e-9);
  problem.constraints.minGlassEdge = edge - 0.1;  // kept: no penalty
  EXPECT_EQ(EvaluateMerit(problem, lens, 100).penalty, 0);

  // A conic surface: the sag is the surface's own.
  SetSurfaceShape(lens, 1, -2, {});
  problem.constraints.minGlassEdge = 100;
  const double conicEdge = t - SurfaceSag(lens, 1, h * h).z + sag(c2, h);
  EXPECT_NEAR(MeasureConstraints(problem.constraints, lens).glassEdge, conicEdge - 100, 1e-12);
}

// The variables' writer: every kind lands where it belongs, the glass stays inside the glass
// map, and the centre-thickness limit becomes the separation's lower bound.
TEST(DesignVariables, ApplyReadAndBounds) {
  const LensSystem base = LoadSample("cooke-triplet.lens");
  DesignProblem problem;
  problem.variables = {{VariableKind::kCurvature, 2},   {VariableKind::kSeparation, 2},
                       {VariableKind::kFocus, 0},       {VariableKind::kConic, 3},
                       {VariableKind::kAspheric, 3, 1}, {VariableKind::kIndex, 3},
                       {VariableKind::kAbbe, 3}};
  const std::vector<double> values = {0.01, 6, 0.2, -0.5, 1e-5, 1.7, 40};
  const LensSystem lens = ApplyVariables(problem, base, values);
  EXPECT_EQ(lens.curv[2], 0.01);
  EXPECT_EQ(lens.separation[2], 6);
  EXPECT_EQ(lens.focusShift, 0.2);
  EXPECT_EQ(lens.conic[3], -0.5);
  EXPECT_EQ(lens.aspheric[3][1], 1e-5);
  EXPECT_TRUE(IsAspheric(lens, 3));
  EXPECT_EQ(lens.nd[3], 1.7);
  EXPECT_EQ(lens.abbe[3], 40);
  EXPECT_NEAR(lens.nMiddle[3], 1.7, 1e-12);
  EXPECT_EQ(ReadVariables(problem, lens), values);

  // Far outside the glass map: stopped on its boundary.
  const std::vector<double> far = {0.01, 6, 0.2, -0.5, 1e-5, 2.2, 90};
  const LensSystem outside = ApplyVariables(problem, base, far);
  EXPECT_TRUE(GlassInsideBoundary(outside.nd[3], outside.abbe[3]));
  EXPECT_NE(outside.nd[3], 2.2);

  problem.constraints.minAirCentre = 2;
  problem.variables[1].lower = 1;
  std::vector<double> lower, upper;
  VariableBounds(problem, base, lower, upper);
  EXPECT_EQ(lower[1], 2);
  EXPECT_EQ(upper[1], kNoBound);
  EXPECT_EQ(lower[0], -kNoBound);
}

}  // namespace
}  // namespace lumivane

// The text setup of the designer's optimizer: every statement read into the problem, and the
// faults named with their line.

#include "core/design/design_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/prescription/lens_disk.h"
#include "sample_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;
using testing_samples::SampleDirectory;

TEST(DesignSetup, ReadsEveryStatement) {
  const LensSystem lens = LoadSample("cooke-triplet.lens");
  const DesignSetupParse parse = ParseDesignSetup(
      "# a comment line\n"
      "units in   # and one after a statement\n"
      "operand rms-spot fields 0 0.7 1 weights 2 1 1 band long grid 16 weight 3\n"
      "operand mtf-sagittal frequency 40 fields 1 target 0.5\n"
      "operand aberration lateral-colour weight 10 target -0.001\r\n"
      "variable curvature 1-3 5 min -0.1 max 0.2\n"
      "variable aspheric 4 term 6\n"
      "variable focus max 1\n"
      "constraint min-air-edge 0.25\n"
      "constraint max-length 70\n"
      "glass 3 maker schott candidates 4\n"
      "search starts 9 seed 5 spread 0.5 iterations 7\n"
      "budget iterations 12 evaluations 3000 seconds 2.5 tolerance 1e-9\n",
      lens);
  ASSERT_TRUE(parse.ok) << parse.error;
  const DesignProblem& p = parse.setup.problem;
  EXPECT_EQ(p.unit, LengthUnit::kInch);
  ASSERT_EQ(p.operands.size(), 3u);
  EXPECT_EQ(p.operands[0].kind, OperandKind::kRmsSpot);
  ASSERT_EQ(p.operands[0].fields.size(), 3u);
  EXPECT_EQ(p.operands[0].fields[1].relative, 0.7);
  EXPECT_EQ(p.operands[0].fields[0].weight, 2);
  EXPECT_EQ(p.operands[0].bands, BandChoice::kLong);
  EXPECT_EQ(p.operands[0].gridSize, 16);
  EXPECT_EQ(p.operands[0].weight, 3);
  EXPECT_EQ(p.operands[1].kind, OperandKind::kMtfSagittal);
  EXPECT_EQ(p.operands[1].frequency, 40);
  EXPECT_EQ(p.operands[1].target, 0.5);
  EXPECT_EQ(p.operands[2].kind, OperandKind::kAberration);
  EXPECT_EQ(p.operands[2].aberration, 7);  // the lateral colour
  EXPECT_EQ(p.operands[2].target, -0.001);
  ASSERT_EQ(p.variables.size(), 6u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p.variables[k].kind, VariableKind::kCurvature);
    EXPECT_EQ(p.variables[k].lower, -0.1);
    EXPECT_EQ(p.variables[k].upper, 0.2);
  }
  EXPECT_EQ(p.variables[3].surface, 5);
  EXPECT_EQ(p.variables[4].kind, VariableKind::kAspheric);
  EXPECT_EQ(p.variables[4].surface, 4);
  EXPECT_EQ(p.variables[4].term, 2);  // r^6
  EXPECT_EQ(p.variables[5].kind, VariableKind::kFocus);
  EXPECT_EQ(p.variables[5].upper, 1);
  EXPECT_EQ(p.variables[5].lower, -kNoBound);
  EXPECT_EQ(p.constraints.minAirEdge, 0.25);
  EXPECT_EQ(p.constraints.maxTotalLength, 70);
  EXPECT_EQ(p.constraints.minGlassEdge, 0);
  ASSERT_EQ(p.glasses.size(), 1u);
  EXPECT_EQ(p.glasses[0].gap, 3);
  EXPECT_EQ(p.glasses[0].maker, "schott");
  EXPECT_EQ(p.glasses[0].candidates, 4);
  const DesignSettings& s = parse.setup.settings;
  EXPECT_EQ(s.global.starts, 9);
  EXPECT_EQ(s.global.seed, 5u);
  EXPECT_EQ(s.global.spread, 0.5);
  EXPECT_EQ(s.global.iterations, 7);
  EXPECT_EQ(s.leastSquares.maxIterations, 12);
  EXPECT_EQ(s.budget.evaluations, 3000);
  EXPECT_EQ(s.budget.seconds, 2.5);
  EXPECT_EQ(s.leastSquares.relativeChange, 1e-9);
}

// Each fault with the line it is on (the statements before it sound).
TEST(DesignSetup, NamesTheLineOfEachFault) {
  const LensSystem lens = LoadSample("cooke-triplet.lens");
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"operand spot", "unknown operand kind 'spot' (one of rms-spot, rms-wavefront,"},
      {"operand rms-spot fields", "fields needs at least one relative field"},
      {"operand rms-spot fields 0 1 weights 1", "1 weights for 2 fields"},
      {"operand rms-spot band green", "unknown band 'green'"},
      {"operand rms-spot grid 3", "the grid must be 4 to 256"},
      {"operand rms-spot weight -1", "the weight must not be negative"},
      {"operand mtf-tangential", "an MTF operand needs its frequency"},
      {"operand aberration", "missing the aberration's name"},
      {"operand aberration coma2", "unknown aberration 'coma2'"},
      {"operand focal-length target fifty", "the target must be a number, not 'fifty'"},
      {"variable radius 1", "unknown variable kind 'radius'"},
      {"variable curvature", "missing the surface number"},
      {"variable curvature 0", "surface 0 is not 1 to 6 in this system"},
      {"variable separation 6", "surface 6 is not 1 to 5 in this system"},
      {"variable curvature 4-2", "surface '4-2' is not a surface or a range of them"},
      {"variable curvature 2 min 1 max 0", "the lower bound is above the upper"},
      {"variable index 2", "gap 2 is air"},
      {"variable aspheric 2", "missing 'term'"},
      {"variable aspheric 2 term 5", "the power of r must be even"},
      {"variable curvature 1\nvariable curvature 1-2", "curvature 1 is already a variable"},
      {"constraint min-edge 1", "unknown constraint 'min-edge'"},
      {"constraint max-length 0", "the limit must be more than 0"},
      {"glass 2", "gap 2 is air"},
      {"glass 1 maker ACME", "no glass of the catalogue is made by 'ACME'"},
      {"search starts 0", "the starts must be 1 to 100000"},
      {"budget", "missing iterations, evaluations, seconds or tolerance"},
      {"budget seconds soon", "the seconds must be a number, not 'soon'"},
      {"units furlong", "unknown unit 'furlong'"},
      {"optimise", "unknown statement 'optimise'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("units mm\n\n") + c.line + "\n";
    const DesignSetupParse parse = ParseDesignSetup(text, lens);
    EXPECT_FALSE(parse.ok);
    const int line = c.error == std::string("curvature 1 is already a variable") ? 4 : 3;
    EXPECT_EQ(parse.error.rfind("line " + std::to_string(line) + ": " + c.error, 0), 0u)
        << parse.error;
  }
  // The whole setup's faults have no line.
  EXPECT_EQ(ParseDesignSetup("variable focus\n", lens).error, "the setup has no operand");
  EXPECT_EQ(ParseDesignSetup("operand rms-spot\n", lens).error, "the setup has no variable");
  EXPECT_EQ(ParseDesignSetup("operand rms-spot\nvariable index 1\nglass 1\n", lens).error,
            "gap 1 is both a glass to exchange and an index or Abbe variable");
}

// Every example setup reads for the lens its comment names.
TEST(DesignSetup, TheExampleSetupsRead) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SampleDirectory())) {
    if (entry.path().extension() != ".opt") continue;
    ++examples;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t named = text.find("examples/", text.find("lumivane optimize"));
    const size_t lensAt = text.find("examples/", named + 1);
    ASSERT_NE(lensAt, std::string::npos) << entry.path();
    const std::string lensName = text.substr(lensAt, text.find(' ', lensAt) - lensAt);
    const LensFileLoad load = LoadLensFile((SampleDirectory().parent_path() / lensName).string());
    ASSERT_EQ(load.result, LoadResult::kLoaded) << lensName;
    const DesignSetupParse parse = ParseDesignSetup(text, load.lens);
    EXPECT_TRUE(parse.ok) << entry.path() << ": " << parse.error;
  }
  EXPECT_GE(examples, 3);
}

}  // namespace
}  // namespace lumivane

// The sample systems of examples/: each file holds its published prescription, and the figures
// listed in examples/README.md are what the program computes for it and agree with a
// computation made here independently of the paraxial core.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

fs::path ExamplesFolder() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return fs::path(source && *source ? source : ".") / "examples";
}

// The published data, typed from the sources named in examples/README.md.
struct Gap {
  double curv;       // 1 / radius, or the power of a thin lens between equal media
  double thickness;  // to the next surface (the last one: to the image, as published)
  double nd;         // medium after the surface
  double abbe;
};

struct Example {
  const char* file;
  double objectDistance;  // 1.0E10 for an object at infinity
  double objectSize;      // the tangent of the half-field angle, or the object height
  std::vector<Gap> gaps;  // surfaces 1..N
  int stop;
  double pupilRadius;  // entrance pupil radius; -k: the radius of an image-side f-number k
};

const double kDegree = 3.14159265359 / 180;

const std::vector<Example>& Examples() {
  static const std::vector<Example> examples = {
      {"thin-lens.lens", 1.0E10, std::tan(5 * kDegree), {{0.01, 100, 1, 0}}, 1, 10},
      {"biconvex-singlet.lens",
       1.0E10,
       std::tan(5 * kDegree),
       {{1 / 63.73364157, 10, 1.69100, 54.69}, {1 / 653.29392320, 92.73834630, 1, 0}},
       2,
       12.5},
      {"cemented-achromat.lens",
       1.0E10,
       std::tan(5 * kDegree),
       {{1 / 12.38401, 0.4340, 1.57250, 57.55},
        {1 / -7.94140, 0.3210, 1.64769, 33.85},
        {1 / -48.44396, 19.6059, 1, 0}},
       1,
       -6},
      {"cooke-triplet.lens",
       1.0E10,
       std::tan(20 * kDegree),
       {{1 / 23.713, 4.831, 1.69100, 54.71},
        {1 / 7331.288, 5.860, 1, 0},
        {1 / -24.456, 0.975, 1.67271, 32.25},
        {1 / 21.896, 4.822, 1, 0},
        {1 / 86.759, 3.127, 1.69100, 54.71},
        {1 / -20.4942, 41.2365, 1, 0}},
       3,
       6.25},
      // The image distance after the last thin lens is not published: it is computed.
      {"two-lens-relay.lens", 100, 10, {{0.02, 20, 1, 0}, {0, 20, 1, 0}, {0.02, 0, 1, 0}}, 2, 0},
  };
  return examples;
}

void PrintTo(const Example& example, std::ostream* out) { *out << example.file; }

LensSystem Load(const std::string& file) {
  LensSystem lens;
  std::string error;
  EXPECT_EQ(LoadSystemFile((ExamplesFolder() / file).string(), lens, error), LoadResult::kLoaded)
      << file << ": " << error;
  return lens;
}

// Each value goes through the six-byte real of the file: a 40-bit significand, so a relative
// rounding of at most 2^-40 (about 1E-12).
void ExpectStored(double stored, double published, const std::string& what) {
  EXPECT_NEAR(stored, published, 2e-12 * std::fabs(published)) << what;
}

class ExampleFileTest : public testing::TestWithParam<Example> {};

TEST_P(ExampleFileTest, HoldsThePublishedPrescription) {
  const Example& example = GetParam();
  const LensSystem lens = Load(example.file);
  const int n = static_cast<int>(example.gaps.size());
  ASSERT_EQ(lens.lastSurface, n);
  ExpectStored(lens.separation[0], example.objectDistance, "object distance");
  ExpectStored(lens.clrad[0], example.objectSize, "field or object height");
  EXPECT_EQ(lens.nd[0], 1.0);
  for (int i = 1; i <= n; ++i) {
    const Gap& gap = example.gaps[i - 1];
    const std::string at = "surface " + std::to_string(i);
    ExpectStored(lens.curv[i], gap.curv, at + " curv");
    if (i < n || gap.thickness != 0) ExpectStored(lens.separation[i], gap.thickness, at + " gap");
    ExpectStored(lens.nd[i], gap.nd, at + " nd");
    ExpectStored(lens.abbe[i], gap.abbe, at + " abbe");
    EXPECT_GT(lens.clrad[i], 0) << at;
  }
}

// The clear radii were chosen so that the named stop limits the beam and the image size the
// field (field stop reported as 0), with the published entrance pupil.
TEST_P(ExampleFileTest, TheNamedStopGivesThePublishedPupil) {
  const Example& example = GetParam();
  LensSystem lens = Load(example.file);
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(stops.apertureStop, example.stop);
  EXPECT_EQ(stops.fieldStop, 0);
  double pupil = example.pupilRadius;
  if (pupil < 0) pupil = ComputeCardinalPoints(lens).rearFocalLength / (-2 * pupil);
  // The stop radius in the file was rounded to the six-byte real only.
  if (pupil != 0) {
    EXPECT_NEAR(stops.entrancePupilRadius, pupil, 1e-9 * pupil);
  }
}

// Focal length F' and back focal distance LF' from ray-transfer matrices: each surface
// refracts (y, nu) by [[1, 0], [-phi, 1]], each gap transfers it by [[1, t/n], [0, 1]].  A ray
// entering at height 1 parallel to the axis leaves with (A, C): F' = -nImage / C and
// LF' = -A nImage / C.
struct FirstOrder {
  double focalLength;
  double backFocalDistance;
};

FirstOrder TransferMatrices(const Example& example) {
  double a = 1, b = 0, c = 0, d = 1;  // the system matrix so far
  double before = 1;                  // index before the surface
  for (size_t k = 0; k < example.gaps.size(); ++k) {
    const Gap& gap = example.gaps[k];
    if (k > 0) {
      const double t = example.gaps[k - 1].thickness / before;
      a += t * c;
      b += t * d;
    }
    const double phi = gap.nd == before ? gap.curv : (gap.nd - before) * gap.curv;
    c -= phi * a;
    d -= phi * b;
    before = gap.nd;
  }
  return {-before / c, -a * before / c};
}

TEST_P(ExampleFileTest, FocalLengthsAgreeWithTransferMatrices) {
  const Example& example = GetParam();
  const CardinalPoints points = ComputeCardinalPoints(Load(example.file));
  const FirstOrder expected = TransferMatrices(example);
  // Both computations are a handful of double operations on the same data, which the file
  // rounded to 12 digits: they agree to about 1E-11 relative.
  EXPECT_NEAR(points.rearFocalLength, expected.focalLength, 1e-9 * expected.focalLength);
  EXPECT_NEAR(points.backFocalDistance, expected.backFocalDistance,
              1e-9 * std::fabs(expected.backFocalDistance));
}

INSTANTIATE_TEST_SUITE_P(Samples, ExampleFileTest, testing::ValuesIn(Examples()),
                         [](const testing::TestParamInfo<Example>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Closed forms for the simple ones.
TEST(ExampleFiguresTest, AgreeWithTheLensmakerFormulas) {
  // A thin lens of power p: F' = LF' = 1/p.
  CardinalPoints thin = ComputeCardinalPoints(Load("thin-lens.lens"));
  EXPECT_NEAR(thin.rearFocalLength, 100, 1e-9);
  EXPECT_NEAR(thin.backFocalDistance, 100, 1e-9);

  // A thick lens in air: phi = (n-1)(c1 - c2) + (n-1)^2 t c1 c2 / n, LF' = (1 - (n-1) t c1/n)/phi.
  const double n = 1.69100, t = 10, c1 = 1 / 63.73364157, c2 = 1 / 653.29392320;
  const double phi = (n - 1) * (c1 - c2) + (n - 1) * (n - 1) * t * c1 * c2 / n;
  CardinalPoints singlet = ComputeCardinalPoints(Load("biconvex-singlet.lens"));
  EXPECT_NEAR(singlet.rearFocalLength, 1 / phi, 1e-9);
  EXPECT_NEAR(singlet.backFocalDistance, (1 - (n - 1) * t * c1 / n) / phi, 1e-9);

  // Two thin lenses d apart: phi = p1 + p2 - d p1 p2, LF' = (1 - d p1) / phi.  The object 100
  // before the first lens (power 0.02) is imaged at 1/(0.02 - 1/100) = 100 behind it, 60 before
  // the second, which images it at 1/(0.02 - 1/60) = 300/11 = 27.272727 with the
  // magnification (-100/100)(27.2727/-60) = -5/11: an image height of -4.545455.
  const double p = 0.02, gap = 40;
  CardinalPoints relay = ComputeCardinalPoints(Load("two-lens-relay.lens"));
  EXPECT_NEAR(relay.rearFocalLength, 1 / (2 * p - gap * p * p), 1e-9);
  EXPECT_NEAR(relay.backFocalDistance, (1 - gap * p) / (2 * p - gap * p * p), 1e-9);
  LensSystem lens = Load("two-lens-relay.lens");
  const ImagePlane image = LocateImage(lens);
  ASSERT_EQ(image.check.status, ParaxialStatus::kOk);
  WriteImage(lens, image);
  EXPECT_NEAR(lens.separation[3], 300.0 / 11, 1e-9);
  EXPECT_NEAR(lens.clrad[4], -50.0 / 11, 1e-9);
  // The pupil of the worked example: the opening of radius 5, 20 behind a lens of focal length
  // 50, seen from the object side at 20 * 50 / (50 - 20) = 33.333333 with radius 5 * 50/30.
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_NEAR(stops.entrancePupilPos, 100.0 / 3, 1e-9);
  EXPECT_NEAR(stops.entrancePupilRadius, 25.0 / 3, 1e-9);
}

// A row of the table in examples/README.md: "| `file` | ... | F' | LF' | image distance |".
struct ReadmeRow {
  std::string file;
  std::string focalLength;
  std::string backFocalDistance;
  std::string imageDistance;
};

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line.substr(1));
  std::string cell;
  while (std::getline(in, cell, '|')) {
    const size_t first = cell.find_first_not_of(' ');
    const size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

std::vector<ReadmeRow> ReadmeTable() {
  std::ifstream in(ExamplesFolder() / "README.md");
  EXPECT_TRUE(in) << "cannot read " << (ExamplesFolder() / "README.md");
  std::vector<ReadmeRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() < 4) continue;
    std::string file = cells[0];
    file.erase(std::remove(file.begin(), file.end(), '`'), file.end());
    rows.push_back({file, cells[cells.size() - 3], cells[cells.size() - 2], cells.back()});
  }
  return rows;
}

// What the program shows in a 13-column field, without the leading blanks.
std::string Shown(double value) {
  const std::string field = LensValue(value);
  return field.substr(field.find_first_not_of(' '));
}

TEST(ExamplesReadmeTest, ListsEveryFileWithTheFiguresTheProgramShows) {
  const std::vector<ReadmeRow> rows = ReadmeTable();
  std::set<std::string> listed;
  for (const ReadmeRow& row : rows) {
    SCOPED_TRACE(row.file);
    listed.insert(row.file);
    LensSystem lens = Load(row.file);
    const CardinalPoints points = ComputeCardinalPoints(lens);
    ASSERT_EQ(points.check.status, ParaxialStatus::kOk);
    EXPECT_EQ(row.focalLength, Shown(points.rearFocalLength));
    EXPECT_EQ(row.backFocalDistance, Shown(points.backFocalDistance));
    const ImagePlane image = LocateImage(lens);
    ASSERT_EQ(image.check.status, ParaxialStatus::kOk);
    EXPECT_EQ(row.imageDistance, Shown(image.distance));
  }
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(ExamplesFolder()))
    if (entry.path().extension() == ".lens") files.insert(entry.path().filename().string());
  EXPECT_EQ(listed, files) << "every sample file has one row in examples/README.md";
  std::set<std::string> published;
  for (const Example& example : Examples()) published.insert(example.file);
  EXPECT_EQ(published, files) << "every sample file has its prescription in this test";
}

}  // namespace
}  // namespace lumivane

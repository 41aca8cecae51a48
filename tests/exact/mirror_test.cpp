// Mirrors: the light turned back into a medium of negative index.  A spherical mirror's rays
// against the closed form of their axis crossings, the paraboloid's perfect axial image
// (wavefront, spot and Seidel), the Hubble Space Telescope's Ritchey-Chretien design against its
// published focal length and back focus and its zero third-order coma, and the three file
// formats keeping a mirror system.

#include <gtest/gtest.h>

#include <cmath>

#include "core/analysis/system_tables.h"
#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/lens_format.h"
#include "core/prescription/text_prescription.h"
#include "core/prescription/zmx_file.h"
#include "core/seidel/seidel.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {
namespace {

// A concave mirror of radius 200 facing the light from infinity (its centre of curvature on the
// object's side, at z = -200), the stop on it; the image 100 back towards the object.
LensSystem ConcaveMirror(double conic, double stopRadius) {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.01, {{-1.0 / 200, -100, stopRadius}});
  SetMirror(lens, 1);
  SetSurfaceShape(lens, 1, conic, {});
  return lens;
}

TEST(Mirror, ASphericalMirrorsRaysCrossTheAxisWhereReflectionPutsThem) {
  LensSystem lens = ConcaveMirror(0, 40);
  EXPECT_TRUE(IsMirror(lens, 1));
  EXPECT_EQ(lens.nMiddle[1], -1);
  EXPECT_EQ(lens.dispersion[1], 0);
  const ImagedSystem imaged = ImageSystem(lens);
  ASSERT_EQ(imaged.image.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(imaged.lens.separation[1], -100, 1e-9);  // the paraxial focus, R / 2
  // A ray at height h meets the sphere at angle theta (sin theta = h / R) to its normal and,
  // reflected, crosses the axis R / (2 cos theta) from the centre: 200 - 100 / cos theta
  // short of the vertex's focus side, -200 + 100 / cos theta from the vertex.
  for (const double h : {1.0, 10.0, 25.0, 40.0}) {
    ExactRay ray;
    ray.exactY[0] = h;
    ray.exactN[0] = 1;
    TraceExactRay(imaged.lens, imaged.lens.nMiddle, ray);
    ASSERT_EQ(ray.traceResult, 0) << h;
    const double cosTheta = std::sqrt(1 - h * h / (200.0 * 200.0));
    const double crossing = -200 + 100 / cosTheta;  // from the vertex
    // Where the ray crosses the axis, along it from the image plane at -100 (the direction
    // cosines held reversed in the reversed space give the same line).
    const double fromImage = AxialCrossing(ray.exactY[2], ray.exactM[1], ray.exactN[1]);
    EXPECT_NEAR(-100 + fromImage, crossing, 1e-9) << h;
  }
}

// A paraboloid images the axial point perfectly: its Seidel spherical aberration is 0 where the
// sphere's is 2 c^3 y^4 in this program's sign, the wavefront on axis flat to 1e-9 waves, the
// spot a point.
TEST(Mirror, AParaboloidImagesTheAxialPointPerfectly) {
  const ImagedSystem sphere = ImageSystem(ConcaveMirror(0, 20));
  const ImagedSystem paraboloid = ImageSystem(ConcaveMirror(-1, 20));
  const double c = -1.0 / 200, y = 20;
  EXPECT_NEAR(ComputeSeidelCoefficients(sphere).sums[kSeidelSpherical],
              2 * c * c * c * y * y * y * y, 1e-15);
  EXPECT_NEAR(ComputeSeidelCoefficients(paraboloid).sums[kSeidelSpherical], 0, 1e-17);
  WaveSettings settings;
  settings.gridSize = 64;
  const WavefrontMap map = ComputeWavefrontMap(paraboloid, settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  EXPECT_LT(map.rmsWaves, 1e-9);
  EXPECT_NEAR(ComputePsf(map).strehlRatio, 1, 1e-9);
  EXPECT_NEAR(map.reference.workingFNumber, 100.0 / 40, 1e-6);
  const WavefrontMap spherical = ComputeWavefrontMap(sphere, settings);
  EXPECT_GT(spherical.rmsWaves, 1.0);
  for (const double h : {5.0, 12.0, 19.0}) {
    ExactRay ray;
    ray.exactY[0] = h;
    ray.exactN[0] = 1;
    const LensSystem traced =
        LensForTrace(paraboloid.lens, true, paraboloid.stops.entrancePupilPos);
    ray.exactZ[0] = 0;
    TraceExactRay(traced, traced.nMiddle, ray);
    ASSERT_EQ(ray.traceResult, 0);
    EXPECT_NEAR(ray.exactY[2], 0, 1e-12);
  }
}

// The design values published for the Hubble Space Telescope (for example in Schroeder,
// Astronomical Optics):
// primary R 11040 mm, k -1.0022985; secondary R 1358 mm, k -1.4963, 4906 mm before it; focal
// length 57.6 m, the focus 1.5 m behind the primary's vertex.  A Ritchey-Chretien telescope is
// free of third-order spherical aberration and coma: the two mirrors' terms cancel.
TEST(Mirror, TheHubbleTelescopeHasItsPublishedFocusAndNoComa) {
  const LensRead read = ReadTextPrescription(
      "object inf field 0.05\n"
      "-11040 -4906 MIRROR 1200 conic=-1.0022985\n"
      "-1358 6406 MIRROR 160 conic=-1.4963\n");
  ASSERT_TRUE(read.ok()) << read.error;
  const LensSystem& lens = *read.lens;
  EXPECT_TRUE(IsMirror(lens, 1) && IsMirror(lens, 2));
  EXPECT_EQ(lens.nMiddle[1], -1);
  EXPECT_EQ(lens.nMiddle[2], 1);
  const ImagedSystem imaged = ImageSystem(lens);
  ASSERT_EQ(imaged.image.check.status, ParaxialStatus::kOk);
  const CardinalPoints cardinal = ComputeCardinalPoints(imaged.lens);
  EXPECT_NEAR(cardinal.rearFocalLength, 57600, 0.002 * 57600);
  // The focus behind the primary: the back focus from the secondary less the mirrors' spacing.
  EXPECT_NEAR(imaged.lens.separation[2] - 4906, 1500, 15);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(imaged);
  const double coma = std::fabs(seidel.surface[1][kSeidelComa]);
  const double spherical = std::fabs(seidel.surface[1][kSeidelSpherical]);
  EXPECT_LT(std::fabs(seidel.sums[kSeidelComa]), 1e-3 * coma);
  EXPECT_LT(std::fabs(seidel.sums[kSeidelSpherical]), 5e-3 * spherical);
  // The lens data name each mirror's gap, where a glass name would stand.
  int mirrors = 0;
  for (const PrintLine& line : PrintLines(SystemDataTable(imaged.lens)))
    if (line.text.ends_with(" MIRROR")) ++mirrors;
  EXPECT_EQ(mirrors, 2);
}

// Text, .zmx and the system file keep a mirror system: MIRROR and the negative separations in
// the text, GLAS MIRROR in the .zmx file, an index of -1 in the system file; a glass where the
// light runs backwards is written as the glass it is and read back negative.
TEST(Mirror, EveryFileFormatKeepsAMirrorSystem) {
  const LensRead read = ReadTextPrescription(
      "object inf field 0.2\n"
      "-1000 -300 MIRROR 100 conic=-1\n"
      "-500 -5 N-BK7 20\n"
      "inf -10 AIR 20\n"
      "-400 250 MIRROR 30 a4=1e-9\n");
  ASSERT_TRUE(read.ok()) << read.error;
  const LensSystem& lens = *read.lens;
  EXPECT_NEAR(lens.nMiddle[2], -1.5168, 1e-4);  // N-BK7 crossed backwards
  EXPECT_EQ(lens.nMiddle[3], -1);
  EXPECT_EQ(lens.nMiddle[4], 1);
  EXPECT_FALSE(IsMirror(lens, 2));
  EXPECT_TRUE(IsMirror(lens, 4));
  ASSERT_EQ(read.notes.size(), 1u) << "N-BK7 backwards is a model glass";
  std::string error;
  const std::optional<std::string> text = WriteTextPrescription(lens, error);
  ASSERT_TRUE(text) << error;
  EXPECT_NE(text->find("MIRROR"), std::string::npos);
  const LensRead again = ReadTextPrescription(*text);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(again.lens->nMiddle, lens.nMiddle);
  EXPECT_EQ(again.lens->separation, lens.separation);
  EXPECT_EQ(again.lens->conic, lens.conic);

  const std::optional<std::string> zmx = WriteZmxFile(lens, error);
  ASSERT_TRUE(zmx) << error;
  EXPECT_NE(zmx->find("GLAS MIRROR"), std::string::npos);
  const LensRead fromZmx = ReadZmxFile(std::vector<uint8_t>(zmx->begin(), zmx->end()));
  ASSERT_TRUE(fromZmx.ok()) << fromZmx.error;
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fromZmx.lens->nMiddle[i], lens.nMiddle[i]);
    EXPECT_EQ(fromZmx.lens->curv[i], lens.curv[i]);
    EXPECT_EQ(IsMirror(*fromZmx.lens, i), IsMirror(lens, i));
  }

  LensSystem spherical = lens;
  SetSurfaceShape(spherical, 1, 0, {});
  SetSurfaceShape(spherical, 4, 0, {});
  const LensFileBytes file = WriteLensFile(spherical, LensFileFormat::kSystemFile);
  ASSERT_TRUE(file.bytes) << file.error;
  const LensRead binary = ReadAnyLensFile(*file.bytes);
  ASSERT_TRUE(binary.ok()) << binary.error;
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(IsMirror(*binary.lens, i), IsMirror(lens, i)) << i;
}

}  // namespace
}  // namespace lumivane

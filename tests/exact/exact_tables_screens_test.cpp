// The exact tables as values: built from results alone, as a report would build them.  The
// results carry how each failed ray ended; only the tables turn that into the markers and
// messages the user reads.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "screens/exact/exact_screens.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

// All texts placed on page `page`, with their positions, for lookups.
std::string TextAt(const TextTable& table, size_t page, int column, int row) {
  for (const PlacedText& placed : table.pages.at(page).texts)
    if (placed.column == column && placed.row == row) return placed.text;
  return "(nothing)";
}

const RayHit kMissAt2{RayOutcome::kMissed, 2, 0, 0};
const RayHit kReflectedAt3{RayOutcome::kReflected, 3, 0, 0};

TEST(RayFanTable, ShowsFailedRaysWithTheirMarkersOnTwoPagesAndOnePrintout) {
  RayFan fan;
  fan.tangential = true;
  for (int line = 0; line < kTableLines; ++line)
    for (int k = 0; k < kFanRays; ++k) fan.hits[line][k] = {RayOutcome::kReached, 3, 0.5, k - 10.0};
  fan.hits[kLineC][0] = kMissAt2;        // height -1.0 at C
  fan.hits[kLineF][20] = kReflectedAt3;  // height 1.0 at F
  const TextTable table = RayFanTable(fan);

  EXPECT_EQ(table.title, "TANGENTIAL RAY INTERCEPT DATA");
  ASSERT_EQ(table.rows.size(), 21u);
  EXPECT_EQ(table.rows[0].Text(),
            "    -1.0  " + Fixed(-10, 13, 6) + "  1024.000000" + Fixed(-10, 13, 6));
  EXPECT_EQ(table.rows[20].Text(),
            "     1.0  " + Fixed(10, 13, 6) + Fixed(10, 13, 6) + " -1024.000000");
  // Heights -1.0 to 0.0, then 0.0 to 1.0, each page on rows 6 to 16 under the header.
  ASSERT_EQ(table.pages.size(), 2u);
  EXPECT_EQ(table.pauseText, "Hit any key to continue ");
  EXPECT_EQ(TextAt(table, 0, 20, 4), "Rel Aperture     d-Y          C-Y          F-Y");
  EXPECT_EQ(TextAt(table, 0, 20, 6), table.rows[0].Text());
  EXPECT_EQ(TextAt(table, 0, 20, 16), table.rows[10].Text());
  EXPECT_EQ(TextAt(table, 1, 20, 6), table.rows[10].Text());
  EXPECT_EQ(TextAt(table, 1, 20, 16), table.rows[20].Text());
  // Printed: the header and the 21 rows, nothing after them.
  ASSERT_EQ(table.print.size(), 22u);
  EXPECT_EQ(table.print[0].text, "Rel Aperture     d-Y          C-Y          F-Y");
  EXPECT_EQ(table.print[21].text, table.rows[20].Text());

  // The sagittal fan shows x, from height 0.0 only, on one page.
  fan.tangential = false;
  const TextTable sagittal = RayFanTable(fan);
  EXPECT_EQ(sagittal.title, "SAGITTAL RAY INTERCEPT DATA");
  ASSERT_EQ(sagittal.rows.size(), 11u);
  EXPECT_EQ(sagittal.pages.size(), 1u);
  EXPECT_EQ(sagittal.rows[0].Text(),
            "     0.0  " + Fixed(0.5, 13, 6) + Fixed(0.5, 13, 6) + Fixed(0.5, 13, 6));
  EXPECT_EQ(sagittal.rows[10].Text().substr(36), " -1024.000000");
  EXPECT_EQ(sagittal.print.size(), 12u);
}

TEST(SpotListTable, NamesEachFailureAndKeepsTheNotesForTheLastPage) {
  SpotDiagram spot;
  spot.rayCount = 17;
  for (int n = 0; n < 17; ++n) spot.hits[n] = {RayOutcome::kReached, 4, 0.001 * n, -0.002 * n};
  spot.hits[1] = kReflectedAt3;
  spot.hits[16] = kMissAt2;
  spot.spotCentreY = -0.0125;
  spot.spotRms = 0.0375;
  const TextTable table = SpotListTable(spot);

  ASSERT_EQ(table.rows.size(), 17u);
  EXPECT_EQ(table.rows[0].Text(), "  1" + Fixed(0, 13, 6) + Fixed(-0.0, 13, 6));
  EXPECT_EQ(table.rows[1].Text(), "  2Total internal reflection.");
  EXPECT_EQ(table.rows[16].Text(), " 17Ray missed surface.");
  ASSERT_EQ(table.notes.size(), 2u);
  EXPECT_EQ(table.notes[0], "The spot center is at Y = " + Fixed(-0.0125, 13, 6));
  EXPECT_EQ(table.notes[1], "The rms spot size is = " + Fixed(0.0375, 13, 6));
  // Sixteen rays on the first page, ray 17 and the notes on the second.
  ASSERT_EQ(table.pages.size(), 2u);
  EXPECT_EQ(TextAt(table, 0, 1, 21), table.rows[15].Text());
  EXPECT_EQ(TextAt(table, 0, 32, 6), "(nothing)");
  EXPECT_EQ(TextAt(table, 1, 1, 6), table.rows[16].Text());
  EXPECT_EQ(TextAt(table, 1, 32, 6), table.notes[0]);
  EXPECT_EQ(TextAt(table, 1, 32, 8), table.notes[1]);
  // Printed: header, 17 rays, an empty line, the two notes, two empty lines.
  ASSERT_EQ(table.print.size(), 1u + 17 + 1 + 2 + 2);
  EXPECT_EQ(table.print[0].text, "Ray      X          Y");
  EXPECT_EQ(table.print[18].text, "");
  EXPECT_FALSE(table.print[18].margin);
  EXPECT_EQ(table.print[19].text, table.notes[0]);
}

TEST(ZoneTables, FailedRaysShowTheirMarkerAndUndefinedDistortionItsWord) {
  LsaTable lsa;
  lsa.lsa[kLineD][3] = {RayOutcome::kReflected, 2, 0};
  lsa.lsa[kLineF][10] = {RayOutcome::kMissed, 1, 0};
  lsa.lsa[kLineC][5] = {RayOutcome::kReached, 3, 2.0E6};  // leaves parallel to the axis
  const TextTable table = LsaDataTable(lsa);
  ASSERT_EQ(table.rows.size(), 11u);
  EXPECT_EQ(table.rows[3].Text(),
            "     0.3  " + DistanceField(-1024) + DistanceField(0) + DistanceField(0));
  EXPECT_EQ(table.rows[10].Text().substr(36), DistanceField(1024));
  EXPECT_EQ(table.rows[5].Text().substr(23, 13), DistanceField(2.0E6));
  EXPECT_EQ(TextAt(table, 0, 20, 8), table.rows[3].Text());
  EXPECT_EQ(table.print.size(), 1u + 11 + 2);

  ZoneTable distortion{};
  distortion[4] = {RayOutcome::kReached, 3, std::numeric_limits<double>::quiet_NaN()};
  distortion[9] = {RayOutcome::kMissed, 1, 0};
  const TextTable distortionTable = DistortionDataTable(distortion);
  EXPECT_EQ(distortionTable.rows[4].Text(), "     0.4      UNDEFINED");
  EXPECT_EQ(distortionTable.rows[9].Text(), "     0.9    1024.000000");

  AstigmatismTable astigmatism;
  astigmatism.sagittalFocus[7] = {RayOutcome::kReflected, 2, 0};
  const TextTable astigmatismTable = AstigmatismDataTable(astigmatism);
  EXPECT_EQ(astigmatismTable.rows[7].Text().substr(23), DistanceField(-1024));
  // The screen and the printout have their own headers.
  EXPECT_EQ(TextAt(astigmatismTable, 0, 20, 4), "Rel Field     tangential     sagittal");
  EXPECT_EQ(astigmatismTable.print[0].text, "Rel Field     tangential    sagittal");
}

// A ray that fails lists the surfaces before the failing one, then the message in place of
// the image point, on the screen and in the printout alike.
TEST(ExactRayTable, EndsWithTheFailureInsteadOfTheImagePoint) {
  ExactRay ray;
  for (int i = 0; i <= 4; ++i) ray.exactY[i] = i;
  ray.traceResult = -3;
  const TextTable table = ExactRayTable(ray, 4);
  ASSERT_EQ(table.rows.size(), 3u);  // surfaces 0, 1 and 2
  ASSERT_EQ(table.notes.size(), 1u);
  EXPECT_EQ(table.notes[0], "Total internal reflection at surface 3.  Ray trace terminated.");
  ASSERT_EQ(table.pages.size(), 1u);
  EXPECT_EQ(TextAt(table, 0, 1, 12), table.notes[0]);
  EXPECT_EQ(TextAt(table, 0, 1, 10), " 2" + Fixed(0, 13, 6) + Fixed(2, 13, 6) + Fixed(0, 13, 6));
  // Header, empty line, two lines for each of the three surfaces, the message, two empty lines.
  ASSERT_EQ(table.print.size(), 2u + 6 + 1 + 2);
  EXPECT_EQ(table.print[8].text, table.notes[0]);

  ray.traceResult = 0;
  const TextTable arrived = ExactRayTable(ray, 4);
  ASSERT_EQ(arrived.rows.size(), 6u);  // surfaces 0..4 and the image point
  EXPECT_TRUE(arrived.notes.empty());
  EXPECT_EQ(arrived.rows[5].Text(), " 5" + Fixed(0, 13, 6) + Fixed(0, 13, 6) + Fixed(0, 13, 6));
}

}  // namespace
}  // namespace lumivane

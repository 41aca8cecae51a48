// The exact tables as values: built from results alone, as a report would build them.  The
// results carry how each failed ray ended; only the tables turn that into the markers and
// messages the user reads.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/analysis/exact_tables.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

// All texts placed on page `page`, with their positions, for lookups.
std::string TextAt(const Table& table, size_t page, int column, int row) {
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  for (const PlacedText& placed : pages.at(page))
    if (placed.column == column && placed.row == row) return placed.text;
  return "(nothing)";
}

std::string RowAt(const Table& table, size_t k) { return RowText(table, table.rows.at(k)); }
std::string NoteAt(const Table& table, size_t k) {
  const TableNote& note = table.notes.at(k);
  return note.IsRow() ? RowText(table, note.row) : note.text;
}
PrintLine PrintedAt(const Table& table, size_t k) { return PrintLines(table).at(k); }

// The rows of a ray listing that hold a surface's point (the others hold the direction after
// the surface): the surface number stands in their first cell.
std::vector<std::string> PointRowTexts(const Table& table) {
  std::vector<std::string> texts;
  for (const Row& row : table.rows)
    if (!row.cells.empty() && row.cells[0].kind == CellKind::kNumber)
      texts.push_back(RowText(table, row));
  return texts;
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
  const Table table = RayFanTable(fan, kFraunhoferWavelengths);

  EXPECT_EQ(table.title, "TANGENTIAL RAY INTERCEPT DATA");
  ASSERT_EQ(table.rows.size(), 21u);
  EXPECT_EQ(RowAt(table, 0),
            "    -1.0  " + Fixed(-10, 13, 6) + "  1024.000000" + Fixed(-10, 13, 6));
  EXPECT_EQ(RowAt(table, 20), "     1.0  " + Fixed(10, 13, 6) + Fixed(10, 13, 6) + " -1024.000000");
  // Heights -1.0 to 0.0, then 0.0 to 1.0, each page on rows 6 to 16 under the header.
  ASSERT_EQ(table.pages.size(), 2u);
  EXPECT_EQ(table.pauseText, "Hit any key to continue ");
  EXPECT_EQ(TextAt(table, 0, 20, 4), "Rel Aperture     d-Y          C-Y          F-Y");
  EXPECT_EQ(TextAt(table, 0, 20, 6), RowAt(table, 0));
  EXPECT_EQ(TextAt(table, 0, 20, 16), RowAt(table, 10));
  EXPECT_EQ(TextAt(table, 1, 20, 6), RowAt(table, 10));
  EXPECT_EQ(TextAt(table, 1, 20, 16), RowAt(table, 20));
  // Printed: the header and the 21 rows, nothing after them.
  ASSERT_EQ(table.print.size(), 22u);
  EXPECT_EQ(PrintedAt(table, 0).text, "Rel Aperture     d-Y          C-Y          F-Y");
  EXPECT_EQ(PrintedAt(table, 21).text, RowAt(table, 20));

  // The sagittal fan shows x, from height 0.0 only, on one page.
  fan.tangential = false;
  const Table sagittal = RayFanTable(fan, kFraunhoferWavelengths);
  EXPECT_EQ(sagittal.title, "SAGITTAL RAY INTERCEPT DATA");
  ASSERT_EQ(sagittal.rows.size(), 11u);
  EXPECT_EQ(sagittal.pages.size(), 1u);
  EXPECT_EQ(RowAt(sagittal, 0),
            "     0.0  " + Fixed(0.5, 13, 6) + Fixed(0.5, 13, 6) + Fixed(0.5, 13, 6));
  EXPECT_EQ(RowAt(sagittal, 10).substr(36), " -1024.000000");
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
  const Table table = SpotListTable(spot);

  ASSERT_EQ(table.rows.size(), 17u);
  EXPECT_EQ(RowAt(table, 0), "  1" + Fixed(0, 13, 6) + Fixed(-0.0, 13, 6));
  EXPECT_EQ(RowAt(table, 1), "  2Total internal reflection.");
  EXPECT_EQ(RowAt(table, 16), " 17Ray missed surface.");
  ASSERT_EQ(table.notes.size(), 2u);
  EXPECT_EQ(NoteAt(table, 0), "The spot center is at Y = " + Fixed(-0.0125, 13, 6));
  EXPECT_EQ(NoteAt(table, 1), "The rms spot size is = " + Fixed(0.0375, 13, 6));
  // Sixteen rays on the first page, ray 17 and the notes on the second.
  ASSERT_EQ(table.pages.size(), 2u);
  EXPECT_EQ(TextAt(table, 0, 1, 21), RowAt(table, 15));
  EXPECT_EQ(TextAt(table, 0, 32, 6), "(nothing)");
  EXPECT_EQ(TextAt(table, 1, 1, 6), RowAt(table, 16));
  EXPECT_EQ(TextAt(table, 1, 32, 6), NoteAt(table, 0));
  EXPECT_EQ(TextAt(table, 1, 32, 8), NoteAt(table, 1));
  // Printed: header, 17 rays, an empty line, the two notes, two empty lines.
  ASSERT_EQ(table.print.size(), 1u + 17 + 1 + 2 + 2);
  EXPECT_EQ(PrintedAt(table, 0).text, "Ray      X          Y");
  EXPECT_EQ(PrintedAt(table, 18).text, "");
  EXPECT_FALSE(PrintedAt(table, 18).margin);
  EXPECT_EQ(PrintedAt(table, 19).text, NoteAt(table, 0));
}

TEST(ZoneTables, FailedRaysShowTheirMarkerAndUndefinedDistortionItsWord) {
  LsaTable lsa;
  lsa.lsa[kLineD][3] = {RayOutcome::kReflected, 2, 0};
  lsa.lsa[kLineF][10] = {RayOutcome::kMissed, 1, 0};
  lsa.lsa[kLineC][5] = {RayOutcome::kReached, 3, 2.0E6};  // leaves parallel to the axis
  const Table table = LsaDataTable(lsa, kFraunhoferWavelengths);
  ASSERT_EQ(table.rows.size(), 11u);
  EXPECT_EQ(RowAt(table, 3),
            "     0.3  " + DistanceField(-1024) + DistanceField(0) + DistanceField(0));
  EXPECT_EQ(RowAt(table, 10).substr(36), DistanceField(1024));
  EXPECT_EQ(RowAt(table, 5).substr(23, 13), DistanceField(2.0E6));
  EXPECT_EQ(TextAt(table, 0, 20, 8), RowAt(table, 3));
  EXPECT_EQ(table.print.size(), 1u + 11 + 2);

  ZoneTable distortion{};
  distortion[4] = {RayOutcome::kReached, 3, std::numeric_limits<double>::quiet_NaN()};
  distortion[9] = {RayOutcome::kMissed, 1, 0};
  const Table distortionTable = DistortionDataTable(distortion);
  EXPECT_EQ(RowAt(distortionTable, 4), "     0.4      UNDEFINED");
  EXPECT_EQ(RowAt(distortionTable, 9), "     0.9    1024.000000");

  AstigmatismTable astigmatism;
  astigmatism.sagittalFocus[7] = {RayOutcome::kReflected, 2, 0};
  const Table astigmatismTable = AstigmatismDataTable(astigmatism);
  EXPECT_EQ(RowAt(astigmatismTable, 7).substr(23), DistanceField(-1024));
  // The screen and the printout have their own headers.
  EXPECT_EQ(TextAt(astigmatismTable, 0, 20, 4), "Rel Field     tangential     sagittal");
  EXPECT_EQ(PrintedAt(astigmatismTable, 0).text, "Rel Field     tangential    sagittal");
}

// A ray that fails lists the surfaces before the failing one, then the message in place of
// the image point, on the screen and in the printout alike.
TEST(ExactRayTable, EndsWithTheFailureInsteadOfTheImagePoint) {
  ExactRay ray;
  for (int i = 0; i <= 4; ++i) ray.exactY[i] = i;
  ray.traceResult = -3;
  const Table table = ExactRayTable(ray, 4);
  ASSERT_EQ(PointRowTexts(table).size(), 3u);  // surfaces 0, 1 and 2
  ASSERT_EQ(table.notes.size(), 1u);
  EXPECT_EQ(NoteAt(table, 0), "Total internal reflection at surface 3.  Ray trace terminated.");
  ASSERT_EQ(table.pages.size(), 1u);
  EXPECT_EQ(TextAt(table, 0, 1, 12), NoteAt(table, 0));
  EXPECT_EQ(TextAt(table, 0, 1, 10), " 2" + Fixed(0, 13, 6) + Fixed(2, 13, 6) + Fixed(0, 13, 6));
  // Header, empty line, two lines for each of the three surfaces, the message, two empty lines.
  ASSERT_EQ(table.print.size(), 2u + 6 + 1 + 2);
  EXPECT_EQ(PrintedAt(table, 8).text, NoteAt(table, 0));

  ray.traceResult = 0;
  const Table arrived = ExactRayTable(ray, 4);
  ASSERT_EQ(PointRowTexts(arrived).size(), 6u);  // surfaces 0..4 and the image point
  EXPECT_TRUE(arrived.notes.empty());
  EXPECT_EQ(PointRowTexts(arrived)[5], " 5" + Fixed(0, 13, 6) + Fixed(0, 13, 6) + Fixed(0, 13, 6));
}

}  // namespace
}  // namespace lumivane

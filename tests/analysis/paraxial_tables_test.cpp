// The typed content of the paraxial, Seidel and optimization status tables: the cells hold the
// analyses' own values (not the digits shown), failures and infinities are marked, every column
// is named and no row holds more cells than there are columns.

#include "core/analysis/paraxial_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis/optimization_tables.h"
#include "core/analysis/seidel_tables.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/paraxial/vignetting.h"
#include "core/seidel/seidel.h"
#include "paraxial/lens_samples.h"
#include "sample_lenses.h"
#include "seidel/seidel_lenses.h"

namespace lumivane {
namespace {

using testing_lenses::ChainOfLenses;
using testing_lenses::PlateFromInfinity;
using testing_lenses::SmallStopSinglet;
using testing_lenses::TwoLensExample;

int SpanOf(const Row& row) {
  int span = 0;
  for (const TableCell& cell : row.cells) span += std::max(1, cell.span);
  return span;
}

// Every builder over a located lens, as its screen computes it.
std::vector<std::pair<const char*, Table>> AllTables(LensSystem lens) {
  WriteImage(lens, LocateImage(lens));
  const ImagedSystem imaged = ImageSystem(lens);
  const StopsAndPupils& stops = imaged.stops;
  OptimizationStatus status{true, {4, 0.125, -0.5, 3.0}, 9.0};
  return {{"y-nu", ParaxialTable(lens)},
          {"image", ImageSizeAndLocationTable(lens)},
          {"ray", ArbitraryRayTable(TraceParaxialRay(lens, 0, 1, 0.1))},
          {"cardinal", CardinalPointsTable(ComputeCardinalPoints(lens))},
          {"stops", StopsPupilsWindowsTable(lens, stops)},
          {"vignetting", VignettingTable(ComputeVignetting(imaged))},
          {"seidel", SeidelTable(ComputeSeidelCoefficients(imaged))},
          {"status", OptimizationStatusTable(status)}};
}

TEST(ParaxialTables, EveryColumnIsNamedAndNoRowOutrunsTheColumns) {
  for (const char* sample : {"cooke-triplet.lens", "cemented-achromat.lens"}) {
    for (const auto& [name, table] : AllTables(testing_samples::LoadSample(sample))) {
      SCOPED_TRACE(std::string(sample) + " " + name);
      ASSERT_FALSE(table.columns.empty());
      for (const Column& column : table.columns) EXPECT_FALSE(column.heading.empty());
      ASSERT_FALSE(table.rows.empty());
      for (const Row& row : table.rows) EXPECT_LE(SpanOf(row), int(table.columns.size()));
      for (const TableNote& note : table.notes) {
        if (note.IsRow()) {
          EXPECT_LE(SpanOf(note.row), int(table.columns.size()));
        }
      }
      // The layout refers only to rows and notes the table holds, and nothing it writes is a
      // bare "inf" or "nan".
      for (const PrintItem& item : table.print) {
        if (item.piece.kind == TablePiece::Kind::kRow) {
          EXPECT_LT(item.piece.index, int(table.rows.size()));
        } else if (item.piece.kind == TablePiece::Kind::kNote) {
          EXPECT_LT(item.piece.index, int(table.notes.size()));
        }
      }
      for (const PrintLine& line : PrintLines(table)) {
        EXPECT_EQ(line.text.find("inf"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("nan"), std::string::npos) << line.text;
      }
    }
  }
}

TEST(ParaxialTables, TheYnuCellsAreTheReducedDataThemselves) {
  // Powers of a third and separations of a seventh have more digits than the six shown.
  LensSystem lens = MakeLens(100, 1, {{1.0 / 30, 10.0 / 7, 10, 1.5}, {-1.0 / 30, 20, 10}});
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const Table table = ParaxialTable(lens);
  ASSERT_EQ(table.rows.size(), 5u);  // surface 0, then gap and surface for surfaces 1 and 2
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const Row& gap = table.rows[2 * i - 1];
    ASSERT_EQ(gap.cells.size(), 3u);
    EXPECT_EQ(gap.cells[0].kind, CellKind::kEmpty);
    EXPECT_EQ(gap.cells[2].kind, CellKind::kNumber);
    EXPECT_EQ(gap.cells[2].value, work.tau[i - 1]);
    const Row& surface = table.rows[2 * i];
    EXPECT_EQ(surface.cells[0].value, i);
    EXPECT_EQ(surface.cells[1].value, -work.phi[i]);
  }
}

TEST(ParaxialTables, AnObjectAtInfinityIsAMarkedNumber) {
  // The object 1.0E10 before the singlet: its reduced gap is kept, written INFINITY.
  const Table table = ParaxialTable(SmallStopSinglet());
  const TableCell& tau = table.rows[1].cells[2];
  EXPECT_TRUE(tau.infinite);
  EXPECT_GT(tau.value, 1e6);
  EXPECT_EQ(RowText(table, table.rows[1]), std::string(15, ' ') + "     INFINITY");
}

TEST(ParaxialTables, ARefusedLensGivesTheHeadAlone) {
  // An index of 0 stops the y-nu trace; a closed aperture stop leaves no vignetting to compute.
  LensSystem broken = TwoLensExample();
  SetGlass(broken, 1, 0, broken.abbe[1]);
  LensSystem closed = TwoLensExample();
  closed.clrad[2] = 0;
  const Vignetting vignetting = ComputeVignetting(ImageSystem(closed));
  ASSERT_NE(vignetting.check.status, ParaxialStatus::kOk);
  for (const Table& table : {ParaxialTable(broken), VignettingTable(vignetting)}) {
    SCOPED_TRACE(table.title);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(table.print.empty());
    ASSERT_EQ(table.pages.size(), 1u);
    EXPECT_EQ(table.pages[0].pieces.size(), 1u);
  }
}

TEST(ParaxialTables, QuantityListsHoldTheComputedValues) {
  LensSystem lens = TwoLensExample();
  WriteImage(lens, LocateImage(lens));
  const CardinalPoints points = ComputeCardinalPoints(lens);
  const Table cardinal = CardinalPointsTable(points);
  ASSERT_EQ(cardinal.rows.size(), 9u);
  EXPECT_EQ(cardinal.rows[0].cells[0].text, "Overall Lens Power     (Phi) =");
  EXPECT_EQ(cardinal.rows[0].cells[1].value, points.lensPower);
  EXPECT_EQ(cardinal.rows[1].cells[1].value, points.rearFocalLength);
  EXPECT_EQ(cardinal.rows[8].cells[1].value, points.frontNodalPos);

  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const Table table = StopsPupilsWindowsTable(lens, stops);
  ASSERT_EQ(table.rows.size(), 12u);
  // The stop's surface is a number, written as wide as it is right after its label.
  const TableCell& surface = table.rows[0].cells[1];
  EXPECT_EQ(surface.kind, CellKind::kNumber);
  EXPECT_EQ(surface.value, stops.apertureStop);
  EXPECT_EQ(RowText(table, table.rows[0]),
            "Aperture Stop is at Surface #   " + std::to_string(stops.apertureStop));
  EXPECT_EQ(table.rows[3].cells[1].value, stops.entrancePupilRadius);
  EXPECT_EQ(table.rows[6].cells[1].value, stops.fieldStop);
}

TEST(SeidelTables, TheSumsAndImageSpaceValuesAreNamedTotalRows) {
  LensSystem lens = testing_lenses::ThickSinglet(200, 10);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
  ASSERT_FALSE(seidel.imageAtInfinity);
  const Table table = SeidelTable(seidel);
  ASSERT_EQ(table.rows.size(), 2u);
  for (int j = 1; j <= 2; ++j)
    for (size_t k = 0; k < seidel.surface[j].size(); ++k)
      EXPECT_EQ(table.rows[j - 1].cells[k + 1].value, seidel.surface[j][k]);
  ASSERT_EQ(table.notes.size(), 3u);
  EXPECT_FALSE(table.notes[0].IsRow());  // the optical invariant, a sentence
  const struct {
    size_t note;
    const char* label;
    const SeidelRow& values;
  } totals[] = {{1, "Sum", seidel.sums}, {2, "", seidel.imageSpace}};  // the report names the sums
  for (const auto& t : totals) {
    SCOPED_TRACE(t.note);
    const Row& row = table.notes[t.note].row;
    EXPECT_TRUE(row.total);
    EXPECT_EQ(row.label, t.label);
    EXPECT_EQ(row.cells[0].kind, CellKind::kEmpty);  // unnamed on the screen
    for (size_t k = 0; k < t.values.size(); ++k) EXPECT_EQ(row.cells[k + 1].value, t.values[k]);
  }
}

TEST(SeidelTables, AnImageAtInfinityLeavesASentenceForTheImageSpaceValues) {
  LensSystem lens = PlateFromInfinity();
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
  ASSERT_TRUE(seidel.imageAtInfinity);
  const Table table = SeidelTable(seidel);
  ASSERT_EQ(table.notes.size(), 3u);
  EXPECT_TRUE(table.notes[1].IsRow());
  EXPECT_FALSE(table.notes[2].IsRow());
  EXPECT_EQ(table.notes[2].text, "  IMAGE AT INFINITY: NO IMAGE-SPACE VALUES");
}

TEST(OptimizationTables, TheStatusRowsHoldTheRunsValues) {
  const OptimizationStatus status{true, {7, 1.0 / 3, -1.0 / 7, 0.01}, 2.0 / 3};
  const Table table = OptimizationStatusTable(status);
  const std::vector<std::pair<std::string, double>> expected = {
      {"Iteration number", 7},
      {"Aberration function", 1.0 / 3},
      {"Aberration function change", -1.0 / 7},
      {"Damping factor", 0.01},
      {"Initial error function", 2.0 / 3}};
  ASSERT_EQ(table.rows.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(table.rows[k].cells[0].text, expected[k].first);
    EXPECT_EQ(table.rows[k].cells[1].value, expected[k].second);
  }
  // Before an iteration there is neither a change nor a damping factor.
  const Table start = OptimizationStatusTable({false, {0, 5.0, 0, 0}, 5.0});
  ASSERT_EQ(start.rows.size(), 3u);
  EXPECT_EQ(start.rows[2].cells[0].text, "Initial error function");
}

}  // namespace
}  // namespace lumivane

// The wave-optics tables as typed values: the cells hold the analyses' own numbers, a failed
// ray is an outcome, and the wavefront grid keeps every value under the column of its pupil x.

#include "core/analysis/wave_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/paraxial/imaged_system.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "core/wave/through_focus.h"
#include "core/wave/wavefront_map.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

// The grid indices whose pupil coordinate is nearest `p`: two where p lies halfway between
// grid points (0 on an even grid), else one.
std::vector<int> NearestIndices(double p, int size) {
  double best = INFINITY;
  for (int i = 0; i < size; ++i) best = std::min(best, std::fabs(GridPupilCoordinate(i, size) - p));
  std::vector<int> nearest;
  for (int i = 0; i < size; ++i)
    if (std::fabs(GridPupilCoordinate(i, size) - p) <= best + 1e-12) nearest.push_back(i);
  return nearest;
}

struct GridCase {
  const char* name;
  LensSystem lens;
  double field;
  int gridSize;
};

std::vector<GridCase> GridCases() {
  return {{"Cooke triplet on axis, even grid", LoadSample("cooke-triplet.lens"), 0, 64},
          {"Cooke triplet at full field, odd grid", LoadSample("cooke-triplet.lens"), 1, 33},
          // Most of its rays fail: points inside the pupil without light.
          {"overfilled singlet", wave_testing::OverfilledSinglet(), 0, 64}};
}

// The 11 x 11 grid: a column for y and one for each x from -1.0 to 1.0, and in each row the
// map's own value at the grid point nearest (x, y) in the column of that x; a point outside
// the pupil, or one where no light passes, an Empty cell in its place.
TEST(WaveTables, EveryWavefrontSampleStandsInTheColumnOfItsX) {
  const char* const headings[] = {"y",   "-1.0", "-0.8", "-0.6", "-0.4", "-0.2",
                                  "0.0", "0.2",  "0.4",  "0.6",  "0.8",  "1.0"};
  for (const GridCase& c : GridCases()) {
    SCOPED_TRACE(c.name);
    WaveSettings settings;
    settings.fieldFraction = c.field;
    settings.gridSize = c.gridSize;
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(c.lens), settings);
    ASSERT_EQ(map.reference.status, WaveStatus::kOk);
    ASSERT_EQ(map.gridSize, c.gridSize);
    const Table table = WavefrontTable(map, ComputePsf(map), settings, c.lens.wavelengths);

    ASSERT_EQ(table.columns.size(), 12u);
    for (size_t k = 0; k < table.columns.size(); ++k)
      EXPECT_EQ(table.columns[k].heading, headings[k]);
    ASSERT_EQ(table.rows.size(), 11u);
    int values = 0, outside = 0, dark = 0, darkWithin = 0;
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      ASSERT_EQ(row.cells.size(), 12u);
      ASSERT_EQ(row.cells[0].kind, CellKind::kNumber);
      const double y = row.cells[0].value;
      EXPECT_NEAR(y, 1 - 0.2 * r, 1e-12);  // the top of the pupil first
      for (size_t k = 1; k < row.cells.size(); ++k) {
        const TableCell& cell = row.cells[k];
        EXPECT_EQ(cell.span, 1);
        const double x = std::stod(table.columns[k].heading);
        SCOPED_TRACE("x " + table.columns[k].heading + ", y " + std::to_string(y));
        if (x * x + y * y > 1 + 1e-6) {
          EXPECT_EQ(cell.kind, CellKind::kEmpty);
          ++outside;
          continue;
        }
        // The value of one of the nearest grid points (the two of a halfway point pass alike
        // only when both are lit, which the check of the amplitude below needs).
        bool matched = false, lit = false;
        for (const int j : NearestIndices(y, map.gridSize)) {
          for (const int i : NearestIndices(x, map.gridSize)) {
            const size_t point = static_cast<size_t>(j) * map.gridSize + i;
            if (map.amplitude[point] == 0) continue;
            lit = true;
            matched =
                matched || (cell.kind == CellKind::kNumber && cell.value == map.opdWaves[point]);
          }
        }
        if (cell.kind == CellKind::kEmpty) {
          ++dark;
          // Off the rim of the pupil, where the nearest grid point may lie just outside it.
          darkWithin += x * x + y * y < 1 - 1e-6;
          EXPECT_FALSE(lit && NearestIndices(x, map.gridSize).size() == 1 &&
                       NearestIndices(y, map.gridSize).size() == 1)
              << "a lit point left empty";
        } else {
          ++values;
          EXPECT_TRUE(matched) << "value " << cell.value << " is not the map's";
        }
      }
    }
    // Of the 121 points, those of the four corners beyond the unit circle are outside: 7 in
    // each corner, as the rows from y = 1.0 down hold 1, 5, 7, 9, 9, 11, ... points.
    EXPECT_EQ(outside, 121 - 81);
    EXPECT_EQ(values + dark, 81);
    if (map.rays.failed == 0) {
      EXPECT_EQ(darkWithin, 0);
    } else {
      EXPECT_GT(dark, 0);
      EXPECT_GT(values, 0);
    }
  }
}

// The summary above the grid: note rows of a quantity, its value and its unit under columns of
// their own, with the analysis' exact values (not the digits shown).
TEST(WaveTables, TheWavefrontSummaryHoldsTheMapsValues) {
  WaveSettings settings;
  const WavefrontMap map =
      ComputeWavefrontMap(ImageSystem(wave_testing::OverfilledSinglet()), settings);
  ASSERT_GT(map.rays.failed, 0);
  const Table table = WavefrontTable(map, ComputePsf(map), settings, kFraunhoferWavelengths);
  ASSERT_EQ(table.noteColumns.size(), 3u);
  struct Line {
    const char* label;
    double value;
    const char* unit;
  };
  const Line lines[] = {
      {"RMS wavefront error", map.rmsWaves, "waves"},
      {"Peak-to-valley error", map.peakToValleyWaves, "waves"},
      {"Strehl ratio", ComputePsf(map).strehlRatio, ""},
      {"Grid points in the pupil", static_cast<double>(map.rays.traced), ""},
      {"Failed rays (left out)", static_cast<double>(map.rays.failed), ""},
      {"Reference sphere radius", map.reference.referenceRadius, "mm"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.label);
    const TableNote* found = nullptr;
    for (const TableNote& note : table.notes)
      if (note.IsRow() && note.row.cells[0].text == line.label) found = &note;
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->row.cells.size(), 3u);
    EXPECT_EQ(found->row.cells[1].kind, CellKind::kNumber);
    EXPECT_EQ(found->row.cells[1].value, line.value);
    EXPECT_EQ(found->row.cells[2].text, line.unit);
  }
}

// A failed ray of a fan is an outcome in the place of its value; every other cell is the fan's
// own number.
TEST(WaveTables, FanCellsAreTheFansValuesOrTheOutcomeOfAFailedRay) {
  WaveSettings settings;
  const OpdFan fan = ComputeOpdFan(ImageSystem(wave_testing::OverfilledSinglet()), settings);
  const Table table = OpdFanTable(fan, settings, kFraunhoferWavelengths);
  ASSERT_EQ(table.rows.size(), fan.pupil.size());
  int failed = 0;
  for (size_t k = 0; k < fan.pupil.size(); ++k) {
    const Row& row = table.rows[k];
    ASSERT_EQ(row.cells.size(), 7u);
    EXPECT_EQ(row.cells[0].value, fan.pupil[k]);
    for (int b = 0; b < 3; ++b) {
      const std::pair<const TableCell&, double> cells[] = {
          {row.cells[1 + b], fan.tangentialResult[b][k] != 0 ? NAN : fan.tangential[b][k]},
          {row.cells[4 + b], fan.sagittalResult[b][k] != 0 ? NAN : fan.sagittal[b][k]}};
      const bool failures[] = {fan.tangentialResult[b][k] != 0, fan.sagittalResult[b][k] != 0};
      for (int d = 0; d < 2; ++d) {
        const TableCell& cell = cells[d].first;
        if (failures[d]) {
          ++failed;
          EXPECT_EQ(cell.kind, CellKind::kOutcome);
          EXPECT_EQ(cell.text, "failed");
        } else if (std::isnan(cells[d].second)) {
          EXPECT_TRUE(cell.kind == CellKind::kNumber && std::isnan(cell.value));
        } else {
          EXPECT_EQ(cell.kind, CellKind::kNumber);
          EXPECT_EQ(cell.value, cells[d].second);
        }
      }
    }
  }
  EXPECT_GT(failed, 0);
  // Written right-aligned, where the numbers end.
  for (const Row& row : table.rows)
    for (size_t k = 1; k < row.cells.size(); ++k) {
      if (row.cells[k].kind == CellKind::kOutcome) {
        EXPECT_EQ(RowText(table, row).substr(7 + 11 * (k - 1), 11), "     failed");
      }
    }
}

// The MTF rows hold the curves read off at each frequency, to the last bit.
TEST(WaveTables, MtfCellsAreTheCurvesExactValues) {
  WaveSettings settings;
  const ModulationTransfer mtf =
      ComputeMtf(ImageSystem(LoadSample("cooke-triplet.lens")), settings);
  const Table table = MtfTable(mtf, settings, false, kFraunhoferWavelengths);
  ASSERT_GE(table.rows.size(), 12u);
  for (const Row& row : table.rows) {
    ASSERT_EQ(row.cells.size(), 4u);
    const MtfSample sample = SampleMtf(mtf, row.cells[0].value);
    EXPECT_EQ(row.cells[1].value, sample.tangential);
    EXPECT_EQ(row.cells[2].value, sample.sagittal);
    EXPECT_EQ(row.cells[3].value, sample.diffractionLimit);
  }
  EXPECT_EQ(table.columns[0].unit, "cycles/mm");
}

// The encircled energy's rows: round radii from 0 past the extent, each with the curves' own
// values there; the diffraction cell empty where the circle leaves the sampled image; the summary
// holds the 80 % radii.  A wide spot (a defocused slow lens, a small pupil grid) reaches beyond
// the sampled PSF.
TEST(WaveTables, EncircledEnergyRowsAreTheCurvesValues) {
  struct Case {
    const char* name;
    double defocus;
    int gridSize;
  };
  for (const Case& c : {Case{"in focus", 0, 64}, Case{"defocused", 40, 16}}) {
    SCOPED_TRACE(c.name);
    ImagedSystem imaged = ImageSystem(LoadSample("cooke-triplet.lens"));
    imaged.lens.separation[imaged.lens.lastSurface] += c.defocus;
    WaveSettings settings;
    settings.gridSize = c.gridSize;
    const EncircledEnergy ee = ComputeEncircledEnergy(imaged, settings);
    const Table table = EncircledEnergyTable(ee, kFraunhoferWavelengths);
    ASSERT_GE(table.rows.size(), 8u);
    ASSERT_LE(table.rows.size(), 21u);
    EXPECT_EQ(table.rows.front().cells[0].value, 0);
    EXPECT_GE(table.rows.back().cells[0].value, EncircledEnergyExtent(ee) * (1 - 1e-12));
    EXPECT_EQ(table.rows.back().cells[1].value, 1) << "every ray within the last radius";
    int empty = 0;
    for (const Row& row : table.rows) {
      ASSERT_EQ(row.cells.size(), 4u);
      const double r = row.cells[0].value;
      EXPECT_EQ(row.cells[1].value, ee.geometric.spot.FractionWithin(r));
      if (r > ee.diffraction.reach) {
        EXPECT_EQ(row.cells[2].kind, CellKind::kEmpty);
        ++empty;
      } else {
        EXPECT_EQ(row.cells[2].value, ee.diffraction.FractionWithin(r));
      }
      EXPECT_EQ(row.cells[3].value, ee.AiryWithin(r));
    }
    EXPECT_EQ(empty > 0, c.defocus > 0);
    // A radius the curve never reaches within the sampled image is an empty cell.
    std::vector<TableCell> summary;
    for (const TableNote& note : table.notes)
      if (note.IsRow()) summary.push_back(note.row.cells[1]);
    ASSERT_GE(summary.size(), 3u);
    const double radii[] = {ee.geometric.radius80, ee.diffraction.radius80, ee.AiryRadius80()};
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(radii[k])) {
        EXPECT_EQ(summary[k].kind, CellKind::kEmpty) << k;
      } else {
        EXPECT_EQ(summary[k].value, radii[k]) << k;
      }
    }
    EXPECT_EQ(std::isnan(ee.diffraction.radius80), c.defocus > 0);
  }
}

// Every table of the wave optics: real headings, and no row (nor note row) with more or fewer
// cells than its columns, so that a reader of the cells puts each under its heading.
TEST(WaveTables, EveryRowFillsItsColumnsExactly) {
  for (const GridCase& c : GridCases()) {
    SCOPED_TRACE(c.name);
    WaveSettings settings;
    settings.fieldFraction = c.field;
    settings.gridSize = c.gridSize;
    const WavefrontMap map = ComputeWavefrontMap(ImageSystem(c.lens), settings);
    const Wavelengths& wavelengths = c.lens.wavelengths;
    const Table tables[] = {
        OpdFanTable(ComputeOpdFan(ImageSystem(c.lens), settings), settings, wavelengths),
        WavefrontTable(map, ComputePsf(map), settings, wavelengths),
        PsfTable(ComputePsf(map), settings, wavelengths),
        MtfTable(ComputeMtf(map), settings, false, wavelengths),
        EncircledEnergyTable(ComputeEncircledEnergy(ImageSystem(c.lens), settings), wavelengths),
        ThroughFocusTable(ComputeThroughFocus(ImageSystem(c.lens), settings), wavelengths)};
    for (const Table& table : tables) {
      SCOPED_TRACE(table.title);
      ASSERT_FALSE(table.columns.empty());
      for (const Column& column : table.columns) EXPECT_FALSE(column.heading.empty());
      for (const Column& column : table.noteColumns) EXPECT_FALSE(column.heading.empty());
      auto span = [](const Row& row) {
        int total = 0;
        for (const TableCell& cell : row.cells) total += cell.span;
        return total;
      };
      for (const Row& row : table.rows)
        EXPECT_EQ(span(row), static_cast<int>(table.columns.size()));
      const size_t noteColumns =
          table.noteColumns.empty() ? table.columns.size() : table.noteColumns.size();
      for (const TableNote& note : table.notes) {
        if (note.IsRow()) {
          EXPECT_EQ(span(note.row), static_cast<int>(noteColumns));
        }
      }
    }
  }
}

// The two number styles of the wave tables, worked by hand: a blank kept before every number,
// and in the map's six columns two decimals that give way to the digits before the point.
TEST(WaveTables, SpacedNumbersKeepABlankBeforeThem) {
  struct Case {
    double value;
    NumberFormat format;
    const char* written;
  };
  const Case cases[] = {
      {0.125, SpacedFormat(11, 4), "     0.1250"},
      // Too wide for ten columns with a blank: decimals give way.
      {-123456.0, SpacedFormat(11, 4), "  -123456.0"},
      {1.434, SpacedDigitsFormat(6, 2), "  1.43"},
      {-9.99, SpacedDigitsFormat(6, 2), " -9.99"},
      {9.996, SpacedDigitsFormat(6, 2), "  10.0"},  // rounds to 10: one decimal fewer
      {12.345, SpacedDigitsFormat(6, 2), "  12.3"},
      {-12.34, SpacedDigitsFormat(6, 2), " -12.3"},
      {99.96, SpacedDigitsFormat(6, 2), "   100"},
      {123.4, SpacedDigitsFormat(6, 2), "   123"},
      {-0.0, SpacedDigitsFormat(6, 2), "  0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.written) << c.value;
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The text placed on row `row` of the first page.
std::string PageRow(const Table& table, int row) {
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  for (const PlacedText& placed : pages.at(0))
    if (placed.row == row && placed.column == 1) return placed.text;
  return "(nothing)";
}

// The wave tables name the bands by the system's wavelengths: the settings lines and the OPD
// fan's heads.  The longest names keep a blank before them in the fan's 11 columns.
TEST(WaveTables, BandsOffTheFraunhoferLinesByValue) {
  const OpdFan fan = ComputeOpdFan(ImageSystem(LoadSample("cooke-triplet.lens")), WaveSettings{});
  const struct {
    Wavelengths wavelengths;
    const char* settings;
    const char* head;
  } cases[] = {
      {kFraunhoferWavelengths, "F 486.1, d 587.6, C 656.3 nm, field 0.00, lengths in mm",
       "  Pupil      tan F      tan d      tan C      sag F      sag d      sag C"},
      {{450, 550, 650},
       "450.0, 550.0, 650.0 nm, field 0.00, lengths in mm",
       "  Pupil    tan 450    tan 550    tan 650    sag 450    sag 550    sag 650"},
      {{1000, 1064.3, 2499.9},
       "1000.0, 1064.3, 2499.9 nm, field 0.00, lengths in mm",
       "  Pupil   tan 1000 tan 1064.3 tan 2499.9   sag 1000 sag 1064.3 sag 2499.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const Table table = OpdFanTable(fan, WaveSettings{}, c.wavelengths);
    EXPECT_EQ(PageRow(table, 2), c.settings);
    EXPECT_EQ(PageRow(table, 4), c.head);
  }

  WaveSettings settings;
  const ModulationTransfer mtf =
      ComputeMtf(ImageSystem(LoadSample("cooke-triplet.lens")), settings);
  const Wavelengths visible = {450, 550, 650};
  EXPECT_EQ(PageRow(MtfTable(mtf, settings, false, visible), 2),
            "550.0 nm, field 0.00, lengths in mm");
  EXPECT_EQ(PageRow(MtfTable(mtf, settings, true, visible), 2),
            "450.0 nm, 550.0 nm, 650.0 nm weighted equally, field 0.00, lengths in mm");
  settings.band = WavelengthBand::kShort;
  const WavefrontMap map =
      ComputeWavefrontMap(ImageSystem(LoadSample("cooke-triplet.lens")), settings);
  EXPECT_EQ(PageRow(WavefrontTable(map, ComputePsf(map), settings, visible), 2),
            "450.0 nm, field 0.00, lengths in mm");
  EXPECT_EQ(PageRow(PsfTable(ComputePsf(map), settings, visible), 2),
            "450.0 nm, field 0.00, lengths in mm");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The through-focus rows are the planes' own numbers, a plane that gave none an Empty row of
// figures; the note over the summary names the planes and the frequency, and every line of a table
// in inches at long wavelengths' names fits the screen's 80 columns.
TEST(WaveTables, ThroughFocusRowsAreThePlanesNumbers) {
  LensSystem lens = LoadSample("cooke-triplet.lens");
  lens.focusShift = 0.0125;
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  settings.gridSize = 32;
  ThroughFocus tf = ComputeThroughFocus(ImageSystem(lens), settings);
  ASSERT_EQ(tf.planes.size(), 11u);
  // A plane whose wavefront could not be made.
  tf.planes[10].tangential = tf.planes[10].sagittal = NAN;
  tf.planes[10].rmsSpotRadius = tf.planes[10].rmsWavefrontWaves = NAN;
  const Table table = ThroughFocusTable(tf, kFraunhoferWavelengths);
  EXPECT_EQ(table.notes[0].text, "d 587.6 nm, field 0.70, lengths in mm, focus shift +0.0125");
  EXPECT_EQ(table.notes[1].text,
            "11 planes 0.005 mm apart about the focus, MTF at 100.00 cycles/mm");
  ASSERT_EQ(table.rows.size(), 11u);
  for (size_t k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    const ThroughFocusPlane& plane = tf.planes[k];
    const std::vector<TableCell>& cells = table.rows[k].cells;
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].value, plane.offset);
    EXPECT_EQ(cells[1].value, plane.shift);
    const double figures[] = {plane.tangential, plane.sagittal, plane.rmsSpotRadius,
                              plane.rmsWavefrontWaves};
    for (int c = 0; c < 4; ++c) {
      if (k == 10) {
        EXPECT_EQ(cells[2 + c].kind, CellKind::kEmpty);
      } else {
        EXPECT_EQ(cells[2 + c].value, figures[c]);
      }
    }
  }
  // The shifts carry the focus's fourth decimal, the offsets the step's third.
  EXPECT_EQ(FormatNumber(tf.planes[0].shift, table.columns[1].format), "     -0.0125");
  EXPECT_EQ(FormatNumber(tf.planes[0].offset, table.columns[0].format), "      -0.025");

  ASSERT_TRUE(SetWavelengths(lens, Wavelengths{2400.5, 2450.5, 2499.5}));
  lens.focusShift = -0.123456;
  settings.unit = LengthUnit::kInch;
  const Table wide =
      ThroughFocusTable(ComputeThroughFocus(ImageSystem(lens), settings), lens.wavelengths);
  for (const std::vector<PlacedText>& page : ScreenPages(wide))
    for (const PlacedText& text : page) {
      EXPECT_LE(text.column - 1 + text.text.size(), 80u) << text.text;
      EXPECT_EQ(text.text.find("nan"), std::string::npos) << text.text;
    }
}

}  // namespace
}  // namespace lumivane

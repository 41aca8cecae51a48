// The exact tables as typed values: the cells hold the analyses' own doubles, a failed ray is
// an outcome a report can tell from a value, and every row fits under the columns.

#include "core/analysis/exact_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/analysis/settings_words.h"

namespace lumivane {
namespace {

// Values with more digits than any column shows, so a cell that held the written digits
// instead of the double would differ from them.
constexpr double kLong = 0.123456789012345;
constexpr double kFine = -3.14159265358979e-3;

const RayHit kMissAt2{RayOutcome::kMissed, 2, 0, 0};
const RayHit kReflectedAt3{RayOutcome::kReflected, 3, 0, 0};

// How many columns a row covers.
int SpanOf(const Row& row) {
  int span = 0;
  for (const TableCell& cell : row.cells) span += cell.span;
  return span;
}

struct Built {
  const char* name;
  std::function<Table()> build;
};

LsaTable SampleLsa() {
  LsaTable lsa;
  lsa.lsa[kLineD][4] = {RayOutcome::kReached, 3, kLong};
  lsa.lsa[kLineC][6] = {RayOutcome::kReflected, 2, 0};
  return lsa;
}
RayFan SampleFan(bool tangential) {
  RayFan fan;
  fan.tangential = tangential;
  for (auto& line : fan.hits)
    for (RayHit& hit : line) hit = {RayOutcome::kReached, 3, kFine, kLong};
  fan.hits[kLineF][15] = kMissAt2;
  return fan;
}
SpotDiagram SampleSpot() {
  SpotDiagram spot;
  spot.rayCount = 20;
  for (int n = 0; n < 20; ++n) spot.hits[n] = {RayOutcome::kReached, 4, kFine * n, kLong * n};
  spot.hits[3] = kReflectedAt3;
  spot.spotCentreY = kLong;
  spot.spotRms = kFine;
  return spot;
}
ExactRay SampleRay(int16_t traceResult) {
  ExactRay ray;
  for (int i = 0; i <= 11; ++i) {
    ray.exactX[i] = kFine * i;
    ray.exactY[i] = kLong * i;
    ray.exactM[i] = kLong / (i + 1);
  }
  ray.traceResult = traceResult;
  return ray;
}

const Built kTables[] = {
    {"single ray", [] { return ExactRayTable(SampleRay(0), 10); }},
    {"failed ray", [] { return ExactRayTable(SampleRay(4), 10); }},
    {"lsa", [] { return LsaDataTable(SampleLsa(), kFraunhoferWavelengths); }},
    {"tangential fan", [] { return RayFanTable(SampleFan(true), kFraunhoferWavelengths); }},
    {"sagittal fan", [] { return RayFanTable(SampleFan(false), kFraunhoferWavelengths); }},
    {"astigmatism", [] { return AstigmatismDataTable(AstigmatismTable{}); }},
    {"distortion", [] { return DistortionDataTable(ZoneTable{}); }},
    {"spot list", [] { return SpotListTable(SampleSpot()); }},
};

// Every column has a head a report can show, and no row or row note reaches past the last
// column (a cell there would have no head and no width).
TEST(ExactTables, EveryColumnIsNamedAndEveryRowFitsUnderTheColumns) {
  for (const Built& built : kTables) {
    SCOPED_TRACE(built.name);
    const Table table = built.build();
    ASSERT_FALSE(table.columns.empty());
    for (const Column& column : table.columns) EXPECT_FALSE(column.heading.empty());
    ASSERT_FALSE(table.rows.empty());
    const int columns = static_cast<int>(table.columns.size());
    for (const Row& row : table.rows) EXPECT_LE(SpanOf(row), columns);
    for (const TableNote& note : table.notes)
      if (note.IsRow()) {
        EXPECT_LE(SpanOf(note.row), columns);
      }
  }
}

TEST(ExactTables, CellsHoldTheAnalysesOwnValues) {
  const Table lsa = LsaDataTable(SampleLsa(), kFraunhoferWavelengths);
  EXPECT_EQ(lsa.rows[4].cells[0].value, 0.4);
  EXPECT_EQ(lsa.rows[4].cells[1].kind, CellKind::kNumber);
  EXPECT_EQ(lsa.rows[4].cells[1].value, kLong);

  const Table fan = RayFanTable(SampleFan(true), kFraunhoferWavelengths);
  EXPECT_EQ(fan.rows[0].cells[0].value, -1.0);
  EXPECT_EQ(fan.rows[0].cells[2].value, kLong);  // y of the tangential fan at C
  const Table sagittal = RayFanTable(SampleFan(false), kFraunhoferWavelengths);
  EXPECT_EQ(sagittal.rows[0].cells[1].value, kFine);  // x of the sagittal fan

  const Table spot = SpotListTable(SampleSpot());
  EXPECT_EQ(spot.rows[7].cells[0].value, 8);
  EXPECT_EQ(spot.rows[7].cells[1].value, kFine * 7);
  EXPECT_EQ(spot.rows[7].cells[2].value, kLong * 7);
  ASSERT_EQ(spot.notes.size(), 2u);
  ASSERT_TRUE(spot.notes[0].IsRow());
  EXPECT_EQ(spot.notes[0].row.cells.back().value, kLong);
  EXPECT_EQ(spot.notes[1].row.cells.back().value, kFine);

  // A point row, then the direction after that surface under L, M and N.
  const Table ray = ExactRayTable(SampleRay(0), 10);
  EXPECT_EQ(ray.rows[6].cells[0].value, 3);
  EXPECT_EQ(ray.rows[6].cells[1].value, kFine * 3);
  EXPECT_EQ(ray.rows[6].cells[2].value, kLong * 3);
  ASSERT_EQ(ray.rows[7].cells.size(), 7u);
  EXPECT_EQ(ray.rows[7].cells[0].kind, CellKind::kEmpty);
  EXPECT_EQ(ray.rows[7].cells[5].value, kLong / 4);
}

// A report must tell a ray that failed from one that landed on the marker's value: the cell is
// an outcome naming what happened, and only its written form is the marker.
TEST(ExactTables, AFailedRayIsAnOutcomeWrittenAsItsMarker) {
  const Table lsa = LsaDataTable(SampleLsa(), kFraunhoferWavelengths);
  const TableCell& reflected = lsa.rows[6].cells[2];
  EXPECT_EQ(reflected.kind, CellKind::kOutcome);
  EXPECT_EQ(reflected.text, "Total internal reflection at surface 2.");
  EXPECT_EQ(CellText(lsa, reflected, 2), " -1024.000000");

  const Table fan = RayFanTable(SampleFan(true), kFraunhoferWavelengths);
  const TableCell& missed = fan.rows[15].cells[3];
  EXPECT_EQ(missed.kind, CellKind::kOutcome);
  EXPECT_EQ(missed.text, "Ray missed surface 2.");
  // The marker stands right-aligned in the column like the values around it.
  EXPECT_EQ(RowText(fan, fan.rows[15]).substr(36), "  1024.000000");

  // A distortion without a paraxial image height is undefined, not a number.
  ZoneTable distortion{};
  distortion[5] = {RayOutcome::kReached, 3, std::numeric_limits<double>::quiet_NaN()};
  const Table distortionTable = DistortionDataTable(distortion);
  EXPECT_EQ(distortionTable.rows[5].cells[1].kind, CellKind::kOutcome);
  EXPECT_EQ(distortionTable.rows[0].cells[1].kind, CellKind::kNumber);

  // The spot list writes the failure across the X and Y columns.
  const Table spot = SpotListTable(SampleSpot());
  ASSERT_EQ(spot.rows[3].cells.size(), 2u);
  EXPECT_EQ(spot.rows[3].cells[1].kind, CellKind::kOutcome);
  EXPECT_EQ(spot.rows[3].cells[1].span, 2);

  // A listing that stops ends with an outcome across all its columns, on screen and paper.
  const Table ray = ExactRayTable(SampleRay(-4), 10);
  ASSERT_EQ(ray.notes.size(), 1u);
  ASSERT_TRUE(ray.notes[0].IsRow());
  const TableCell& stop = ray.notes[0].row.cells.at(0);
  EXPECT_EQ(stop.kind, CellKind::kOutcome);
  EXPECT_EQ(stop.span, 7);
  EXPECT_EQ(PrintLines(ray).at(2 + 2 * 4).text,
            "Total internal reflection at surface 4.  Ray trace terminated.");
}

// The printout writes the listing in 11 columns: the point, and the direction under its own
// heads, 35 blanks in.
TEST(ExactTables, TheRayListingPrintsNarrowerColumnsThanTheScreen) {
  const Table ray = ExactRayTable(SampleRay(0), 1);
  const std::vector<PrintLine> printed = PrintLines(ray);
  ASSERT_EQ(printed.size(), 2u + 2 * 2 + 1 + 2);
  EXPECT_EQ(RowText(ray, ray.rows[2], Medium::kPrint), " 1  -0.003142   0.123457   0.000000");
  EXPECT_EQ(printed[5].text, std::string(35, ' ') + "   0.000000   0.061728   0.000000");
  EXPECT_EQ(RowText(ray, ray.rows[3]),
            std::string(41, ' ') + "     0.000000     0.061728     0.000000");
}

// A band off the Fraunhofer lines heads its column by its wavelength.  The heading starts where
// its letter would, the longest (four digits and a decimal) still clear of the next, and the
// rows stand where they stand at F, d and C: a longer name moves no column.
TEST(ExactTables, BandsOffTheFraunhoferLinesHeadTheirColumnsByValue) {
  const Wavelengths visible = {450, 550, 650};
  const Wavelengths longest = {1000, 1064.3, 2499.9};
  const struct {
    const char* name;
    std::function<Table(const Wavelengths&)> build;
    std::vector<std::string> fraunhofer;  // the headings at F, d and C
    std::string visibleHeader;
  } cases[] = {
      {"lsa",
       [](const Wavelengths& w) { return LsaDataTable(SampleLsa(), w); },
       {"d-LSA", "C-LSA", "F-LSA"},
       "Rel Aperture    550-LSA      650-LSA      450-LSA"},
      {"tangential fan",
       [](const Wavelengths& w) { return RayFanTable(SampleFan(true), w); },
       {"d-Y", "C-Y", "F-Y"},
       "Rel Aperture     550-Y        650-Y        450-Y"},
      {"sagittal fan",
       [](const Wavelengths& w) { return RayFanTable(SampleFan(false), w); },
       {"d-X", "C-X", "F-X"},
       "Rel Aperture     550-X        650-X        450-X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table fraunhofer = c.build(kFraunhoferWavelengths);
    const std::string quantity = c.fraunhofer[0].substr(1);
    const std::string fraunhoferHeader = PrintLines(fraunhofer).at(0).text;
    EXPECT_EQ(PrintLines(c.build(visible)).at(0).text, c.visibleHeader);

    const Table table = c.build(longest);
    const std::string header = PrintLines(table).at(0).text;
    const std::string names[] = {"1064.3", "2499.9", "1000"};  // middle, long, short
    size_t end = 0;
    for (int k = 0; k < 3; ++k) {
      const std::string heading = names[k] + quantity;
      EXPECT_EQ(table.columns[k + 1].heading, heading);
      const size_t at = fraunhoferHeader.find(c.fraunhofer[k]);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(header.substr(at, heading.size()), heading);
      EXPECT_GT(at, end) << "runs into the heading before it";
      end = at + heading.size();
    }
    // Placed at column 20, the header stays on an 80-column screen.
    EXPECT_LE(19 + header.size(), 80u);
    ASSERT_EQ(table.rows.size(), fraunhofer.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r)
      EXPECT_EQ(RowText(table, table.rows[r]), RowText(fraunhofer, fraunhofer.rows[r]));
  }
}

// The settings lines of the exact printouts, as the program prints them.
TEST(SettingsWords, TheExactPrintoutsSettingsLines) {
  const struct {
    std::string words;
    std::string expected;
  } cases[] = {
      {WavelengthSetting(kFraunhoferWavelengths, WavelengthBand::kShort), "F 486.1 nm"},
      {WavelengthSetting(kFraunhoferWavelengths, WavelengthBand::kMiddle), "d 587.6 nm"},
      {WavelengthSetting(kFraunhoferWavelengths, WavelengthBand::kLong), "C 656.3 nm"},
      // Two decimals at least, up to six when the value has them.
      {SettingNumber(0.7), "0.70"},
      {SettingNumber(1), "1.00"},
      {SettingNumber(0.125), "0.125"},
      {SettingNumber(kLong), "0.123457"},
      {ExactRaySettings(kFraunhoferWavelengths, WavelengthBand::kLong), "C 656.3 nm"},
      {RelativeRaySettings(kFraunhoferWavelengths, WavelengthBand::kMiddle, 0.5, 1, kPi / 4),
       "d 587.6 nm, relative field 0.50, relative pupil height 1.00 at 45.00 deg"},
      {LsaSettings(LensSystem()), "F, d and C, axial object point"},
      {RayFanSettings(LensSystem(), 0.7), "F, d and C, relative field 0.70"},
      {FieldTableSettings(LensSystem()), "d 587.6 nm, relative field 0.0 to 1.0"},
      {SpotSettings(LensSystem(), WavelengthBand::kShort, 1, 1),
       "F 486.1 nm, relative field 1.00, 1 ring"},
      {SpotSettings(LensSystem(), WavelengthBand::kMiddle, 0, 4),
       "d 587.6 nm, relative field 0.00, 4 rings"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.words, c.expected);
}

// A lens that works at `wavelengths`.
LensSystem Working(const Wavelengths& wavelengths) {
  LensSystem lens;
  EXPECT_TRUE(SetWavelengths(lens, wavelengths));
  return lens;
}

// Off the Fraunhofer lines a band is its wavelength, to the decimal the lines are given to.
TEST(SettingsWords, WavelengthsOffTheLinesByValue) {
  const Wavelengths visible = {450, 550, 650};
  const Wavelengths shortAtF = {kShortWavelength, 550, 632.8};
  const struct {
    std::string words;
    std::string expected;
  } cases[] = {
      {WavelengthSetting(visible, WavelengthBand::kMiddle), "550.0 nm"},
      {ExactRaySettings(shortAtF, WavelengthBand::kLong), "632.8 nm"},
      {RelativeRaySettings(visible, WavelengthBand::kShort, 0.5, 1, 0),
       "450.0 nm, relative field 0.50, relative pupil height 1.00 at 0.00 deg"},
      {LsaSettings(Working(visible)), "450.0 nm, 550.0 nm and 650.0 nm, axial object point"},
      {RayFanSettings(Working(shortAtF), 0.7), "F, 550.0 nm and 632.8 nm, relative field 0.70"},
      {FieldTableSettings(Working(visible)), "550.0 nm, relative field 0.0 to 1.0"},
      {SpotSettings(Working(shortAtF), WavelengthBand::kShort, 1, 1),
       "F 486.1 nm, relative field 1.00, 1 ring"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.words, c.expected);
}

// An image plane moved from the paraxial image is named last in the settings of every exact
// analysis that traces to it.
TEST(SettingsWords, AFocusShiftIsNamedLast) {
  LensSystem beyond;
  beyond.focusShift = 0.023;
  LensSystem before;
  before.focusShift = -1.5;
  const struct {
    std::string words;
    std::string expected;
  } cases[] = {
      {LsaSettings(beyond), "F, d and C, axial object point, focus shift +0.023"},
      {RayFanSettings(before, 0.7), "F, d and C, relative field 0.70, focus shift -1.50"},
      {FieldTableSettings(beyond), "d 587.6 nm, relative field 0.0 to 1.0, focus shift +0.023"},
      {SpotSettings(before, WavelengthBand::kMiddle, 0, 4),
       "d 587.6 nm, relative field 0.00, 4 rings, focus shift -1.50"},
      {FocusSetting(0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.words, c.expected);
}

}  // namespace
}  // namespace lumivane

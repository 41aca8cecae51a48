#include <array>
#include <cmath>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "DETERMINE STOPS, PUPILS AND WINDOWS";
// The field stop's lines start here, one empty row (and one empty printed line) below the
// aperture stop's.
constexpr int kFieldStopRow = 11;

enum class Kind { kSurface, kSize, kPosition };

struct StopLine {
  int row;
  std::string_view label;
  Kind kind;
  double (*value)(const LensSystem&, const StopsAndPupils&);
};

constexpr std::array<StopLine, 12> kLines = {{
    {4, "Aperture Stop is at Surface #   ", Kind::kSurface,
     [](const LensSystem&, const StopsAndPupils& s) { return double(s.apertureStop); }},
    {5, "Aperture Stop Size      (RAS) = ", Kind::kSize,
     [](const LensSystem& l, const StopsAndPupils& s) { return l.clrad[s.apertureStop]; }},
    {6, "Entrance Pupil Location  (LE) = ", Kind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilPos; }},
    {7, "Entrance Pupil Size      (RE) = ", Kind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilRadius; }},
    {8, "Exit Pupil Location     (LE') = ", Kind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilPos; }},
    {9, "Exit Pupil Size         (RE') = ", Kind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilRadius; }},
    {kFieldStopRow, "Field Stop is at Surface #      ", Kind::kSurface,
     [](const LensSystem&, const StopsAndPupils& s) { return double(s.fieldStop); }},
    {12, "Field Stop Size         (RFS) = ", Kind::kSize,
     [](const LensSystem& l, const StopsAndPupils& s) { return l.clrad[s.fieldStop]; }},
    {13, "Entrance Window Location (LW) = ", Kind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowPos; }},
    {14, "Entrance Window Size     (RW) = ", Kind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowRadius; }},
    {15, "Exit Window Location    (LW') = ", Kind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowPos; }},
    {16, "Exit Window Size        (RW') = ", Kind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowRadius; }},
}};

// Sizes are numbers with their sign (an angle for a pupil or window at infinity); a position
// of 1.0E6 or more is at infinity.
TableRow Line(const LensSystem& lens, const StopsAndPupils& stops, const StopLine& line) {
  const double value = line.value(lens, stops);
  std::string cell;
  switch (line.kind) {
    case Kind::kSurface:
      cell = Integer(static_cast<long long>(value));
      break;
    case Kind::kSize:
      cell = LensValue(value);
      break;
    case Kind::kPosition:
      cell = DistanceField(value, !(std::fabs(value) < kInfinity));
      break;
  }
  return {{std::string(line.label), cell}};
}

}  // namespace

Table StopsPupilsWindowsTable(const LensSystem& lens, const StopsAndPupils& stops) {
  Table table;
  table.title = std::string(kTitle);
  table.columns = {"", "value"};
  for (const StopLine& line : kLines) {
    table.rows.push_back(Line(lens, stops, line));
    const std::string text = table.rows.back().Text();
    table.Place(kTableColumn, line.row, text);
    if (line.row == kFieldStopRow) table.PrintRaw();
    table.PrintWithMargin(text);
  }
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowStopsPupilsWindows(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  ShowTitle(ui, kTitle);
  const ImagedSystem imaged = ImageSystem(lens);
  WriteImage(lens, imaged.image);
  const StopsAndPupils& stops = imaged.stops;
  // A closed stop would show a perfect lens of zeros.
  if (RefuseSystem(ui, CheckAperture(lens, stops))) return;
  ShowAndOfferToPrint(ui, StopsPupilsWindowsTable(lens, stops),
                      "Send stop, pupil, and window data to printer?");
}

}  // namespace lumivane

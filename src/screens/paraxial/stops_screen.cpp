#include <array>
#include <cmath>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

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
    {11, "Field Stop is at Surface #      ", Kind::kSurface,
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
std::string Line(const LensSystem& lens, const StopsAndPupils& stops, const StopLine& line) {
  const double value = line.value(lens, stops);
  std::string text(line.label);
  switch (line.kind) {
    case Kind::kSurface:
      return text + Integer(static_cast<long long>(value));
    case Kind::kSize:
      return text + LensValue(value);
    case Kind::kPosition:
      return text + DistanceField(value, !(std::fabs(value) < kInfinity));
  }
  return text;
}

}  // namespace

void ShowStopsPupilsWindows(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  ShowTitle(ui, "DETERMINE STOPS, PUPILS AND WINDOWS");
  ParaxialWork work;
  const StopsAndPupils stops = ComputeStopsAndPupils(lens, work);  // locates the image first
  if (RefuseSystem(ui, stops.check)) return;
  for (const StopLine& line : kLines) {
    ui.console.MoveCursor(kTableColumn, line.row);
    ui.console.Write(Line(lens, stops, line));
  }
  if (!AskToPrint(ui, "Send stop, pupil, and window data to printer?")) return;
  Printout printout(ui);
  for (const StopLine& line : kLines) {
    if (line.row == 11) printout.RawLine("");  // between the aperture and the field lines
    printout.Line(Line(lens, stops, line));
  }
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace lumivane

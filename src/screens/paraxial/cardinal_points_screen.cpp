#include <array>
#include <cmath>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

struct CardinalLine {
  std::string_view label;
  double CardinalPoints::*value;
};

// Row 4 + 2k holds line k.
constexpr std::array<CardinalLine, 9> kLines = {{
    {"Overall Lens Power     (Phi) = ", &CardinalPoints::lensPower},
    {"Effective Focal Length  (F') = ", &CardinalPoints::rearFocalLength},
    {"Back Focal Length      (LF') = ", &CardinalPoints::backFocalDistance},
    {"Back Principal Plane   (LH') = ", &CardinalPoints::rearPrincipalPos},
    {"Back Nodal Plane       (LN') = ", &CardinalPoints::rearNodalPos},
    {"Effective Focal Length   (F) = ", &CardinalPoints::frontFocalLength},
    {"Front Focal Length      (LF) = ", &CardinalPoints::frontFocalDistance},
    {"Front Principal Plane   (LH) = ", &CardinalPoints::frontPrincipalPos},
    {"Front Nodal Plane       (LN) = ", &CardinalPoints::frontNodalPos},
}};

// The power is always a number; a length or position beyond 1.0E6 is at infinity.
std::string Line(const CardinalPoints& points, size_t k) {
  const double value = points.*kLines[k].value;
  const bool infinite = k > 0 && std::fabs(value) > kInfinity;
  return std::string(kLines[k].label) + DistanceField(value, infinite);
}

}  // namespace

void ShowCardinalPoints(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "CARDINAL POINT LOCATIONS");
  ParaxialWork work;
  const CardinalPoints points = ComputeCardinalPoints(session.lens, work);
  if (RefuseSystem(ui, points.check)) return;
  for (size_t k = 0; k < kLines.size(); ++k) {
    ui.console.MoveCursor(kTableColumn, 4 + 2 * static_cast<int>(k));
    ui.console.Write(Line(points, k));
  }
  if (points.afocal) Message(ui, "THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
  if (!AskToPrint(ui, "Send cardinal point data to printer?")) return;
  Printout printout(ui);
  for (size_t k = 0; k < kLines.size(); ++k) printout.Line(Line(points, k));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace lumivane

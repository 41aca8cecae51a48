#include <array>
#include <cmath>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "core/text/number_format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "CARDINAL POINT LOCATIONS";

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
TableRow Line(const CardinalPoints& points, size_t k) {
  const double value = points.*kLines[k].value;
  const bool infinite = k > 0 && std::fabs(value) > kInfinity;
  return {{std::string(kLines[k].label), DistanceField(value, infinite)}};
}

}  // namespace

TextTable CardinalPointsTable(const CardinalPoints& points) {
  TextTable table;
  table.title = std::string(kTitle);
  table.columns = {"", "value"};
  for (size_t k = 0; k < kLines.size(); ++k) {
    table.rows.push_back(Line(points, k));
    table.Place(kTableColumn, 4 + 2 * static_cast<int>(k), table.rows.back().Text());
    table.PrintWithMargin(table.rows.back().Text());
  }
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowCardinalPoints(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const CardinalPoints points = ComputeCardinalPoints(session.lens);
  if (RefuseSystem(ui, points.check)) return;
  const TextTable table = CardinalPointsTable(points);
  ShowTable(ui, table);
  if (points.afocal) Message(ui, "THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
  if (AskToPrint(ui, "Send cardinal point data to printer?")) PrintTable(ui, table);
}

}  // namespace lumivane

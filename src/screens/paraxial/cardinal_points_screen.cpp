#include <string_view>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "CARDINAL POINT LOCATIONS";

}  // namespace

void ShowCardinalPoints(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const CardinalPoints points = ComputeCardinalPoints(session.lens);
  if (RefuseSystem(ui, points.check)) return;
  const Table table = CardinalPointsTable(points);
  ShowTable(ui, table);
  if (points.afocal) Message(ui, "THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
  if (AskToPrint(ui, "Send cardinal point data to printer?")) PrintTable(ui, table);
}

}  // namespace lumivane

// The three tables that compute when chosen: longitudinal spherical aberration, astigmatism
// and distortion.  Each shows eleven rows at column 20 and offers a printed copy.

#include <string>

#include "core/exact/exact_analyses.h"
#include "screens/exact/exact_dialogue.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kTableColumn = 20;
constexpr int kHeaderRow = 4;
constexpr int kFirstRow = 5;  // row k + 5 holds row k of the table

// "    " + the relative value k/10 + "  ", the start of every table row.
std::string RowLabel(int k) { return "    " + Fixed(k / 10.0, 4, 1) + "  "; }

// Writes the header and the eleven rows, asks `question` and prints the same lines.
template <typename CellsOfRow>
void ShowTable(Ui& ui, std::string_view header, std::string_view printHeader,
               std::string_view question, CellsOfRow cellsOfRow) {
  ui.console.MoveCursor(kTableColumn, kHeaderRow);
  ui.console.Write(header);
  for (int k = 0; k <= 10; ++k) {
    ui.console.MoveCursor(kTableColumn, kFirstRow + k);
    ui.console.Write(RowLabel(k) + cellsOfRow(k));
  }
  if (!AskToPrint(ui, question)) return;
  Printout printout(ui);
  printout.Line(printHeader);
  for (int k = 0; k <= 10; ++k) printout.Line(RowLabel(k) + cellsOfRow(k));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace

void LsaScreen(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "LONGITUDINAL SPHERICAL ABERRATION");
  const LsaTable lsa = ComputeLsa(session.lens, session.exact.pupil, session.exact.ray);
  constexpr std::string_view header = "Rel Aperture    d-LSA        C-LSA        F-LSA";
  ShowTable(ui, header, header, "Send LSA data to printer?", [&](int k) {
    return DistanceField(lsa.lsaD[k]) + DistanceField(lsa.lsaC[k]) + DistanceField(lsa.lsaF[k]);
  });
}

void AstigmatismScreen(Session& session) {
  Ui& ui = session.ui;
  ui.console.ClearScreen();
  ui.console.MoveCursor(1, kMessageRow);
  ui.console.WriteLine("WORKING ... ");
  const AstigmatismTable table =
      ComputeAstigmatism(session.lens, session.exact.pupil, session.exact.ray);
  ShowTitle(ui, "ASTIGMATISM");
  ShowTable(ui, "Rel Field     tangential     sagittal", "Rel Field     tangential    sagittal",
            "Send Astigmatism data to printer?", [&](int k) {
              return DistanceField(table.tangentialFocus[k]) +
                     DistanceField(table.sagittalFocus[k]);
            });
}

void DistortionScreen(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "DISTORTION");
  const ZoneTable distortion =
      ComputeDistortion(session.lens, session.exact.pupil, session.exact.ray);
  constexpr std::string_view header = "Rel Field  distortion %";
  ShowTable(ui, header, header, "Send Distortion data to printer?",
            [&](int k) { return Fixed(distortion[k], 13, 6); });
}

}  // namespace lumivane

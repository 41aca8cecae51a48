#include <string>
#include <vector>

#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/seidel/seidel_screens.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kInvariantColumn = 20;
constexpr int kInvariantRow = 4;
constexpr int kValueWidth = 10;
constexpr int kValueDecimals = 6;
constexpr int kSurfaceWidth = 2;
// Up to this many surface rows the whole table fits above the question on row 23; a longer
// one is shown in pages of kSurfacesPerPage.
constexpr int kUnpagedSurfaces = 11;
constexpr int kSurfacesPerPage = 8;

constexpr std::string_view kInvariantText = "The Optical Invariant is = ";
constexpr std::string_view kHeader =
    "surf   S         C         A         P         D         AC        LC";
// In place of the image-space values when the marginal ray leaves parallel to the axis.
constexpr std::string_view kImageAtInfinityText = "  IMAGE AT INFINITY: NO IMAGE-SPACE VALUES";

std::string Value(double value) { return Fixed(value, kValueWidth, kValueDecimals); }

std::string InvariantLine(const SeidelCoefficients& seidel) {
  return std::string(kInvariantText) + Value(seidel.opticalInvariant);
}

// The seven values after a surface number, or after two blanks for the sums.
std::string RowLine(std::string lead, const SeidelRow& row) {
  for (double value : row) lead += Value(value);
  return lead;
}

std::string SurfaceLine(const SeidelCoefficients& seidel, int j) {
  return RowLine(Integer(j, kSurfaceWidth), seidel.surface[j]);
}

std::string SumsLine(const SeidelCoefficients& seidel) { return RowLine("  ", seidel.sums); }

std::string ImageSpaceLine(const SeidelCoefficients& seidel) {
  if (seidel.imageAtInfinity) return std::string(kImageAtInfinityText);
  return RowLine("  ", seidel.imageSpace);
}

constexpr std::string_view kTitle = "SEIDEL ABERRATION COEFFICIENTS";

// The title, the invariant and the column head; the surface rows follow on row 8.
void WritePageHead(Ui& ui, const SeidelCoefficients& seidel) {
  ShowTitle(ui, kTitle);
  Console& console = ui.console;
  console.MoveCursor(kInvariantColumn, kInvariantRow);
  console.WriteLine(InvariantLine(seidel));
  console.WriteLine("");
  console.WriteLine(kHeader);
  console.WriteLine("");
}

void ShowTable(Ui& ui, const SeidelCoefficients& seidel) {
  Console& console = ui.console;
  const int last = seidel.lastSurface;
  const bool paged = last > kUnpagedSurfaces;
  WritePageHead(ui, seidel);
  for (int j = 1; j <= last; ++j) {
    console.WriteLine(SurfaceLine(seidel, j));
    if (paged && PageFull(j - 1, last - 1, kSurfacesPerPage)) {
      WaitForKey(ui);
      WritePageHead(ui, seidel);
    }
  }
  console.WriteLine("");
  console.WriteLine(SumsLine(seidel));
  console.WriteLine("");
  console.WriteLine(ImageSpaceLine(seidel));
}

void PrintTable(Ui& ui, const SeidelCoefficients& seidel) {
  Printout printout(ui);
  printout.Line(InvariantLine(seidel));
  printout.RawLine("");
  printout.Line(kHeader);
  printout.RawLine("");
  for (int j = 1; j <= seidel.lastSurface; ++j) printout.Line(SurfaceLine(seidel, j));
  printout.RawLine("");
  printout.Line(SumsLine(seidel));
  printout.RawLine("");
  printout.Line(ImageSpaceLine(seidel));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace

void ShowSeidelCoefficients(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const StopsAndPupils rays = ComputeStopsAndPupils(session.lens);
  if (RefuseSystem(ui, rays.check)) return;
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(session.lens, rays);
  ShowTable(ui, seidel);
  if (AskToPrint(ui, "Send Seidel aberration coefficients to printer?")) PrintTable(ui, seidel);
}

}  // namespace lumivane

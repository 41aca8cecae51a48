// The shape of one surface beyond its sphere: its conic constant and the even aspheric terms
// a2 r^2 .. a16 r^16 of its sag, each typed, or all set back to a sphere.

#include <optional>
#include <string>

#include "core/lens/surface_shape.h"
#include "core/text/number_format.h"
#include "screens/lens/lens_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum ShapeItem { kConicItem = 1, kTermItem, kSphereItem, kQuitItem };

constexpr int kValueColumn = 54;
// The terms are listed under the menu, one a row.
constexpr int kTermsRow = MenuRow(kQuitItem) + 2;
constexpr int kTermsColumn = 20;

void WriteShape(Ui& ui, const LensSystem& lens, int s) {
  // A blank after the dots, the sign or not.
  WriteMenuValues(ui, kValueColumn, {{kConicItem, " " + Scientific(lens.conic[s], 13)}});
  for (int j = 0; j < kAsphericTerms; ++j) {
    const int power = 2 * j + 2;
    std::string line = "a" + std::to_string(power) + " (r^" + std::to_string(power) + ")";
    line.resize(12, ' ');
    line += Scientific(lens.aspheric[s][j], 17);
    ui.console.MoveCursor(kTermsColumn, kTermsRow + j);
    ui.console.Write(line);
  }
}

void EnterConic(Session& session, int s) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  Prompt(ui, "Enter Conic Constant (0 sphere, -1 paraboloid) ");
  if (const std::optional<double> value = EnterReal(ui)) {
    SetSurfaceShape(lens, s, *value, lens.aspheric[s]);
    session.unsavedChanges = true;
  }
}

// The power of r, then its coefficient; Esc at either leaves the terms as they were.
void EnterTerm(Session& session, int s) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  int power = 0;
  for (;;) {
    Prompt(ui, "Enter Power of r (2, 4, 6, ... 16) ");
    const std::optional<int> typed = EnterWholeNumber(ui);
    if (!typed) return;
    if (*typed >= 2 && *typed <= 2 * kAsphericTerms && *typed % 2 == 0) {
      power = *typed;
      break;
    }
    Message(ui, "THE POWER MUST BE EVEN, FROM 2 TO 16 ");
  }
  Prompt(ui, "Enter Coefficient of r^" + std::to_string(power) + " ");
  if (const std::optional<double> value = EnterReal(ui)) {
    AsphericTerms terms = lens.aspheric[s];
    terms[power / 2 - 1] = *value;
    SetSurfaceShape(lens, s, lens.conic[s], terms);
    session.unsavedChanges = true;
  }
}

}  // namespace

void EditSurfaceShape(Session& session, int s) {
  Ui& ui = session.ui;
  int16_t choice = kConicItem;
  for (;;) {
    ShowTitle(ui, "SURFACE " + std::to_string(s) + " SHAPE");
    WriteShape(ui, session.lens, s);
    RunMenu(ui, surfaceMenuFiniteColumn, surfaceShapeMenu, choice);
    switch (choice) {
      case kConicItem:
        EnterConic(session, s);
        break;
      case kTermItem:
        EnterTerm(session, s);
        break;
      case kSphereItem:
        if (IsAspheric(session.lens, s)) session.unsavedChanges = true;
        SetSurfaceShape(session.lens, s, 0, {});
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane

#include <optional>
#include <string>

#include "screens/files/file_screens.h"
#include "screens/lens/lens_screens.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kValueColumn = 54;  // right after the 34-character items at column 20

enum SurfaceItem { kCurvature = 1, kSeparation, kOpening, kIndex, kAbbe, kQuitEditor };

// Reads the surface count, refusing anything the arrays cannot hold; nothing on Esc.
std::optional<int> EnterSurfaceCount(Ui& ui) {
  for (;;) {
    const std::optional<int> count = EnterWholeNumber(ui);
    if (!count) return std::nullopt;
    if (*count >= 0 && *count <= kMaxLastSurface) return count;
    Message(ui,
            "THE NUMBER OF SURFACES MUST BE FROM 0 TO " + std::to_string(kMaxLastSurface) + " ");
  }
}

}  // namespace

void CreateSystem(Session& session) {
  ShowTitle(session.ui, "CREATE A NEW SYSTEM");
  OfferToSaveChanges(session);
  ShowTitle(session.ui, "CREATE A NEW SYSTEM");
  Prompt(session.ui, "Enter the number of surfaces in the optical system ");
  // Esc at the count keeps the old system: it is replaced only once the count is known.
  const std::optional<int> count = EnterSurfaceCount(session.ui);
  if (!count) return;
  session.unsavedChanges = true;
  session.lens.ResetToDefault();
  session.lens.lastSurface = static_cast<int16_t>(*count);
  for (int s = 0; s <= session.lens.lastSurface; ++s) EditSurface(session, s);
}

void EditSurface(Session& session, int s) {
  Console& console = session.ui.console;
  LensSystem& lens = session.lens;
  int16_t choice = kCurvature;
  do {
    ShowTitle(session.ui, "SURFACE " + std::to_string(s) + " DATA");
    // The test is on the signed value of this surface's own separation.
    const bool infinite = lens.separation[s] >= kInfinity;
    console.MoveCursor(kValueColumn, MenuRow(kCurvature));
    console.Write(LensValue(lens.curv[s]));
    console.MoveCursor(kValueColumn, MenuRow(kSeparation));
    console.Write(infinite ? kInfinityField : LensValue(lens.separation[s]));
    console.MoveCursor(kValueColumn, MenuRow(kOpening));
    console.Write(LensValue(lens.clrad[s]));
    console.MoveCursor(kValueColumn, MenuRow(kIndex));
    console.Write(LensValue(lens.nd[s]));
    console.MoveCursor(kValueColumn, MenuRow(kAbbe));
    console.Write(LensValue(lens.abbe[s]));
    RunMenu(session.ui, surfaceMenuFiniteColumn, infinite ? surfaceMenuInfinite : surfaceMenuFinite,
            choice);
    switch (choice) {
      case kCurvature:
        Prompt(session.ui, "Enter Curvature (or thin lens power) ");
        if (const auto value = EnterReal(session.ui)) lens.curv[s] = *value;
        break;
      case kSeparation:
        Prompt(session.ui, "Enter Separation ");
        if (const auto value = EnterReal(session.ui)) lens.separation[s] = *value;
        break;
      case kOpening:
        Prompt(session.ui, lens.separation[s] >= kInfinity ? "Enter Field Angle (radians) "
                                                           : "Enter Clear Radius ");
        if (const auto value = EnterReal(session.ui)) lens.clrad[s] = *value;
        break;
      case kIndex:
        Prompt(session.ui, "Enter Index at middle wavelength ");
        if (const auto value = EnterReal(session.ui)) lens.nd[s] = *value;
        break;
      case kAbbe:
        Prompt(session.ui, "Enter Abbe value ");
        if (const auto value = EnterReal(session.ui)) lens.abbe[s] = *value;
        break;
    }
  } while (choice != kQuitEditor);
  ComputeDispersion(lens, s);
}

}  // namespace lumivane

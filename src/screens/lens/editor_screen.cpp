#include <cmath>
#include <optional>
#include <string>

#include "core/exact/exact_analyses.h"
#include "core/text/number_format.h"
#include "screens/files/file_screens.h"
#include "screens/lens/glass_entry.h"
#include "screens/lens/lens_screens.h"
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

// For an object at infinity the field value is the paraxial field angle: the tangent of the
// angle of the chief ray, which the exact trace and the image size use as such.  Typed "in
// radians", it is told back as the real angle it stands for.
std::string FieldAngleNote(double paraxialAngle) {
  return "field angle " + Fixed(std::atan(paraxialAngle) * 180.0 / kPi, 1, 6) + " degrees";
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
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  int16_t choice = kCurvature;
  // What row 22 says under the redrawn menu, once: the real angle a typed field value means, or
  // the glass a typed name chose.
  std::string note;
  do {
    ShowTitle(ui, "SURFACE " + std::to_string(s) + " DATA");
    // The test is on the signed value of this surface's own separation.
    const bool infinite = lens.separation[s] >= kInfinity;
    WriteMenuValues(ui, kValueColumn,
                    {{kCurvature, LensValue(lens.curv[s])},
                     {kSeparation, DistanceField(lens.separation[s], infinite)},
                     {kOpening, LensValue(lens.clrad[s])},
                     {kIndex, LensValue(lens.nd[s])},
                     {kAbbe, LensValue(lens.abbe[s])}});
    if (!note.empty()) Message(ui, note);
    note.clear();
    RunMenu(ui, surfaceMenuFiniteColumn, infinite ? surfaceMenuInfinite : surfaceMenuFinite,
            choice);
    switch (choice) {
      case kCurvature:
        Prompt(ui, "Enter Curvature (or thin lens power) ");
        if (const auto value = EnterReal(ui)) lens.curv[s] = *value;
        break;
      case kSeparation:
        Prompt(ui, "Enter Separation ");
        if (const auto value = EnterReal(ui)) lens.separation[s] = *value;
        break;
      case kOpening:
        Prompt(ui, infinite ? "Enter Field Angle (radians) " : "Enter Clear Radius ");
        if (const auto value = EnterReal(ui)) {
          lens.clrad[s] = *value;
          if (infinite) note = FieldAngleNote(*value);
        }
        break;
      case kIndex:
        // A number is nd alone; a catalogue glass gives the gap its nd and Abbe value at once,
        // and the redrawn menu says which glass it was.
        if (const auto entry = EnterIndexOrGlass(ui, "Enter Index at middle wavelength ")) {
          SetGlass(lens, s, entry->nd, entry->abbe.value_or(lens.abbe[s]));
          note = entry->confirmation;
        }
        break;
      case kAbbe:
        Prompt(ui, "Enter Abbe value ");
        if (const auto value = EnterReal(ui)) SetGlass(lens, s, lens.nd[s], *value);
        break;
    }
  } while (choice != kQuitEditor);
}

}  // namespace lumivane

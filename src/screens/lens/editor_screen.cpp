#include <cmath>
#include <optional>
#include <string>

#include "core/exact/exact_analyses.h"
#include "core/prescription/glass_catalog.h"
#include "core/text/number_format.h"
#include "screens/files/file_screens.h"
#include "screens/lens/glass_entry.h"
#include "screens/lens/lens_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kValueColumn = 54;  // right after the 34-character items at column 20
constexpr int kValueWidth = 13;
// A catalogue glass is named after the index, one blank from it: the 13 columns left of the
// screen's 80 hold the longest name of the catalogue.
constexpr int kGlassNameColumn = kValueColumn + kValueWidth + 1;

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

// The index of gap s as the menu shows it, with the name of a catalogue glass after it where
// the name fits the row.
std::string IndexValue(const LensSystem& lens, int s) {
  std::string text = LensValue(lens.nd[s]);
  if (const std::optional<Glass> glass = GapGlass(lens, s)) {
    const std::string name = GlassKey(*glass);
    if (kGlassNameColumn + static_cast<int>(name.size()) - 1 <= kColumns) {
      text.resize(static_cast<size_t>(kGlassNameColumn - kValueColumn), ' ');
      text += name;
    }
  }
  return text;
}

// What row 22 says of a glass just named: its nd and V as the gap now has them, a catalogue
// glass's from its maker's formula, as the menu shows them above.
std::string GlassConfirmation(const LensSystem& lens, int s, Glass glass) {
  glass.nd = lens.nd[s];
  glass.vd = lens.abbe[s];
  return DescribeGlass(glass);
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
  for (;;) {
    ShowTitle(ui, "SURFACE " + std::to_string(s) + " DATA");
    // The test is on the signed value of this surface's own separation.
    const bool infinite = lens.separation[s] >= kInfinity;
    WriteMenuValues(ui, kValueColumn,
                    {{kCurvature, LensValue(lens.curv[s])},
                     {kSeparation, DistanceField(lens.separation[s], infinite)},
                     {kOpening, LensValue(lens.clrad[s])},
                     {kIndex, IndexValue(lens, s)},
                     {kAbbe, LensValue(lens.abbe[s])}});
    if (!note.empty()) Message(ui, note);
    note.clear();
    // F4 opens the surface's shape (a lens surface's: the object has none); row 25 says so.
    static constexpr uint8_t kShapeKey = kF1Code + 3;
    static constexpr uint8_t shapeKeys[] = {kShapeKey};
    const bool shaped = s >= 1 && s <= lens.lastSurface;
    if (shaped) {
      ui.console.MoveCursor(1, kHintRow);
      ui.console.Write(kShapeHint);
    }
    const uint8_t key =
        RunMenu(ui, surfaceMenuFiniteColumn, infinite ? surfaceMenuInfinite : surfaceMenuFinite,
                choice, shaped ? std::span<const uint8_t>(shapeKeys) : std::span<const uint8_t>());
    if (key == kShapeKey) {
      EditSurfaceShape(session, s);
      continue;
    }
    if (shaped) {
      ui.console.MoveCursor(1, kHintRow);
      ui.console.ClearLineEnd();
    }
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
        // A number is nd alone, for a model glass of the gap's Abbe value; a catalogue glass
        // brings its maker's dispersion, and the redrawn menu says which glass it was.
        if (const auto entry = EnterIndexOrGlass(ui, "Enter Index at middle wavelength ")) {
          if (entry->mirror) {
            // A reflection: the light runs back through the medium it came through.
            if (s >= 1) {
              SetMirror(lens, s);
              note = "SURFACE " + std::to_string(s) +
                     " IS A MIRROR: THE SEPARATIONS THE LIGHT THEN CROSSES ARE NEGATIVE";
            } else {
              note = "THE OBJECT SURFACE CANNOT BE A MIRROR";
            }
          } else if (entry->glass) {
            SetGlass(lens, s, *entry->glass);
            note = GlassConfirmation(lens, s, *entry->glass);
          } else {
            SetGlass(lens, s, entry->nd, lens.abbe[s]);
          }
        }
        break;
      case kAbbe:
        // A typed V makes a model glass of the gap's index, a catalogue glass's too.
        Prompt(ui, "Enter Abbe value ");
        if (const auto value = EnterReal(ui)) SetGlass(lens, s, lens.nd[s], *value);
        break;
      case kQuitEditor:
        return;
    }
  }
}

}  // namespace lumivane

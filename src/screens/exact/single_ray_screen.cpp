// The absolute and the relative exact ray trace: one ray, listed surface by surface.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "core/text/number_format.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

constexpr std::string_view kScreenHeader =
    "Surf     X            Y            Z     "
    "       L            M            N";
constexpr std::string_view kPrintHeader =
    "Surf     X          Y          Z   "
    "       L          M          N";
constexpr std::string_view kDirectionIndent = "                                         ";  // 41
constexpr std::string_view kPrintDirectionIndent = "                                   ";   // 35

// The row of surface i's point; its direction row follows.
int SurfaceRow(int i) { return 2 * (i % kSurfacesPerPage) + 6; }

// The cells of surface i's point and of its direction, in columns of `width`.
TableRow PointRow(const ExactRay& ray, int i, int width) {
  return {{Integer(i, 2), Fixed(ray.exactX[i], width, 6), Fixed(ray.exactY[i], width, 6),
           Fixed(ray.exactZ[i], width, 6)}};
}
TableRow DirectionRow(const ExactRay& ray, int i, int width) {
  return {{Fixed(ray.exactL[i], width, 6), Fixed(ray.exactM[i], width, 6),
           Fixed(ray.exactN[i], width, 6)}};
}

std::string FailureText(int16_t traceResult) {
  return std::string(traceResult > 0 ? "Ray missed surface "
                                     : "Total internal reflection at surface ") +
         Integer(std::abs(traceResult)) + ".  Ray trace terminated.";
}

// Opens a page of the listing with the header on row 4.  The pages after the first carry the
// longer title, written over the one the pager puts on every page.
void StartListingPage(TextTable& table, bool first) {
  table.NewPage();
  if (!first) table.Place(1, 1, "ARBITRARY EXACT RAY TRACE");
  table.Place(1, 4, std::string(kScreenHeader));
}

}  // namespace

TextTable ExactRayTable(const ExactRay& ray, int lastSurface) {
  const int last = std::clamp(lastSurface, 0, kMaxLastSurface);
  const int16_t result = ray.traceResult;
  const int failing = std::abs(result);
  TextTable table;
  table.title = "EXACT RAY TRACE";
  table.columns = {"Surf", "X", "Y", "Z", "L", "M", "N"};
  table.pauseText = std::string(kContinueTextBlank);

  // Surfaces 0..listed-1 are lens surfaces listed with their directions; the image point
  // follows them when the ray arrived.
  const int listed = result != 0 ? failing : last + 1;
  for (int i = 0; i < listed; ++i) {
    TableRow row = PointRow(ray, i, 13);
    for (std::string& cell : DirectionRow(ray, i, 13).cells) row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
  }
  if (result == 0) table.rows.push_back(PointRow(ray, last + 1, 13));
  if (result != 0) table.notes.push_back(FailureText(result));

  // The screen: eight surfaces a page.  The failure message goes on the line after the last
  // row written.
  StartListingPage(table, true);
  int nextRow = 5;
  for (int i = 0; i <= last + 1; ++i) {
    if (i > 0 && i % kSurfacesPerPage == 0) {
      StartListingPage(table, false);
      nextRow = 5;
    }
    if (i != 0 && i == failing) {
      table.Place(1, nextRow, FailureText(result));
      break;
    }
    table.Place(1, SurfaceRow(i), PointRow(ray, i, 13).Text());
    if (i <= last) {
      table.Place(1, SurfaceRow(i) + 1,
                  std::string(kDirectionIndent) + DirectionRow(ray, i, 13).Text());
      nextRow = SurfaceRow(i) + 2;
    }
  }

  // The printout, in narrower columns.
  table.PrintWithMargin(std::string(kPrintHeader));
  table.PrintRaw();
  for (int i = 0; i < listed; ++i) {
    table.PrintWithMargin(PointRow(ray, i, 11).Text());
    table.PrintWithMargin(std::string(kPrintDirectionIndent) + DirectionRow(ray, i, 11).Text());
  }
  table.PrintWithMargin(result != 0 ? FailureText(result) : PointRow(ray, last + 1, 11).Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

namespace {

// The listing of the last traced ray, with its printout.  The printout's settings line names
// the wavelength, and `more` (the relative field and pupil point of a relative trace; an
// absolute ray's start is the listing's first line).
void ShowExactRayResult(Session& session, const std::string& more = {}) {
  TextTable table = ExactRayTable(session.exact.ray, session.lens.lastSurface);
  table.settings = WavelengthSetting(BandOfLetter(session.exact.wavelengthLetter)) + more;
  ShowAndOfferToPrint(session.ui, table, "Send exact ray trace data to printer?");
}

const SurfaceArray& IndexSetOf(const Session& session) {
  return IndexArray(session.lens, BandOfLetter(session.exact.wavelengthLetter));
}

double DegreesToRadians(double degrees) { return kPi * degrees / 180.0; }

// Direction cosines are the components of a unit vector; a typed set that is not one describes
// no direction, and the trace would scale every step by its length.
constexpr double kCosineTolerance = 1e-6;
bool AreDirectionCosines(double L, double M, double N) {
  return std::fabs(L * L + M * M + N * N - 1.0) <= kCosineTolerance;
}

void TraceTypedRay(Session& session) {
  const ExactRay& start = session.exact.ray;
  if (!AreDirectionCosines(start.exactL[0], start.exactM[0], start.exactN[0])) {
    Message(session.ui, "L*L + M*M + N*N MUST BE 1 (WITHIN 0.000001): NO RAY TRACED");
    PauseForKey(session.ui);
    return;
  }
  TraceExactRay(session.lens, IndexSetOf(session), session.exact.ray);
  ShowExactRayResult(session);
}

// Object at infinity: the ray starts on the entrance pupil plane at the typed pupil point and
// field angle; the listing shows the field angle in the Y column of surface 0.
void TraceRayFromInfinity(Session& session) {
  ExactState& exact = session.exact;
  ExactRay& ray = exact.ray;
  const LensSystem lens = LensForTrace(session.lens, true, exact.imaged.pupil.entrancePupilPos);
  ray.exactZ[0] = 0;
  const double pupilHeight = exact.imaged.pupil.entrancePupilRadius * exact.relPupilHeight;
  ray.exactX[0] = pupilHeight * std::sin(exact.pupilAngle);
  ray.exactY[0] = pupilHeight * std::cos(exact.pupilAngle);
  ray.exactL[0] = 0;
  ray.exactM[0] = std::sin(exact.absFieldAngle);
  ray.exactN[0] = std::cos(exact.absFieldAngle);
  TraceExactRay(lens, IndexSetOf(session), ray);
  ray.exactX[0] = 0;
  ray.exactY[0] = exact.absFieldAngle;
  ray.exactZ[0] = 0;
  ShowExactRayResult(session);
}

// Both single-ray screens start at the middle wavelength with the ray through the top of the
// entrance pupil's rim.
void StartAtTheMiddleWavelength(ExactState& exact) {
  exact.wavelengthLabel = kMiddleLabel;
  exact.wavelengthLetter = 'm';
  exact.relPupilHeight = 1;
  exact.pupilAngle = 0;
}

// Items 1 and 2 of the pupil-point screens: the relative height in the entrance pupil, or its
// position angle, typed in degrees and kept in radians.
void EnterPupilPoint(Ui& ui, int item, ExactState& exact) {
  if (item == 1) {
    if (const auto value = EnterValue(ui, "Enter Relative Entrance Pupil Height "))
      exact.relPupilHeight = *value;
  } else if (const auto value = EnterValue(ui, "Enter Entrance Pupil Position Angle (degrees) ")) {
    exact.pupilAngle = DegreesToRadians(*value);
  }
}

}  // namespace

void AbsoluteRayScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  ExactRay& ray = exact.ray;
  StartAtTheMiddleWavelength(exact);
  ray.exactX[0] = ray.exactY[0] = ray.exactZ[0] = 0;
  ray.exactL[0] = ray.exactM[0] = ray.exactN[0] = 0;
  exact.absFieldAngle = 0;
  int16_t choice = 1;

  for (;;) {
    ShowTitle(ui, "ABSOLUTE EXACT RAY TRACE");
    if (!ObjectAtInfinityByMagnitude(session.lens)) {
      SurfaceArray* const start[6] = {&ray.exactX, &ray.exactY, &ray.exactZ,
                                      &ray.exactL, &ray.exactM, &ray.exactN};
      static constexpr std::string_view prompts[6] = {"Enter X Coordinate on Object Surface ",
                                                      "Enter Y Coordinate on Object Surface ",
                                                      "Enter Z Coordinate on Object Surface ",
                                                      "Enter L Direction Cosine ",
                                                      "Enter M Direction Cosine ",
                                                      "Enter N Direction Cosine "};
      WriteMenuValues(ui, kValueColumn,
                      {{1, ValueText(ray.exactX[0])},
                       {2, ValueText(ray.exactY[0])},
                       {3, ValueText(ray.exactZ[0])},
                       {4, ValueText(ray.exactL[0])},
                       {5, ValueText(ray.exactM[0])},
                       {6, ValueText(ray.exactN[0])},
                       {7, std::string(exact.wavelengthLabel)}});
      RunMenu(ui, absoluteRayFiniteMenuColumn, absoluteRayFiniteMenu, choice);
      if (choice <= 6) {
        if (const auto value = EnterValue(ui, prompts[choice - 1]))
          (*start[choice - 1])[0] = *value;
      } else if (choice == 7)
        ChooseWavelength(session);
      else if (choice == 8)
        TraceTypedRay(session);
      else
        return;
    } else {
      WriteMenuValues(ui, kValueColumn,
                      {{1, ValueText(exact.relPupilHeight)},
                       {2, ValueText(exact.pupilAngle)},
                       {3, ValueText(exact.absFieldAngle)},
                       {4, std::string(exact.wavelengthLabel)}});
      RunMenu(ui, absoluteRayInfiniteMenuColumn, absoluteRayInfiniteMenu, choice);
      switch (choice) {
        case 1:
        case 2:
          EnterPupilPoint(ui, choice, exact);
          break;
        case 3:
          if (const auto value = EnterValue(ui, "Enter Field Angle (degrees) "))
            exact.absFieldAngle = DegreesToRadians(*value);
          break;
        case 4:
          ChooseWavelength(session);
          break;
        case 5:
          TraceRayFromInfinity(session);
          break;
        default:
          return;
      }
    }
  }
}

void RelativeRayScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  StartAtTheMiddleWavelength(exact);
  exact.relObjectSize = 0;
  int16_t choice = 1;

  for (;;) {
    ShowTitle(ui, "RELATIVE EXACT RAY TRACE");
    WriteMenuValues(ui, kValueColumn,
                    {{1, ValueText(exact.relPupilHeight)},
                     {2, ValueText(exact.pupilAngle)},
                     {3, ValueText(exact.relObjectSize)},
                     {4, std::string(exact.wavelengthLabel)}});
    const bool atInfinity = ObjectAtInfinityByMagnitude(session.lens);
    if (atInfinity)
      RunMenu(ui, relativeRayInfiniteMenuColumn, relativeRayInfiniteMenu, choice);
    else
      RunMenu(ui, relativeRayFiniteMenuColumn, relativeRayFiniteMenu, choice);
    switch (choice) {
      case 1:
      case 2:
        EnterPupilPoint(ui, choice, exact);
        break;
      case 3:
        EnterRelativeObjectSize(session);
        break;
      case 4:
        ChooseWavelength(session);
        break;
      case 5: {
        ExactRay& ray = exact.ray;
        const LensSystem lens =
            LensForTrace(session.lens, atInfinity, exact.imaged.pupil.entrancePupilPos);
        const double f = exact.relObjectSize;
        const double pupilHeight = exact.imaged.pupil.entrancePupilRadius * exact.relPupilHeight;
        SetUpStartRay(lens, atInfinity, exact.imaged.pupil.entrancePupilPos, f,
                      pupilHeight * std::sin(exact.pupilAngle),
                      pupilHeight * std::cos(exact.pupilAngle), ray);
        TraceExactRay(lens, IndexSetOf(session), ray);
        if (atInfinity) {
          // The listing shows the object point, not the start on the pupil plane.
          ray.exactX[0] = 0;
          ray.exactY[0] = f * lens.clrad[0];
          ray.exactZ[0] = 0;
        }
        ShowExactRayResult(session, ", " + FieldSetting(f) + ", relative pupil height " +
                                        SettingNumber(exact.relPupilHeight) + " at " +
                                        SettingNumber(exact.pupilAngle * 180.0 / kPi) + " deg");
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane

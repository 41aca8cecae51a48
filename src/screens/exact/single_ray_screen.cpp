// The absolute and the relative exact ray trace: one ray, listed surface by surface.

#include <cmath>
#include <cstdlib>
#include <string>

#include "screens/exact/exact_dialogue.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kSurfacesPerPage = 8;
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

// Opens a page of the listing: the title, and the header on row 4.
void StartListingPage(Ui& ui, std::string_view title) {
  ShowTitle(ui, title);
  ui.console.MoveCursor(1, 4);
  ui.console.WriteLine(kScreenHeader);
}

std::string PointText(const ExactRay& ray, int i, int width) {
  return Integer(i, 2) + Fixed(ray.exactX[i], width, 6) + Fixed(ray.exactY[i], width, 6) +
         Fixed(ray.exactZ[i], width, 6);
}

std::string DirectionText(const ExactRay& ray, int i, int width) {
  return Fixed(ray.exactL[i], width, 6) + Fixed(ray.exactM[i], width, 6) +
         Fixed(ray.exactN[i], width, 6);
}

std::string FailureText(int16_t traceResult) {
  return std::string(traceResult > 0 ? "Ray missed surface "
                                     : "Total internal reflection at surface ") +
         Integer(std::abs(traceResult)) + ".  Ray trace terminated.";
}

// The listing of the last traced ray, with its printout.
void ShowExactRayResult(Session& session) {
  Ui& ui = session.ui;
  const ExactRay& ray = session.exact.ray;
  const int last = session.lens.lastSurface;
  const int16_t result = ray.traceResult;
  const int failing = std::abs(result);

  StartListingPage(ui, "EXACT RAY TRACE");
  // The failure message goes on the line after the last row written (a full 80-column
  // direction row leaves the cursor a row further down, so the row is kept here).
  int nextRow = 5;
  int listedSurfaces = 0;  // surfaces 0..listedSurfaces-1 (lens surfaces) are on the screen
  for (int i = 0; i <= last + 1; ++i) {
    if (i > 0 && i % kSurfacesPerPage == 0) {
      PauseForKey(ui);
      StartListingPage(ui, "ARBITRARY EXACT RAY TRACE");
      nextRow = 5;
    }
    if (i != 0 && i == failing) {
      ui.console.MoveCursor(1, nextRow);
      ui.console.Write(FailureText(result));
      break;
    }
    ui.console.MoveCursor(1, SurfaceRow(i));
    ui.console.Write(PointText(ray, i, 13));
    if (i <= last) {
      ui.console.MoveCursor(1, SurfaceRow(i) + 1);
      ui.console.Write(std::string(kDirectionIndent) + DirectionText(ray, i, 13));
      nextRow = SurfaceRow(i) + 2;
      listedSurfaces = i + 1;
    }
  }

  if (!AskToPrint(ui, "Send exact ray trace data to printer?")) return;
  Printout printout(ui);
  printout.Line(kPrintHeader);
  printout.RawLine("");
  for (int i = 0; i < listedSurfaces; ++i) {
    printout.Line(PointText(ray, i, 11));
    printout.Line(std::string(kPrintDirectionIndent) + DirectionText(ray, i, 11));
  }
  if (result != 0)
    printout.Line(FailureText(result));
  else
    printout.Line(PointText(ray, last + 1, 11));
  printout.RawLine("");
  printout.RawLine("");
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
  ray.exactZ[0] = 0;
  ObjectSurfaceMove move(session.lens, true, exact.pupil.entrancePupilPos);
  const double pupilHeight = exact.pupil.entrancePupilRadius * exact.relPupilHeight;
  ray.exactX[0] = pupilHeight * std::sin(exact.pupilAngle);
  ray.exactY[0] = pupilHeight * std::cos(exact.pupilAngle);
  ray.exactL[0] = 0;
  ray.exactM[0] = std::sin(exact.absFieldAngle);
  ray.exactN[0] = std::cos(exact.absFieldAngle);
  TraceExactRay(session.lens, IndexSetOf(session), ray);
  ray.exactX[0] = 0;
  ray.exactY[0] = exact.absFieldAngle;
  ray.exactZ[0] = 0;
  move.Restore();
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
      for (int item = 1; item <= 6; ++item) WriteValue(ui, MenuRow(item), (*start[item - 1])[0]);
      WriteValue(ui, MenuRow(7), exact.wavelengthLabel);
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
      WriteValue(ui, MenuRow(1), exact.relPupilHeight);
      WriteValue(ui, MenuRow(2), exact.pupilAngle);
      WriteValue(ui, MenuRow(3), exact.absFieldAngle);
      WriteValue(ui, MenuRow(4), exact.wavelengthLabel);
      RunMenu(ui, absoluteRayInfiniteMenuColumn, absoluteRayInfiniteMenu, choice);
      switch (choice) {
        case 1:
          if (const auto value = EnterValue(ui, "Enter Relative Entrance Pupil Height "))
            exact.relPupilHeight = *value;
          break;
        case 2:
          if (const auto value = EnterValue(ui, "Enter Entrance Pupil Position Angle (degrees) "))
            exact.pupilAngle = DegreesToRadians(*value);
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
    WriteValue(ui, MenuRow(1), exact.relPupilHeight);
    WriteValue(ui, MenuRow(2), exact.pupilAngle);
    WriteValue(ui, MenuRow(3), exact.relObjectSize);
    WriteValue(ui, MenuRow(4), exact.wavelengthLabel);
    const bool atInfinity = ObjectAtInfinityByMagnitude(session.lens);
    if (atInfinity)
      RunMenu(ui, relativeRayInfiniteMenuColumn, relativeRayInfiniteMenu, choice);
    else
      RunMenu(ui, relativeRayFiniteMenuColumn, relativeRayFiniteMenu, choice);
    switch (choice) {
      case 1:
        if (const auto value = EnterValue(ui, "Enter Relative Entrance Pupil Height "))
          exact.relPupilHeight = *value;
        break;
      case 2:
        if (const auto value = EnterValue(ui, "Enter Entrance Pupil Position Angle (degrees) "))
          exact.pupilAngle = DegreesToRadians(*value);
        break;
      case 3:
        EnterRelativeObjectSize(session);
        break;
      case 4:
        ChooseWavelength(session);
        break;
      case 5: {
        ExactRay& ray = exact.ray;
        LensSystem& lens = session.lens;
        const double f = exact.relObjectSize;
        const double pupilHeight = exact.pupil.entrancePupilRadius * exact.relPupilHeight;
        ObjectSurfaceMove move(lens, atInfinity, exact.pupil.entrancePupilPos);
        SetUpStartRay(lens, atInfinity, exact.pupil.entrancePupilPos, f,
                      pupilHeight * std::sin(exact.pupilAngle),
                      pupilHeight * std::cos(exact.pupilAngle), ray);
        TraceExactRay(lens, IndexSetOf(session), ray);
        if (atInfinity) {
          // The listing shows the object point, not the start on the pupil plane.
          ray.exactX[0] = 0;
          ray.exactY[0] = f * lens.clrad[0];
          ray.exactZ[0] = 0;
        }
        move.Restore();
        ShowExactRayResult(session);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane

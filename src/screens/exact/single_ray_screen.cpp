// The absolute and the relative exact ray trace: one ray, listed surface by surface.

#include <cmath>
#include <string>
#include <utility>

#include "core/analysis/exact_tables.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_trace.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

WavelengthBand BandOf(const Session& session) {
  return BandOfLetter(session.exact.wavelengthLetter);
}

// The listing of the last traced ray, with its printout.  The printout's settings line names
// the wavelength, and for a relative trace the relative field and pupil point (an absolute
// ray's start is the listing's first line).
void ShowExactRayResult(Session& session, std::string settings) {
  Table table = ExactRayTable(session.exact.ray, session.lens.lastSurface);
  table.settings = std::move(settings);
  ShowAndOfferToPrint(session.ui, table, "Send exact ray trace data to printer?");
}

const SurfaceArray& IndexSetOf(const Session& session) {
  return IndexArray(session.lens, BandOf(session));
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
  ShowExactRayResult(session, ExactRaySettings(session.lens.wavelengths, BandOf(session)));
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
  ShowExactRayResult(session, ExactRaySettings(session.lens.wavelengths, BandOf(session)));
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
        ShowExactRayResult(session, RelativeRaySettings(session.lens.wavelengths, BandOf(session),
                                                        f, exact.relPupilHeight, exact.pupilAngle));
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane

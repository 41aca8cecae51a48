#include <string_view>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "DETERMINE STOPS, PUPILS AND WINDOWS";

}  // namespace

void ShowStopsPupilsWindows(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  ShowTitle(ui, kTitle);
  const ImagedSystem imaged = ImageSystem(lens);
  WriteImage(lens, imaged.image);
  const StopsAndPupils& stops = imaged.stops;
  // A closed stop would show a perfect lens of zeros.
  if (RefuseSystem(ui, CheckAperture(lens, stops))) return;
  ShowAndOfferToPrint(ui, StopsPupilsWindowsTable(lens, stops),
                      "Send stop, pupil, and window data to printer?");
}

}  // namespace lumivane

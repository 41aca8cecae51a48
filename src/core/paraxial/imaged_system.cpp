#include "core/paraxial/imaged_system.h"

namespace lumivane {

ImagedSystem ImageSystem(const LensSystem& lens) {
  ImagedSystem imaged;
  ParaxialWork work;
  imaged.lens = lens;
  imaged.image = LocateImage(lens, work);
  WriteImage(imaged.lens, imaged.image);
  imaged.stops = ComputeStopsAndPupils(lens, work);
  if (imaged.stops.check.status == ParaxialStatus::kOk)
    imaged.pupil = {imaged.stops.entrancePupilPos, imaged.stops.entrancePupilRadius};
  return imaged;
}

}  // namespace lumivane

/*
 * Copies a lens, writes its located image into the copy, then finds stops and entrance pupil
 * there.
 */
#include "core/paraxial/imaged_system.h"

namespace lumivane {

ImagedSystem ImageSystem(const LensSystem& lens) {
  ParaxialWork work;
  ImagedSystem imaged{lens, LocateImage(lens, work), {}, {}};
  // Must come before the stop search, which reads separation[N] and clrad[N+1].
  WriteImage(imaged.lens, imaged.image);
  if (imaged.image.check.status == ParaxialStatus::kOk)
    imaged.stops = paraxial_detail::StopsOfImagedLens(imaged.lens, work);
  else
    imaged.stops.check = imaged.image.check;
  if (imaged.stops.check.status == ParaxialStatus::kOk)
    imaged.pupil = {imaged.stops.entrancePupilPos, imaged.stops.entrancePupilRadius};
  return imaged;
}

}  // namespace lumivane

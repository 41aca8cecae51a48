#include "app/convert.h"

#include <ostream>

#include "app/command_line.h"
#include "core/prescription/lens_disk.h"

namespace lumivane {

int ConvertLensFile(const std::string& in, const std::string& out, std::ostream& errors) {
  const LensFileLoad load = LoadLensFile(in);
  if (load.result != LoadResult::kLoaded) {
    Complain(errors, "", LoadRefusal(in, load));
    return 1;
  }
  for (const std::string& note : load.notes) Complain(errors, "", in + ": " + note);
  std::string error;
  if (!SaveLensFile(out, load.lens, FormatForFileName(out), error)) {
    Complain(errors, "", out + " not written: " + error);
    return 1;
  }
  if (!KeepsGlasses(load.lens, FormatForFileName(out))) {
    Complain(errors, "",
             out +
                 ": glass names and their dispersion are not kept in a system file, only nd "
                 "and V (name a .txt or .zmx file to keep them)");
  }
  if (!KeepsFocus(load.lens, FormatForFileName(out))) {
    Complain(errors, "",
             out +
                 ": the focus shift is not kept in this format, which reads back at the "
                 "paraxial image (name a .txt file to keep it)");
  }
  if (!KeepsWavelengths(load.lens, FormatForFileName(out))) {
    Complain(errors, "",
             out +
                 ": the wavelengths and their weights are not kept in a system file, which "
                 "reads back at F, d and C weighted equally (name a .txt or .zmx file to keep "
                 "them)");
  }
  return 0;
}

}  // namespace lumivane

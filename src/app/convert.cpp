#include "app/convert.h"

#include <ostream>

#include "core/files/lens_files.h"

namespace lumivane {

int ConvertLensFile(const std::string& in, const std::string& out, std::ostream& errors) {
  const LensFileLoad load = LoadLensFile(in);
  if (load.result != LoadResult::kLoaded) {
    errors << "lumivane: " << LoadRefusal(in, load) << "\n";
    return 1;
  }
  for (const std::string& note : load.notes) errors << "lumivane: " << in << ": " << note << "\n";
  std::string error;
  if (!SaveLensFile(out, load.lens, FormatForFileName(out), error)) {
    errors << "lumivane: " << out << " not written: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace lumivane

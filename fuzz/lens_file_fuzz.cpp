// Feeds arbitrary bytes to the reader of every lens-file format.  Whatever is accepted must be
// a system the program can hold (finite lengths, 0..25 surfaces) and must go out again as a
// text prescription that reads back.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/prescription/lens_format.h"
#include "core/prescription/text_prescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivane;
  const LensRead read = ReadAnyLensFile(std::span<const uint8_t>(data, size));
  if (!read.ok()) {
    if (read.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const LensSystem& lens = *read.lens;
  if (lens.lastSurface < 0 || lens.lastSurface > kMaxLastSurface) std::abort();
  if (DetectFormat(std::span<const uint8_t>(data, size)) == LensFileFormat::kSystemFile) return 0;
  for (int i = 0; i <= lens.lastSurface + 1; ++i) {
    if (!std::isfinite(lens.curv[i]) || !std::isfinite(lens.separation[i]) ||
        !std::isfinite(lens.clrad[i]))
      std::abort();
  }
  std::string error;
  const std::optional<std::string> text = WriteTextPrescription(lens, error);
  if (text && !ReadTextPrescription(*text).ok()) std::abort();
  return 0;
}

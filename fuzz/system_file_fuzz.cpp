// Feeds arbitrary bytes to the system file loader.  A refused file must leave the lens system
// untouched; an accepted one must save again and load back to the very same system.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "core/files/real6.h"
#include "core/files/system_file.h"

namespace {

using lumivane::LensSystem;

// Bit for bit: derived indices may be NaN for extreme glasses, and NaN != NaN.
bool SameBits(const LensSystem& a, const LensSystem& b) {
  if (a.lastSurface != b.lastSurface) return false;
  for (auto array :
       {&LensSystem::curv, &LensSystem::separation, &LensSystem::clrad, &LensSystem::nd,
        &LensSystem::abbe, &LensSystem::dispersion, &LensSystem::nShort, &LensSystem::nLong}) {
    if (std::memcmp((a.*array).data(), (b.*array).data(), sizeof(a.*array)) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivane;
  const std::span<const uint8_t> bytes(data, size);

  // Every six bytes decode to a value that encodes back to a value equal to it.
  if (size >= kRecordBytes) {
    Real6Bytes record;
    std::memcpy(record.data(), data, kRecordBytes);
    const double value = DecodeReal6(record);
    const auto again = EncodeReal6(value);
    if (!again || DecodeReal6(*again) != value) std::abort();
  }

  LensSystem lens;
  lens.curv[26] = 3.0;
  const LensSystem before = lens;
  std::string error;
  if (!DecodeSystem(bytes, lens, error)) {
    if (!SameBits(lens, before) || error.empty()) std::abort();
    return 0;
  }
  const auto saved = EncodeSystem(lens, error);
  if (!saved) std::abort();
  LensSystem reloaded;
  if (!DecodeSystem(*saved, reloaded, error) || !SameBits(reloaded, lens)) std::abort();
  return 0;
}

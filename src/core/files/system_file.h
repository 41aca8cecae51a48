#pragma once
// The system file: one lens system as a plain run of six-byte reals, without header or trailer:
// the count N (lastSurface), then for every surface i = 0..N+1 its curv, clrad, separation, nd
// and abbe.  The derived indices are not stored; loading computes them again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

inline constexpr size_t kRecordBytes = 6;
inline constexpr int kValuesPerSurface = 5;

// The size in bytes of the system file of a system whose last surface is `lastSurface`.
constexpr size_t SystemFileSize(int lastSurface) {
  return kRecordBytes * (1 + kValuesPerSurface * static_cast<size_t>(lastSurface + 2));
}
inline constexpr size_t kLargestSystemFile = SystemFileSize(kMaxLastSurface);

// The bytes of `lens`' system file.  Empty when a value cannot be held by a six-byte real (too
// large or not finite) or the count is outside 0..25; `error` then says which value.
std::optional<std::vector<uint8_t>> EncodeSystem(const LensSystem& lens, std::string& error);

// Reads a whole system file and checks it before anything is taken over: the count, rounded
// to the nearest whole number, must lie in 0..25 and the size must be that of its count.  On
// success `lens` holds the system, entries N+2..26 the default entry, and the derived indices
// of surfaces 0..N+1 are computed.  On failure `lens` is untouched and `error` says why.
bool DecodeSystem(std::span<const uint8_t> bytes, LensSystem& lens, std::string& error);
// The same for the first bytes of a file of `fileSize` bytes: a file longer than the largest
// system file is refused with its real size, from no more than those first bytes.
bool DecodeSystem(std::span<const uint8_t> bytes, uint64_t fileSize, LensSystem& lens,
                  std::string& error);

// Writes `lens` to the file `path` through ReplaceFile (platform/files.h), so a failure (nothing
// held by a six-byte real, a missing directory, no permission, a full disk) leaves an existing
// file as it was; `error` then gives the reason.
bool SaveSystemFile(const std::string& path, const LensSystem& lens, std::string& error);

enum class LoadResult { kLoaded, kMissing, kRefused };

// Reads and checks the file `path` and, only if all of it is sound, replaces `lens` with it.
// kMissing when there is no such file (or a part of the path is missing); kRefused, with the
// reason in `error`, when it is a directory, cannot be read or is not a system file.
LoadResult LoadSystemFile(const std::string& path, LensSystem& lens, std::string& error);

}  // namespace lumivane

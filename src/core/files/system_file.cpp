/*
 * Turns a lens system into the bytes of a system file and back, and moves those bytes to and from
 * disk. Saving encodes the whole system in memory first and only then replaces the file; loading
 * reads a bounded number of bytes, checks count and size, and fills a separate system before the
 * caller's is replaced. Both directions walk the same table of stored values, which keeps their
 * record order alike. Failures are reported through the error string.
 */
#include "core/files/system_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/real6.h"
#include "platform/files.h"

namespace lumivane {

namespace {

// The five stored values of a surface, in record order, with the words a message uses.
struct StoredValue {
  SurfaceArray LensSystem::*array;
  const char* name;
};
// The order here is the file format: changing it would make existing files load with their values
// swapped. Conic constants and aspheric terms are not in the table, so they are not written, and a
// loaded system has the defaults for them.
constexpr StoredValue kStoredValues[kValuesPerSurface] = {
    {&LensSystem::curv, "curvature"},        {&LensSystem::clrad, "clear radius"},
    {&LensSystem::separation, "separation"}, {&LensSystem::nd, "index"},
    {&LensSystem::abbe, "Abbe value"},
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeSystem(const LensSystem& lens, std::string& error) {
  const int n = lens.lastSurface;
  if (n < 0 || n > kMaxLastSurface) {
    error = "the surface count " + std::to_string(n) + " is outside 0..25";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(SystemFileSize(n));
  auto append = [&bytes](const Real6Bytes& record) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  };
  // The range check above makes the dereference valid: a count in 0..25 is finite, and six bytes
  // hold it exactly.
  append(*EncodeReal6(n));
  // Entry 0 is the object and entry n + 1 the image, so n surfaces need n + 2 entries.
  for (int i = 0; i <= n + 1; ++i) {
    for (const StoredValue& stored : kStoredValues) {
      const double value = (lens.*stored.array)[i];
      // The value is rounded to a 39-bit fraction, so a double with more bits comes back slightly
      // changed after a save and load.
      const std::optional<Real6Bytes> record = EncodeReal6(value);
      if (!record) {
        error =
            std::string("the ") + stored.name + " of surface " + std::to_string(i) +
            (std::isfinite(value) ? " is too large for a system file" : " is not a finite number");
        return std::nullopt;
      }
      append(*record);
    }
  }
  return bytes;
}

bool DecodeSystem(std::span<const uint8_t> bytes, LensSystem& lens, std::string& error) {
  return DecodeSystem(bytes, bytes.size(), lens, error);
}

bool DecodeSystem(std::span<const uint8_t> bytes, uint64_t fileSize, LensSystem& lens,
                  std::string& error) {
  // Copies record r without a bounds check: the size tests below must pass before any record they
  // cover is read.
  auto record = [&bytes](size_t r) {
    Real6Bytes value;
    std::memcpy(value.data(), bytes.data() + kRecordBytes * r, kRecordBytes);
    return DecodeReal6(value);
  };
  if (bytes.size() < kRecordBytes || fileSize < kRecordBytes) {
    error = fileSize == 0 ? "IS EMPTY"
                          : "IS NOT A SYSTEM FILE (ONLY " + std::to_string(fileSize) + " BYTES)";
    return false;
  }
  // The count is held as a real: round it, halves away from zero.
  const double count = std::round(record(0));
  // The test is on the rounded count, so 25.4 passes as 25 while 25.5 becomes 26 and is refused;
  // the message shows the unrounded value.
  if (!(count >= 0 && count <= kMaxLastSurface)) {
    error = "IS NOT A SYSTEM FILE (ITS COUNT " + Number(record(0)) + " IS OUTSIDE 0..25)";
    return false;
  }
  const int n = static_cast<int>(count);
  // Both sizes must match: `fileSize` is that of the file on disk, `bytes` may be only its
  // beginning. A count of 3 needs 6 * (1 + 5 * 5) = 156 bytes.
  if (fileSize != SystemFileSize(n) || bytes.size() != SystemFileSize(n)) {
    error = "IS NOT A SYSTEM FILE (" + std::to_string(fileSize) + " BYTES, A COUNT OF " +
            std::to_string(n) + " NEEDS " + std::to_string(SystemFileSize(n)) + ")";
    return false;
  }
  LensSystem loaded;  // every entry the default entry
  loaded.lastSurface = static_cast<int16_t>(n);
  size_t r = 1;
  for (int i = 0; i <= n + 1; ++i) {
    for (const StoredValue& stored : kStoredValues) (loaded.*stored.array)[i] = record(r++);
  }
  // The nd and abbe just read are passed through SetGlass because the derived indices are not in
  // the file and would otherwise keep their defaults.
  for (int i = 0; i <= n + 1; ++i) SetGlass(loaded, i, loaded.nd[i], loaded.abbe[i]);
  lens = loaded;
  return true;
}

bool SaveSystemFile(const std::string& path, const LensSystem& lens, std::string& error) {
  const std::optional<std::vector<uint8_t>> bytes = EncodeSystem(lens, error);
  // When encoding fails the short circuit skips ReplaceFile, so the file is not touched and
  // `error` keeps the encoder's reason.
  return bytes && ReplaceFile(path, *bytes, error);
}

LoadResult LoadSystemFile(const std::string& path, LensSystem& lens, std::string& error) {
  // One byte more than the largest system file is enough to tell that a file is too long.
  const FileRead read = ReadFile(path, kLargestSystemFile + 1);
  switch (read.status) {
    case FileRead::Status::kRead:
      break;
    case FileRead::Status::kMissing:
      // `error` is not set for a missing file: the result alone tells the caller.
      return LoadResult::kMissing;
    case FileRead::Status::kDirectory:
      error = "IS A DIRECTORY";
      return LoadResult::kRefused;
    case FileRead::Status::kNotAFile:
      error = "IS NOT A FILE";
      return LoadResult::kRefused;
    case FileRead::Status::kFailed:
      error = "CANNOT BE READ (" + read.reason + ")";
      return LoadResult::kRefused;
  }
  return DecodeSystem(read.bytes, read.size, lens, error) ? LoadResult::kLoaded
                                                          : LoadResult::kRefused;
}

}  // namespace lumivane

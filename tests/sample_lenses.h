#pragma once
// The sample systems of examples/, for tests that check the program on them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/system_file.h"

namespace lumivane::testing_samples {

// The source tree (CTest passes it; a test started by hand from the tree finds it as ".").
inline std::filesystem::path SourceDirectory() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return source && *source ? source : ".";
}

inline std::filesystem::path SampleDirectory() { return SourceDirectory() / "examples"; }

// The sample system file `name` (cooke-triplet.lens, ...); a file that does not load fails the
// test that asked for it.
inline LensSystem LoadSample(const std::string& name) {
  LensSystem lens;
  std::string error;
  EXPECT_EQ(LoadSystemFile((SampleDirectory() / name).string(), lens, error), LoadResult::kLoaded)
      << name << ": " << error;
  return lens;
}

}  // namespace lumivane::testing_samples

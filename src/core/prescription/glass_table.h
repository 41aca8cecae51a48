#pragma once
// The glass catalogue as compiled into the program: one entry per line of data/glasses.csv, in
// the order of the file.  The table itself is generated at build time (cmake/embed_glasses.cmake).

#include <cstddef>

namespace lumivane {

struct CatalogueEntry {
  const char* name;
  const char* maker;
  double nd;  // index at 587.5618 nm
  double vd;  // Abbe value
};

extern const CatalogueEntry kGlassTable[];
extern const size_t kGlassTableSize;

}  // namespace lumivane

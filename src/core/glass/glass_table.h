#pragma once
// The glass catalogue as compiled into the program: one entry per line of data/glasses.csv, in
// the order of the file, and the makers' dispersion formula of each, entry for entry, from
// data/glass-formulas.csv.  The tables themselves are generated at build time
// (cmake/embed_glasses.cmake, cmake/embed_glass_formulas.cmake).

#include <cstddef>
#include <cstdint>

namespace lumivane {

struct CatalogueEntry {
  const char* name;
  const char* maker;
  double nd;  // index at 587.5618 nm
  double vd;  // Abbe value
};

extern const CatalogueEntry kGlassTable[];
extern const size_t kGlassTableSize;

// The makers' dispersion formulas, the wavelength L in micrometres:
//   Sellmeier:  n^2 = 1 + c1 L^2/(L^2-c4) + c2 L^2/(L^2-c5) + c3 L^2/(L^2-c6)
//   Laurent6:   n^2 = c1 + c2 L^2 + c3 L^-2 + c4 L^-4 + c5 L^-6 + c6 L^-8
//   Laurent9:   n^2 = c1 + c2 L^2 + c3 L^4 + c4 L^-2 + c5 L^-4 + c6 L^-6 + c7 L^-8 + c8 L^-10
//               + c9 L^-12
enum class DispersionFormula : uint8_t { kSellmeier, kLaurent6, kLaurent9 };

struct FormulaEntry {
  DispersionFormula formula;
  double c[9];      // c1..c9 in the makers' order; those a formula has not are 0
  double check[3];  // the maker's nF, nD, nC, to check an evaluation against
};

// Entry k is the formula of kGlassTable[k].
extern const FormulaEntry kFormulaTable[];
extern const size_t kFormulaTableSize;

}  // namespace lumivane

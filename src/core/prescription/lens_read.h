#pragma once
// What reading a lens file gives: a whole new lens system, or the reason there is none.  The
// readers never change a lens of the caller's; the caller takes the new one over only when
// reading succeeded.

#include <optional>
#include <string>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

struct LensRead {
  std::optional<LensSystem> lens;  // the system read, with its derived indices computed
  std::string error;               // when `lens` is empty: the first fault, e.g. "line 7: ..."
  std::vector<std::string> notes;  // what was adjusted to fit the program's model, one a line
  bool ok() const { return lens.has_value(); }
};

inline LensRead ReadFailure(std::string error) {
  LensRead result;
  result.error = std::move(error);
  return result;
}

}  // namespace lumivane

#pragma once
// `lumivane convert IN OUT`: a lens file of any of the three formats into the format OUT's name
// asks for.

#include <iosfwd>
#include <string>

namespace lumivane {

// Reads `in` (a system file, a text prescription or a .zmx file, told by its content) and
// writes it to `out`: a name ending in .txt as a text prescription, in .zmx as a .zmx file,
// any other as a system file, replacing `out` whole or not at all.  What the reader adjusted
// (a .zmx file's openings) goes to `errors` as notes, and so does a system file's loss of the
// catalogue glasses' names and dispersion.  Returns the exit status: 0 when written,
// 1 when `in` cannot be loaded or `out` cannot be written (the reason on `errors`).
int ConvertLensFile(const std::string& in, const std::string& out, std::ostream& errors);

}  // namespace lumivane

#pragma once
// `lumivane verify`: the shipped sample systems against the figures published for them.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The largest table of published figures read: a few hundred figures take some kilobytes, and
// the bound keeps a device or a wrongly named file from filling the memory.
inline constexpr size_t kLargestPublishedTable = size_t{1} << 20;

// One published figure of a sample system, as examples/published.tsv lists it.
struct PublishedFigure {
  std::string sample;    // the system file, beside the table
  std::string quantity;  // efl, bfd, enp_pos, ... (see the table's head)
  double published = 0;
  std::string publishedText;  // the figure as the source prints it
  double tolerance = 0;
  std::string source;
};

// Reads the tab-separated table; '#' lines are comments.  Only a regular file of at most
// kLargestPublishedTable bytes is read (a directory, device or pipe is refused without waiting
// on it); a line that cannot be read is an error naming its line number.
bool ReadPublishedFigures(const std::string& path, std::vector<PublishedFigure>& figures,
                          std::string& error);

// The program's value of a quantity and the same value in the convention of the published
// figures, which may differ in sign and factor from the program's own (its Seidel sums have the
// opposite of the classical sign).
struct ComputedFigure {
  double value = 0;             // as the program's screens show it
  double compared = 0;          // in the published figure's convention
  std::string_view convention;  // how `compared` follows from `value`: "same", "-S", "-H^2*P"
};

// The figure of `quantity` for the system in `file`; false with a reason when the file cannot
// be loaded or the quantity is unknown or cannot be computed.
bool ComputeFigure(const std::string& file, const std::string& quantity, ComputedFigure& figure,
                   std::string& error);

// Checks every figure of `directory`/published.tsv and writes one line each (sample, quantity,
// the program's value, the convention of the published figure, the program's value in it, the
// published figure, the difference, pass or FAIL), the sources, the conventions and a closing
// count.  True when every figure passes.
bool VerifySamples(const std::string& directory, std::ostream& out, std::ostream& errors);

}  // namespace lumivane

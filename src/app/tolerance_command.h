#pragma once
// `lumivane tolerance`: the sensitivity of a lens to its manufacturing tolerances and Monte
// Carlo trials of made lenses, on this machine or spread over many as shards.

#include <iosfwd>
#include <string>
#include <vector>

namespace lumivane {

// The arguments after "tolerance": LENS TOLS [--trials N] [--seed S] [--threads T]
// [--shard I/K -o OUT], or --merge FILES...  Returns the exit status: 0 done, 1 a file that
// cannot be read or written or shards that do not make one run, 2 a usage error.
int RunToleranceCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

// The text `lumivane tolerance --help` prints.
std::string ToleranceUsage();

}  // namespace lumivane

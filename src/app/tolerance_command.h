#pragma once
// `lumivane tolerance`: the sensitivity of a lens to its manufacturing tolerances and Monte
// Carlo trials of made lenses, on this machine or spread over many as shards.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/report.h"
#include "core/tolerance/tolerances.h"

namespace lumivane {

// Reads the tolerance file `path` (its bytes into `text`, for the identity of a run); false
// with the reason, the path first, in `error`.
bool LoadToleranceFile(const std::string& path, ToleranceSettings& settings, std::string& text,
                       std::string& error);

// The report's `tolerance` section: the parts of the tolerance file `path` for `lens` (the
// sensitivity, the trials of the file's count and seed, the yield picture when `settings` asks
// for pictures) after the others; false with the reason in `error`.
bool AddToleranceSection(const std::string& path, const LensSystem& lens,
                         const AnalysisSettings& settings, Report& report, std::string& error);

// The arguments after "tolerance": LENS TOLS [--trials N] [--seed S] [--threads T]
// [--shard I/K -o OUT], or --merge FILES...  Returns the exit status: 0 done, 1 a file that
// cannot be read or written or shards that do not make one run, 2 a usage error.
int RunToleranceCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

// The text `lumivane tolerance --help` prints.
std::string ToleranceUsage();

}  // namespace lumivane

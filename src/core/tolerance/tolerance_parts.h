#pragma once
// A whole tolerance analysis as the parts of a report: the sensitivity table, the Monte Carlo
// statistics and the yield picture, the same for the `tolerance` command, the report's
// `tolerance` section and the screen.

#include <cstdint>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/tolerance/tolerance_run.h"

namespace lumivane {

struct ToleranceResult {
  Sensitivity sensitivity;
  uint64_t seed = 0;
  std::vector<double> values;  // the trials in order
  MonteCarloStatistics statistics;
};

// The parts of a result; the pictures only with `pictures` (their captions name `context`).
std::vector<AnalysisPart> ToleranceParts(const ToleranceProblem& problem,
                                         const ToleranceResult& result, bool pictures,
                                         const std::string& context);

// The Monte Carlo parts alone (statistics and yield), from the trials' values: what the merge
// of shards gives.
std::vector<AnalysisPart> MonteCarloParts(const Criterion& criterion, const std::string& settings,
                                          double nominal, uint64_t seed, double limit,
                                          const std::vector<double>& values, bool pictures,
                                          const std::string& context);

}  // namespace lumivane

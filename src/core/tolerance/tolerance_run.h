#pragma once
// What the tolerances do to the made lens: the criterion of one made lens with its image plane
// refocused (the compensator), the sensitivity of the criterion to each tolerance at its two
// limits, and Monte Carlo trials of made lenses with their statistics and yield.

#include <cstdint>
#include <string>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/tolerance/tolerances.h"
#include "core/wave/optical_path.h"

namespace lumivane {

// A design and what it is made and judged with.
struct ToleranceProblem {
  LensSystem lens;
  ToleranceSettings settings;
  LengthUnit unit = LengthUnit::kMillimetre;
  // The parameters toleranced (TolerancesOf) and the design's criterion, and where its image
  // plane lies from the last surface: a made lens that is not refocused is judged there.
  std::vector<Tolerance> tolerances;
  double nominal = 0;
  double imagePlane = 0;
};

// Sets up the problem: its tolerances, the design's image plane and criterion (NaN when the
// design itself gives none: the tolerances then have nothing to be measured against).
ToleranceProblem MakeToleranceProblem(const LensSystem& lens, const ToleranceSettings& settings,
                                      LengthUnit unit);

// Why the design's criterion could not be found, for a message (empty when it was).
std::string ProblemFailure(const ToleranceProblem& problem);

// The criterion of a made lens (NaN when it cannot be found: no image, a field's rays lost),
// refocused when the criterion asks for it, else at the design's image plane.
double CriterionOf(const ToleranceProblem& problem, const LensSystem& made);

struct SensitivityRow {
  Tolerance tolerance;
  // The criterion with the parameter at -limit and at +limit, and their changes from the
  // design.
  double minus = 0, plus = 0;
  double changeMinus = 0, changePlus = 0;
  // The larger magnitude of the two changes, by which the rows are sorted (NaN when one of
  // the made lenses failed: such a row comes first).
  double effect = 0;
};

struct Sensitivity {
  double nominal = 0;
  std::vector<SensitivityRow> rows;  // the largest effect first
  // The root-sum-square of the effects: the estimate of the total change of the criterion
  // when every parameter is off by its limit independently.
  double rssTotal = 0;
};

// Each tolerance at its two limits, the cases spread over `threads` threads (0: all).
Sensitivity ComputeSensitivity(const ToleranceProblem& problem, int threads = 0);

// The criterion of Monte Carlo trial `trial`: every parameter drawn for (seed, trial).
double TrialValue(const ToleranceProblem& problem, uint64_t seed, uint64_t trial);

// Trials first..first+count-1, in order, spread over `threads` threads (0: all).  Each value
// depends only on the seed and its trial's index.
std::vector<double> RunTrials(const ToleranceProblem& problem, uint64_t seed, uint64_t first,
                              uint64_t count, int threads = 0);

// The statistics of a run's values.  The score of a trial is its criterion, or for focal
// length and back focus its change from the design in magnitude; a percentile p is the score
// that p % of the trials reach or better (the nearest rank, ceil(p n / 100)).  Trials whose
// criterion could not be found count among the trials but meet no limit.
struct MonteCarloStatistics {
  int64_t trials = 0;
  int64_t failed = 0;
  double nominal = 0;
  double mean = 0;       // of the criterion over the trials that gave one
  double deviation = 0;  // its standard deviation (n - 1 in the denominator)
  double p50 = 0, p90 = 0, p98 = 0;
  bool operator==(const MonteCarloStatistics&) const = default;
};

double TrialScore(const Criterion& criterion, double nominal, double value);
MonteCarloStatistics ComputeStatistics(const Criterion& criterion, double nominal,
                                       const std::vector<double>& values);

// The yield curve: against a limit of the score, the percentage of trials at that limit or
// better, a step at each trial's score in order.
struct YieldPoint {
  double limit = 0;
  double percent = 0;
};
std::vector<YieldPoint> YieldCurve(const Criterion& criterion, double nominal,
                                   const std::vector<double>& values);
// The percentage of trials whose score is at `limit` or better.
double YieldAt(const Criterion& criterion, double nominal, const std::vector<double>& values,
               double limit);

}  // namespace lumivane

#pragma once
// The searches of the designer's optimizer: damped least squares (Levenberg-Marquardt) of any
// size, the greedy exchange of catalogue glasses, and a global search of many damped
// least-squares runs from quasi-random starting points.  Nothing here prints: a run reports its
// progress to a DesignObserver, which may also cancel it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/design_problem.h"
#include "core/lens/lens_system.h"

namespace lumivane {

// The stages of a run, in the order it takes them.
enum class DesignStage : uint8_t { kLeastSquares, kGlobalSearch, kGlassSubstitution };
KindText DescribeDesignStage(DesignStage stage);

// Why a search stopped.
enum class DesignStop : uint8_t {
  kConverged,       // the merit's relative change fell below the limit (or no step helps)
  kIterationLimit,  // the iterations ran out
  kBudget,          // the time or evaluation budget ran out
  kCancelled,       // the observer asked
  kFailed,          // the starting system could not be measured
};
std::string_view DesignStopText(DesignStop stop);

// What a run reports as it goes.
struct DesignProgress {
  DesignStage stage = DesignStage::kLeastSquares;
  int iteration = 0;     // of the damped least squares in hand
  long evaluations = 0;  // of the merit, the whole run so far
  double merit = 0;      // the merit of the search in hand
  double bestMerit = 0;  // the best of the whole run so far
  int start = 0;         // the global search's starts finished, and of how many
  int starts = 0;
  std::string note;  // the glass tried or taken ("gap 3: N-SF2")
};

// Watches a run.  Called from the thread that runs the search, or from the global search's
// starts on several threads, one at a time (the run holds a lock around the call).
class DesignObserver {
 public:
  virtual ~DesignObserver() = default;
  virtual void Progress(const DesignProgress& /*progress*/) {}
  // Asked between evaluations: true ends the run, which keeps the best system found so far.
  virtual bool Cancelled() { return false; }
};

// The limits of the whole run (every stage draws on them): 0 is no limit.
struct DesignBudget {
  long evaluations = 0;
  double seconds = 0;
};

struct LeastSquaresSettings {
  int maxIterations = 50;
  double relativeChange = 1.0E-6;  // stop when an iteration lowers the merit by less than this
  int threads = 0;                 // for the Jacobian's columns; 0: all
};

struct GlobalSearchSettings {
  int starts = 0;        // 0: no global search
  uint64_t seed = 1;     // the quasi-random sequence's, for a reproducible search
  double spread = 0.25;  // of a variable without both bounds: this many times its size
  int iterations = 15;   // of each start's damped least squares
};

struct DesignSettings {
  LeastSquaresSettings leastSquares;
  GlobalSearchSettings global;
  DesignBudget budget;
  // The penalty weight of the constraints to start with; raised tenfold (a few times) while
  // the result still breaks a limit.
  double penaltyWeight = 1.0E4;
};

// A problem for the least-squares solver: residuals of n variables inside bounds.  `residuals`
// is called from several threads at once; false means the point cannot be measured.
struct ResidualFunction {
  std::function<bool(std::span<const double> x, std::vector<double>& residuals)> residuals;
  std::vector<double> lower, upper;  // -inf / +inf where unbounded
  std::vector<double> typical;       // a typical size of each variable (its scale)
};

// The shared state of one run: evaluations counted, the deadline, the observer and the best
// merit reported so far.
class DesignRunState {
 public:
  DesignRunState(const DesignBudget& budget, DesignObserver* observer);
  // Counts one evaluation; false once the budget is spent or the run is cancelled.
  bool Evaluate();
  bool Stopped() const { return stopped_.load(); }
  DesignStop StopReason() const {
    return cancelled_.load() ? DesignStop::kCancelled : DesignStop::kBudget;
  }
  long Evaluations() const { return evaluations_.load(); }
  void Report(DesignProgress progress);

 private:
  DesignBudget budget_;
  DesignObserver* observer_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<long> evaluations_{0};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  double best_ = 0;
  bool haveBest_ = false;
};

struct LeastSquaresResult {
  std::vector<double> x;
  double startMerit = 0;
  double merit = 0;
  int iterations = 0;
  DesignStop stop = DesignStop::kConverged;
};

// Damped least squares from x0 (projected into the bounds): the forward-difference Jacobian,
// its columns on the shared pool, the damped normal equations scaled by their diagonal, the
// damping lowered after a step that helps and raised until one does, each step projected
// into the bounds with the variables held that lie on a bound the gradient pushes against.
LeastSquaresResult MinimizeLeastSquares(const ResidualFunction& function, std::vector<double> x0,
                                        const LeastSquaresSettings& settings, DesignRunState& state,
                                        DesignStage stage = DesignStage::kLeastSquares);

// Many damped least-squares runs from points of a scrambled Halton sequence inside the bounds
// (a variable without both bounds within `spread` of its size about x0), the starts spread
// over the pool; the best result, polished by a full run.  x0 itself is one of the starts.
LeastSquaresResult GlobalSearch(const ResidualFunction& function, const std::vector<double>& x0,
                                const GlobalSearchSettings& global,
                                const LeastSquaresSettings& settings, DesignRunState& state);

// The catalogue glasses nearest to (nd, V) on the glass map (an index step of 0.01 counting
// as a step of 1 in V), of `maker` only when it is not empty, nearest first, at most `count`,
// leaving out `except` (a catalogue entry, or kModelGlass).
std::vector<int> NearestGlasses(double nd, double abbe, std::string_view maker, int count,
                                int except);

// The whole run of a problem on `lens`: damped least squares (with the constraints' penalty
// raised while a limit is broken), then the global search if asked for, then the exchange of
// glasses if any gap is marked; the best system found.
struct DesignResult {
  LensSystem lens;
  double startMerit = 0;
  double merit = 0;
  MeritEvaluation start;  // the starting system's measure, and the result's
  MeritEvaluation end;
  long evaluations = 0;
  DesignStop stop = DesignStop::kConverged;
};
DesignResult OptimizeDesign(const DesignProblem& problem, const LensSystem& lens,
                            const DesignSettings& settings, DesignObserver* observer = nullptr);

// The residual function of a problem about `base`: the variables applied to it (ApplyVariables)
// and the merit measured with the constraints' weight `penaltyWeight`, each call on a lens of
// its own.
ResidualFunction MakeResidualFunction(const DesignProblem& problem, const LensSystem& base,
                                      double penaltyWeight, int threads = 1);

}  // namespace lumivane

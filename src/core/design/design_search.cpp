#include "core/design/design_search.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "core/glass/glass_table.h"
#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {
namespace {

constexpr KindText kStageTexts[3] = {
    {"least squares", "damped least squares from the system as it is"},
    {"global search", "damped least squares from quasi-random starts inside the bounds"},
    {"glass substitution", "the nearest catalogue glasses tried gap by gap"},
};

// The relative size of a forward-difference step: about the square root of the precision,
// against the variable's own size or its typical one.
constexpr double kDifferenceStep = 1.0E-7;
// Damping beyond which no step can help any more: the point is a minimum within the bounds.
constexpr double kLargestDamping = 1.0E12;
constexpr int kDampingTrials = 12;
// How many times the constraints' weight is raised while a limit is broken, and by how much.
constexpr int kPenaltyRounds = 4;
constexpr double kPenaltyRaise = 100;
// A glass, or another start, counts as better only by more than rounding.
constexpr double kBetterBy = 1.0E-9;

double Project(double x, double lower, double upper) { return std::clamp(x, lower, upper); }

double SumOfSquares(const std::vector<double>& r) {
  double sum = 0;
  for (const double v : r) sum += v * v;
  return sum;
}

// The radical inverse of `index` in base `base`: the Halton sequence's coordinate.
double RadicalInverse(uint64_t index, uint64_t base) {
  double result = 0, fraction = 1.0 / base;
  while (index > 0) {
    result += fraction * (index % base);
    index /= base;
    fraction /= base;
  }
  return result;
}

std::vector<uint64_t> Primes(size_t count) {
  std::vector<uint64_t> primes;
  for (uint64_t candidate = 2; primes.size() < count; ++candidate) {
    bool prime = true;
    for (const uint64_t p : primes) {
      if (p * p > candidate) break;
      if (candidate % p == 0) {
        prime = false;
        break;
      }
    }
    if (prime) primes.push_back(candidate);
  }
  return primes;
}

// The glass map's distance between two glasses, an index step of 0.01 as a step of 1 in V.
double GlassDistance(double nd1, double v1, double nd2, double v2) {
  return std::hypot(100 * (nd1 - nd2), v1 - v2);
}

bool SameMaker(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

}  // namespace

KindText DescribeDesignStage(DesignStage stage) { return kStageTexts[static_cast<int>(stage)]; }

std::string_view DesignStopText(DesignStop stop) {
  switch (stop) {
    case DesignStop::kConverged:
      return "converged";
    case DesignStop::kIterationLimit:
      return "iteration limit reached";
    case DesignStop::kBudget:
      return "budget spent";
    case DesignStop::kCancelled:
      return "cancelled";
    case DesignStop::kFailed:
      return "the system cannot be measured";
  }
  return "";
}

DesignRunState::DesignRunState(const DesignBudget& budget, DesignObserver* observer)
    : budget_(budget), observer_(observer), start_(std::chrono::steady_clock::now()) {}

bool DesignRunState::Evaluate() {
  if (stopped_.load()) return false;
  const long count = evaluations_.fetch_add(1) + 1;
  bool stop = budget_.evaluations > 0 && count > budget_.evaluations;
  if (!stop && budget_.seconds > 0) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    stop = elapsed.count() > budget_.seconds;
  }
  if (!stop && observer_) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (observer_->Cancelled()) {
      cancelled_.store(true);
      stop = true;
    }
  }
  if (stop) stopped_.store(true);
  return !stop;
}

void DesignRunState::Report(DesignProgress progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!haveBest_ || progress.merit < best_) best_ = progress.merit;
  haveBest_ = true;
  progress.bestMerit = best_;
  progress.evaluations = evaluations_.load();
  if (observer_) observer_->Progress(progress);
}

LeastSquaresResult MinimizeLeastSquares(const ResidualFunction& function, std::vector<double> x0,
                                        const LeastSquaresSettings& settings, DesignRunState& state,
                                        DesignStage stage) {
  const size_t n = x0.size();
  LeastSquaresResult result;
  for (size_t j = 0; j < n; ++j) x0[j] = Project(x0[j], function.lower[j], function.upper[j]);
  result.x = x0;
  std::vector<double> r;
  if (!state.Evaluate()) {
    result.stop = state.StopReason();
    return result;
  }
  if (!function.residuals(result.x, r)) {
    result.stop = DesignStop::kFailed;
    return result;
  }
  double merit = SumOfSquares(r);
  result.startMerit = result.merit = merit;
  state.Report({stage, 0, 0, merit, 0, 0, 0, {}});
  if (n == 0 || r.empty()) return result;

  double damping = 1.0E-3;
  Eigen::VectorXd scale = Eigen::VectorXd::Zero(n);
  std::vector<double>& x = result.x;
  result.stop = DesignStop::kIterationLimit;
  for (int iteration = 1; iteration <= settings.maxIterations; ++iteration) {
    const size_t m = r.size();
    // The Jacobian, a column a task, each on its own copy of the point.
    Eigen::MatrixXd jacobian(m, n);
    std::vector<char> usable(n, 0);
    SharedWorkerPool().Run(static_cast<int>(n), settings.threads, [&](int j) {
      if (!state.Evaluate()) return;
      std::vector<double> xj = x;
      const double size = std::max(std::fabs(x[j]), function.typical[j]);
      double h = kDifferenceStep * (size > 0 ? size : 1);
      if (xj[j] + h > function.upper[j]) h = -h;
      xj[j] += h;
      std::vector<double> rj;
      if (!function.residuals(xj, rj) || rj.size() != m) {
        jacobian.col(j).setZero();
        return;
      }
      for (size_t i = 0; i < m; ++i) jacobian(i, j) = (rj[i] - r[i]) / h;
      usable[j] = 1;
    });
    if (state.Stopped()) {
      result.stop = state.StopReason();
      break;
    }
    const Eigen::Map<const Eigen::VectorXd> residual(r.data(), m);
    const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
    const Eigen::VectorXd gradient = jacobian.transpose() * residual;
    // Marquardt's scaling: the damping in proportion to each variable's own curvature (the
    // largest seen so far), which makes the steps independent of the variables' units.
    std::vector<int> free;
    for (size_t j = 0; j < n; ++j) {
      scale[j] = std::max(scale[j], normal(j, j));
      const bool atLower = x[j] <= function.lower[j] && gradient[j] > 0;
      const bool atUpper = x[j] >= function.upper[j] && gradient[j] < 0;
      if (usable[j] && normal(j, j) > 0 && !atLower && !atUpper)
        free.push_back(static_cast<int>(j));
    }
    if (free.empty()) {
      result.stop = DesignStop::kConverged;
      break;
    }
    const int k = static_cast<int>(free.size());
    Eigen::MatrixXd reduced(k, k);
    Eigen::VectorXd reducedGradient(k);
    for (int a = 0; a < k; ++a) {
      reducedGradient[a] = gradient[free[a]];
      for (int b = 0; b < k; ++b) reduced(a, b) = normal(free[a], free[b]);
    }
    bool accepted = false;
    double previous = merit;
    for (int trial = 0; trial < kDampingTrials && damping < kLargestDamping; ++trial) {
      Eigen::MatrixXd damped = reduced;
      for (int a = 0; a < k; ++a) damped(a, a) += damping * scale[free[a]];
      const Eigen::VectorXd step = damped.ldlt().solve(-reducedGradient);
      std::vector<double> xn = x;
      for (int a = 0; a < k; ++a) {
        const int j = free[a];
        xn[j] = Project(x[j] + step[a], function.lower[j], function.upper[j]);
      }
      if (!state.Evaluate()) break;
      std::vector<double> rn;
      if (step.allFinite() && function.residuals(xn, rn) && rn.size() == m) {
        const double trialMerit = SumOfSquares(rn);
        if (trialMerit < merit) {
          x = std::move(xn);
          r = std::move(rn);
          merit = trialMerit;
          damping = std::max(damping / 3, 1.0E-12);
          accepted = true;
          break;
        }
      }
      damping *= 4;
    }
    result.iterations = iteration;
    result.merit = merit;
    state.Report({stage, iteration, 0, merit, 0, 0, 0, {}});
    if (state.Stopped()) {
      result.stop = state.StopReason();
      break;
    }
    if (!accepted || previous - merit <= settings.relativeChange * previous) {
      result.stop = DesignStop::kConverged;
      break;
    }
  }
  return result;
}

LeastSquaresResult GlobalSearch(const ResidualFunction& function, const std::vector<double>& x0,
                                const GlobalSearchSettings& global,
                                const LeastSquaresSettings& settings, DesignRunState& state) {
  const size_t n = x0.size();
  const int starts = std::max(1, global.starts);
  // The starting points: x0, then the scrambled Halton points (a random shift per coordinate,
  // from the seed, keeps the sequence's even spread).
  std::mt19937_64 random(global.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> shift(n);
  for (double& s : shift) s = unit(random);
  const std::vector<uint64_t> primes = Primes(n);
  std::vector<std::vector<double>> points(starts, x0);
  for (int s = 1; s < starts; ++s) {
    for (size_t d = 0; d < n; ++d) {
      double u = RadicalInverse(static_cast<uint64_t>(s), primes[d]) + shift[d];
      u -= std::floor(u);
      const double lo = function.lower[d], hi = function.upper[d];
      if (std::isfinite(lo) && std::isfinite(hi)) {
        points[s][d] = lo + u * (hi - lo);
      } else {
        const double size = std::max(std::fabs(x0[d]), function.typical[d]);
        points[s][d] = Project(x0[d] + (2 * u - 1) * global.spread * size, lo, hi);
      }
    }
  }
  std::vector<LeastSquaresResult> results(starts);
  std::atomic<int> finished{0};
  LeastSquaresSettings each = settings;
  each.maxIterations = global.iterations;
  each.threads = 1;
  SharedWorkerPool().Run(starts, settings.threads, [&](int s) {
    results[s].stop = DesignStop::kFailed;
    if (state.Stopped()) return;
    results[s] = MinimizeLeastSquares(function, points[s], each, state, DesignStage::kGlobalSearch);
    DesignProgress progress;
    progress.stage = DesignStage::kGlobalSearch;
    progress.merit = results[s].merit;
    progress.iteration = results[s].iterations;
    progress.start = finished.fetch_add(1) + 1;
    progress.starts = starts;
    if (results[s].stop != DesignStop::kFailed) state.Report(progress);
  });
  int best = -1;
  for (int s = 0; s < starts; ++s) {
    if (results[s].stop == DesignStop::kFailed || results[s].x.size() != n) continue;
    if (best < 0 || results[s].merit < results[best].merit * (1 - kBetterBy)) best = s;
  }
  if (best < 0) return results[0];
  LeastSquaresResult polished = state.Stopped()
                                    ? results[best]
                                    : MinimizeLeastSquares(function, results[best].x, settings,
                                                           state, DesignStage::kGlobalSearch);
  if (polished.stop == DesignStop::kFailed || polished.merit > results[best].merit)
    polished = results[best];
  polished.startMerit = results[0].startMerit;
  if (state.Stopped()) polished.stop = state.StopReason();
  return polished;
}

std::vector<int> NearestGlasses(double nd, double abbe, std::string_view maker, int count,
                                int except) {
  std::vector<std::pair<double, int>> near;
  for (size_t k = 0; k < kGlassTableSize; ++k) {
    if (static_cast<int>(k) == except) continue;
    const CatalogueEntry& entry = kGlassTable[k];
    if (!maker.empty() && !SameMaker(entry.maker, maker)) continue;
    if (!(entry.nd > 1) || !(entry.vd > 0)) continue;
    near.push_back({GlassDistance(nd, abbe, entry.nd, entry.vd), static_cast<int>(k)});
  }
  const size_t keep = std::min(near.size(), static_cast<size_t>(std::max(0, count)));
  std::partial_sort(near.begin(), near.begin() + keep, near.end());
  std::vector<int> entries;
  for (size_t k = 0; k < keep; ++k) entries.push_back(near[k].second);
  return entries;
}

ResidualFunction MakeResidualFunction(const DesignProblem& problem, const LensSystem& base,
                                      double penaltyWeight, int threads) {
  ResidualFunction function;
  function.residuals = [&problem, base, penaltyWeight, threads](std::span<const double> x,
                                                                std::vector<double>& r) {
    const LensSystem lens = ApplyVariables(problem, base, x);
    MeritEvaluation merit = EvaluateMerit(problem, lens, penaltyWeight, threads);
    if (!merit.ok) return false;
    r = std::move(merit.residuals);
    return true;
  };
  VariableBounds(problem, base, function.lower, function.upper);
  function.typical = TypicalSizes(problem, base);
  return function;
}

namespace {

// The damped least squares of a problem about `base`, the constraints' weight raised while
// the result breaks a limit; the system it ends at, with its image located.
struct ConstrainedRun {
  LensSystem lens;
  double merit = 0;
  DesignStop stop = DesignStop::kConverged;
  bool failed = false;
};

double ViolationTolerance(const LensSystem& lens) {
  double size = 0;
  for (int i = 1; i <= lens.lastSurface; ++i) size = std::max(size, std::fabs(lens.clrad[i]));
  return 1.0E-7 * (size > 0 ? size : 1);
}

LensSystem Imaged(const LensSystem& lens) {
  const ImagedSystem imaged = ImageSystem(lens);
  return imaged.image.check.status == ParaxialStatus::kOk ? imaged.lens : lens;
}

ConstrainedRun RunConstrained(const DesignProblem& problem, const LensSystem& base,
                              const DesignSettings& settings, double& penaltyWeight,
                              DesignRunState& state, bool global,
                              const LeastSquaresSettings& leastSquares) {
  ConstrainedRun run;
  std::vector<double> x = ReadVariables(problem, base);
  for (int round = 0; round < kPenaltyRounds; ++round) {
    const ResidualFunction function = MakeResidualFunction(problem, base, penaltyWeight);
    const LeastSquaresResult result =
        global && round == 0 ? GlobalSearch(function, x, settings.global, leastSquares, state)
                             : MinimizeLeastSquares(function, x, leastSquares, state);
    if (result.stop == DesignStop::kFailed && round == 0) {
      run.failed = true;
      run.lens = base;
      run.stop = result.stop;
      return run;
    }
    x = result.x;
    run.stop = result.stop;
    run.lens = Imaged(ApplyVariables(problem, base, x));
    run.merit = result.merit;
    if (state.Stopped()) break;
    if (MeasureConstraints(problem.constraints, run.lens).Least() >= -ViolationTolerance(base))
      break;
    penaltyWeight *= kPenaltyRaise;
  }
  return run;
}

}  // namespace

DesignResult OptimizeDesign(const DesignProblem& problem, const LensSystem& lens,
                            const DesignSettings& settings, DesignObserver* observer) {
  DesignResult result;
  DesignRunState state(settings.budget, observer);
  result.start = EvaluateMerit(problem, lens, settings.penaltyWeight);
  result.startMerit = result.start.merit;
  result.lens = lens;
  if (!result.start.ok) {
    result.stop = DesignStop::kFailed;
    result.end = result.start;
    return result;
  }
  double penaltyWeight = settings.penaltyWeight;
  ConstrainedRun run = RunConstrained(problem, lens, settings, penaltyWeight, state,
                                      settings.global.starts > 1, settings.leastSquares);
  if (run.failed) {
    result.stop = DesignStop::kFailed;
    result.end = result.start;
    return result;
  }
  LensSystem best = run.lens;
  double bestMerit = run.merit;
  DesignStop stop = run.stop;

  // The glasses: each marked gap in turn tries the catalogue's glasses nearest its own (the
  // candidates each re-optimized on a thread of their own), and takes the best of them if it
  // lowers the merit; the passes go on until one changes nothing.
  if (!problem.glasses.empty() && !state.Stopped()) {
    constexpr int kMostPasses = 20;
    for (int pass = 0; pass < kMostPasses && !state.Stopped(); ++pass) {
      bool changed = false;
      for (const GlassChoice& choice : problem.glasses) {
        if (state.Stopped()) break;
        const int gap = choice.gap;
        const std::vector<int> candidates =
            NearestGlasses(best.nd[gap], best.abbe[gap], choice.maker, choice.candidates,
                           best.catalogueGlass[gap]);
        std::vector<ConstrainedRun> trials(candidates.size());
        std::vector<double> weights(candidates.size(), penaltyWeight);
        LeastSquaresSettings each = settings.leastSquares;
        each.threads = 1;
        SharedWorkerPool().Run(
            static_cast<int>(candidates.size()), settings.leastSquares.threads, [&](int c) {
              LensSystem trial = best;
              SetCatalogueGlass(trial, gap, candidates[c]);
              trials[c] = RunConstrained(problem, trial, settings, weights[c], state, false, each);
            });
        int taken = -1;
        for (size_t c = 0; c < trials.size(); ++c) {
          if (trials[c].failed) continue;
          const double merit = EvaluateMerit(problem, trials[c].lens, penaltyWeight).merit;
          trials[c].merit = merit;
          if (MeasureConstraints(problem.constraints, trials[c].lens).Least() <
              -ViolationTolerance(best))
            continue;
          if (merit < bestMerit * (1 - kBetterBy) && (taken < 0 || merit < trials[taken].merit))
            taken = static_cast<int>(c);
        }
        if (taken < 0) continue;
        best = trials[taken].lens;
        bestMerit = trials[taken].merit;
        changed = true;
        DesignProgress progress;
        progress.stage = DesignStage::kGlassSubstitution;
        progress.merit = bestMerit;
        progress.iteration = pass + 1;
        progress.note = "gap " + std::to_string(gap) + ": " + kGlassTable[candidates[taken]].name;
        state.Report(progress);
      }
      if (!changed) break;
    }
    if (state.Stopped()) stop = state.StopReason();
  }
  result.lens = best;
  result.end = EvaluateMerit(problem, best, settings.penaltyWeight);
  result.merit = result.end.merit;
  result.evaluations = state.Evaluations();
  result.stop = state.Stopped() ? state.StopReason() : stop;
  return result;
}

}  // namespace lumivane

#include "core/tolerance/tolerance_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"
#include "core/wave/focus.h"
#include "core/wave/mtf.h"

namespace lumivane {
namespace {

std::span<const WavelengthBand> BandsOf(const Criterion& criterion) {
  if (criterion.polychromatic) return kAllBands;
  return kMiddleBand;
}

// The MTF of `imaged` at its focus shift, the mean of tangential and sagittal at the
// criterion's frequency, weighted over the fields.
double MtfOverFields(const ImagedSystem& imaged, const Criterion& criterion,
                     const WaveSettings& settings) {
  double sum = 0, total = 0;
  for (const WeightedField& field : criterion.fields) {
    WaveSettings one = settings;
    one.fieldFraction = field.field;
    const ModulationTransfer mtf =
        criterion.polychromatic ? ComputePolychromaticMtf(imaged, one) : ComputeMtf(imaged, one);
    if (mtf.reference.status != WaveStatus::kOk || mtf.frequency.empty()) return NAN;
    const MtfSample sample = SampleMtf(mtf, criterion.frequency);
    sum += field.weight * (sample.tangential + sample.sagittal) / 2;
    total += field.weight;
  }
  return total > 0 ? sum / total : NAN;
}

}  // namespace

ToleranceProblem MakeToleranceProblem(const LensSystem& lens, const ToleranceSettings& settings,
                                      LengthUnit unit) {
  ToleranceProblem problem;
  problem.lens = lens;
  problem.settings = settings;
  problem.unit = unit;
  problem.tolerances = TolerancesOf(lens, settings);
  const ImagedSystem imaged = ImageSystem(lens);
  problem.imagePlane = imaged.lens.separation[imaged.lens.lastSurface] + lens.focusShift;
  problem.nominal = CriterionOf(problem, lens);
  return problem;
}

std::string ProblemFailure(const ToleranceProblem& problem) {
  if (std::isfinite(problem.nominal)) return "";
  const ImagedSystem imaged = ImageSystem(problem.lens);
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  if (imaged.image.check.status != ParaxialStatus::kOk)
    return ParaxialProblemText(imaged.image.check);
  if (aperture.status != ParaxialStatus::kOk) return ParaxialProblemText(aperture);
  return "the design's " + CriterionName(problem.settings.criterion) +
         " cannot be found (an afocal system, or rays lost at a field)";
}

double CriterionOf(const ToleranceProblem& problem, const LensSystem& made) {
  const Criterion& criterion = problem.settings.criterion;
  if (criterion.kind == CriterionKind::kFocalLength ||
      criterion.kind == CriterionKind::kBackFocus) {
    const CardinalPoints points = ComputeCardinalPoints(made);
    if (points.check.status != ParaxialStatus::kOk || points.afocal) return NAN;
    return criterion.kind == CriterionKind::kFocalLength ? points.rearFocalLength
                                                         : points.backFocalDistance;
  }
  ImagedSystem imaged = ImageSystem(made);
  if (imaged.image.check.status != ParaxialStatus::kOk ||
      imaged.stops.check.status != ParaxialStatus::kOk)
    return NAN;
  std::vector<double> fields, weights;
  for (const WeightedField& field : criterion.fields) {
    fields.push_back(field.field);
    weights.push_back(field.weight);
  }
  const std::span<const WavelengthBand> bands = BandsOf(criterion);
  WaveSettings settings;
  settings.gridSize = criterion.gridSize;
  settings.unit = problem.unit;
  // One trial on one thread: the trials themselves are spread over the cores.
  settings.threads = 1;
  // Where the design's image plane lies for this lens, from its own located image.
  const double fixedShift = problem.imagePlane - imaged.lens.separation[imaged.lens.lastSurface];
  switch (criterion.kind) {
    case CriterionKind::kSpot:
      if (criterion.refocus) {
        const BestFocus best =
            BestSpotFocusOverFields(imaged, fields, weights, bands, criterion.gridSize);
        return best.found ? best.value : NAN;
      }
      return SpotBlurOverFields(imaged, fields, weights, bands, criterion.gridSize, fixedShift);
    case CriterionKind::kWavefront:
      if (criterion.refocus) {
        const BestFocus best =
            BestWavefrontFocusOverFields(imaged, settings, fields, weights, bands);
        return best.found ? best.value : NAN;
      }
      return WavefrontBlurOverFields(imaged, settings, fields, weights, bands, fixedShift);
    case CriterionKind::kMtf: {
      // Refocused to the least wavefront error over the fields, where the MTF at the middle
      // frequencies is near its best and which a search of the MTF itself, flat and noisy
      // at high frequencies, would not find more surely.
      double shift = fixedShift;
      if (criterion.refocus) {
        const BestFocus best =
            BestWavefrontFocusOverFields(imaged, settings, fields, weights, bands);
        if (!best.found) return NAN;
        shift = best.shift;
      }
      imaged.lens.focusShift = shift;
      return MtfOverFields(imaged, criterion, settings);
    }
    default:
      return NAN;
  }
}

Sensitivity ComputeSensitivity(const ToleranceProblem& problem, int threads) {
  Sensitivity sensitivity;
  sensitivity.nominal = problem.nominal;
  const size_t count = problem.tolerances.size();
  std::vector<double> values(2 * count, NAN);
  SharedWorkerPool().Run(static_cast<int>(2 * count), threads, [&](int part) {
    const size_t t = static_cast<size_t>(part) / 2;
    std::vector<double> changes(count, 0);
    changes[t] = (part % 2 == 0 ? -1 : 1) * problem.tolerances[t].limit;
    values[part] = CriterionOf(problem, PerturbedLens(problem.lens, problem.tolerances, changes));
  });
  double sum = 0;
  for (size_t t = 0; t < count; ++t) {
    SensitivityRow row;
    row.tolerance = problem.tolerances[t];
    row.minus = values[2 * t];
    row.plus = values[2 * t + 1];
    row.changeMinus = row.minus - problem.nominal;
    row.changePlus = row.plus - problem.nominal;
    row.effect = std::max(std::fabs(row.changeMinus), std::fabs(row.changePlus));
    if (std::isnan(row.changeMinus) || std::isnan(row.changePlus)) row.effect = NAN;
    if (std::isfinite(row.effect)) sum += row.effect * row.effect;
    sensitivity.rows.push_back(row);
  }
  sensitivity.rssTotal = std::sqrt(sum);
  // The largest effect first, a parameter whose limit loses the image before all; ties in
  // the order of the surfaces.
  std::stable_sort(sensitivity.rows.begin(), sensitivity.rows.end(),
                   [](const SensitivityRow& a, const SensitivityRow& b) {
                     const double ea = std::isnan(a.effect) ? HUGE_VAL : a.effect;
                     const double eb = std::isnan(b.effect) ? HUGE_VAL : b.effect;
                     return ea > eb;
                   });
  return sensitivity;
}

double TrialValue(const ToleranceProblem& problem, uint64_t seed, uint64_t trial) {
  const ToleranceSettings& settings = problem.settings;
  std::vector<double> changes;
  changes.reserve(problem.tolerances.size());
  for (const Tolerance& tolerance : problem.tolerances)
    changes.push_back(DrawChange(seed, trial, tolerance, settings.distribution, settings.sigmas));
  return CriterionOf(problem, PerturbedLens(problem.lens, problem.tolerances, changes));
}

std::vector<double> RunTrials(const ToleranceProblem& problem, uint64_t seed, uint64_t first,
                              uint64_t count, int threads) {
  std::vector<double> values(count, NAN);
  SharedWorkerPool().Run(static_cast<int>(count), threads, [&](int part) {
    values[part] = TrialValue(problem, seed, first + static_cast<uint64_t>(part));
  });
  return values;
}

double TrialScore(const Criterion& criterion, double nominal, double value) {
  return JudgedByChange(criterion) ? std::fabs(value - nominal) : value;
}

namespace {

// The scores, the best first; a failed trial as the worst there is.
std::vector<double> SortedScores(const Criterion& criterion, double nominal,
                                 const std::vector<double>& values) {
  const bool higher = HigherIsBetter(criterion);
  const double worst = higher ? -HUGE_VAL : HUGE_VAL;
  std::vector<double> scores;
  scores.reserve(values.size());
  for (const double value : values) {
    const double score = TrialScore(criterion, nominal, value);
    scores.push_back(std::isfinite(score) ? score : worst);
  }
  if (higher)
    std::sort(scores.begin(), scores.end(), std::greater<double>());
  else
    std::sort(scores.begin(), scores.end());
  return scores;
}

bool AtOrBetter(const Criterion& criterion, double score, double limit) {
  return HigherIsBetter(criterion) ? score >= limit : score <= limit;
}

}  // namespace

MonteCarloStatistics ComputeStatistics(const Criterion& criterion, double nominal,
                                       const std::vector<double>& values) {
  MonteCarloStatistics statistics;
  statistics.trials = static_cast<int64_t>(values.size());
  statistics.nominal = nominal;
  // The mean as the first value and the mean of the differences from it: exact when every
  // trial gives the same value, and free of the cancellation of a large common part.
  double origin = NAN, sum = 0;
  int64_t made = 0;
  for (const double value : values) {
    if (!std::isfinite(value)) continue;
    if (made == 0) origin = value;
    sum += value - origin;
    ++made;
  }
  statistics.failed = statistics.trials - made;
  statistics.mean = made > 0 ? origin + sum / static_cast<double>(made) : NAN;
  double squares = 0;
  for (const double value : values)
    if (std::isfinite(value)) squares += (value - statistics.mean) * (value - statistics.mean);
  statistics.deviation = made > 1 ? std::sqrt(squares / static_cast<double>(made - 1)) : 0;
  const std::vector<double> scores = SortedScores(criterion, nominal, values);
  auto percentile = [&](int64_t p) {
    const int64_t n = static_cast<int64_t>(scores.size());
    if (n == 0) return static_cast<double>(NAN);
    const int64_t rank = std::clamp<int64_t>((p * n + 99) / 100, 1, n);
    const double score = scores[static_cast<size_t>(rank - 1)];
    return std::isfinite(score) ? score : static_cast<double>(NAN);
  };
  statistics.p50 = percentile(50);
  statistics.p90 = percentile(90);
  statistics.p98 = percentile(98);
  return statistics;
}

std::vector<YieldPoint> YieldCurve(const Criterion& criterion, double nominal,
                                   const std::vector<double>& values) {
  std::vector<YieldPoint> curve;
  const std::vector<double> scores = SortedScores(criterion, nominal, values);
  const double n = static_cast<double>(scores.size());
  for (size_t i = 0; i < scores.size(); ++i) {
    if (!std::isfinite(scores[i])) break;
    // Equal scores make one step.
    if (i + 1 < scores.size() && scores[i + 1] == scores[i]) continue;
    curve.push_back({scores[i], 100.0 * static_cast<double>(i + 1) / n});
  }
  return curve;
}

double YieldAt(const Criterion& criterion, double nominal, const std::vector<double>& values,
               double limit) {
  if (values.empty()) return 0;
  int64_t within = 0;
  for (const double value : values) {
    const double score = TrialScore(criterion, nominal, value);
    if (std::isfinite(score) && AtOrBetter(criterion, score, limit)) ++within;
  }
  return 100.0 * static_cast<double>(within) / static_cast<double>(values.size());
}

}  // namespace lumivane

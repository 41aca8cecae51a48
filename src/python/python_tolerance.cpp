// The tolerance analysis from Python: a tolerance file's text (docs/tolerance-file.md), the
// sensitivity of the criterion to each tolerance, Monte Carlo trials (the same trial for the
// same seed and index, whatever the threads) and their statistics and yield.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/tolerance/shard_file.h"
#include "core/tolerance/tolerance_run.h"
#include "core/tolerance/tolerances.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumivane {
namespace {

py::object Number(double value) {
  return std::isfinite(value) ? py::object(py::float_(value)) : py::object(py::none());
}

py::dict ToleranceAnalysis(const LensSystem& lens, const std::string& text,
                           std::optional<uint64_t> trials, std::optional<uint64_t> seed,
                           uint64_t first, bool sensitivity, int threads) {
  ToleranceSettings settings;
  std::string error;
  if (!ParseToleranceSettings(text, settings, error)) ThrowValue(error);
  const uint64_t count = trials.value_or(settings.trials);
  const uint64_t key = seed.value_or(settings.seed);
  if (count > kMaxTrials) ThrowValue("trials must be at most " + std::to_string(kMaxTrials));
  const ToleranceProblem problem = MakeToleranceProblem(lens, settings, settings.unit);
  if (const std::string failure = ProblemFailure(problem); !failure.empty()) ThrowValue(failure);

  Sensitivity table;
  std::vector<double> values;
  {
    py::gil_scoped_release release;
    if (sensitivity) table = ComputeSensitivity(problem, threads);
    values = RunTrials(problem, key, first, count, threads);
  }
  const Criterion& criterion = settings.criterion;
  py::dict out;
  out["criterion"] = CriterionName(criterion);
  out["unit"] = CriterionUnit(criterion);
  out["nominal"] = Number(problem.nominal);
  out["seed"] = key;
  out["first_trial"] = first;
  out["values"] = py::array(py::cast(values));
  if (sensitivity) {
    py::list rows;
    for (const SensitivityRow& row : table.rows) {
      py::dict entry;
      entry["parameter"] = ToleranceName(row.tolerance);
      entry["limit"] = row.tolerance.limit;
      entry["limit_words"] = LimitWords(row.tolerance);
      entry["minus"] = Number(row.minus);
      entry["plus"] = Number(row.plus);
      entry["change_minus"] = Number(row.changeMinus);
      entry["change_plus"] = Number(row.changePlus);
      entry["effect"] = Number(row.effect);
      rows.append(entry);
    }
    out["sensitivity"] = rows;
    out["rss_total"] = Number(table.rssTotal);
  }
  const MonteCarloStatistics statistics = ComputeStatistics(criterion, problem.nominal, values);
  py::dict stats;
  stats["trials"] = statistics.trials;
  stats["failed"] = statistics.failed;
  stats["mean"] = Number(statistics.mean);
  stats["deviation"] = Number(statistics.deviation);
  stats["p50"] = Number(statistics.p50);
  stats["p90"] = Number(statistics.p90);
  stats["p98"] = Number(statistics.p98);
  out["statistics"] = stats;
  std::vector<double> limits, percents;
  for (const YieldPoint& point : YieldCurve(criterion, problem.nominal, values)) {
    limits.push_back(point.limit);
    percents.push_back(point.percent);
  }
  py::dict curve;
  curve["limit"] = py::array(py::cast(limits));
  curve["percent"] = py::array(py::cast(percents));
  out["yield_curve"] = curve;
  if (std::isfinite(settings.limit)) {
    out["limit"] = settings.limit;
    out["yield"] = YieldAt(criterion, problem.nominal, values, settings.limit);
  }
  return out;
}

}  // namespace

void BindTolerance(py::module_& module) {
  module.def("tolerance", &ToleranceAnalysis, py::arg("lens"), py::arg("tolerances") = "",
             py::arg("trials") = py::none(), py::arg("seed") = py::none(),
             py::arg("first_trial") = 0, py::arg("sensitivity") = true, py::arg("threads") = 0,
             "The tolerance analysis of the lens as the text of a tolerance file says (empty: "
             "the documented defaults): the sensitivity of the criterion to each tolerance at its "
             "two limits, refocused, sorted by effect, with their root-sum-square; the values of "
             "Monte Carlo trials first_trial.. (each the same for the same seed and index, "
             "however the run is split), their statistics and the yield curve.");
}

}  // namespace lumivane

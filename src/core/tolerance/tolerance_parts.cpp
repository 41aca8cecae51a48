#include "core/tolerance/tolerance_parts.h"

#include "core/tolerance/tolerance_tables.h"

namespace lumivane {

std::vector<AnalysisPart> MonteCarloParts(const Criterion& criterion, const std::string& settings,
                                          double nominal, uint64_t seed, double limit,
                                          const std::vector<double>& values, bool pictures,
                                          const std::string& context) {
  const MonteCarloStatistics statistics = ComputeStatistics(criterion, nominal, values);
  AnalysisPart part;
  part.id = "tolerance-trials";
  part.settings = settings;
  part.table = MonteCarloTable(statistics, criterion, seed, limit,
                               YieldAt(criterion, nominal, values, limit), settings);
  if (pictures) {
    std::string caption = context.empty() ? "" : context + ", ";
    caption += std::to_string(statistics.trials) + " trials, seed " + std::to_string(seed);
    part.pictures.push_back({"tolerance-yield", YieldPicture(YieldCurve(criterion, nominal, values),
                                                             criterion, limit, caption)});
  }
  return {std::move(part)};
}

std::vector<AnalysisPart> ToleranceParts(const ToleranceProblem& problem,
                                         const ToleranceResult& result, bool pictures,
                                         const std::string& context) {
  const Criterion& criterion = problem.settings.criterion;
  const std::string settings = CriterionSettingsWords(criterion, problem.lens.wavelengths);
  std::vector<AnalysisPart> parts;
  AnalysisPart sensitivity;
  sensitivity.id = "tolerance-sensitivity";
  sensitivity.settings = settings;
  sensitivity.table = SensitivityTable(result.sensitivity, criterion, settings);
  parts.push_back(std::move(sensitivity));
  for (AnalysisPart& part :
       MonteCarloParts(criterion, settings, problem.nominal, result.seed, problem.settings.limit,
                       result.values, pictures, context))
    parts.push_back(std::move(part));
  return parts;
}

}  // namespace lumivane

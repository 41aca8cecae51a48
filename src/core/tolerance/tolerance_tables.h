#pragma once
// The tolerance results as the screen, the printer and the reports read them: the sensitivity
// table, the Monte Carlo statistics and the yield curve's picture.

#include <cstdint>
#include <string>
#include <vector>

#include "core/plot/picture.h"
#include "core/table/table.h"
#include "core/tolerance/tolerance_run.h"

namespace lumivane {

// What the criterion was computed with: its name and unit, the wavelengths, the fields and
// whether refocused ("rms wavefront error, waves, d, fields 0 0.7 1, refocused").
std::string CriterionSettingsWords(const Criterion& criterion, const Wavelengths& wavelengths);

// The tolerances, the largest effect first, each at its two limits, and the root-sum-square
// of the effects under them.
Table SensitivityTable(const Sensitivity& sensitivity, const Criterion& criterion,
                       const std::string& settingsWords);

// The trials' statistics; with a finite `limit` the share of trials within it as well
// (`percentWithin`, YieldAt).
Table MonteCarloTable(const MonteCarloStatistics& statistics, const Criterion& criterion,
                      uint64_t seed, double limit, double percentWithin,
                      const std::string& settingsWords);

// The yield curve: the percentage of trials within a limit of the score, against the limit;
// with a finite `limit`, a line at it.
Picture YieldPicture(const std::vector<YieldPoint>& curve, const Criterion& criterion, double limit,
                     const std::string& caption);

}  // namespace lumivane

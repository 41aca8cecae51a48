// Report speed: the whole text report of a system (every analysis and its table), and the HTML
// page with all its pictures, for the Cooke triplet and a system of 25 surfaces.  The text
// report must take under 50 ms and the HTML page under 200 ms for 25 surfaces.

#include <benchmark/benchmark.h>

#include <string>

#include "app/report.h"
#include "bench_lenses.h"

namespace lumivane {
namespace {

void Run(benchmark::State& state, const LensSystem& lens, bool html) {
  ReportOptions options;
  options.settings.pictures = html;
  options.date = "bench";
  for (auto _ : state) {
    Report report;
    std::string error;
    if (!BuildReport("bench.lens", lens, options, report, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::string text = html ? ReportHtml(report) : ReportText(report);
    benchmark::DoNotOptimize(text.data());
    state.counters["bytes"] = static_cast<double>(text.size());
  }
}

void BM_TextReport25(benchmark::State& state) {
  Run(state, bench_lenses::TwentyFiveSurfaces(), false);
}
void BM_HtmlReport25(benchmark::State& state) {
  Run(state, bench_lenses::TwentyFiveSurfaces(), true);
}
void BM_TextReportTriplet(benchmark::State& state) {
  Run(state, bench_lenses::CookeTriplet(), false);
}
void BM_HtmlReportTriplet(benchmark::State& state) {
  Run(state, bench_lenses::CookeTriplet(), true);
}
BENCHMARK(BM_TextReport25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReport25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReportTriplet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReportTriplet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

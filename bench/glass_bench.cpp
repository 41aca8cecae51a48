// Glass look-up: a catalogue name, a near miss (which seeks close names), and a name of a
// million letters, which is refused without seeking close names: its cost is one reading of
// the name (a few milliseconds), not the square of its length that a search would take.

#include <benchmark/benchmark.h>

#include <string>

#include "core/prescription/glass_catalog.h"

namespace lumivane {
namespace {

void BM_FindGlass(benchmark::State& state) {
  const std::string names[] = {"N-BK7", "N-BK77", std::string(1000000, 'N')};
  const std::string& name = names[state.range(0)];
  for (auto _ : state) {
    GlassLookup lookup = FindGlass(name);
    benchmark::DoNotOptimize(lookup);
  }
  static constexpr const char* kLabels[] = {"found", "near miss", "a million letters"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_FindGlass)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane

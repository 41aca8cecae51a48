#pragma once
// What the optimizer (variables, weights, targets, controls) keeps between visits, for the whole run.

namespace lumivane {

struct OptimizationSettings {};

}  // namespace lumivane

#pragma once
// The time this machine's divider needs for the divisions and square roots of one ray-surface
// of the exact trace, per ray, at the vector width of one instruction set.

#include <string>

namespace lumivane {

struct DividerBound {
  double refracting = 0;  // seconds per ray at a refracting surface: 2 divisions, 2 square roots
  double image = 0;       // at the image surface: 2 divisions, 1 square root
  double oneChain = 0;    // a refracting surface with one vector in flight: the latency bound
  std::string instructionSet;

  // The bound per ray-surface of a lens of `refracting` surfaces and its image surface.
  double PerRaySurface(int surfaces) const {
    return (surfaces * refracting + image) / (surfaces + 1);
  }
};

// The bound on the named instruction set (as BatchTraceInstructionSet names it); zeros if this
// build has no code for it.  Takes some 10 ms.
DividerBound MeasureDividerBound(const std::string& instructionSet);

}  // namespace lumivane

#pragma once
// Through focus: how the image of one object point changes as the image plane moves about the
// system's focus.  Eleven planes, evenly spaced and symmetric about the current focus shift;
// at each the MTF at one frequency (tangential and sagittal), the rms radius of the spot about
// its centroid and the rms wavefront error with piston and tilt removed, at one wavelength.
//
// The step between planes is, unless given, half of lambda N^2 (a quarter of the depth of
// focus 2 lambda N^2 at the paraxial working f-number N), rounded to one significant digit,
// so that the planes span about +-2.5 lambda N^2: the range where a well-corrected lens's MTF
// falls from its best to near nothing.  The frequency is, unless given, a quarter of the
// on-axis cutoff 1 / (lambda N) rounded to one significant digit: high enough that defocus
// shows, low enough that the MTF is still read at every plane near the focus.

#include <vector>

#include "core/paraxial/imaged_system.h"
#include "core/wave/optical_path.h"

namespace lumivane {

// The planes k = -kThroughFocusHalf .. +kThroughFocusHalf steps from the focus.
inline constexpr int kThroughFocusHalf = 5;
inline constexpr int kThroughFocusPlanes = 2 * kThroughFocusHalf + 1;

struct ThroughFocusOptions {
  double step = 0;       // lens units between planes; 0: the default above
  double frequency = 0;  // cycles per lens unit of the MTF; 0: the default above
};

struct ThroughFocusPlane {
  double offset = 0;  // from the system's focus, k * step
  double shift = 0;   // the plane's focus shift from the located image: focus + offset
  WaveStatus status = WaveStatus::kOk;
  RayCount rays;  // of the wavefront
  // NaN where the plane could not be evaluated (no wavefront, no ray arrived).
  double tangential = NAN;
  double sagittal = NAN;
  double rmsSpotRadius = NAN;  // lens units
  double rmsWavefrontWaves = NAN;
  // The spot diagram of the plane: where the rays of a kThroughFocusSpotGrid grid across the
  // entrance pupil cross it, from the spot's centroid, lens units (the rays that arrived).
  std::vector<double> spotX, spotY;
};

// The rays across of the through-focus spot diagrams: a few hundred rays a plane, enough for
// the spot's shape, few enough for eleven spots in one picture.
inline constexpr int kThroughFocusSpotGrid = 21;

struct ThroughFocus {
  WaveSettings settings;
  // The wavefront's reference at the system's focus; its status says whether anything could
  // be computed.
  WaveReference reference;
  double focus = 0;         // the system's focus shift, the middle plane's
  double depthOfFocus = 0;  // 2 lambda N^2
  double step = 0;
  double frequency = 0;
  // The diffraction-limited MTF at the frequency, tangential and sagittal, as the MTF at the
  // focus gives it (at that plane's real working f-numbers).
  double diffractionLimit = NAN;
  double sagittalDiffractionLimit = NAN;
  std::vector<ThroughFocusPlane> planes;  // k = -5 .. 5, empty when nothing could be computed

  // The plane whose MTF (mean of tangential and sagittal) is highest; -1 when none has one.
  int BestMtfPlane() const;
};

// `value` rounded to one significant digit (0.0047 -> 0.005, 106 -> 100); 0 for 0 or less.
double RoundToOneDigit(double value);

// The through-focus figures of settings.fieldFraction at settings.band on the pupil grid of
// settings.gridSize, the planes spread over settings.threads threads (0: all); the numbers do
// not depend on how many.
ThroughFocus ComputeThroughFocus(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const ThroughFocusOptions& options = {});

// The rms radius about the centroid of the spot of the grid of settings.gridSize rays across
// the entrance pupil (the wavefront's grid), on the image surface of `imaged` (its focus shift
// applied); NaN when no ray arrived.  `rays` counts the rays traced and failed.
double RmsSpotRadius(const ImagedSystem& imaged, const WaveSettings& settings,
                     const WaveReference& reference, RayCount* rays = nullptr);

// The crossings of the image surface of `imaged` by the rays of a gridSize x gridSize grid
// across the entrance pupil (those that arrived), from the chief ray's point of `reference`,
// lens units; `rays` counts the rays traced and failed.
struct SpotCrossings {
  std::vector<double> x, y;
  RayCount rays;
};
SpotCrossings TraceSpotCrossings(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const WaveReference& reference, int gridSize);

}  // namespace lumivane

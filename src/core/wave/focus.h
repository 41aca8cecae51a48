#pragma once
// Best focus: the image plane, as a focus shift from the located paraxial image, where the image
// of one object point is least blurred.  Two measures of blur, as designers use them:
//   - the rms radius of the spot about its centroid, for the geometric analyses; the rays'
//     crossings of a plane move linearly with the plane, so the rms radius squared is a
//     quadratic in the shift and its least value has a closed form;
//   - the rms wavefront error with piston and tilt removed, for the wave analyses; it is found
//     by Brent's minimisation of the wavefront over the shift, started from the spot's focus.
// Over several wavelengths the spot is the rays of all of them together (one centroid), and
// the wavefront error the root of the mean of each wavelength's square, each wavelength
// counted with the system's weight (LensSystem::bandWeights).

#include <span>

#include "core/paraxial/imaged_system.h"
#include "core/wave/optical_path.h"

namespace lumivane {

struct BestFocus {
  bool found = false;   // false when no ray could be traced (no aperture, a failed chief ray)
  double shift = 0;     // from the located image, lens units, positive along the light
  double value = 0;     // the blur there: rms spot radius (lens units) or rms wavefront (waves)
  int evaluations = 0;  // of the wavefront, for the wavefront's search
};

// The least rms spot radius of the object point at `relativeField`, from the rays of a square
// grid of `gridSize` points across the entrance pupil, at `bands` together.  The system's own
// focus shift plays no part: the shift is from the located image.
BestFocus BestSpotFocus(const ImagedSystem& imaged, double relativeField,
                        std::span<const WavelengthBand> bands, int gridSize = 32);

// The least rms wavefront error (piston and tilt removed) of settings.fieldFraction on the
// grid of settings.gridSize, at `bands` (settings.band is not read).
BestFocus BestWavefrontFocus(const ImagedSystem& imaged, const WaveSettings& settings,
                             std::span<const WavelengthBand> bands);

// Best focus over several fields together: one image plane for the object points at
// `fields` (relative fields), each counted with its weight in `weights` (the same length).
// The blur is the root of the weighted mean over the fields of each field's squared blur, so
// that the plane found balances the field curvature against the aberrations on the axis.
//
// For the spot each field's rms radius squared is a quadratic in the shift, A + 2 B s + C s^2,
// and so is their weighted sum: its least value lies at s = -sum(w B) / sum(w C).
BestFocus BestSpotFocusOverFields(const ImagedSystem& imaged, std::span<const double> fields,
                                  std::span<const double> weights,
                                  std::span<const WavelengthBand> bands, int gridSize = 32);
// The same blur at the plane `shift` beyond the located image; NaN when no ray arrived at
// some field.
double SpotBlurOverFields(const ImagedSystem& imaged, std::span<const double> fields,
                          std::span<const double> weights, std::span<const WavelengthBand> bands,
                          int gridSize, double shift);

// The rms wavefront error (piston and tilt removed) over the fields, found by Brent's search
// started from the spot's focus over them; settings.fieldFraction and settings.band are not
// read.
BestFocus BestWavefrontFocusOverFields(const ImagedSystem& imaged, const WaveSettings& settings,
                                       std::span<const double> fields,
                                       std::span<const double> weights,
                                       std::span<const WavelengthBand> bands);
// The same blur at the plane `shift` beyond the located image; NaN when some field's
// wavefront could not be made.
double WavefrontBlurOverFields(const ImagedSystem& imaged, const WaveSettings& settings,
                               std::span<const double> fields, std::span<const double> weights,
                               std::span<const WavelengthBand> bands, double shift);

// The middle band alone, for a figure at one wavelength (kAllBands for all three).
inline constexpr WavelengthBand kMiddleBand[1] = {WavelengthBand::kMiddle};

}  // namespace lumivane

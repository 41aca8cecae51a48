#pragma once
// The optical path difference of real rays: the wavefront of one object point at one
// wavelength, against the reference sphere centred on the chief ray's image point whose radius
// reaches the exit pupil.  The ground of every wave-optics analysis (fans, wavefront map, PSF,
// MTF).
//
// Lengths are in the lens's unit, which the analyses are told (LengthUnit) so that they can
// turn the wavelength into it; optical path differences are in waves of the wavelength traced.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

// The unit of the lens data's lengths.
enum class LengthUnit : int8_t { kMillimetre, kCentimetre, kInch };

// The unit's name, "mm", "cm" or "in", as the settings, the files and the pictures write it,
// and the unit of such a name (none for any other word).
std::string_view LengthUnitName(LengthUnit unit);
std::optional<LengthUnit> LengthUnitOfName(std::string_view name);

// A wavelength given in nanometres in the lens's length unit.
double WavelengthInLensUnits(double nanometres, LengthUnit unit);

// Why a wave-optics analysis could not be made.
enum class WaveStatus : int8_t {
  kOk,
  kParaxialFailure,  // the paraxial image or pupils could not be found (see check)
  kImageAtInfinity,  // an afocal system: no image plane to refer the wavefront to
  kChiefRayFailed,   // the chief ray missed a surface or was reflected: nothing to refer to
};

// What the analyses are asked for: the object point (a fraction of the object size clrad[0],
// in the meridional plane), the wavelength, the unit of the lens data, and for the pupil grid
// of the wavefront, PSF and MTF its points across (4..1024).
struct WaveSettings {
  double fieldFraction = 0;
  WavelengthBand band = WavelengthBand::kMiddle;
  LengthUnit unit = LengthUnit::kMillimetre;
  int gridSize = 64;
  int threads = 0;  // at most this many threads for the trace; 0: all
};

inline constexpr int kMinGridSize = 4;
inline constexpr int kMaxGridSize = 1024;

// The reference of one object point at one wavelength.  Image-side coordinates are in the
// frame of the image surface (the paraxial image plane N+1).
struct WaveReference {
  WaveStatus status = WaveStatus::kOk;
  ParaxialCheck check;           // for kParaxialFailure
  int16_t chiefTraceResult = 0;  // for kChiefRayFailed
  double wavelength = 0;         // in lens units
  bool objectAtInfinity = false;
  double entrancePupilPos = 0;  // from surface 1
  double entrancePupilRadius = 0;
  double exitPupilPos = 0;  // from the last surface
  double imageIndex = 1;    // the index of image space at this wavelength
  // The chief ray's point on the image surface: the centre of the reference sphere.
  double chiefX = 0, chiefY = 0, chiefZ = 0;
  // Signed radius from the centre back along the chief ray to the exit pupil plane (negative
  // when the exit pupil lies before the image, as usual).
  double referenceRadius = 0;
  // 1 / (2 n' u') of the paraxial marginal ray in image space: the paraxial working f-number.
  double workingFNumber = 0;
  // The system's focus shift: how far the image surface lies beyond the located image.
  double focusShift = 0;
  // The working f-numbers of this object point from its real rim rays, which set the scale of
  // the PSF and the MTF in each direction (core/wave/working_f_number.h); 0 where no pair of
  // rays passed, and the paraxial one stands in.
  double tangentialFNumber = 0;
  double sagittalFNumber = 0;
};

// The rays an analysis traced through the pupil, and how many of them failed: missed a
// surface (or met it only beyond its hemisphere) or were totally reflected.  A failed ray is a
// dark point of the pupil, left out of every figure.
struct RayCount {
  int traced = 0;
  int failed = 0;
  RayCount& operator+=(const RayCount& other) {
    traced += other.traced;
    failed += other.failed;
    return *this;
  }
};

// The wavefront at points of the entrance pupil given relative to its radius (px across, py in
// the meridional plane, both -1..1 for the pupil's diameter).
struct OpticalPathDifferences {
  WaveReference reference;
  // Per pupil point: the optical path of the chief ray to the reference sphere minus that of
  // the ray, in waves; positive where the wavefront is ahead of the sphere (the margin of an
  // undercorrected lens).  NaN for a ray that failed: it brings no light, and so no number of
  // waves, to the image.
  std::vector<double> opdWaves;
  // Per pupil point: the verdict of its ray (0 arrived, +k missed surface k, -k totally
  // reflected at k); a failed ray is a dark point of the pupil.
  std::vector<int16_t> traceResult;
  RayCount rays;
};

// Traces the chief ray and a ray through each pupil point of the object point of
// `settings.fieldFraction` at `settings.band`, and refers their optical paths to the reference
// sphere.  The optical path of a ray starts on a common wavefront: the object point itself,
// or for an object at infinity the plane through the centre of the entrance pupil square to
// the parallel rays.  The rays run through the imaged lens to its paraxial image plane.
OpticalPathDifferences ComputeOpticalPathDifferences(const ImagedSystem& imaged,
                                                     const WaveSettings& settings,
                                                     const std::vector<double>& px,
                                                     const std::vector<double>& py);

}  // namespace lumivane

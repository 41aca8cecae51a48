#pragma once
// The wavefront over the whole pupil on a square grid, its rms and peak-to-valley error and
// the intensity at the chief ray's image point.

#include <vector>

#include "core/wave/optical_path.h"

namespace lumivane {

// Grid point (column i, row j) of a size x size grid stands for the pupil point
// px = (2i + 1 - size) / size, py = (2j + 1 - size) / size: the centres of size x size equal
// cells over the square round the pupil.  Rows run along py (the meridional direction).
double GridPupilCoordinate(int index, int size);

struct WavefrontMap {
  WaveReference reference;
  int gridSize = 0;
  // Row by row (entry j * gridSize + i): the optical path difference in waves (NaN where no
  // light passes) and the amplitude of the pupil function, 1 where a ray arrived and 0 outside
  // the pupil or where the ray failed.
  std::vector<double> opdWaves;
  std::vector<double> amplitude;
  // A ray through every grid point inside the pupil, and those of them that failed.
  RayCount rays;
  // Over the points that pass light: the rms about the mean and the peak-to-valley, in waves,
  // and |mean of exp(2 pi i W)|^2, the PSF at the chief ray's image point against the peak of
  // the same pupil without aberration.  That is the Strehl ratio where the PSF peaks on the
  // chief ray (on the axis); off the axis the peak moves with the tilt and lies higher: the
  // Strehl ratio is the PSF's (PointSpreadFunction::strehlRatio).
  double rmsWaves = 0;
  double peakToValleyWaves = 0;
  double chiefPointIntensity = 0;
  // The same two with piston and tilt removed: of the wavefront minus its least-squares plane
  // (core/wave/zernike.h), against the sphere about the point the tilt moves the image to, the
  // figures a designer quotes.
  double rmsTiltRemovedWaves = 0;
  double peakToValleyTiltRemovedWaves = 0;
};

// The wavefront of settings.fieldFraction at settings.band on a grid of settings.gridSize
// points across (taken within kMinGridSize..kMaxGridSize).
WavefrontMap ComputeWavefrontMap(const ImagedSystem& imaged, const WaveSettings& settings);

// Fills rmsWaves, peakToValleyWaves, chiefPointIntensity and the figures with tilt removed
// from opdWaves and amplitude.
void ComputeWavefrontStatistics(WavefrontMap& map);

}  // namespace lumivane

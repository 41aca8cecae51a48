#pragma once
// The pictures of a lens system and its aberrations: the lens layout with its rays, the spot
// diagram, the ray fans, the longitudinal spherical aberration, the field curves and the
// distortion.  Each "...Picture" function turns a result into a picture; each "Build..."
// function first computes that result the way its table screen does.
//
// A ray that missed a surface or was totally reflected is left out and counted in the caption;
// a value that is not finite, or stands for an infinite distance, is not drawn.

#include <string>
#include <utility>

#include "core/exact/exact_analyses.h"
#include "core/lens/lens_system.h"
#include "core/plot/picture.h"

namespace lumivane {

// What a caption names besides the settings of the picture itself.
struct PictureContext {
  std::string systemName;  // e.g. the file name of the system; may be empty
  // The system's wavelengths, which name the bands in the legends and captions.
  Wavelengths wavelengths = kFraunhoferWavelengths;
};
// The context of a picture of `lens`, named `systemName`.
inline PictureContext ContextOf(const LensSystem& lens, std::string systemName = {}) {
  return {std::move(systemName), lens.wavelengths};
}

// The sagitta of a spherical surface of curvature c at height r from the axis,
// z = c r^2 / (1 + sqrt(1 - c^2 r^2)); for |c r| > 1, where the sphere ends, that of the
// hemisphere's rim, 1/c.
double Sagitta(double curv, double r);

// The profile of a surface whose vertex lies at `vertexZ` on the axis, from -clearRadius to
// +clearRadius in `segments` equal steps of height: points (z, y).
std::vector<PlotPoint> SurfaceProfile(double vertexZ, double curv, double clearRadius,
                                      int segments = 32);

// The sag of surface i of `lens` at height r, its conic and aspheric terms with it; beyond
// where the surface ends, the sag at its rim.
double SurfaceSagAt(const LensSystem& lens, int i, double r);
// The profile of surface i as it is (a sphere as above, any other shape by its sag, in finer
// steps), its vertex at `vertexZ`.
std::vector<PlotPoint> SurfaceProfile(double vertexZ, const LensSystem& lens, int i,
                                      double clearRadius);

// The lens layout: every surface as its profile, the glasses shaded and their edges joined,
// the object and image planes, the axial beam (pupil -1, 0, +1) and the full-field beam
// (upper rim, chief, lower rim) traced exactly at the middle wavelength, from the imaged
// system's pupil to its image surface.  A system without a paraxial image gives a picture of
// the surfaces alone.
Picture LayoutPicture(const ImagedSystem& imaged, const PictureContext& context);
// The same for the lens as given (ImageSystem).
Picture BuildLayoutPicture(const LensSystem& lens, const PictureContext& context);

// The spot diagram: the points of the rays that arrived, the centre and the rms circle, at
// equal scale.
Picture SpotPicture(const SpotDiagram& spot, double f, int ringCount, WavelengthBand band,
                    const PictureContext& context);
Picture BuildSpotPicture(const ImagedSystem& imaged, double f, int ringCount, WavelengthBand band,
                         const PictureContext& context);

// A ray fan: for each relative pupil height the image point minus that of the reference
// (chief) ray at the middle wavelength, in Y for the tangential fan and in X for the sagittal
// fan, at the three wavelengths.
Picture RayFanPicture(const RayFan& fan, double f, const PictureContext& context);
Picture BuildRayFanPicture(const ImagedSystem& imaged, double f, char fanDirection,
                           const PictureContext& context);

// Longitudinal spherical aberration: the relative zone against the axial crossing from the
// image plane, at the three wavelengths.
Picture LsaPicture(const LsaTable& table, const PictureContext& context);
Picture BuildLsaPicture(const ImagedSystem& imaged, const PictureContext& context);

// Field curves: the relative field against the tangential and sagittal foci (from the image
// plane), at the middle wavelength.
Picture FieldCurvesPicture(const AstigmatismTable& table, const PictureContext& context);
Picture BuildFieldCurvesPicture(const ImagedSystem& imaged, const PictureContext& context);

// Distortion: the relative field against the distortion in percent, at the middle wavelength.
Picture DistortionPicture(const ZoneTable& distortionPercent, const PictureContext& context);
Picture BuildDistortionPicture(const ImagedSystem& imaged, const PictureContext& context);

}  // namespace lumivane

#pragma once
// The pictures of the wave-optics analyses: the optical path difference fans and the MTF as
// curves, the wavefront over the pupil and the point spread function as shaded maps.  Each
// turns a result into a picture; the caption names the settings it was computed with.

#include <string_view>

#include "core/plot/lens_pictures.h"
#include "core/plot/picture.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/zernike.h"

namespace lumivane {

// What a polychromatic figure was computed at: "F, d, C weighted equally", or with its weights,
// "F, d, C weighted 1 : 2 : 1".
std::string PolychromaticWords(const Wavelengths& wavelengths,
                               const BandWeights& weights = kEqualWeights);

// "12 of 3228 rays failed"; empty when none did.
std::string FailedRaysText(const RayCount& rays);

// The tangential ('t') or sagittal (any other letter) OPD fan: waves against the relative
// pupil coordinate at the three wavelengths, in three colours and three marks.  A failed ray is
// left out and counted.  settings.fieldFraction is named in the caption.
Picture OpdFanPicture(const OpdFan& fan, char direction, const WaveSettings& settings,
                      const PictureContext& context);

// The wavefront over the pupil as a shaded map at equal scale, blue (behind the reference
// sphere) through white (on it) to red (ahead), the scale symmetric about zero and shown as a
// colour bar in waves; the pupil's rim as a circle.  Grid points without light are left empty.
Picture WavefrontPicture(const WavefrontMap& map, const WaveSettings& settings,
                         const PictureContext& context);

// The point spread function as a shaded map round the chief ray's image point, in lens units
// at equal scale, from zero to its peak, with a colour bar of the intensity against the peak
// of the same pupil without aberration; the window is wide enough for nine tenths of the
// energy and for five Airy radii at least.
Picture PsfPicture(const PointSpreadFunction& psf, const WaveSettings& settings,
                   const PictureContext& context);

// The MTF, tangential and sagittal, beside the diffraction limit, against spatial frequency in
// cycles per lens unit from 0 to the cutoff.  `polychromatic` says the MTF is weighted over
// the three wavelengths (the caption then names them instead of settings.band).
Picture MtfPicture(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic,
                   const PictureContext& context);

// The coefficients of a Zernike fit as bars against the term's number, in waves, from a zero
// line; a term the fit could not fix has no bar.  The caption names the ordering and the rms
// of the residual.
Picture ZernikePicture(const ZernikeFit& fit, const WaveSettings& settings,
                       const PictureContext& context);
// The encircled energy against the radius from each centroid, 0 to EncircledEnergyExtent:
// geometric (a step at each ray, drawn at even radii), diffraction (to the edge of the sampled
// image) and the Airy pattern's, with the 80 % level as a line across.
Picture EncircledEnergyPicture(const EncircledEnergy& ee, const PictureContext& context);
// A figure against the relative field, 0 to 1: the rms spot radius or the rms wavefront error
// at the three wavelengths and over them together, or the MTF, tangential and sagittal at each
// frequency, a colour a frequency.  Points without a figure are left out.
Picture FieldFiguresPicture(const FieldFigures& figures, FieldFigure which,
                            const PictureContext& context);

}  // namespace lumivane

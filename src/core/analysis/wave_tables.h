#pragma once
// The tables of the wave-optics analyses: the optical path difference fans, the wavefront, the
// point spread function and the MTF at the field and wavelength they were computed at.
//
// Every table says on its second row the wavelength(s), the field and the length unit it was
// computed with, pages every 16 rows and writes its numbers with the program's formatter.  The
// wavelengths are those of the system the result was computed for, named as
// core/lens/band_words.h names them.

#include <string_view>

#include "core/table/table.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "core/wave/through_focus.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/zernike.h"

namespace lumivane {

// The labels of the Strehl ratio, the PSF's peak, and of Marechal's estimate of it from the
// rms wavefront error with piston and tilt removed, wherever a table shows them.
inline constexpr std::string_view kStrehlLabel = "Strehl ratio";
inline constexpr std::string_view kMarechalLabel = "Strehl ratio (Marechal estimate)";

Table OpdFanTable(const OpdFan& fan, const WaveSettings& settings, const Wavelengths& wavelengths);
// Each table counts the rays that failed (missed a surface or were totally reflected), which
// pass no light and are left out of its numbers.
// The rms and peak-to-valley error, the Strehl ratio and its Marechal estimate, the rms and
// peak-to-valley with piston and tilt removed, the grid and its failed rays, then on a page of
// its own the wavefront sampled at 11 x 11 points of the pupil.  The summary lines are note rows
// (a quantity, its value, its unit) under the table's note columns; the rows of the table are
// the sampled wavefront, one column for each pupil x, an Empty cell where the point lies outside
// the pupil or passes no light.  The Strehl ratio and its Marechal estimate are those of `psf`,
// the PSF of `map`.
Table WavefrontTable(const WavefrontMap& map, const PointSpreadFunction& psf,
                     const WaveSettings& settings, const Wavelengths& wavelengths);
// The Zernike fit of `map`: the terms and points fitted, the rms and peak-to-valley of the
// residual beside the map's own figures, then a row a term (its number, n, m, classical name
// and coefficient in waves; "not fitted" for a term the points cannot fix).
Table ZernikeTable(const ZernikeFit& fit, const WavefrontMap& map, const WaveSettings& settings,
                   const Wavelengths& wavelengths);
// The Strehl ratio and where the peak lies, the sampling, the real working f-numbers and the
// Airy radii they give; a polychromatic PSF names its three wavelengths.
Table PsfTable(const PointSpreadFunction& psf, const WaveSettings& settings,
               const Wavelengths& wavelengths);
// Round frequencies from 0 to below the cutoff, 12 to 30 of them, read off the computed
// curves.
Table MtfTable(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic,
               const Wavelengths& wavelengths);

// The 80 % radii (geometric, diffraction, diffraction-limited) and what they are measured
// about, then the fractions within round radii from 0 to EncircledEnergyExtent (8 to 21 rows):
// geometric, diffraction (an Empty cell beyond the sampled image) and the Airy pattern's.
Table EncircledEnergyTable(const EncircledEnergy& ee, const Wavelengths& wavelengths);

// The figures against field, each its own table of a row a field (0, 0.1, ..., 1): the rms
// spot radius about the centroid and the rms wavefront error (piston and tilt removed), each
// at the three wavelengths and over the three together, and the MTF at the middle wavelength,
// tangential and sagittal at each frequency.  A figure that could not be made is an Empty cell;
// the note counts the failed rays.
Table FieldFiguresTable(const FieldFigures& figures, FieldFigure which,
                        const Wavelengths& wavelengths);
// The frequency, the step, the depth of focus and the diffraction limit, then a row for each
// of the 11 planes: its offset from the focus and its focus shift, the MTF tangential and
// sagittal, the rms spot radius and the rms wavefront error (an Empty cell where a plane gave
// none).
Table ThroughFocusTable(const ThroughFocus& tf, const Wavelengths& wavelengths);

// Why a wave-optics analysis could not be made, as row 22 says it; empty when it could.
std::string WaveStatusText(const WaveReference& reference);

}  // namespace lumivane

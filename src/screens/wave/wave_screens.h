#pragma once
// The wave-optics menu and its tables: the optical path difference fans, the wavefront, the
// point spread function and the MTF at the field and wavelength set on the menu, each a table
// with a printer question and a picture.
//
// Every table says on its second row the wavelength(s), the field and the length unit it was
// computed with, pages every 16 rows and writes its numbers with the program's formatter.

#include <string>
#include <vector>

#include "core/plot/lens_pictures.h"
#include "core/plot/picture.h"
#include "screens/session.h"
#include "screens/wave/wave_state.h"
#include "ui/menu.h"
#include "ui/table.h"

namespace lumivane {

// The wave-optics menu.  Each "perform" item shows "WORKING ... " while it computes, then
// its table and the printer question; a system the analyses refuse is named on row 22.
void WaveOpticsMenu(Session& session);

// clang-format off
inline constexpr MenuTable waveOpticsMenu = MakeMenu({
    "Field (relative, 0 to 1). . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Grid size (4 to 256). . . . . . . ",
    "length Unit (mm, cm, in). . . . . ",
    "polyChromatic MTF (on, off) . . . ",
    "perform Opd fan",
    "perform wavefront and Psf",
    "perform Mtf",
    "Quit (return to Exact menu)"});
// clang-format on
inline constexpr int waveOpticsMenuColumn = 20;
// The values stand after the 34 characters of the items.
inline constexpr int waveOpticsValueColumn = 54;

// Why an analysis could not be made, as row 22 says it; empty when it could.
std::string WaveStatusText(const WaveReference& reference);

// The tables, as the screens show and print them.
TextTable OpdFanTable(const OpdFan& fan, const WaveSettings& settings);
// Each table counts the rays that failed (missed a surface or were totally reflected), which
// pass no light and are left out of its numbers.
// The rms and peak-to-valley error, the Strehl ratio, the grid and its failed rays, then on a
// page of its own the wavefront sampled at 11 x 11 points of the pupil.
TextTable WavefrontTable(const WavefrontMap& map, const WaveSettings& settings);
TextTable PsfTable(const PointSpreadFunction& psf, const WaveSettings& settings);
// Round frequencies from 0 to below the cutoff, 12 to 30 of them, read off the computed
// curves.
TextTable MtfTable(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic);

// The pictures of the analysis `result` holds: the tangential and the sagittal fan for the
// OPD fan, one picture for the others, none when nothing was shown.
std::vector<Picture> WavePicturesOf(const WaveResult& result, const PictureContext& context);

}  // namespace lumivane

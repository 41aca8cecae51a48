#pragma once
// The wave-optics menu and its tables: the optical path difference fans, the wavefront, the
// point spread function, the MTF and the encircled energy at the field and wavelength set on the
// menu, each a table (core/analysis/wave_tables.h) with a printer question and a picture.

#include <string>
#include <vector>

#include "core/analysis/wave_tables.h"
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
    "perform Encircled energy",
    "Quit (return to Exact menu)"});
// clang-format on
inline constexpr int waveOpticsMenuColumn = 20;
// The values stand after the 34 characters of the items.
inline constexpr int waveOpticsValueColumn = 54;

// The pictures of the analysis `result` holds: the tangential and the sagittal fan for the
// OPD fan, one picture for the others, none when nothing was shown.
std::vector<Picture> WavePicturesOf(const WaveResult& result, const PictureContext& context);

}  // namespace lumivane

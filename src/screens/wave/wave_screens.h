#pragma once
// The wave-optics menu and its tables: the optical path difference fans, the wavefront, the
// point spread function and the MTF at the field and wavelength set on the menu, and beside it
// the Zernike fit and the encircled energy, each a table (core/analysis/wave_tables.h) with a
// printer question and a picture.

#include <string>
#include <string_view>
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
// its table and the printer question; a system the analyses refuse is named on row 22.  F6
// opens the wavefront figures (row 25 says so): the menu has no row left for more items.
void WaveOpticsMenu(Session& session);
// The wavefront figures: the same field, wavelength, grid and unit as the wave-optics menu
// (changed on either), and the analyses it has no room for: the Zernike fit, the encircled
// energy, the figures against field (which take the grid and unit, not the field or band) and
// the figures through focus.
void WavefrontFiguresMenu(Session& session);

inline constexpr std::string_view kWaveOpticsKeysHint =
    "F5 focus   F6 wavefront figures   F7 tolerances";
inline constexpr std::string_view kFiguresKeysHint = "F5 focus   F6 figure settings";

// The tolerances of the system (F7 at the wave-optics menu): a tolerance file named at the
// prompt (docs/tolerance-file.md) or the default tolerances, the progress of the sensitivity
// and of the Monte Carlo trials while they run, then the sensitivity table and the trials'
// statistics, each with its printer question (F2 there: the yield curve).
void ToleranceScreen(Session& session);

// The figures' own settings, which they otherwise choose: the MTF frequencies of the figures
// against field (1 to 3, in cycles per lens unit), the step between the through-focus planes
// and the frequency of their MTF; Automatic gives all three back to the figures.  F6 at the
// wavefront figures opens it.
void FigureSettingsScreen(Session& session);

// clang-format off
inline constexpr MenuTable waveOpticsMenu = MakeMenu({
    "Field (relative, 0 to 1). . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Grid size (4 to 1024) . . . . . . ",
    "length Unit (mm, cm, in). . . . . ",
    "polyChromatic MTF, PSF (on, off). ",
    "perform Opd fan",
    "perform wavefront and Psf",
    "perform Mtf",
    "Quit (return to Exact menu)"});
// clang-format on
inline constexpr int waveOpticsMenuColumn = 20;

// clang-format off
inline constexpr MenuTable wavefrontFiguresMenu = MakeMenu({
    "Field (relative, 0 to 1). . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Grid size (4 to 1024) . . . . . . ",
    "length Unit (mm, cm, in). . . . . ",
    "perform Zernike fit",
    "perform Encircled energy",
    "perform figures Against field",
    "perform Through focus",
    "Quit (return to Wave optics menu)"});
inline constexpr MenuTable figureSettingsMenu = MakeMenu({
    "Frequencies against field . . . . ",
    "Step of the focus planes. . . . . ",
    "Through-focus MTF frequency . . . ",
    "Automatic (the figures choose)",
    "Quit (return to previous menu)"});
// clang-format on
// The values stand after the 34 characters of the items.
inline constexpr int waveOpticsValueColumn = 54;

// The pictures of the analysis `result` holds: the tangential and the sagittal fan for the
// OPD fan, one picture for the others, none when nothing was shown.
std::vector<Picture> WavePicturesOf(const WaveResult& result, const PictureContext& context);

}  // namespace lumivane

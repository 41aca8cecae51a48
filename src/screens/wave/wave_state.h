#pragma once
// What the wave-optics menu keeps between visits: the settings typed on it and the result of
// the analysis it showed last, whose picture the printer question can draw.

#include <cstdint>
#include <vector>

#include "core/wave/encircled_energy.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "core/wave/through_focus.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/zernike.h"

namespace lumivane {

enum class WaveAnalysis : int8_t {
  kNone,
  kOpdFan,
  kWavefront,
  kPsf,
  kMtf,
  kZernikeFringe,
  kZernikeNoll,
  kEncircled,
  kThroughFocus,
  kFieldSpot,
  kFieldWavefront,
  kFieldMtf
};

// The analysis on the screen, with the settings it was computed at.  Only the results of
// `analysis` are filled (the wavefront too for the PSF and the Zernike fits, which are made
// from it; both fits for either).
struct WaveResult {
  WaveAnalysis analysis = WaveAnalysis::kNone;
  WaveSettings settings;
  bool polychromatic = false;
  OpdFan fan;
  WavefrontMap map;
  PointSpreadFunction psf;
  ModulationTransfer mtf;
  ZernikeFit fringe;
  ZernikeFit noll;
  EncircledEnergy encircled;
  ThroughFocus throughFocus;
  FieldFigures field;
};

struct WaveState {
  int16_t menuChoice = 1;
  int16_t figuresMenuChoice = 1;
  double fieldFraction = 0;  // of the object size (or field angle)
  WavelengthBand band = WavelengthBand::kMiddle;
  LengthUnit unit = LengthUnit::kMillimetre;
  int gridSize = 64;
  bool polychromatic = false;  // the MTF and the PSF over the three wavelengths
  // The figures' own settings (FIGURE SETTINGS): the MTF frequencies against field, cycles per
  // lens unit, and the through-focus step and frequency; empty or 0: the figures choose.
  std::vector<double> fieldFrequencies;
  double throughFocusStep = 0;
  double throughFocusFrequency = 0;
  WaveResult last;
};

// The settings of the analyses as the menu holds them.
inline WaveSettings SettingsOf(const WaveState& wave) {
  WaveSettings settings;
  settings.fieldFraction = wave.fieldFraction;
  settings.band = wave.band;
  settings.unit = wave.unit;
  settings.gridSize = wave.gridSize;
  return settings;
}

}  // namespace lumivane

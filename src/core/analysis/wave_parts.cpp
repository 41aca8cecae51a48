// The report's parts of the wave optics: the wavefront with its point spread function, its
// Zernike fit, the modulation transfer function and the encircled energy, on axis and at the
// field.

#include <algorithm>

#include "core/analysis/analysis_parts.h"
#include "core/analysis/report_words.h"
#include "core/analysis/settings_words.h"
#include "core/analysis/wave_tables.h"
#include "core/lens/band_words.h"
#include "core/plot/through_focus_pictures.h"
#include "core/plot/wave_pictures.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/through_focus.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/zernike.h"

namespace lumivane {
namespace {

// The wave-optics settings at relative field f, at the chosen wavelength.
WaveSettings WaveSettingsAt(const AnalysisSettings& options, double f) {
  WaveSettings settings;
  settings.fieldFraction = f;
  settings.band = options.band;
  settings.unit = options.unit;
  settings.gridSize = std::clamp(options.grid, kMinGridSize, kMaxGridSize);
  return settings;
}

}  // namespace

std::vector<AnalysisPart> WavefrontParts(const ImagedSystem& imaged,
                                         const AnalysisSettings& options) {
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(options)) {
    const WaveSettings settings = WaveSettingsAt(options, f);
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    const std::string words = WaveSettingsText(imaged.lens, settings);
    // The PSF first: the wavefront's Strehl ratio is its peak.
    const PointSpreadFunction psf = ComputePsf(map);
    AnalysisPart part = MakePart("wavefront-" + where, words,
                                 WavefrontTable(map, psf, settings, imaged.lens.wavelengths));
    if (map.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(map.reference));
      parts.push_back(std::move(part));
      continue;
    }
    if (options.pictures)
      part.pictures.push_back(
          {"wavefront-" + where,
           WavefrontPicture(map, settings, PartPictureContext(imaged, options))});
    parts.push_back(std::move(part));
    AnalysisPart psfPart =
        MakePart("psf-" + where, words, PsfTable(psf, settings, imaged.lens.wavelengths));
    if (options.pictures)
      psfPart.pictures.push_back(
          {"psf-" + where, PsfPicture(psf, settings, PartPictureContext(imaged, options))});
    parts.push_back(std::move(psfPart));

    // The PSF over the three wavelengths, with the system's weights.
    const PointSpreadFunction poly = ComputePolychromaticPsf(imaged, settings);
    AnalysisPart polyPart = MakePart("psf-poly-" + where,
                                     PolychromaticSettingsText(imaged.lens, settings, poly.weights),
                                     PsfTable(poly, settings, imaged.lens.wavelengths));
    if (poly.reference.status != WaveStatus::kOk)
      polyPart.remarks.push_back(WaveStatusText(poly.reference));
    else if (options.pictures)
      polyPart.pictures.push_back(
          {"psf-poly-" + where, PsfPicture(poly, settings, PartPictureContext(imaged, options))});
    parts.push_back(std::move(polyPart));
  }
  return parts;
}

std::vector<AnalysisPart> ZernikeParts(const ImagedSystem& imaged,
                                       const AnalysisSettings& options) {
  static constexpr struct {
    ZernikeOrdering ordering;
    const char* word;
  } kOrderings[] = {{ZernikeOrdering::kFringe, "fringe"}, {ZernikeOrdering::kNoll, "noll"}};
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(options)) {
    const WaveSettings settings = WaveSettingsAt(options, f);
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    const std::string words = WaveSettingsText(imaged.lens, settings);
    for (const auto& [ordering, word] : kOrderings) {
      const ZernikeFit fit = FitZernike(map, ordering, kZernikeTableTerms);
      const std::string id = "zernike-" + std::string(word) + "-" + where;
      AnalysisPart part =
          MakePart(id, words, ZernikeTable(fit, map, settings, imaged.lens.wavelengths));
      if (map.reference.status != WaveStatus::kOk)
        part.remarks.push_back(WaveStatusText(map.reference));
      else if (options.pictures)
        part.pictures.push_back(
            {id, ZernikePicture(fit, settings, PartPictureContext(imaged, options))});
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

std::vector<AnalysisPart> MtfParts(const ImagedSystem& imaged, const AnalysisSettings& options) {
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(options)) {
    const WaveSettings settings = WaveSettingsAt(options, f);
    const ModulationTransfer mtf = ComputeMtf(imaged, settings);
    AnalysisPart part = MakePart("mtf-" + where, WaveSettingsText(imaged.lens, settings),
                                 MtfTable(mtf, settings, false, imaged.lens.wavelengths));
    if (mtf.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(mtf.reference));
    } else if (options.pictures) {
      part.pictures.push_back(
          {"mtf-" + where, MtfPicture(mtf, settings, false, PartPictureContext(imaged, options))});
    }
    parts.push_back(std::move(part));

    const ModulationTransfer poly = ComputePolychromaticMtf(imaged, settings);
    AnalysisPart polyPart = MakePart("mtf-poly-" + where,
                                     PolychromaticSettingsText(imaged.lens, settings, poly.weights),
                                     MtfTable(poly, settings, true, imaged.lens.wavelengths));
    if (poly.reference.status != WaveStatus::kOk) {
      polyPart.remarks.push_back(WaveStatusText(poly.reference));
    } else if (options.pictures) {
      polyPart.pictures.push_back(
          {"mtf-poly-" + where,
           MtfPicture(poly, settings, true, PartPictureContext(imaged, options))});
    }
    parts.push_back(std::move(polyPart));
  }
  return parts;
}

std::vector<AnalysisPart> EncircledEnergyParts(const ImagedSystem& imaged,
                                               const AnalysisSettings& options) {
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(options)) {
    const WaveSettings settings = WaveSettingsAt(options, f);
    const EncircledEnergy ee = ComputeEncircledEnergy(imaged, settings);
    AnalysisPart part = MakePart("encircled-" + where, WaveSettingsText(imaged.lens, settings),
                                 EncircledEnergyTable(ee, imaged.lens.wavelengths));
    if (ee.geometric.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(ee.geometric.reference));
    } else if (options.pictures) {
      part.pictures.push_back(
          {"encircled-" + where, EncircledEnergyPicture(ee, PartPictureContext(imaged, options))});
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<AnalysisPart> ThroughFocusParts(const ImagedSystem& imaged,
                                            const AnalysisSettings& options) {
  static constexpr const char* kPictureWords[] = {"mtf", "spot", "wavefront", "spot-diagram"};
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(options)) {
    const WaveSettings settings = WaveSettingsAt(options, f);
    const ThroughFocus tf = ComputeThroughFocus(
        imaged, settings, {options.throughFocusStep, options.throughFocusFrequency});
    // The settings, then the frequency and the planes.
    const std::string unit(LengthUnitName(settings.unit));
    const std::string words = WaveSettingsText(imaged.lens, settings) + ", MTF at " +
                              SettingNumber(tf.frequency) + " cycles/" + unit + ", " +
                              std::to_string(kThroughFocusPlanes) + " planes " +
                              SettingNumber(tf.step) + " " + unit + " apart about the focus";
    AnalysisPart part =
        MakePart("throughfocus-" + where, words, ThroughFocusTable(tf, imaged.lens.wavelengths));
    if (tf.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(tf.reference));
    } else if (options.pictures) {
      std::vector<Picture> pictures = ThroughFocusPictures(tf, PartPictureContext(imaged, options));
      for (size_t k = 0; k < pictures.size(); ++k)
        part.pictures.push_back({"throughfocus-" + std::string(kPictureWords[k]) + "-" + where,
                                 std::move(pictures[k])});
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// The figures against field: a part each for the spot, the wavefront and the MTF.
std::vector<AnalysisPart> FieldFiguresParts(const ImagedSystem& imaged,
                                            const AnalysisSettings& options) {
  // Their MTF is the middle wavelength's, whichever the other wave parts take.
  WaveSettings settings = WaveSettingsAt(options, 0);
  settings.band = WavelengthBand::kMiddle;
  const FieldFigures figures = ComputeFieldFigures(imaged, settings, options.fieldFrequencies);
  const int grid = figures.settings.gridSize;
  // The spot and the wavefront at the three wavelengths, the MTF at the middle one.
  const std::string rest = ", fields 0 to 1 in steps of 0.1, pupil grid " + std::to_string(grid) +
                           " x " + std::to_string(grid) + ", lengths in " +
                           std::string(LengthUnitName(options.unit)) +
                           FocusSetting(imaged.lens.focusShift);
  const std::string words[] = {
      "wavelengths " + ThreeBandsWords(imaged.lens.wavelengths, 1) + rest,
      "wavelengths " + ThreeBandsWords(imaged.lens.wavelengths, 1) + rest,
      "wavelength " + BandText(imaged.lens.wavelengths, WavelengthBand::kMiddle) + rest};
  static constexpr const char* kNames[] = {"field-spot", "field-wavefront", "field-mtf"};
  std::vector<AnalysisPart> parts;
  for (int which = 0; which < 3; ++which) {
    AnalysisPart part = MakePart(
        kNames[which], words[which],
        FieldFiguresTable(figures, static_cast<FieldFigure>(which), imaged.lens.wavelengths));
    if (!figures.Made()) {
      part.remarks.push_back(WaveStatusText(figures.reference));
    } else if (options.pictures) {
      part.pictures.push_back(
          {kNames[which], FieldFiguresPicture(figures, static_cast<FieldFigure>(which),
                                              PartPictureContext(imaged, options))});
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace lumivane

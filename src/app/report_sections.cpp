// The report's sections: the system loaded, its head, and the parts of every analysis chosen,
// in the order of the one list of analyses.

#include <algorithm>
#include <cmath>

#include "app/report.h"
#include "app/tolerance_command.h"
#include "core/analysis/report_words.h"
#include "core/lens/band_words.h"
#include "core/paraxial/imaged_system.h"
#include "core/prescription/lens_disk.h"
#include "core/text/number_format.h"
#include "core/text/utf8_text.h"
#include "core/wave/focus.h"

namespace lumivane {

bool LoadReportSystem(const std::string& path, LensSystem& lens, std::string& error,
                      std::vector<std::string>* notes) {
  // Any lens file the program loads: a system file, a text prescription or a .zmx file.
  const LensFileLoad load = LoadLensFile(path);
  if (load.result != LoadResult::kLoaded) {
    error =
        load.result == LoadResult::kMissing ? path + ": no such file" : path + ": " + load.error;
    return false;
  }
  lens = load.lens;
  if (notes) *notes = load.notes;
  return true;
}

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Chosen(const ReportOptions& options, const Analysis& analysis) {
  return options.only.empty() ||
         std::find(options.only.begin(), options.only.end(), &analysis) != options.only.end();
}

// The system with the image plane the options ask for, and the words of the head's "Focus"
// line (empty for none).
bool FocusTheSystem(const LensSystem& loaded, const ReportOptions& options, ImagedSystem& imaged,
                    std::string& words, double& bestWaves, std::string& error) {
  LensSystem lens = loaded;
  // The wavelengths first: every index follows them, and the image is located at the middle.
  if (options.wavelengths && !SetWavelengths(lens, *options.wavelengths)) {
    error = "the wavelengths cannot be the system's";
    return false;
  }
  if (options.weights && !SetBandWeights(lens, *options.weights)) {
    error = "the weights cannot be the system's";
    return false;
  }
  if (options.focus == ReportFocus::kShift) lens.focusShift = options.focusShift;
  imaged = ImageSystem(lens);
  if (options.focus == ReportFocus::kBest) {
    WaveSettings settings;
    settings.gridSize = options.settings.grid;
    settings.unit = options.settings.unit;
    const BestFocus best = BestWavefrontFocus(imaged, settings, kMiddleBand);
    if (!best.found) {
      error = "no best focus: the wavefront on axis could not be made";
      return false;
    }
    imaged.lens.focusShift = best.shift;
    bestWaves = best.value;
    words = FocusWords(imaged.lens.focusShift) +
            " (best focus: least rms wavefront error on axis at " +
            BandText(imaged.lens.wavelengths, WavelengthBand::kMiddle) + ", " +
            Fixed(best.value, 1, 6) + " waves)";
    return true;
  }
  if (lens.focusShift != 0) words = FocusWords(lens.focusShift);
  return true;
}

ReportFacts Facts(const ImagedSystem& imaged, const ParaxialCheck& aperture,
                  const ReportOptions& options) {
  const LensSystem& lens = imaged.lens;
  ReportFacts facts;
  facts.date = options.date;
  facts.surfaces = lens.lastSurface;
  facts.objectAtInfinity = ObjectAtInfinityByMagnitude(lens);
  if (facts.objectAtInfinity) {
    facts.halfFieldDegrees = HalfFieldDegrees(lens, 1);
  } else {
    facts.objectHeight = lens.clrad[0];
    facts.objectDistance = lens.separation[0];
  }
  facts.apertureFound = aperture.status == ParaxialStatus::kOk;
  if (facts.apertureFound) {
    const StopsAndPupils& stops = imaged.stops;
    facts.apertureStop = stops.apertureStop;
    facts.entrancePupilRadius = stops.entrancePupilRadius;
    // The working f-number 1 / (2 n' |u'|), as the head's aperture line gives it.
    const int n = lens.lastSurface;
    const double slope = lens.nMiddle[n] * stops.marginalU[n];
    facts.imageAtInfinity =
        !(std::fabs(lens.separation[n]) < kInfinity && slope != 0 && std::isfinite(slope));
    if (!facts.imageAtInfinity) facts.workingFNumber = 1 / (2 * std::fabs(slope));
  }
  facts.wavelengths = lens.wavelengths;
  facts.weights = lens.bandWeights;
  facts.focus = options.focus;
  facts.focusShift = lens.focusShift;
  return facts;
}

}  // namespace

bool BuildReport(const std::string& fileName, const LensSystem& loaded,
                 const ReportOptions& options, Report& report, std::string& error) {
  // The image located and the pupils found once, as every analysis screen has them, and the
  // image plane where the options put it.
  ImagedSystem imaged;
  std::string focusWords;
  double bestWaves = 0;
  if (!FocusTheSystem(loaded, options, imaged, focusWords, bestWaves, error)) return false;
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  bool needsAperture = false;
  for (const Analysis& analysis : Analyses())
    needsAperture |= analysis.parts && analysis.needsAperture && Chosen(options, analysis);
  if (needsAperture && aperture.status != ParaxialStatus::kOk) {
    error = ParaxialProblemText(aperture);
    return false;
  }

  report = Report{};
  report.fileName = ValidUtf8(fileName);
  report.head = {{"File", report.fileName},
                 {"Date", options.date},
                 {"Surfaces", std::to_string(loaded.lastSurface)},
                 {"Object", ObjectWords(imaged.lens)},
                 {"Aperture", ApertureWords(imaged, aperture)}};
  // Wavelengths other than F, d and C are stated once, beside the object and the aperture;
  // the analyses name their bands by them.
  if (!FraunhoferWavelengths(imaged.lens))
    report.head.push_back({"Wavelengths", WavelengthsWords(imaged.lens)});
  if (!EqualBandWeights(imaged.lens.bandWeights))
    report.head.push_back(
        {"Weights", BandWeightsText(imaged.lens.bandWeights) + " (short : middle : long)"});
  if (!focusWords.empty()) report.head.push_back({"Focus", focusWords});

  report.facts = Facts(imaged, aperture, options);
  report.facts.bestFocusWaves = bestWaves;

  AnalysisSettings settings = options.settings;
  report.settings = settings;
  settings.context = {ValidUtf8(BaseName(fileName))};
  for (const Analysis& analysis : Analyses()) {
    if (!analysis.parts || !Chosen(options, analysis)) continue;
    for (AnalysisPart& part : analysis.parts(imaged, settings)) {
      part.section = analysis.name;
      report.parts.push_back(std::move(part));
    }
  }
  if (!options.tolerances.empty())
    return AddToleranceSection(options.tolerances, imaged.lens, settings, report, error);
  return true;
}

}  // namespace lumivane

// The wave-optics menu: the field, wavelength, pupil grid and length unit of the analyses, and
// the OPD fans, the wavefront with its PSF, the MTF, the Zernike fit, the encircled energy and
// the figures through focus, each shown as a table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plot/wave_pictures.h"
#include "core/text/number_format.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "screens/exact/exact_state.h"
#include "screens/wave/wave_screens.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "WAVE OPTICS";
constexpr std::string_view kFiguresTitle = "WAVEFRONT FIGURES";
constexpr int kValueWidth = 13;

std::string_view BandLabel(WavelengthBand band) {
  switch (band) {
    case WavelengthBand::kShort:
      return kShortLabel;
    case WavelengthBand::kLong:
      return kLongLabel;
    case WavelengthBand::kMiddle:
      break;
  }
  return kMiddleLabel;
}

// A word right-aligned under the numbers of the value column.
std::string ValueWord(std::string_view word) {
  std::string text(word);
  if (text.size() < kValueWidth) text.insert(0, kValueWidth - text.size(), ' ');
  return text;
}

// The values beside the settings, which both menus have as their first four items; the
// wave-optics menu's fifth is the polychromatic MTF.
void WriteValues(Ui& ui, const WaveState& wave, bool withPolychromatic) {
  std::vector<MenuValue> values = {{1, Fixed(wave.fieldFraction, kValueWidth, 6)},
                                   {2, std::string(BandLabel(wave.band))},
                                   {3, Integer(wave.gridSize, kValueWidth)},
                                   {4, ValueWord(LengthUnitName(wave.unit))}};
  if (withPolychromatic) values.push_back({5, ValueWord(wave.polychromatic ? "on" : "off")});
  WriteMenuValues(ui, waveOpticsValueColumn, values);
}

void EnterField(Ui& ui, WaveState& wave) {
  for (;;) {
    Prompt(ui, "Enter Relative Field (0 to 1) ");
    const std::optional<double> field = EnterReal(ui);
    if (!field) return;
    if (*field >= 0 && *field <= 1) {
      wave.fieldFraction = *field;
      return;
    }
    Message(ui, "THE RELATIVE FIELD MUST BE FROM 0 TO 1 ");
  }
}

void ChooseBand(Ui& ui, WaveState& wave) {
  static constexpr LetterChoice bands[] = {
      {'s', kShortLabel}, {'m', kMiddleLabel}, {'l', kLongLabel}};
  const LetterChoice* band = ChooseLetter(ui, "Enter Wavelength (s, m, l) ",
                                          "INPUT SINGLE LETTER:  's', 'm', or 'l' ", bands);
  if (!band) return;
  wave.band = band->letter == 's'   ? WavelengthBand::kShort
              : band->letter == 'l' ? WavelengthBand::kLong
                                    : WavelengthBand::kMiddle;
}

void EnterGridSize(Ui& ui, WaveState& wave) {
  for (;;) {
    Prompt(ui, "Enter Grid Size (4 to 1024) ");
    const std::optional<int> size = EnterWholeNumber(ui);
    if (!size) return;
    // The pupil is sampled size x size; the PSF transform spans twice that.
    if (*size >= kMinGridSize && *size <= kMaxGridSize) {
      wave.gridSize = *size;
      return;
    }
    Message(ui, "THE GRID SIZE MUST BE FROM 4 TO 1024 ");
  }
}

void ChooseUnit(Ui& ui, WaveState& wave) {
  static constexpr LetterChoice units[] = {{'m', "mm"}, {'c', "cm"}, {'i', "in"}};
  const LetterChoice* unit =
      ChooseLetter(ui, "Enter Length Unit (mm, cm, in) ", "INPUT:  'mm', 'cm', or 'in' ", units);
  if (!unit) return;
  wave.unit = unit->letter == 'c'   ? LengthUnit::kCentimetre
              : unit->letter == 'i' ? LengthUnit::kInch
                                    : LengthUnit::kMillimetre;
}

void ShowWorking(Ui& ui) {
  ui.console.ClearScreen();
  ui.console.MoveCursor(1, kMessageRow);
  ui.console.Write("WORKING ... ");
}

// False, after saying why on row 22 under the analysis' title, when it could not be made.
bool Accepted(Ui& ui, std::string_view title, const WaveReference& reference) {
  if (reference.status == WaveStatus::kOk) return true;
  ShowTitle(ui, title);
  Message(ui, WaveStatusText(reference));
  WaitForKey(ui);
  return false;
}

// The table of the result on the screen, then its printer question.
// The table of the result on the screen, then its printer question, where F2 shows the
// result's pictures.
void ShowResult(Session& session, WaveAnalysis analysis, const Table& table,
                std::string_view question) {
  static constexpr std::string_view kNames[] = {"",
                                                "opd-fan",
                                                "wavefront",
                                                "psf",
                                                "mtf",
                                                "zernike-fringe",
                                                "zernike-noll",
                                                "encircled",
                                                "throughfocus",
                                                "field-spot",
                                                "field-wavefront",
                                                "field-mtf"};
  WaveResult& result = session.wave.last;
  result.analysis = analysis;
  std::vector<Picture> pictures = WavePicturesOf(result, ContextOf(session.lens));
  PictureOffer offer = OfferPicture(std::move(pictures.front()), kNames[static_cast<int>(analysis)],
                                    session.startDirectory);
  offer.following.assign(std::make_move_iterator(pictures.begin() + 1),
                         std::make_move_iterator(pictures.end()));
  ShowAndOfferToPrint(session.ui, table, question, &offer);
}

// A new result with the menu's settings, "WORKING ... " on the screen while it is computed.
WaveResult& StartResult(Session& session) {
  WaveResult& result = session.wave.last;
  result = {};
  result.settings = SettingsOf(session.wave);
  result.polychromatic = session.wave.polychromatic;
  ShowWorking(session.ui);
  return result;
}

void PerformOpdFan(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.fan = ComputeOpdFan(ImageSystem(session.lens), result.settings);
  for (const WaveReference& reference : result.fan.reference)
    if (!Accepted(ui, "OPTICAL PATH DIFFERENCE FAN", reference)) return;
  ShowResult(session, WaveAnalysis::kOpdFan,
             OpdFanTable(result.fan, result.settings, session.lens.wavelengths),
             "Send OPD fan data to printer?");
}

// The wavefront, then the PSF made from it, each with its question.
void PerformWavefrontAndPsf(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.map = ComputeWavefrontMap(ImageSystem(session.lens), result.settings);
  if (!Accepted(ui, "WAVEFRONT", result.map.reference)) return;
  result.psf = ComputePsf(result.map);
  ShowResult(session, WaveAnalysis::kWavefront,
             WavefrontTable(result.map, result.psf, result.settings, session.lens.wavelengths),
             "Send wavefront data to printer?");
  // With the polychromatic option the PSF is that of the three wavelengths.
  if (result.polychromatic) {
    ShowWorking(ui);
    result.psf = ComputePolychromaticPsf(ImageSystem(session.lens), result.settings);
    if (!Accepted(ui, "POINT SPREAD FUNCTION", result.psf.reference)) return;
  }
  ShowResult(session, WaveAnalysis::kPsf,
             PsfTable(result.psf, result.settings, session.lens.wavelengths),
             "Send PSF data to printer?");
}

void PerformMtf(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  const ImagedSystem imaged = ImageSystem(session.lens);
  result.mtf = result.polychromatic ? ComputePolychromaticMtf(imaged, result.settings)
                                    : ComputeMtf(imaged, result.settings);
  if (!Accepted(ui, "MODULATION TRANSFER FUNCTION", result.mtf.reference)) return;
  ShowResult(session, WaveAnalysis::kMtf,
             MtfTable(result.mtf, result.settings, result.polychromatic, session.lens.wavelengths),
             "Send MTF data to printer?");
}

// The wavefront's Zernike fit, Fringe terms and then Noll terms, each with its question.
void PerformZernikeFit(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.map = ComputeWavefrontMap(ImageSystem(session.lens), result.settings);
  if (!Accepted(ui, "ZERNIKE FIT", result.map.reference)) return;
  result.fringe = FitZernike(result.map, ZernikeOrdering::kFringe, kZernikeTableTerms);
  result.noll = FitZernike(result.map, ZernikeOrdering::kNoll, kZernikeTableTerms);
  const Wavelengths& wavelengths = session.lens.wavelengths;
  ShowResult(session, WaveAnalysis::kZernikeFringe,
             ZernikeTable(result.fringe, result.map, result.settings, wavelengths),
             "Send Fringe Zernike data to printer?");
  ShowResult(session, WaveAnalysis::kZernikeNoll,
             ZernikeTable(result.noll, result.map, result.settings, wavelengths),
             "Send Noll Zernike data to printer?");
}

// The rms spot, the rms wavefront and the MTF at the eleven fields, on the menu's grid and
// unit, each table with its question.
void PerformFiguresAgainstField(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.field = ComputeFieldFigures(ImageSystem(session.lens), result.settings,
                                     session.wave.fieldFrequencies);
  if (!Accepted(ui, "FIGURES AGAINST FIELD", result.field.reference)) return;
  static constexpr struct {
    WaveAnalysis analysis;
    FieldFigure figure;
    std::string_view question;
  } kTables[] = {
      {WaveAnalysis::kFieldSpot, FieldFigure::kSpot, "Send rms spot data to printer?"},
      {WaveAnalysis::kFieldWavefront, FieldFigure::kWavefront,
       "Send rms wavefront data to printer?"},
      {WaveAnalysis::kFieldMtf, FieldFigure::kMtf, "Send MTF against field to printer?"}};
  for (const auto& table : kTables)
    ShowResult(session, table.analysis,
               FieldFiguresTable(result.field, table.figure, session.lens.wavelengths),
               table.question);
}

// The geometric and the diffraction encircled energy at the menu's field and wavelength, both
// on the menu's pupil grid.
void PerformEncircledEnergy(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.encircled = ComputeEncircledEnergy(ImageSystem(session.lens), result.settings);
  if (!Accepted(ui, "ENCIRCLED ENERGY", result.encircled.geometric.reference)) return;
  ShowResult(session, WaveAnalysis::kEncircled,
             EncircledEnergyTable(result.encircled, session.lens.wavelengths),
             "Send encircled energy data to printer?");
}

// The MTF, spot and wavefront at 11 planes about the system's focus, at the menu's field,
// wavelength and grid.
void PerformThroughFocus(Session& session) {
  Ui& ui = session.ui;
  WaveResult& result = StartResult(session);
  result.throughFocus =
      ComputeThroughFocus(ImageSystem(session.lens), result.settings,
                          {session.wave.throughFocusStep, session.wave.throughFocusFrequency});
  if (!Accepted(ui, "THROUGH FOCUS", result.throughFocus.reference)) return;
  if (result.throughFocus.planes.empty()) return;
  ShowResult(session, WaveAnalysis::kThroughFocus,
             ThroughFocusTable(result.throughFocus, session.lens.wavelengths),
             "Send through-focus data to printer?");
}

// The four settings both menus begin with: field, wavelength, grid and unit.  True when
// `choice` was one of them.
bool ChangeSetting(Ui& ui, WaveState& wave, int16_t choice) {
  switch (choice) {
    case 1:
      EnterField(ui, wave);
      return true;
    case 2:
      ChooseBand(ui, wave);
      return true;
    case 3:
      EnterGridSize(ui, wave);
      return true;
    case 4:
      ChooseUnit(ui, wave);
      return true;
    default:
      return false;
  }
}

}  // namespace

void WaveOpticsMenu(Session& session) {
  Ui& ui = session.ui;
  WaveState& wave = session.wave;
  // The settings stay from the last visit; the highlight starts at the top.
  wave.menuChoice = 1;
  // F5 sets the focus, as at the exact menu; F6 opens the wavefront figures, F7 the
  // tolerances.  Row 25 says so.
  static constexpr uint8_t kFocusKey = kF1Code + 4;
  static constexpr uint8_t kFiguresKey = kF1Code + 5;
  static constexpr uint8_t kTolerancesKey = kF1Code + 6;
  static constexpr uint8_t functionKeys[] = {kFocusKey, kFiguresKey, kTolerancesKey};
  for (;;) {
    ShowTitle(ui, kTitle);
    WriteValues(ui, wave, true);
    ui.console.MoveCursor(1, kHintRow);
    ui.console.Write(kWaveOpticsKeysHint);
    const uint8_t key =
        RunMenu(ui, waveOpticsMenuColumn, waveOpticsMenu, wave.menuChoice, functionKeys);
    if (key == kFocusKey) {
      FocusScreen(session);
      continue;
    }
    if (key == kFiguresKey) {
      WavefrontFiguresMenu(session);
      continue;
    }
    if (key == kTolerancesKey) {
      ToleranceScreen(session);
      continue;
    }
    // The hint is the menu's: the prompts of its items take no function key.
    ui.console.MoveCursor(1, kHintRow);
    ui.console.ClearLineEnd();
    if (ChangeSetting(ui, wave, wave.menuChoice)) continue;
    switch (wave.menuChoice) {
      case 5:
        wave.polychromatic = !wave.polychromatic;
        break;
      case 6:
        PerformOpdFan(session);
        break;
      case 7:
        PerformWavefrontAndPsf(session);
        break;
      case 8:
        PerformMtf(session);
        break;
      default:
        wave.last = {};
        return;
    }
  }
}

void WavefrontFiguresMenu(Session& session) {
  Ui& ui = session.ui;
  WaveState& wave = session.wave;
  wave.figuresMenuChoice = 1;
  // F5 sets the focus, as at the wave-optics menu; F6 the figures' own settings.
  static constexpr uint8_t kFocusKey = kF1Code + 4;
  static constexpr uint8_t kSettingsKey = kF1Code + 5;
  static constexpr uint8_t functionKeys[] = {kFocusKey, kSettingsKey};
  for (;;) {
    ShowTitle(ui, kFiguresTitle);
    WriteValues(ui, wave, false);
    ui.console.MoveCursor(1, kHintRow);
    ui.console.Write(kFiguresKeysHint);
    const uint8_t key = RunMenu(ui, waveOpticsMenuColumn, wavefrontFiguresMenu,
                                wave.figuresMenuChoice, functionKeys);
    if (key == kFocusKey) {
      FocusScreen(session);
      continue;
    }
    if (key == kSettingsKey) {
      FigureSettingsScreen(session);
      continue;
    }
    ui.console.MoveCursor(1, kHintRow);
    ui.console.ClearLineEnd();
    if (ChangeSetting(ui, wave, wave.figuresMenuChoice)) continue;
    switch (wave.figuresMenuChoice) {
      case 5:
        PerformZernikeFit(session);
        break;
      case 6:
        PerformEncircledEnergy(session);
        break;
      case 7:
        PerformFiguresAgainstField(session);
        break;
      case 8:
        PerformThroughFocus(session);
        break;
      default:
        wave.last = {};
        return;
    }
  }
}

}  // namespace lumivane

// The tables of the wave-optics analyses and their pictures.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/paraxial/paraxial_core.h"
#include "core/plot/picture.h"
#include "core/plot/wave_pictures.h"
#include "screens/wave/wave_screens.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

// The layout of every page: the title on row 1, the settings on row 2, a note on row 3, the
// column heads on row 4 and sixteen rows from row 6.
constexpr int kSettingsRow = 2;
constexpr int kNoteRow = 3;
constexpr int kHeadRow = 4;
constexpr int kFirstRow = 6;
constexpr int kRowsPerPage = 16;
// The width of the labels of a summary, with their dot leaders.
constexpr size_t kLabelWidth = 34;

// Rows under one note and one line of column heads; a section starts on a page of its own.
struct Section {
  std::string note;
  std::string head;
  std::vector<TableRow> rows;
};

TextTable PagedTable(std::string title, const std::string& settings, std::vector<std::string> columns,
                 const std::vector<Section>& sections) {
  TextTable table;
  table.title = std::move(title);
  table.columns = std::move(columns);
  table.pauseText = std::string(kContinueTextBlank);
  table.notes.push_back(settings);
  table.settings = settings;  // the printout's head: the title, then this
  table.PrintRaw();
  for (const Section& section : sections) {
    if (!section.note.empty()) table.notes.push_back(section.note);
    const size_t pages =
        std::max<size_t>(1, (section.rows.size() + kRowsPerPage - 1) / kRowsPerPage);
    for (size_t page = 0; page < pages; ++page) {
      table.NewPage();
      table.Place(1, kSettingsRow, settings);
      if (!section.note.empty()) table.Place(1, kNoteRow, section.note);
      if (!section.head.empty()) table.Place(1, kHeadRow, section.head);
      const size_t end = std::min(section.rows.size(), (page + 1) * kRowsPerPage);
      for (size_t k = page * kRowsPerPage; k < end; ++k)
        table.Place(1, kFirstRow + static_cast<int>(k % kRowsPerPage), section.rows[k].Text());
    }
    if (!section.note.empty()) table.PrintWithMargin(section.note);
    if (!section.head.empty()) table.PrintWithMargin(section.head);
    if (!section.note.empty() || !section.head.empty()) table.PrintRaw();
    for (const TableRow& row : section.rows) {
      table.rows.push_back(row);
      table.PrintWithMargin(row.Text());
    }
    table.PrintRaw();
  }
  table.PrintRaw();
  return table;
}

// `text` right-aligned in `width` columns.
std::string RightAligned(std::string_view text, size_t width) {
  std::string cell(text);
  if (cell.size() < width) cell.insert(0, width - cell.size(), ' ');
  return cell;
}

// A label of a summary with its dot leader, as the menus write theirs.
std::string Leader(std::string_view label) {
  std::string text(label);
  text += ' ';
  // The dots on every other column from the same one, so that the leaders line up.
  if (text.size() % 2 == 1) text += ' ';
  while (text.size() + 2 <= kLabelWidth) text += ". ";
  text.resize(kLabelWidth, ' ');
  return text;
}

// A number that keeps a blank before it whatever its size: fixed point while it fits the
// column, then the scientific form of the same width.
std::string Number(double value, int width, int decimals) {
  const std::string fixed = Fixed(value, width - 1, decimals);
  if (static_cast<int>(fixed.size()) <= width - 1) return ' ' + fixed;
  return ' ' + Scientific(value, width - 1);
}

std::string Plain(double value, int decimals) { return Fixed(value, 1, decimals); }

struct BandName {
  WavelengthBand band;
  char line;
};
constexpr BandName kBands[3] = {
    {WavelengthBand::kShort, 'F'}, {WavelengthBand::kMiddle, 'd'}, {WavelengthBand::kLong, 'C'}};

// "d 587.6 nm"
std::string BandText(WavelengthBand band) {
  for (const BandName& name : kBands)
    if (name.band == band)
      return std::string(1, name.line) + ' ' + Plain(WavelengthNanometres(band), 1) + " nm";
  return "";
}

std::string UnitText(const WaveSettings& settings) {
  return std::string(LengthUnitName(settings.unit));
}

// "d 587.6 nm, field 0.70, lengths in mm"
std::string SettingsLine(const std::string& wavelengths, const WaveSettings& settings) {
  const std::string unit =
      settings.unit == LengthUnit::kInch ? std::string("inches") : UnitText(settings);
  return wavelengths + ", field " + Plain(settings.fieldFraction, 2) + ", lengths in " + unit;
}

std::string ThreeBandsText() {
  return "F " + Plain(WavelengthNanometres(WavelengthBand::kShort), 1) + ", d " +
         Plain(WavelengthNanometres(WavelengthBand::kMiddle), 1) + ", C " +
         Plain(WavelengthNanometres(WavelengthBand::kLong), 1) + " nm";
}

// A summary line: label, value, unit.
TableRow SummaryRow(std::string_view label, std::string value, std::string_view unit = {}) {
  TableRow row{{Leader(label), std::move(value)}};
  if (!unit.empty()) row.cells.push_back("  " + std::string(unit));
  return row;
}

std::string Value(double value) { return Fixed(value, 13, 6); }
// A length that may be far below a unit (a PSF sample in inches): seven significant digits.
std::string SmallLength(double value) { return Scientific(value, 13); }

// The OPD fan's columns: the pupil coordinate, then tangential and sagittal at F, d, C.
constexpr int kPupilWidth = 7;
constexpr int kWavesWidth = 11;

std::string FanCell(const std::vector<double>& opd, const std::vector<int16_t>& result, size_t k) {
  if (k < result.size() && result[k] != 0) return RightAligned("failed", kWavesWidth);
  return Number(k < opd.size() ? opd[k] : NAN, kWavesWidth, 4);
}

// The coarse map: 11 x 11 pupil points at steps of 0.2, each the grid point nearest it.
constexpr int kMapSamples = 11;
constexpr int kMapLabelWidth = 6;
constexpr int kMapCellWidth = 6;

// The grid index nearest the relative pupil coordinate `p` on a grid of `size` points.
int NearestGridIndex(double p, int size) {
  const int index = static_cast<int>(std::lround((p * size + size - 1) / 2));
  return std::clamp(index, 0, size - 1);
}

// A map value in waves in six columns, a blank first: two decimals, fewer as it grows.
std::string MapCell(double value) {
  const double size = std::fabs(value);
  const int decimals = size < 9.995 ? 2 : size < 99.95 ? 1 : 0;
  return Number(value, kMapCellWidth, decimals);
}

Section WavefrontMapSection(const WavefrontMap& map) {
  Section section;
  section.note = "Wavefront in waves at 11 x 11 points of the pupil (px across, py down)";
  section.head = RightAligned("py\\px", kMapLabelWidth);
  for (int i = 0; i < kMapSamples; ++i) section.head += Number(-1 + 0.2 * i, kMapCellWidth, 1);
  const int n = map.gridSize;
  for (int row = 0; row < kMapSamples; ++row) {
    const double py = 1 - 0.2 * row;  // the top of the pupil first
    TableRow line{{Number(py, kMapLabelWidth, 1)}};
    for (int column = 0; column < kMapSamples; ++column) {
      const double px = -1 + 0.2 * column;
      const int i = NearestGridIndex(px, n), j = NearestGridIndex(py, n);
      const size_t k = static_cast<size_t>(j) * n + i;
      // Outside the pupil, or where no light passes, the cell stays blank.
      const bool lit =
          px * px + py * py <= 1 + 1e-9 && k < map.amplitude.size() && map.amplitude[k] != 0;
      line.cells.push_back(lit ? MapCell(map.opdWaves[k]) : std::string(kMapCellWidth, ' '));
    }
    section.rows.push_back(std::move(line));
  }
  return section;
}

// A note with the count of failed rays after it, when any failed.
std::string WithFailedRays(std::string note, RayCount rays) {
  const std::string failed = FailedRaysText(rays);
  return failed.empty() ? note : note + "; " + failed;
}

// The MTF's columns, and the most rows of round frequencies below the cutoff.
constexpr int kFrequencyWidth = 14;
constexpr int kMtfWidth = 14;
constexpr int kMaxMtfRows = 30;

}  // namespace

std::string WaveStatusText(const WaveReference& reference) {
  switch (reference.status) {
    case WaveStatus::kOk:
      return "";
    case WaveStatus::kParaxialFailure:
      return ParaxialProblemText(reference.check);
    case WaveStatus::kImageAtInfinity:
      return "THE IMAGE IS AT INFINITY: AN AFOCAL SYSTEM HAS NO IMAGE PLANE";
    case WaveStatus::kChiefRayFailed: {
      const int surface = std::abs(reference.chiefTraceResult);
      return reference.chiefTraceResult < 0
                 ? "THE CHIEF RAY IS TOTALLY REFLECTED AT SURFACE " + std::to_string(surface)
                 : "THE CHIEF RAY MISSED SURFACE " + std::to_string(surface);
    }
  }
  return "";
}

TextTable OpdFanTable(const OpdFan& fan, const WaveSettings& settings) {
  Section section;
  RayCount rays = fan.tangentialRays;
  rays += fan.sagittalRays;
  // Shorter where the count has to follow.
  section.note = rays.failed > 0
                     ? WithFailedRays("OPD in waves, tangential (py) and sagittal (px) fans", rays)
                     : "OPD in waves of each wavelength, tangential (py) and sagittal (px) fans";
  section.head = RightAligned("Pupil", kPupilWidth);
  for (const char* direction : {"tan", "sag"})
    for (const BandName& name : kBands)
      section.head += RightAligned(std::string(direction) + ' ' + name.line, kWavesWidth);
  for (size_t k = 0; k < fan.pupil.size(); ++k) {
    TableRow row{{Number(fan.pupil[k], kPupilWidth, 2)}};
    for (int b = 0; b < 3; ++b)
      row.cells.push_back(FanCell(fan.tangential[b], fan.tangentialResult[b], k));
    for (int b = 0; b < 3; ++b)
      row.cells.push_back(FanCell(fan.sagittal[b], fan.sagittalResult[b], k));
    section.rows.push_back(std::move(row));
  }
  return PagedTable("OPTICAL PATH DIFFERENCE FAN", SettingsLine(ThreeBandsText(), settings),
                    {"pupil", "tan F", "tan d", "tan C", "sag F", "sag d", "sag C"}, {section});
}

TextTable WavefrontTable(const WavefrontMap& map, const WaveSettings& settings) {
  const std::string unit = UnitText(settings);
  const WaveReference& ref = map.reference;
  Section summary;
  summary.note = "Against the sphere about the chief ray's image point, through the exit pupil";
  summary.rows = {
      SummaryRow("RMS wavefront error", Value(map.rmsWaves), "waves"),
      SummaryRow("Peak-to-valley error", Value(map.peakToValleyWaves), "waves"),
      SummaryRow("Strehl ratio", Value(map.strehlRatio)),
      SummaryRow("Grid (points across the pupil)", Integer(map.gridSize, 13)),
      SummaryRow("Grid points in the pupil", Integer(map.rays.traced, 13)),
      SummaryRow("Failed rays (left out)", Integer(map.rays.failed, 13)),
      SummaryRow("Working F-number", Value(ref.workingFNumber)),
      SummaryRow("Exit pupil from last surface", DistanceField(ref.exitPupilPos), unit),
      SummaryRow("Reference sphere radius", DistanceField(ref.referenceRadius), unit),
      SummaryRow("Chief ray on the image plane, Y", Value(ref.chiefY), unit),
  };
  return PagedTable("WAVEFRONT", SettingsLine(BandText(settings.band), settings),
                    {"quantity", "value", "unit"}, {summary, WavefrontMapSection(map)});
}

TextTable PsfTable(const PointSpreadFunction& psf, const WaveSettings& settings) {
  const std::string unit = UnitText(settings);
  const int m = psf.size;
  double peak = 0;
  int peakI = m / 2, peakJ = m / 2;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      const double value = psf.intensity[static_cast<size_t>(j) * m + i];
      if (value > peak) peak = value, peakI = i, peakJ = j;
    }
  }
  const WaveReference& ref = psf.reference;
  Section summary;
  summary.note = "Intensity against the peak of the same pupil without aberration";
  summary.rows = {
      SummaryRow("Peak intensity", Value(peak)),
      SummaryRow("Peak from the chief ray, X", SmallLength((peakI - m / 2) * psf.sampleSpacing),
                 unit),
      SummaryRow("Peak from the chief ray, Y", SmallLength((peakJ - m / 2) * psf.sampleSpacing),
                 unit),
      SummaryRow("Points across the image", Integer(m, 13)),
      SummaryRow("Sample spacing", SmallLength(psf.sampleSpacing), unit),
      SummaryRow("Width of the sampled image", SmallLength(m * psf.sampleSpacing), unit),
      SummaryRow("Airy disc radius 1.22 lambda N",
                 SmallLength(1.22 * ref.wavelength * ref.workingFNumber), unit),
      SummaryRow("Energy of the pupil function", Value(psf.pupilEnergy)),
      SummaryRow("Energy of the PSF", Value(psf.psfEnergy)),
      SummaryRow("Grid points in the pupil", Integer(psf.rays.traced, 13)),
      SummaryRow("Failed rays (left out)", Integer(psf.rays.failed, 13)),
  };
  return PagedTable("POINT SPREAD FUNCTION", SettingsLine(BandText(settings.band), settings),
                    {"quantity", "value", "unit"}, {summary});
}

TextTable MtfTable(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic) {
  const std::string unit = UnitText(settings);
  Section section;
  const std::string cutoff =
      "Cutoff frequency " + Plain(mtf.cutoffFrequency, 3) + " cycles/" + unit;
  section.note =
      mtf.rays.failed > 0 ? WithFailedRays(cutoff, mtf.rays) : cutoff + ", where the MTF ends";
  section.head = RightAligned("cycles/" + unit, kFrequencyWidth) +
                 RightAligned("Tangential", kMtfWidth) + RightAligned("Sagittal", kMtfWidth) +
                 RightAligned("Diffraction", kMtfWidth);
  // Round frequencies, a step of 1, 2 or 5 times a power of ten, the finest that keeps to
  // kMaxMtfRows below the cutoff (at least 12 then); the cutoff itself, where every curve is
  // 0, is left to the note.
  const double cutoffFrequency = mtf.cutoffFrequency;
  if (cutoffFrequency > 0 && std::isfinite(cutoffFrequency) && !mtf.frequency.empty()) {
    const double step = NiceNumber(cutoffFrequency / kMaxMtfRows, false);
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    for (int k = 0; k * step < cutoffFrequency; ++k) {
      const MtfSample sample = SampleMtf(mtf, k * step);
      section.rows.push_back(
          {{Number(sample.frequency, kFrequencyWidth, decimals),
            Number(sample.tangential, kMtfWidth, 6), Number(sample.sagittal, kMtfWidth, 6),
            Number(sample.diffractionLimit, kMtfWidth, 6)}});
    }
  }
  const std::string bands = polychromatic ? "F, d, C weighted equally" : BandText(settings.band);
  return PagedTable("MODULATION TRANSFER FUNCTION", SettingsLine(bands, settings),
                    {"frequency", "tangential", "sagittal", "diffraction limit"}, {section});
}

std::vector<Picture> WavePicturesOf(const WaveResult& result, const PictureContext& context) {
  switch (result.analysis) {
    case WaveAnalysis::kNone:
      break;
    case WaveAnalysis::kOpdFan:
      return {OpdFanPicture(result.fan, 't', result.settings, context),
              OpdFanPicture(result.fan, 's', result.settings, context)};
    case WaveAnalysis::kWavefront:
      return {WavefrontPicture(result.map, result.settings, context)};
    case WaveAnalysis::kPsf:
      return {PsfPicture(result.psf, result.settings, context)};
    case WaveAnalysis::kMtf:
      return {MtfPicture(result.mtf, result.settings, result.polychromatic, context)};
  }
  return {};
}

}  // namespace lumivane

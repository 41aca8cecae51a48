// The tables of the wave-optics analyses, as typed tables: the same pages and printout for all
// four, a settings line, a note and a head over each section of rows.

#include "core/analysis/wave_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/settings_words.h"
#include "core/lens/band_words.h"
#include "core/lens/lens_system.h"
#include "core/plot/picture.h"
#include "core/plot/wave_pictures.h"
#include "core/text/number_format.h"
#include "core/wave/working_f_number.h"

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
constexpr int kLabelWidth = 34;
// The note every table's settings line is.
constexpr int kSettingsNote = 0;

// Lines under one note and one line of column heads, each a row of the table or a note row; a
// section starts on a page of its own.
struct Section {
  int note = -1;
  std::string head;
  std::vector<TablePiece> lines;
};

TablePiece Line(TablePiece::Kind kind, int index) {
  TablePiece piece;
  piece.kind = kind;
  piece.index = index;
  return piece;
}
TablePiece RowLine(int index) { return Line(TablePiece::Kind::kRow, index); }
TablePiece NoteLine(int index) { return Line(TablePiece::Kind::kNote, index); }

Row RowOf(std::vector<TableCell> cells) {
  Row row;
  row.cells = std::move(cells);
  return row;
}

// A table with its title and settings line (note 0), before its content.
Table StartTable(std::string title, const std::string& settings) {
  Table table;
  table.title = std::move(title);
  table.pauseText = std::string(kContinueTextBlank);
  table.settings = settings;  // the printout's head: the title, then this
  table.AddNote(settings);
  return table;
}

// The pages and the printout of `sections`.
void LayOut(Table& table, const std::vector<Section>& sections) {
  table.PrintEmpty();
  for (const Section& section : sections) {
    const size_t count = section.lines.size();
    const size_t pages = std::max<size_t>(1, (count + kRowsPerPage - 1) / kRowsPerPage);
    for (size_t page = 0; page < pages; ++page) {
      table.NewPage();
      table.PlaceNote(1, kSettingsRow, kSettingsNote);
      if (section.note >= 0) table.PlaceNote(1, kNoteRow, section.note);
      if (!section.head.empty()) table.Place(1, kHeadRow, section.head);
      const size_t end = std::min(count, (page + 1) * kRowsPerPage);
      for (size_t k = page * kRowsPerPage; k < end; ++k) {
        const TablePiece& line = section.lines[k];
        const int row = kFirstRow + static_cast<int>(k % kRowsPerPage);
        if (line.kind == TablePiece::Kind::kRow)
          table.PlaceRow(1, row, line.index);
        else
          table.PlaceNote(1, row, line.index);
      }
    }
    if (section.note >= 0) table.PrintNote(section.note);
    if (!section.head.empty()) table.PrintText(section.head);
    if (section.note >= 0 || !section.head.empty()) table.PrintEmpty();
    for (const TablePiece& line : section.lines) {
      if (line.kind == TablePiece::Kind::kRow)
        table.PrintRow(line.index);
      else
        table.PrintNote(line.index);
    }
    table.PrintEmpty();
  }
  table.PrintEmpty();
}

// `text` right-aligned in `width` columns.
std::string RightAligned(std::string_view text, size_t width) {
  std::string cell(text);
  if (cell.size() < width) cell.insert(0, width - cell.size(), ' ');
  return cell;
}

std::string Plain(double value, int decimals) { return Fixed(value, 1, decimals); }

std::string UnitText(const WaveSettings& settings) {
  return std::string(LengthUnitName(settings.unit));
}

// "d 587.6 nm, field 0.70, lengths in mm"
std::string SettingsLine(const std::string& wavelengths, const WaveSettings& settings,
                         const WaveReference& reference) {
  const std::string unit =
      settings.unit == LengthUnit::kInch ? std::string("inches") : UnitText(settings);
  return wavelengths + ", field " + Plain(settings.fieldFraction, 2) + ", lengths in " + unit +
         FocusSetting(reference.focusShift);
}

// The columns of a summary line: the quantity with its dot leader, its value, its unit two
// blanks after it.
std::vector<Column> SummaryColumns() {
  Column quantity{"quantity", "", kLensFormat, kLabelWidth};
  quantity.leader = DotLeader::kSpaced;
  Column value{"value", "", kLensFormat};
  Column unit{"unit", "", kLensFormat};
  unit.gap = 2;
  return {quantity, value, unit};
}

// A summary line: label, value, unit (an empty cell for a quantity without one).
Row SummaryLine(std::string label, TableCell value, std::string_view unit = {}) {
  return RowOf({TableCell::Text(std::move(label)), std::move(value),
                unit.empty() ? TableCell::Empty() : TableCell::Text(std::string(unit))});
}

// A value of the summary's value column (six decimals in 13 columns).
TableCell Value(double value) { return TableCell::Number(value); }
// A distance that may be at infinity: the word INFINITY at 1.0E6 or more.
TableCell Distance(double value) { return TableCell::Number(value, std::fabs(value) >= kInfinity); }
// A count, and a length that may be far below a unit (a PSF sample in inches) with seven
// significant digits: written their own way in the value column.
TableCell Count(int count) {
  return TableCell::Written(count, FormatNumber(count, IntegerFormat(13)));
}
TableCell SmallLength(double value) {
  return TableCell::Written(value, FormatNumber(value, ScientificFormat(13)));
}

// The OPD fan's columns: the pupil coordinate, then tangential and sagittal at F, d, C.
constexpr int kPupilWidth = 7;
constexpr int kWavesWidth = 11;

TableCell FanCell(const std::vector<double>& opd, const std::vector<int16_t>& result, size_t k) {
  if (k < result.size() && result[k] != 0) return TableCell::OutcomeInPlace("failed");
  return TableCell::Number(k < opd.size() ? opd[k] : NAN);
}

// The coarse map: 11 x 11 pupil points at steps of 0.2, each the grid point nearest it.
constexpr int kMapSamples = 11;
constexpr int kMapLabelWidth = 6;
// A map value in waves in six columns, a blank first: two decimals, fewer as it grows.
constexpr NumberFormat kMapFormat = SpacedDigitsFormat(6, 2);
constexpr NumberFormat kMapCoordinateFormat = SpacedFormat(6, 1);

// The grid index nearest the relative pupil coordinate `p` on a grid of `size` points.
int NearestGridIndex(double p, int size) {
  const int index = static_cast<int>(std::lround((p * size + size - 1) / 2));
  return std::clamp(index, 0, size - 1);
}

double MapX(int column) { return -1 + 0.2 * column; }
double MapY(int row) { return 1 - 0.2 * row; }  // the top of the pupil first

// The sampled wavefront as the table's own content: a column for the pupil y, one for each
// pupil x, a row for each y.
Section WavefrontMapSection(Table& table, const WavefrontMap& map) {
  table.columns = {{"y", "", kMapCoordinateFormat}};
  for (int column = 0; column < kMapSamples; ++column)
    table.columns.push_back({Plain((column - 5) / 5.0, 1), "waves", kMapFormat});
  Section section;
  section.note =
      table.AddNote("Wavefront in waves at 11 x 11 points of the pupil (px across, py down)");
  section.head = RightAligned("py\\px", kMapLabelWidth);
  for (int column = 0; column < kMapSamples; ++column)
    section.head += FormatNumber(MapX(column), kMapCoordinateFormat);
  const int n = map.gridSize;
  for (int row = 0; row < kMapSamples; ++row) {
    const double py = MapY(row);
    Row line = RowOf({TableCell::Number(py)});
    // Every row prints the grid's full width, as the printout always has.
    line.fullWidth = true;
    for (int column = 0; column < kMapSamples; ++column) {
      const double px = MapX(column);
      const int i = NearestGridIndex(px, n), j = NearestGridIndex(py, n);
      const size_t k = static_cast<size_t>(j) * n + i;
      // Outside the pupil, or where no light passes, there is no value: the cell is empty.
      const bool lit =
          px * px + py * py <= 1 + 1e-9 && k < map.amplitude.size() && map.amplitude[k] != 0;
      line.cells.push_back(lit ? TableCell::Number(map.opdWaves[k]) : TableCell::Empty());
    }
    section.lines.push_back(RowLine(table.AddRow(std::move(line))));
  }
  return section;
}

// A note with the count of failed rays after it, when any failed.
std::string WithFailedRays(std::string note, RayCount rays) {
  const std::string failed = FailedRaysText(rays);
  return failed.empty() ? note : note + "; " + failed;
}

// The Zernike table's columns: the term's number, its n and m, its name.
constexpr int kZernikeTermWidth = 5;
constexpr int kZernikeOrderWidth = 4;
constexpr int kZernikeNameWidth = 30;

// The MTF's columns, and the most rows of round frequencies below the cutoff.
constexpr int kFrequencyWidth = 14;
constexpr int kMtfWidth = 14;
constexpr int kMaxMtfRows = 30;
// The encircled energy's radii: about this many steps to its extent.
constexpr int kEncircledSteps = 20;

}  // namespace

Table OpdFanTable(const OpdFan& fan, const WaveSettings& settings, const Wavelengths& wavelengths) {
  Table table =
      StartTable("OPTICAL PATH DIFFERENCE FAN",
                 SettingsLine(ThreeBandValues(wavelengths, 1), settings, fan.reference[1]));
  table.columns = {{"pupil", "", SpacedFormat(kPupilWidth, 2)}};
  Section section;
  RayCount rays = fan.tangentialRays;
  rays += fan.sagittalRays;
  // Shorter where the count has to follow.
  section.note = table.AddNote(
      rays.failed > 0 ? WithFailedRays("OPD in waves, tangential (py) and sagittal (px) fans", rays)
                      : "OPD in waves of each wavelength, tangential (py) and sagittal (px) fans");
  section.head = RightAligned("Pupil", kPupilWidth);
  for (const char* direction : {"tan", "sag"}) {
    for (const WavelengthBand band : kAllBands) {
      // "tan F", "sag 632.8": the longest name, "2499.9", still leaves a blank before it.
      const std::string heading = std::string(direction) + ' ' + BandName(wavelengths, band);
      table.columns.push_back({heading, "waves", SpacedFormat(kWavesWidth, 4)});
      section.head += RightAligned(heading, kWavesWidth);
    }
  }
  for (size_t k = 0; k < fan.pupil.size(); ++k) {
    Row row = RowOf({TableCell::Number(fan.pupil[k])});
    for (int b = 0; b < 3; ++b)
      row.cells.push_back(FanCell(fan.tangential[b], fan.tangentialResult[b], k));
    for (int b = 0; b < 3; ++b)
      row.cells.push_back(FanCell(fan.sagittal[b], fan.sagittalResult[b], k));
    section.lines.push_back(RowLine(table.AddRow(std::move(row))));
  }
  LayOut(table, {section});
  return table;
}

Table WavefrontTable(const WavefrontMap& map, const PointSpreadFunction& psf,
                     const WaveSettings& settings, const Wavelengths& wavelengths) {
  Table table = StartTable("WAVEFRONT", SettingsLine(WavelengthSetting(wavelengths, settings.band),
                                                     settings, map.reference));
  const std::string unit = UnitText(settings);
  const WaveReference& ref = map.reference;
  // The summary stands above the grid as note rows, with columns of its own.
  table.noteColumns = SummaryColumns();
  Section summary;
  summary.note =
      table.AddNote("Against the sphere about the chief ray's image point, through the exit pupil");
  const Row lines[] = {
      SummaryLine("RMS wavefront error", Value(map.rmsWaves), "waves"),
      SummaryLine("Peak-to-valley error", Value(map.peakToValleyWaves), "waves"),
      SummaryLine(std::string(kStrehlLabel), Value(psf.strehlRatio)),
      SummaryLine(std::string(kMarechalLabel), Value(psf.marechalStrehl)),
      SummaryLine("RMS error, tilt removed", Value(map.rmsTiltRemovedWaves), "waves"),
      SummaryLine("Peak-to-valley, tilt removed", Value(map.peakToValleyTiltRemovedWaves), "waves"),
      SummaryLine("Grid (points across the pupil)", Count(map.gridSize)),
      SummaryLine("Grid points in the pupil", Count(map.rays.traced)),
      SummaryLine("Failed rays (left out)", Count(map.rays.failed)),
      SummaryLine("Working F-number, tangential", Value(TangentialFNumber(ref))),
      SummaryLine("Working F-number, sagittal", Value(SagittalFNumber(ref))),
      SummaryLine("Paraxial working F-number", Value(ref.workingFNumber)),
      SummaryLine("Exit pupil from last surface", Distance(ref.exitPupilPos), unit),
      SummaryLine("Reference sphere radius", Distance(ref.referenceRadius), unit),
      SummaryLine("Chief ray on the image plane, Y", Value(ref.chiefY), unit),
  };
  for (const Row& line : lines) summary.lines.push_back(NoteLine(table.AddNote(line)));
  const Section grid = WavefrontMapSection(table, map);
  LayOut(table, {summary, grid});
  return table;
}

Table PsfTable(const PointSpreadFunction& psf, const WaveSettings& settings,
               const Wavelengths& wavelengths) {
  const std::string bands = psf.polychromatic ? PolychromaticWords(wavelengths, psf.weights)
                                              : WavelengthSetting(wavelengths, settings.band);
  Table table = StartTable("POINT SPREAD FUNCTION", SettingsLine(bands, settings, psf.reference));
  table.columns = SummaryColumns();
  const std::string unit = UnitText(settings);
  const WaveReference& ref = psf.reference;
  const double tangential = TangentialFNumber(ref), sagittal = SagittalFNumber(ref);
  Section summary;
  summary.note = table.AddNote(
      psf.polychromatic ? "Intensity against the peak of the same pupils without aberration, summed"
                        : "Intensity against the peak of the same pupil without aberration");
  const Row lines[] = {
      SummaryLine(std::string(kStrehlLabel), Value(psf.strehlRatio)),
      SummaryLine(std::string(kMarechalLabel), Value(psf.marechalStrehl)),
      SummaryLine("Peak from the chief ray, X", SmallLength(psf.peakX), unit),
      SummaryLine("Peak from the chief ray, Y", SmallLength(psf.peakY), unit),
      SummaryLine("Highest sample", Value(psf.highestSample)),
      SummaryLine("Points across the image", Count(psf.size)),
      SummaryLine("Sample spacing, X", SmallLength(psf.sampleSpacingX), unit),
      SummaryLine("Sample spacing, Y", SmallLength(psf.sampleSpacingY), unit),
      SummaryLine("Working F-number, tangential", Value(tangential)),
      SummaryLine("Working F-number, sagittal", Value(sagittal)),
      SummaryLine("Airy radius 1.22 lambda N, X", SmallLength(1.22 * ref.wavelength * sagittal),
                  unit),
      SummaryLine("Airy radius 1.22 lambda N, Y", SmallLength(1.22 * ref.wavelength * tangential),
                  unit),
      SummaryLine("Energy of the pupil function", Value(psf.pupilEnergy)),
      SummaryLine("Energy of the PSF", Value(psf.psfEnergy)),
      SummaryLine("Grid points in the pupil", Count(psf.rays.traced)),
      SummaryLine("Failed rays (left out)", Count(psf.rays.failed)),
  };
  for (const Row& line : lines) summary.lines.push_back(RowLine(table.AddRow(line)));
  LayOut(table, {summary});
  return table;
}

Table MtfTable(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic,
               const Wavelengths& wavelengths) {
  const std::string bands = polychromatic ? PolychromaticWords(wavelengths, mtf.weights)
                                          : WavelengthSetting(wavelengths, settings.band);
  Table table =
      StartTable("MODULATION TRANSFER FUNCTION", SettingsLine(bands, settings, mtf.reference));
  const std::string unit = UnitText(settings);
  Section section;
  // Off the axis each direction has its cutoff (its real working f-number) and its own
  // diffraction limit, a column of its own.
  const bool twoLimits = CutoffsDiffer(mtf);
  const std::string cutoff =
      twoLimits ? "Cutoff frequency " + Plain(mtf.tangentialCutoff, 3) + " T, " +
                      Plain(mtf.sagittalCutoff, 3) + " S cycles/" + unit
                : "Cutoff frequency " + Plain(mtf.cutoffFrequency, 3) + " cycles/" + unit;
  section.note = table.AddNote(mtf.rays.failed > 0 ? WithFailedRays(cutoff, mtf.rays)
                               : twoLimits         ? cutoff
                                                   : cutoff + ", where the MTF ends");
  table.notes[section.note].values = twoLimits
                                         ? std::vector{TableCell::Number(mtf.tangentialCutoff),
                                                       TableCell::Number(mtf.sagittalCutoff)}
                                         : std::vector{TableCell::Number(mtf.cutoffFrequency)};
  section.head = RightAligned("cycles/" + unit, kFrequencyWidth) +
                 RightAligned("Tangential", kMtfWidth) + RightAligned("Sagittal", kMtfWidth);
  section.head += twoLimits
                      ? RightAligned("Diffr. T", kMtfWidth) + RightAligned("Diffr. S", kMtfWidth)
                      : RightAligned("Diffraction", kMtfWidth);
  // Round frequencies, a step of 1, 2 or 5 times a power of ten, the finest that keeps to
  // kMaxMtfRows below the cutoff (at least 12 then); the cutoff itself, where every curve is
  // 0, is left to the note.
  const double cutoffFrequency = mtf.cutoffFrequency;
  const bool sampled =
      cutoffFrequency > 0 && std::isfinite(cutoffFrequency) && !mtf.frequency.empty();
  const double step = sampled ? NiceNumber(cutoffFrequency / kMaxMtfRows, false) : 1;
  const int decimals =
      sampled ? std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9))) : 0;
  table.columns = {{"frequency", "cycles/" + unit, SpacedFormat(kFrequencyWidth, decimals)},
                   {"tangential", "", SpacedFormat(kMtfWidth, 6)},
                   {"sagittal", "", SpacedFormat(kMtfWidth, 6)}};
  if (twoLimits) {
    table.columns.push_back({"diffraction limit tangential", "", SpacedFormat(kMtfWidth, 6)});
    table.columns.push_back({"diffraction limit sagittal", "", SpacedFormat(kMtfWidth, 6)});
  } else {
    table.columns.push_back({"diffraction limit", "", SpacedFormat(kMtfWidth, 6)});
  }
  if (sampled) {
    for (int k = 0; k * step < cutoffFrequency; ++k) {
      const MtfSample sample = SampleMtf(mtf, k * step);
      Row row =
          RowOf({TableCell::Number(sample.frequency), TableCell::Number(sample.tangential),
                 TableCell::Number(sample.sagittal), TableCell::Number(sample.diffractionLimit)});
      if (twoLimits) row.cells.push_back(TableCell::Number(sample.sagittalDiffractionLimit));
      section.lines.push_back(RowLine(table.AddRow(std::move(row))));
    }
  }
  LayOut(table, {section});
  return table;
}

Table ZernikeTable(const ZernikeFit& fit, const WavefrontMap& map, const WaveSettings& settings,
                   const Wavelengths& wavelengths) {
  const bool fringe = fit.ordering == ZernikeOrdering::kFringe;
  Table table = StartTable(
      fringe ? "ZERNIKE FIT, FRINGE TERMS" : "ZERNIKE FIT, NOLL TERMS",
      SettingsLine(WavelengthSetting(wavelengths, settings.band), settings, map.reference));
  table.noteColumns = SummaryColumns();
  Section summary;
  summary.note = table.AddNote(fringe ? "Least squares over the pupil, Fringe terms unnormalised"
                                      : "Least squares over the pupil, Noll terms of unit rms");
  int undetermined = 0;
  for (const bool determined : fit.determined) undetermined += determined ? 0 : 1;
  const Row lines[] = {
      SummaryLine("Terms fitted", Count(static_cast<int>(fit.coefficients.size()))),
      SummaryLine("Terms not fitted", Count(fit.points > 0 ? undetermined : 0)),
      SummaryLine("Points fitted", Count(fit.points)),
      SummaryLine("RMS of the residual", Value(fit.residualRmsWaves), "waves"),
      SummaryLine("Peak-to-valley of the residual", Value(fit.residualPeakToValleyWaves), "waves"),
      SummaryLine("RMS wavefront error", Value(map.rmsWaves), "waves"),
      SummaryLine("RMS error, tilt removed", Value(map.rmsTiltRemovedWaves), "waves"),
      SummaryLine("Peak-to-valley, tilt removed", Value(map.peakToValleyTiltRemovedWaves), "waves"),
      SummaryLine("Failed rays (left out)", Count(map.rays.failed)),
  };
  for (const Row& line : lines) summary.lines.push_back(NoteLine(table.AddNote(line)));

  Column name{"aberration", "", kLensFormat, kZernikeNameWidth};
  name.gap = 2;
  table.columns = {{"term", "", IntegerFormat(kZernikeTermWidth)},
                   {"n", "", IntegerFormat(kZernikeOrderWidth)},
                   {"m", "", IntegerFormat(kZernikeOrderWidth)},
                   name,
                   {"coefficient", "waves", kLensFormat}};
  Section terms;
  terms.note = table.AddNote(fringe ? "Coefficients in waves; Z4 = 2r^2 - 1, Z9 = 6r^4 - 6r^2 + 1"
                                    : "Coefficients in waves, each the rms its term adds");
  terms.head = RightAligned("Z", kZernikeTermWidth) + RightAligned("n", kZernikeOrderWidth) +
               RightAligned("m", kZernikeOrderWidth) + "  " + std::string("Aberration") +
               std::string(kZernikeNameWidth - 10, ' ') + RightAligned("Waves", 13);
  for (size_t k = 0; k < fit.coefficients.size(); ++k) {
    const int j = static_cast<int>(k) + 1;
    const ZernikeTerm term = ZernikeTermOf(fit.ordering, j);
    const bool fixed = k < fit.determined.size() && fit.determined[k];
    terms.lines.push_back(
        RowLine(table.AddRow({TableCell::Number(j), TableCell::Number(term.n),
                              TableCell::Number(term.m), TableCell::Text(ZernikeName(term)),
                              fixed ? TableCell::Number(fit.coefficients[k])
                                    : TableCell::OutcomeInPlace("not fitted")})));
  }
  LayOut(table, {summary, terms});
  return table;
}

Table EncircledEnergyTable(const EncircledEnergy& ee, const Wavelengths& wavelengths) {
  const WaveSettings& settings = ee.settings;
  Table table =
      StartTable("ENCIRCLED ENERGY", SettingsLine(WavelengthSetting(wavelengths, settings.band),
                                                  settings, ee.geometric.reference));
  const std::string unit = UnitText(settings);
  const GeometricEncircledEnergy& geometric = ee.geometric;
  const DiffractionEncircledEnergy& diffraction = ee.diffraction;
  const WaveReference& ref = geometric.reference;
  // A radius that is not there (no ray arrived) is an empty cell.
  auto radius = [](double r) { return std::isfinite(r) ? SmallLength(r) : TableCell::Empty(); };
  // The centroid's offset, with the rounding of a symmetric spot (a part in 1e12 of its size)
  // taken as the 0 it is.
  double centroidY = geometric.spot.centreY - ref.chiefY;
  if (std::fabs(centroidY) < 1e-12 * EncircledEnergyExtent(ee)) centroidY = 0;
  table.noteColumns = SummaryColumns();
  Section summary;
  summary.note = table.AddNote("Circles about the centroid of the rays' spot and of the PSF");
  const Row lines[] = {
      SummaryLine("Geometric 80 % radius", radius(geometric.radius80), unit),
      SummaryLine("Diffraction 80 % radius", radius(diffraction.radius80), unit),
      SummaryLine("Diffraction-limited 80 % radius", radius(ee.AiryRadius80()), unit),
      SummaryLine("Radius holding every ray",
                  geometric.spot.distance.empty() ? TableCell::Empty()
                                                  : SmallLength(geometric.spot.RadiusOfAll()),
                  unit),
      SummaryLine("Spot centroid from chief ray, Y", SmallLength(centroidY), unit),
      SummaryLine("Airy disc radius 1.22 lambda N", SmallLength(1.22 * ee.lambdaN), unit),
      SummaryLine("Sampled image reaches", SmallLength(diffraction.reach), unit),
      SummaryLine("Grid points in the pupil", Count(geometric.rays.traced)),
      SummaryLine("Failed rays (left out)", Count(geometric.rays.failed)),
  };
  for (const Row& line : lines) summary.lines.push_back(NoteLine(table.AddNote(line)));

  Section curves;
  const std::string note = "Fraction of the energy within the radius";
  curves.note = table.AddNote(geometric.rays.failed > 0 ? WithFailedRays(note, geometric.rays)
                                                        : note + ", geometric and diffraction");
  curves.head = RightAligned("Radius (" + unit + ")", kFrequencyWidth) +
                RightAligned("Geometric", kMtfWidth) + RightAligned("Diffraction", kMtfWidth) +
                RightAligned("Airy", kMtfWidth);
  // Round radii, a step of 1, 2 or 5 times a power of ten, about twenty of them.
  const double extent = EncircledEnergyExtent(ee);
  const double step = NiceNumber(extent / kEncircledSteps, false);
  const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  table.columns = {{"radius", unit, SpacedFormat(kFrequencyWidth, decimals)},
                   {"geometric", "", SpacedFormat(kMtfWidth, 6)},
                   {"diffraction", "", SpacedFormat(kMtfWidth, 6)},
                   {"diffraction limit", "", SpacedFormat(kMtfWidth, 6)}};
  const bool rays = !geometric.spot.distance.empty();
  // From 0 to the first round radius at or beyond the extent, which holds every ray.
  for (int k = 0; k == 0 || (k - 1) * step < extent * (1 - 1e-12); ++k) {
    const double r = k * step;
    const double fraction = diffraction.FractionWithin(r);
    curves.lines.push_back(RowLine(table.AddRow(
        {TableCell::Number(r),
         rays ? TableCell::Number(geometric.spot.FractionWithin(r)) : TableCell::Empty(),
         std::isfinite(fraction) ? TableCell::Number(fraction) : TableCell::Empty(),
         TableCell::Number(ee.AiryWithin(r))})));
  }
  LayOut(table, {summary, curves});
  return table;
}

Table ThroughFocusTable(const ThroughFocus& tf, const Wavelengths& wavelengths) {
  const WaveSettings& settings = tf.settings;
  const std::string unit = UnitText(settings);
  Table table = StartTable(
      "THROUGH FOCUS",
      SettingsLine(WavelengthSetting(wavelengths, settings.band), settings, tf.reference));
  auto value = [](double v) {
    return std::isfinite(v) ? TableCell::Number(v) : TableCell::Empty();
  };
  RayCount rays;
  for (const ThroughFocusPlane& plane : tf.planes) rays += plane.rays;
  table.noteColumns = SummaryColumns();
  Section summary;
  // "11 planes 0.005 mm apart about the focus, MTF at 100.00 cycles/mm"
  summary.note = table.AddNote(
      std::to_string(kThroughFocusPlanes) + " planes " + SettingNumber(tf.step) + " " + unit +
      " apart about the focus, MTF at " + SettingNumber(tf.frequency) + " cycles/" + unit);
  const int best = tf.BestMtfPlane();
  const Row lines[] = {
      SummaryLine("MTF frequency", value(tf.frequency), "cycles/" + unit),
      SummaryLine("Step between planes", value(tf.step), unit),
      SummaryLine("Depth of focus 2 lambda N^2", value(tf.depthOfFocus), unit),
      SummaryLine("Diffraction-limited MTF, T", value(tf.diffractionLimit)),
      SummaryLine("Diffraction-limited MTF, S", value(tf.sagittalDiffractionLimit)),
      SummaryLine("Highest MTF at plane from focus",
                  best >= 0 ? value(tf.planes[best].offset) : TableCell::Empty(), unit),
      SummaryLine("Grid points in the pupil, each",
                  Count(tf.planes.empty() ? 0 : tf.planes[0].rays.traced)),
      SummaryLine("Failed rays, all planes", Count(rays.failed)),
  };
  for (const Row& line : lines) summary.lines.push_back(NoteLine(table.AddNote(line)));

  Section planes;
  const std::string note = "MTF, rms spot radius (" + unit + "), rms wavefront (waves)";
  planes.note = table.AddNote(rays.failed > 0 ? WithFailedRays(note, rays) : note);
  constexpr int kWidth = 12;
  planes.head = RightAligned("From focus", kWidth) + RightAligned("Focus shift", kWidth) +
                RightAligned("MTF T", kWidth) + RightAligned("MTF S", kWidth) +
                RightAligned("RMS spot", kWidth) + RightAligned("RMS wave", kWidth);
  // The offsets to the step's last digit, the shifts to that or the focus's, at most six.
  auto decimalsOf = [](double v) {
    int d = 0;
    while (d < 6 && std::fabs(v * std::pow(10.0, d) - std::round(v * std::pow(10.0, d))) >
                        1e-9 * std::max(1.0, std::fabs(v * std::pow(10.0, d))))
      ++d;
    return d;
  };
  const int offsetDecimals = decimalsOf(tf.step);
  const int shiftDecimals = std::max(offsetDecimals, decimalsOf(tf.focus));
  table.columns = {{"offset", unit, SpacedFormat(kWidth, offsetDecimals)},
                   {"focus shift", unit, SpacedFormat(kWidth, shiftDecimals)},
                   {"mtf tangential", "", SpacedFormat(kWidth, 6)},
                   {"mtf sagittal", "", SpacedFormat(kWidth, 6)},
                   {"rms spot radius", unit, SpacedFormat(kWidth, 7)},
                   {"rms wavefront", "waves", SpacedFormat(kWidth, 5)}};
  for (const ThroughFocusPlane& plane : tf.planes) {
    planes.lines.push_back(RowLine(table.AddRow(
        {TableCell::Number(plane.offset), TableCell::Number(plane.shift), value(plane.tangential),
         value(plane.sagittal), value(plane.rmsSpotRadius), value(plane.rmsWavefrontWaves)})));
  }
  LayOut(table, {summary, planes});
  return table;
}

// The columns of the figures against field: the field, then the figures.
constexpr int kFieldWidth = 7;
constexpr int kFigureMtfWidth = 10;

Table FieldFiguresTable(const FieldFigures& figures, FieldFigure which,
                        const Wavelengths& wavelengths) {
  const WaveSettings& settings = figures.settings;
  const std::string unit = UnitText(settings);
  const std::string lengths = ", grid " + std::to_string(settings.gridSize) + ", lengths in " +
                              (settings.unit == LengthUnit::kInch ? std::string("inches") : unit) +
                              FocusSetting(figures.reference.focusShift);
  const char* titles[] = {"RMS SPOT RADIUS AGAINST FIELD", "RMS WAVEFRONT AGAINST FIELD",
                          "MTF AGAINST FIELD"};
  const bool mtf = which == FieldFigure::kMtf;
  Table table = StartTable(titles[static_cast<int>(which)],
                           (mtf ? WavelengthSetting(wavelengths, WavelengthBand::kMiddle)
                                : ThreeBandValues(wavelengths, 1)) +
                               lengths);
  auto cell = [](double value) {
    return std::isfinite(value) ? TableCell::Number(value) : TableCell::Empty();
  };
  Section section;
  section.head = RightAligned("Field", kFieldWidth);
  table.columns = {{"field", "", SpacedFormat(kFieldWidth, 1)}};
  const size_t fields = figures.field.size();
  std::vector<Row> rows(fields);
  for (size_t f = 0; f < fields; ++f) rows[f] = RowOf({TableCell::Number(figures.field[f])});
  if (!mtf) {
    const bool spot = which == FieldFigure::kSpot;
    const auto& values = spot ? figures.rmsSpot : figures.rmsWavefront;
    const std::string columnUnit = spot ? unit : "waves";
    const std::string note = spot ? "Rms spot radius about the centroid (" + unit + ")"
                                  : "Rms wavefront error (waves), tilt removed";
    section.note = table.AddNote(
        WithFailedRays(note, spot ? figures.SpotRayTotal() : figures.WavefrontRayTotal()));
    for (int b = 0; b < 3; ++b) {
      const std::string name = BandName(wavelengths, kAllBands[b]);
      section.head += RightAligned(name, kMtfWidth);
      table.columns.push_back({name, columnUnit, SpacedFormat(kMtfWidth, 6)});
    }
    section.head += RightAligned(spot ? "All three" : "Rms of three", kMtfWidth);
    table.columns.push_back(
        {spot ? "all three" : "rms of three", columnUnit, SpacedFormat(kMtfWidth, 6)});
    for (size_t f = 0; f < fields && values[0].size() == fields; ++f)
      for (int b = 0; b <= kPolychromatic; ++b) rows[f].cells.push_back(cell(values[b][f]));
  } else {
    RayCount rays;
    for (const RayCount& count : figures.mtfRays) rays += count;
    section.note =
        table.AddNote(WithFailedRays("MTF at cycles/" + unit + ", T tangential, S sagittal", rays));
    for (size_t k = 0; k < figures.frequency.size(); ++k) {
      // Round frequencies without decimals; a typed one with those it has, up to two.
      const double f = figures.frequency[k];
      const int decimals = f < 10                         ? 2
                           : f == std::round(f)           ? 0
                           : f * 10 == std::round(f * 10) ? 1
                                                          : 2;
      const std::string frequency = Plain(f, decimals);
      for (const char* direction : {" T", " S"}) {
        section.head += RightAligned(frequency + direction, kFigureMtfWidth);
        table.columns.push_back({frequency + (direction[1] == 'T' ? " tangential" : " sagittal"),
                                 "", SpacedFormat(kFigureMtfWidth, 4)});
      }
      for (size_t f = 0; f < fields; ++f) {
        rows[f].cells.push_back(cell(figures.tangential[k][f]));
        rows[f].cells.push_back(cell(figures.sagittal[k][f]));
      }
    }
  }
  if (figures.Made())
    for (Row& row : rows) section.lines.push_back(RowLine(table.AddRow(std::move(row))));
  if (!mtf && figures.Made() && !EqualBandWeights(figures.weights))
    section.lines.push_back(NoteLine(
        table.AddNote("Last column: " + PolychromaticWords(wavelengths, figures.weights))));
  LayOut(table, {section});
  return table;
}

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

}  // namespace lumivane

#include "app/report.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/analysis/exact_tables.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_analyses.h"
#include "core/files/system_file.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/paraxial/vignetting.h"
#include "core/plot/lens_pictures.h"
#include "core/plot/svg_picture.h"
#include "core/plot/wave_pictures.h"
#include "core/prescription/lens_disk.h"
#include "core/seidel/seidel.h"
#include "core/text/utf8_text.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "screens/exact/exact_screens.h"
#include "screens/lens/lens_screens.h"
#include "screens/paraxial/paraxial_screens.h"
#include "screens/seidel/seidel_screens.h"
#include "screens/wave/wave_screens.h"
#include "core/text/number_format.h"

namespace lumivane {

std::optional<ReportSection> ReportSectionOfName(std::string_view name) {
  for (const ReportSectionName& entry : kReportSections)
    if (entry.name == name) return entry.section;
  return std::nullopt;
}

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

// ---- the words of the head and the settings ----

std::string Number(double value) { return Fixed(value, 1, 6); }

struct Band {
  WavelengthBand band;
  TableLine line;
  const char* letter;
  double nanometres;
};
// In the order the tables trace them.
constexpr Band kBands[] = {{WavelengthBand::kMiddle, kLineD, "d", kMiddleWavelength},
                           {WavelengthBand::kLong, kLineC, "C", kLongWavelength},
                           {WavelengthBand::kShort, kLineF, "F", kShortWavelength}};

std::string BandText(const Band& band) {
  return std::string(band.letter) + " " + Fixed(band.nanometres, 1, 4) + " nm";
}
const std::string kParaxialText = "paraxial, wavelength " + BandText(kBands[0]);

// The half-field of an object at infinity: its clear radius holds the tangent of the angle, as
// the exact trace reads it.
double HalfFieldDegrees(const LensSystem& lens, double f) {
  return std::atan(f * lens.clrad[0]) * 180.0 / kPi;
}

// The object point of relative size f in words, as the exact screens ask for it.
std::string FieldWords(const LensSystem& lens, double f) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "relative field angle " + Number(f) + " (" + Number(HalfFieldDegrees(lens, f)) +
           " degrees)";
  return "relative object height " + Number(f) + " (height " + Number(f * lens.clrad[0]) + ")";
}

// What the relative field f of the exact analyses' settings lines is: the field angle of an
// object at infinity, or the height of a finite object.
std::string FieldExtent(const LensSystem& lens, double f) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "field angle " + SettingNumber(HalfFieldDegrees(lens, f)) + " degrees";
  return "object height " + SettingNumber(f * lens.clrad[0]);
}

std::string ObjectWords(const LensSystem& lens) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "at infinity, half-field " + Number(HalfFieldDegrees(lens, 1)) + " degrees";
  return "height " + Number(lens.clrad[0]) + " at " + Number(lens.separation[0]) +
         " before surface 1";
}

std::string ApertureWords(const LensSystem& lens, const StopsAndPupils& stops,
                          const ParaxialCheck& aperture) {
  if (aperture.status != ParaxialStatus::kOk) return "none: " + ParaxialProblemText(aperture);
  std::string text = "stop on surface " + std::to_string(stops.apertureStop) +
                     ", entrance pupil radius " + Number(stops.entrancePupilRadius);
  // The working f-number 1 / (2 n' |u'|) of the marginal ray in image space, for an image at a
  // finite distance.
  const int n = lens.lastSurface;
  const double slope = lens.nd[n] * stops.marginalU[n];
  if (std::fabs(lens.separation[n]) < kInfinity && slope != 0 && std::isfinite(slope))
    text += ", working f-number " + Number(1 / (2 * std::fabs(slope)));
  else
    text += ", image at infinity (no working f-number)";
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- the sections ----

// What every section is computed from: the imaged system, as every analysis screen has it
// (ImageSystem runs first there).  lens and stops are those of `imaged`.
struct Inputs {
  const ImagedSystem& imaged;
  const LensSystem& lens;
  const StopsAndPupils& stops;
  const ReportOptions& options;
  PictureContext context;
};

ReportPart Part(std::string id, ReportSection section, std::string settings, TextTable table) {
  ReportPart part;
  part.id = std::move(id);
  part.section = section;
  part.settings = std::move(settings);
  part.table = std::move(table);
  return part;
}

void AddSystem(const Inputs& in, const LensSystem& loaded, const ParaxialCheck& image,
               std::vector<ReportPart>& parts) {
  // The display lists the lens with the image located; without one, the lens as loaded.
  const LensSystem& lens = image.status == ParaxialStatus::kOk ? in.lens : loaded;
  ReportPart part = Part("system", ReportSection::kSystem,
                         "the paraxial image located at wavelength " + BandText(kBands[0]),
                         AsTextTable(SystemDataTable(lens)));
  if (image.status != ParaxialStatus::kOk)
    part.remarks.push_back("NO PARAXIAL IMAGE: " + ParaxialProblemText(image));
  if (in.options.pictures) {
    part.pictures.push_back({"layout", image.status == ParaxialStatus::kOk
                                           ? LayoutPicture(in.imaged, in.context)
                                           : BuildLayoutPicture(loaded, in.context)});
  }
  parts.push_back(std::move(part));
}

void AddParaxial(const Inputs& in, ReportSection section, std::vector<ReportPart>& parts) {
  const LensSystem& lens = in.lens;
  switch (section) {
    case ReportSection::kYnu:
      parts.push_back(Part("ynu", section, kParaxialText, AsTextTable(ParaxialTable(lens))));
      break;
    case ReportSection::kImage:
      parts.push_back(
          Part("image", section, kParaxialText, AsTextTable(ImageSizeAndLocationTable(lens))));
      break;
    case ReportSection::kCardinal: {
      const CardinalPoints points = ComputeCardinalPoints(lens);
      ReportPart part =
          Part("cardinal", section, kParaxialText, AsTextTable(CardinalPointsTable(points)));
      if (points.afocal) part.remarks.push_back("THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
      parts.push_back(std::move(part));
      break;
    }
    case ReportSection::kStops:
      parts.push_back(Part("stops", section, kParaxialText,
                           AsTextTable(StopsPupilsWindowsTable(lens, in.stops))));
      break;
    case ReportSection::kVignetting:
      parts.push_back(Part("vignetting", section,
                           kParaxialText + ", from the edge of the field (" +
                               (ObjectAtInfinityByMagnitude(lens) ? "field angle" : "height") +
                               " " + Number(lens.clrad[0]) + ")",
                           AsTextTable(VignettingTable(ComputeVignetting(in.imaged)))));
      break;
    case ReportSection::kSeidel: {
      ReportPart part = Part("seidel", section,
                             kParaxialText + ", colour from the dispersion between " +
                                 BandText(kBands[2]) + " and " + BandText(kBands[1]),
                             AsTextTable(SeidelTable(ComputeSeidelCoefficients(in.imaged))));
      // The table's notes are the optical invariant, the sums over the surfaces and their
      // image-space aberrations; the screen has room to show the sums unnamed under the
      // surfaces, a report read on its own names them.
      part.noteLabels = {"", "Sum"};
      parts.push_back(std::move(part));
      break;
    }
    default:
      break;
  }
}

void AddLsa(const Inputs& in, std::vector<ReportPart>& parts) {
  const LsaTable lsa = ComputeLsa(in.imaged);
  ReportPart part =
      Part("lsa", ReportSection::kLsa, LsaSettings() + ", relative aperture 0.0 to 1.0",
           AsTextTable(LsaDataTable(lsa)));
  if (in.options.pictures) part.pictures.push_back({"lsa", LsaPicture(lsa, in.context)});
  parts.push_back(std::move(part));
}

void AddFans(const Inputs& in, std::vector<ReportPart>& parts) {
  const double f = in.options.field;
  for (const bool tangential : {true, false}) {
    const RayFan fan = ComputeRayFan(in.imaged, f, tangential);
    const std::string kind = tangential ? "tangential" : "sagittal";
    ReportPart part =
        Part("fans-" + kind, ReportSection::kFans,
             RayFanSettings(f) + ", " + FieldExtent(in.lens, f) + ", relative pupil height " +
                 (tangential ? "-1.0" : "0.0") + " to 1.0",
             AsTextTable(RayFanTable(fan)));
    if (in.options.pictures)
      part.pictures.push_back({"fan-" + kind, RayFanPicture(fan, f, in.context)});
    parts.push_back(std::move(part));
  }
}

void AddAstigmatism(const Inputs& in, std::vector<ReportPart>& parts) {
  const AstigmatismTable astigmatism = ComputeAstigmatism(in.imaged);
  ReportPart part = Part("astigmatism", ReportSection::kAstigmatism, FieldTableSettings(),
                         AsTextTable(AstigmatismDataTable(astigmatism)));
  if (in.options.pictures)
    part.pictures.push_back({"field-curves", FieldCurvesPicture(astigmatism, in.context)});
  parts.push_back(std::move(part));
}

void AddDistortion(const Inputs& in, std::vector<ReportPart>& parts) {
  const ZoneTable distortion = ComputeDistortion(in.imaged);
  ReportPart part = Part("distortion", ReportSection::kDistortion, FieldTableSettings(),
                         AsTextTable(DistortionDataTable(distortion)));
  if (in.options.pictures)
    part.pictures.push_back({"distortion", DistortionPicture(distortion, in.context)});
  parts.push_back(std::move(part));
}

// The rays that the rings of a spot diagram trace, after the rings.
std::string RaysText(int rings) {
  if (rings == 1) return " (1 ray)";
  return " (" + std::to_string(rings * rings) + " rays)";
}

// On axis, then at the chosen field (unless that is the axis too), each at d, C and F.
void AddSpots(const Inputs& in, std::vector<ReportPart>& parts) {
  const int rings = std::clamp(in.options.rings, 1, kMaxRings);
  std::vector<std::pair<double, std::string>> fields = {{0.0, "axis"}};
  if (in.options.field != 0)
    fields.push_back({in.options.field, in.options.field == 1 ? "full" : "field"});
  for (const auto& [f, where] : fields) {
    for (const Band& band : kBands) {
      const SpotDiagram spot = ComputeSpotDiagram(in.imaged, f, rings, band.band);
      const std::string name = std::string(band.letter) + "-" + where;
      ReportPart part =
          Part("spots-" + name, ReportSection::kSpots,
               SpotSettings(band.band, f, rings) + RaysText(rings) + ", " + FieldExtent(in.lens, f),
               AsTextTable(SpotListTable(spot)));
      if (in.options.pictures)
        part.pictures.push_back(
            {"spot-" + name, SpotPicture(spot, f, rings, band.band, in.context)});
      parts.push_back(std::move(part));
    }
  }
}

// The wave-optics settings of the report at relative field f, middle wavelength.
WaveSettings WaveSettingsAt(const ReportOptions& options, double f) {
  WaveSettings settings;
  settings.fieldFraction = f;
  settings.band = WavelengthBand::kMiddle;
  settings.unit = options.unit;
  settings.gridSize = std::clamp(options.grid, kMinGridSize, kMaxGridSize);
  return settings;
}

// The fields of the wave-optics sections: on axis, then the chosen field unless that is the axis.
std::vector<std::pair<double, std::string>> WaveFields(const ReportOptions& options) {
  std::vector<std::pair<double, std::string>> fields = {{0.0, "axis"}};
  if (options.field != 0) fields.push_back({options.field, options.field == 1 ? "full" : "field"});
  return fields;
}

std::string WaveSettingsText(const Inputs& in, const WaveSettings& settings) {
  return "wavelength " + BandText(kBands[0]) + ", " + FieldWords(in.lens, settings.fieldFraction) +
         ", pupil grid " + std::to_string(settings.gridSize) + " x " +
         std::to_string(settings.gridSize) + ", lengths in " +
         std::string(LengthUnitName(settings.unit));
}

// The wavefront and the point spread function it gives, on axis and at the field.
void AddWavefront(const Inputs& in, std::vector<ReportPart>& parts) {
  for (const auto& [f, where] : WaveFields(in.options)) {
    const WaveSettings settings = WaveSettingsAt(in.options, f);
    const WavefrontMap map = ComputeWavefrontMap(in.imaged, settings);
    ReportPart part =
        Part("wavefront-" + where, ReportSection::kWavefront, WaveSettingsText(in, settings),
             AsTextTable(WavefrontTable(map, settings)));
    if (map.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(map.reference));
      parts.push_back(std::move(part));
      continue;
    }
    if (in.options.pictures)
      part.pictures.push_back({"wavefront-" + where, WavefrontPicture(map, settings, in.context)});
    parts.push_back(std::move(part));
    const PointSpreadFunction psf = ComputePsf(map);
    ReportPart psfPart = Part("psf-" + where, ReportSection::kWavefront,
                              WaveSettingsText(in, settings), AsTextTable(PsfTable(psf, settings)));
    if (in.options.pictures)
      psfPart.pictures.push_back({"psf-" + where, PsfPicture(psf, settings, in.context)});
    parts.push_back(std::move(psfPart));
  }
}

void AddMtf(const Inputs& in, std::vector<ReportPart>& parts) {
  for (const auto& [f, where] : WaveFields(in.options)) {
    const WaveSettings settings = WaveSettingsAt(in.options, f);
    const ModulationTransfer mtf = ComputeMtf(in.imaged, settings);
    ReportPart part = Part("mtf-" + where, ReportSection::kMtf, WaveSettingsText(in, settings),
                           AsTextTable(MtfTable(mtf, settings, false)));
    if (mtf.reference.status != WaveStatus::kOk) {
      part.remarks.push_back(WaveStatusText(mtf.reference));
    } else if (in.options.pictures) {
      part.pictures.push_back({"mtf-" + where, MtfPicture(mtf, settings, false, in.context)});
    }
    parts.push_back(std::move(part));
  }
}

bool Chosen(const ReportOptions& options, ReportSection section) {
  return options.only.empty() ||
         std::find(options.only.begin(), options.only.end(), section) != options.only.end();
}

}  // namespace

bool BuildReport(const std::string& fileName, const LensSystem& loaded,
                 const ReportOptions& options, Report& report, std::string& error) {
  // Every analysis screen starts from the imaged system and writes its image into the lens
  // data; the report images the loaded lens once and works from that.
  const ImagedSystem imaged = ImageSystem(loaded);
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  const ParaxialCheck aperture = CheckAperture(lens, stops);
  bool needsAperture = false;
  for (const ReportSectionName& entry : kReportSections)
    needsAperture |= entry.section != ReportSection::kSystem && Chosen(options, entry.section);
  if (needsAperture && aperture.status != ParaxialStatus::kOk) {
    error = ParaxialProblemText(aperture);
    return false;
  }

  report = Report{};
  report.fileName = ValidUtf8(fileName);
  report.head = {{"File", report.fileName},
                 {"Date", options.date},
                 {"Surfaces", std::to_string(lens.lastSurface)},
                 {"Object", ObjectWords(lens)},
                 {"Aperture", ApertureWords(lens, stops, aperture)}};

  Inputs in{imaged, lens, stops, options, {ValidUtf8(BaseName(fileName))}};
  for (const ReportSectionName& entry : kReportSections) {
    if (!Chosen(options, entry.section)) continue;
    switch (entry.section) {
      case ReportSection::kSystem:
        AddSystem(in, loaded, stops.check, report.parts);
        break;
      case ReportSection::kLsa:
        AddLsa(in, report.parts);
        break;
      case ReportSection::kFans:
        AddFans(in, report.parts);
        break;
      case ReportSection::kAstigmatism:
        AddAstigmatism(in, report.parts);
        break;
      case ReportSection::kDistortion:
        AddDistortion(in, report.parts);
        break;
      case ReportSection::kSpots:
        AddSpots(in, report.parts);
        break;
      case ReportSection::kWavefront:
        AddWavefront(in, report.parts);
        break;
      case ReportSection::kMtf:
        AddMtf(in, report.parts);
        break;
      default:
        AddParaxial(in, entry.section, report.parts);
        break;
    }
  }
  return true;
}

// ---- cells under columns ----

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where each column's right-aligned cells end in the row texts: from the first row that has a
// non-blank cell for every column, else from the ends that the rows' cells share.  Empty when
// neither gives one edge per column.
std::vector<size_t> ColumnEdges(const TextTable& table) {
  const size_t columns = table.columns.size();
  for (const TableRow& row : table.rows) {
    if (row.cells.size() != columns || std::any_of(row.cells.begin(), row.cells.end(), Blank))
      continue;
    std::vector<size_t> edges;
    size_t end = 0;
    for (const std::string& cell : row.cells) edges.push_back(end += cell.size());
    return edges;
  }
  std::set<size_t> ends;
  for (const TableRow& row : table.rows) {
    size_t end = 0;
    for (const std::string& cell : row.cells)
      if (end += cell.size(); !Blank(cell)) ends.insert(end);
  }
  if (ends.size() != columns) return {};
  return {ends.begin(), ends.end()};
}

// Cells given with their end positions, placed under `edges`.
std::vector<PlacedCell> Place(const std::vector<std::pair<size_t, std::string>>& cells,
                              const std::vector<size_t>& edges, int columns) {
  std::vector<PlacedCell> placed;
  std::vector<int> aligned;  // the column of each cell, -1 for one that ends on no edge
  int last = -1;
  for (const auto& [end, text] : cells) {
    const auto edge = std::find(edges.begin(), edges.end(), end);
    int column = edge == edges.end() ? -1 : static_cast<int>(edge - edges.begin());
    if (column <= last) column = -1;
    if (column >= 0) last = column;
    aligned.push_back(column);
  }
  int next = 0;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (next >= columns) {
      // A row with more cells than the table has columns (the wavefront map below its summary)
      // keeps them all, one to a cell, beyond the heads.
      placed.push_back({next++, 1, Trim(cells[k].second)});
      continue;
    }
    int column = aligned[k];
    int span = 1;
    if (column < 0) {
      column = next;
      int until = columns;
      for (size_t j = k + 1; j < cells.size(); ++j)
        if (aligned[j] >= 0) {
          until = aligned[j];
          break;
        }
      span = std::max(1, until - column);
    }
    placed.push_back({column, span, Trim(cells[k].second)});
    next = column + span;
  }
  return placed;
}

}  // namespace

std::vector<std::vector<PlacedCell>> PlaceCells(const TextTable& table) {
  const int columns = static_cast<int>(table.columns.size());
  const std::vector<size_t> edges = ColumnEdges(table);
  std::vector<std::vector<PlacedCell>> rows;
  for (const TableRow& row : table.rows) {
    std::vector<std::pair<size_t, std::string>> cells;
    size_t end = 0;
    for (const std::string& cell : row.cells)
      if (end += cell.size(); !Blank(cell)) cells.push_back({end, cell});
    if (edges.empty()) {
      // No edges to go by: cell k under column k, the last one spanning the rest.
      std::vector<PlacedCell> placed;
      for (size_t k = 0; k < cells.size() && static_cast<int>(k) < columns; ++k)
        placed.push_back({static_cast<int>(k), 1, Trim(cells[k].second)});
      if (!placed.empty()) placed.back().span = columns - placed.back().column;
      rows.push_back(std::move(placed));
    } else {
      rows.push_back(Place(cells, edges, columns));
    }
  }
  return rows;
}

std::vector<PlacedCell> PlaceNote(const TextTable& table, const std::string& note) {
  const std::vector<size_t> edges = ColumnEdges(table);
  if (edges.empty()) return {};
  std::vector<std::pair<size_t, std::string>> words;
  for (size_t k = 0; k < note.size();) {
    if (note[k] == ' ') {
      ++k;
      continue;
    }
    const size_t end = std::min(note.find(' ', k), note.size());
    words.push_back({end, note.substr(k, end - k)});
    k = end;
  }
  if (words.size() < 2) return {};
  for (const auto& word : words)
    if (std::find(edges.begin(), edges.end(), word.first) == edges.end()) return {};
  return Place(words, edges, static_cast<int>(table.columns.size()));
}

// ---- text ----

namespace {

// The five spaces before a printed line.
constexpr std::string_view kPrintMargin = "     ";

// The label of each printed line of the table of `part`, "" for most.  The notes are printed in
// their order, each as a line of its own (the rows of sums and of image-space values may read
// alike, all zeros for a thin lens, so a note is the first line like it after the one before).
std::vector<std::string> PrintedLabels(const ReportPart& part) {
  const TextTable& table = part.table;
  std::vector<std::string> labels(table.print.size());
  size_t from = 0;
  for (size_t k = 0; k < table.notes.size(); ++k) {
    for (size_t line = from; line < table.print.size(); ++line) {
      if (!table.print[line].margin || table.print[line].text != table.notes[k]) continue;
      if (k < part.noteLabels.size()) labels[line] = part.noteLabels[k];
      from = line + 1;
      break;
    }
  }
  return labels;
}

// A printed line with its label right-aligned where the rows' first cells end (the surface
// numbers), in the blanks before its values; as it is when there is no room there.
std::string Labelled(const TextTable& table, std::string printed, const std::string& label) {
  if (label.empty()) return printed;
  const std::vector<size_t> edges = ColumnEdges(table);
  if (edges.empty()) return printed;
  const size_t end = kPrintMargin.size() + edges[0];
  if (end < label.size() || end > printed.size() || printed.find_first_not_of(' ') < end)
    return printed;
  return printed.replace(end - label.size(), label.size(), label);
}

}  // namespace

std::string ReportText(const Report& report) {
  std::string text = "LUMIVANE REPORT\n\n";
  size_t width = 0;
  for (const ReportHeadLine& line : report.head) width = std::max(width, line.label.size());
  // A file name may hold line ends and terminal escapes: written as escapes, they can neither
  // forge a line of the report nor reach the terminal.
  for (const ReportHeadLine& line : report.head)
    text += line.label + ":" + std::string(width - line.label.size() + 2, ' ') +
            EscapeControls(line.value) + "\n";
  text += "\n\n";
  for (const ReportPart& part : report.parts) {
    text += part.table.title + "\n";
    text += "Settings: " + part.settings + "\n";
    for (const std::string& remark : part.remarks) text += remark + "\n";
    text += "\n";
    bool endsEmpty = false;
    const std::vector<std::string> labels = PrintedLabels(part);
    for (size_t k = 0; k < part.table.print.size(); ++k) {
      const PrintLine& line = part.table.print[k];
      text += Labelled(part.table, (line.margin ? std::string(kPrintMargin) : "") + line.text,
                       labels[k]) +
              "\n";
      endsEmpty = line.text.empty() && !line.margin;
    }
    // Tables whose printout ends on a row get the two empty lines the others end with.
    if (!endsEmpty) text += "\n\n";
  }
  return text;
}

// ---- HTML ----

namespace {

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; color: #1d1d1f;
       max-width: 1180px; margin: 24px auto; padding: 0 16px; line-height: 1.4; }
h1 { font-size: 1.5em; margin: 0 0 0.4em; }
h2 { font-size: 1.05em; letter-spacing: 0.05em; margin: 2.2em 0 0.2em;
     border-bottom: 2px solid #c9ccd1; padding-bottom: 0.15em; }
dl.head { display: grid; grid-template-columns: max-content 1fr; gap: 0.15em 1.2em;
          margin: 0 0 1em; }
dl.head dt { font-weight: bold; }
dl.head dd { margin: 0; }
nav ol { columns: 2; font-size: 0.9em; padding-left: 1.6em; }
nav a { color: #1a4f8b; text-decoration: none; }
p.settings { color: #555; margin: 0.2em 0 0.8em; font-size: 0.92em; }
p.remark { font-weight: bold; color: #9b1c1c; margin: 0.2em 0; }
div.body { display: flex; flex-wrap: wrap; gap: 20px; align-items: flex-start; }
div.table { overflow-x: auto; }
table { border-collapse: collapse; font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace;
        font-size: 0.82em; }
th, td { padding: 0.12em 0.7em; white-space: pre; }
thead th { border-bottom: 1px solid #7a7f87; background: #f1f2f4; font-weight: bold; }
tbody tr:nth-child(even) { background: #f8f9fa; }
tfoot td { border-top: 1px solid #7a7f87; }
.num { text-align: right; }
.text { text-align: left; }
p.note { font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace; font-size: 0.82em;
         white-space: pre; margin: 0.3em 0; }
figure { margin: 0; flex: 1 1 480px; max-width: 800px; }
figure.spot { flex-basis: 420px; max-width: 560px; }
figure svg { display: block; width: 100%; height: auto; border: 1px solid #e1e3e6; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }
  nav { display: none; }
  h2 { break-after: avoid; page-break-after: avoid; margin-top: 1.4em; }
  figure { break-inside: avoid; page-break-inside: avoid; flex-basis: 100%; max-width: 17cm; }
  tbody tr:nth-child(even) { background: none; }
  a { color: inherit; }
}
)";

bool NumberCell(const std::string& text) {
  if (text == "INFINITY" || text == "-INFINITY" || text == "UNDEFINED") return true;
  if (text.empty()) return false;
  size_t k = text[0] == '-' ? 1 : 0;
  bool digits = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == 'E' && k + 1 < text.size() && (text[k + 1] == '+' || text[k + 1] == '-')) {
      ++k;
    } else if (c != '.') {
      return false;
    }
  }
  return digits;
}

std::string Cells(const std::vector<PlacedCell>& cells, const char* tag) {
  std::string html;
  int column = 0;
  for (const PlacedCell& cell : cells) {
    for (; column < cell.column; ++column) html += "<" + std::string(tag) + "></" + tag + ">";
    html += "<" + std::string(tag) + " class=\"" + (NumberCell(cell.text) ? "num" : "text") + "\"";
    if (cell.span > 1) html += " colspan=\"" + std::to_string(cell.span) + "\"";
    html += ">" + EscapeXml(cell.text) + "</" + tag + ">";
    column = cell.column + cell.span;
  }
  return html;
}

// The SVG document without its XML declaration, to stand inside the page.
std::string InlineSvg(const Picture& picture) {
  std::string svg = RenderSvg(picture);
  if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find("?>") + 2);
  while (!svg.empty() && (svg.front() == '\n' || svg.front() == ' ')) svg.erase(0, 1);
  return svg;
}

std::string TableHtml(const TextTable& table, const std::vector<std::string>& noteLabels) {
  const std::vector<std::vector<PlacedCell>> rows = PlaceCells(table);
  const int columns = static_cast<int>(table.columns.size());
  // A column holding numbers has its head on the right, above them.
  std::vector<bool> numeric(columns, false);
  for (const auto& row : rows)
    for (const PlacedCell& cell : row)
      if (cell.span == 1 && cell.column < columns && NumberCell(cell.text))
        numeric[cell.column] = true;
  std::string html = "<div class=\"table\"><table>\n<thead><tr>";
  for (int k = 0; k < columns; ++k)
    html += std::string("<th class=\"") + (numeric[k] ? "num" : "text") + "\">" +
            EscapeXml(table.columns[k]) + "</th>";
  html += "</tr></thead>\n";
  std::string notes;
  std::string footer;
  for (size_t k = 0; k < table.notes.size(); ++k) {
    const std::string& note = table.notes[k];
    std::vector<PlacedCell> cells = PlaceNote(table, note);
    // A labelled row of values has its label in the first column, where a row's surface
    // number stands.
    if (k < noteLabels.size() && !noteLabels[k].empty() && !cells.empty() &&
        cells.front().column > 0)
      cells.insert(cells.begin(), PlacedCell{0, 1, noteLabels[k]});
    if (!cells.empty())
      footer += "<tr>" + Cells(cells, "td") + "</tr>\n";
    else
      notes += "<p class=\"note\">" + EscapeXml(Trim(note)) + "</p>\n";
  }
  if (!footer.empty()) html += "<tfoot>\n" + footer + "</tfoot>\n";
  html += "<tbody>\n";
  for (const auto& row : rows) html += "<tr>" + Cells(row, "td") + "</tr>\n";
  html += "</tbody>\n</table>\n" + notes + "</div>\n";
  return html;
}

}  // namespace

std::string ReportHtml(const Report& report) {
  std::string html =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>Lumivane report: " +
      EscapeXml(report.fileName) + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<header>\n<h1>Lumivane report: " + EscapeXml(report.fileName) +
      "</h1>\n<dl class=\"head\">\n";
  for (const ReportHeadLine& line : report.head) {
    const std::string label = line.label;
    std::string lower = label;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    html += "<dt>" + EscapeXml(label) + "</dt><dd class=\"" + lower + "\">" +
            EscapeXml(line.value) + "</dd>\n";
  }
  html += "</dl>\n</header>\n<nav>\n<ol>\n";
  for (const ReportPart& part : report.parts)
    html += "<li><a href=\"#" + part.id + "\">" + EscapeXml(part.table.title) + "</a> <small>" +
            EscapeXml(part.id) + "</small></li>\n";
  html += "</ol>\n</nav>\n<main>\n";
  for (const ReportPart& part : report.parts) {
    html += "<section class=\"part\" id=\"" + part.id + "\">\n<h2>" + EscapeXml(part.table.title) +
            "</h2>\n<p class=\"settings\">Settings: " + EscapeXml(part.settings) + "</p>\n";
    for (const std::string& remark : part.remarks)
      html += "<p class=\"remark\">" + EscapeXml(remark) + "</p>\n";
    html += "<div class=\"body\">\n" + TableHtml(part.table, part.noteLabels);
    for (const ReportPicture& picture : part.pictures)
      html +=
          "<figure class=\"" + std::string(picture.name.rfind("spot-", 0) == 0 ? "spot" : "plot") +
          "\" id=\"picture-" + picture.name + "\">\n" + InlineSvg(picture.picture) + "</figure>\n";
    html += "</div>\n</section>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

std::vector<SvgFile> ReportSvgFiles(const Report& report) {
  std::vector<SvgFile> files;
  for (const ReportPart& part : report.parts)
    for (const ReportPicture& picture : part.pictures)
      files.push_back({picture.name + ".svg", RenderSvg(picture.picture)});
  return files;
}

}  // namespace lumivane

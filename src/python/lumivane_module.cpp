// The Python module's compiled part, _lumivane: the lens model, its three file formats, the
// batched exact trace of numpy arrays, the analyses' numbers as numpy arrays and the pictures
// as SVG text.  Everything is computed by the program's own functions; this file only checks
// what Python hands over and turns the results into Python values.  The package's Python part
// (lumivane/__init__.py) adds the report as plain data.
//
// Every long computation lets go of the interpreter lock, so other Python threads run while
// the program's worker threads trace.  Bad input raises ValueError (or LensFileError for a file)
// with the program's own words; nothing that comes from Python can crash the process.

#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/lens/band_words.h"
#include "core/lens/lens_builder.h"
#include "core/lens/surface_shape.h"
#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"
#include "core/plot/svg_picture.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/lens_disk.h"
#include "core/prescription/lens_format.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumivane {
namespace {

// The exception of a lens file that cannot be read or written; a ValueError too, so that a
// script that catches bad values catches it.
PyObject* lensFileError = nullptr;

[[noreturn]] void ThrowLensFileError(const std::string& message) {
  PyErr_SetString(lensFileError, message.c_str());
  throw py::error_already_set();
}

void CheckFinite(double value, const char* what) {
  if (!std::isfinite(value)) ThrowValue(std::string(what) + " must be a finite number");
}

// ---------------------------------------------------------------------------------------------
// Bands and settings, in the words of the screens and the command line.

// "short", "middle", "long", their Fraunhofer letters when the system is at F, d and C, or the
// wavelength's index 0..2.
WavelengthBand BandOf(const LensSystem& lens, const py::object& band) {
  if (py::isinstance<py::int_>(band)) {
    const int index = band.cast<int>();
    if (index < 0 || index > 2) ThrowValue("band must be 0, 1 or 2 (short, middle, long)");
    return kAllBands[index];
  }
  const std::string word = band.cast<std::string>();
  if (word == "short") return WavelengthBand::kShort;
  if (word == "middle") return WavelengthBand::kMiddle;
  if (word == "long") return WavelengthBand::kLong;
  for (WavelengthBand b : kAllBands) {
    const char letter = FraunhoferLetter(Wavelength(lens, b));
    if (letter != 0 && word.size() == 1 && word[0] == letter) return b;
  }
  ThrowValue("band '" + word + "' is none of short, middle, long" +
             (FraunhoferWavelengths(lens) ? ", F, d, C" : "") + " or 0, 1, 2");
}

LengthUnit UnitOf(const std::string& word) {
  if (const std::optional<LengthUnit> unit = LengthUnitOfName(word)) return *unit;
  ThrowValue("unit '" + word + "' is none of mm, cm, in");
}

WaveSettings WaveSettingsOf(double field, int grid, const std::string& unit, int threads) {
  CheckFinite(field, "field");
  if (field < 0 || field > 1) ThrowValue("field must be 0 to 1 (a fraction of the object size)");
  if (grid < kMinGridSize || grid > kMaxGridSize) ThrowValue("grid must be 4 to 1024");
  WaveSettings settings;
  settings.fieldFraction = field;
  settings.gridSize = grid;
  settings.unit = UnitOf(unit);
  settings.threads = threads;
  return settings;
}

// The system imaged for an analysis: refused with the program's explanation when no light
// passes the aperture stop.
ImagedSystem ImagedForAnalysis(const LensSystem& lens) {
  ImagedSystem imaged = ImageSystem(lens);
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  if (aperture.status != ParaxialStatus::kOk) ThrowValue(ParaxialProblemText(aperture));
  return imaged;
}

// ---------------------------------------------------------------------------------------------
// The lens as Python sees it.

std::optional<std::string> GlassName(const LensSystem& lens, int i) {
  if (const std::optional<Glass> glass = GapGlass(lens, i)) return GlassKey(*glass);
  return std::nullopt;
}

py::dict SurfaceDict(const LensSystem& lens, int i) {
  py::dict surface;
  surface["curvature"] = lens.curv[i];
  surface["separation"] = lens.separation[i];
  surface["clear_radius"] = lens.clrad[i];
  surface["nd"] = lens.nd[i];
  surface["abbe"] = lens.abbe[i];
  surface["glass"] = GlassName(lens, i);
  surface["conic"] = lens.conic[i];
  surface["aspheric"] = std::vector<double>(lens.aspheric[i].begin(), lens.aspheric[i].end());
  surface["mirror"] = i >= 1 && i <= lens.lastSurface && IsMirror(lens, i);
  return surface;
}

// The glass after surface i from a surface's dict: "glass" names a catalogue glass (or AIR),
// else nd and abbe a model glass.
void SetGapGlass(LensSystem& lens, int i, const py::dict& surface) {
  if (surface.contains("glass") && !surface["glass"].is_none()) {
    const std::string name = surface["glass"].cast<std::string>();
    const GlassLookup lookup = FindGlass(name);
    if (lookup.match != GlassMatch::kFound) ThrowValue(GlassLookupProblem(name, lookup));
    SetGlass(lens, i, lookup.glass);
    return;
  }
  const double nd = surface.contains("nd") ? surface["nd"].cast<double>() : 1.0;
  const double abbe = surface.contains("abbe") ? surface["abbe"].cast<double>() : 0.0;
  CheckFinite(nd, "nd");
  CheckFinite(abbe, "abbe");
  if (nd == 0) ThrowValue("nd must not be 0");
  SetGlass(lens, i, nd, abbe);
}

void SetShape(LensSystem& lens, int i, const py::dict& surface) {
  double conic = lens.conic[i];
  AsphericTerms terms = lens.aspheric[i];
  if (surface.contains("conic")) conic = surface["conic"].cast<double>();
  CheckFinite(conic, "conic");
  if (surface.contains("aspheric")) {
    const std::vector<double> given = surface["aspheric"].cast<std::vector<double>>();
    if (given.size() > terms.size())
      ThrowValue("aspheric takes at most 8 terms (r^2, r^4, ..., r^16)");
    terms.fill(0);
    for (size_t j = 0; j < given.size(); ++j) {
      CheckFinite(given[j], "an aspheric term");
      terms[j] = given[j];
    }
  }
  SetSurfaceShape(lens, i, conic, terms);
}

const char* const kSurfaceKeys[] = {"curvature", "separation", "clear_radius", "nd",     "abbe",
                                    "glass",     "conic",      "aspheric",     "mirror", "radius"};

void CheckKeys(const py::dict& surface) {
  for (const auto& item : surface) {
    const std::string key = py::str(item.first);
    bool known = false;
    for (const char* name : kSurfaceKeys) known |= key == name;
    if (!known) ThrowValue("a surface has no value '" + key + "'");
  }
}

// Applies the values a surface's dict gives to surface i (1..lastSurface) and the gap after it.
void SetSurface(LensSystem& lens, int i, const py::dict& surface) {
  CheckKeys(surface);
  if (surface.contains("radius") && surface.contains("curvature"))
    ThrowValue("give a surface's curvature or its radius, not both");
  if (surface.contains("curvature")) {
    lens.curv[i] = surface["curvature"].cast<double>();
    CheckFinite(lens.curv[i], "curvature");
  }
  if (surface.contains("radius")) {
    const double radius = surface["radius"].cast<double>();
    if (std::isnan(radius)) ThrowValue("radius must be a number (inf for a plane)");
    lens.curv[i] = std::isinf(radius) || radius == 0 ? 0 : 1 / radius;
  }
  if (surface.contains("separation")) {
    lens.separation[i] = surface["separation"].cast<double>();
    CheckFinite(lens.separation[i], "separation");
  }
  if (surface.contains("clear_radius")) {
    lens.clrad[i] = surface["clear_radius"].cast<double>();
    CheckFinite(lens.clrad[i], "clear_radius");
    if (lens.clrad[i] < 0) ThrowValue("clear_radius must not be negative");
  }
  if (surface.contains("mirror") && surface["mirror"].cast<bool>()) {
    SetMirror(lens, i);
  } else if (surface.contains("glass") || surface.contains("nd") || surface.contains("abbe")) {
    SetGapGlass(lens, i, surface);
  }
  if (surface.contains("conic") || surface.contains("aspheric")) SetShape(lens, i, surface);
}

LensSystem BuildLens(double objectDistance, double objectSize, const py::list& surfaces,
                     double objectIndex, double objectAbbe) {
  CheckFinite(objectDistance, "object_distance");
  CheckFinite(objectSize, "object_size");
  CheckFinite(objectIndex, "object_index");
  CheckFinite(objectAbbe, "object_abbe");
  if (objectIndex == 0) ThrowValue("object_index must not be 0");
  if (surfaces.size() > static_cast<size_t>(kMaxLastSurface))
    ThrowValue("a system has at most 25 surfaces");
  LensSystem lens =
      MakeLens(objectDistance, objectSize, std::span<const Surface>{}, objectIndex, objectAbbe);
  lens.lastSurface = static_cast<int16_t>(surfaces.size());
  for (size_t k = 0; k < surfaces.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    SetGlass(lens, i, 1.0, 0.0);
    SetSurface(lens, i, surfaces[k].cast<py::dict>());
  }
  return lens;
}

int CheckedSurface(const LensSystem& lens, int i) {
  if (i < 1 || i > lens.lastSurface)
    ThrowValue("surface " + std::to_string(i) + " is not one of 1 to " +
               std::to_string(lens.lastSurface));
  return i;
}

LensSystem LoadLens(const std::string& path) {
  const LensFileLoad load = LoadLensFile(path);
  if (load.result != LoadResult::kLoaded) ThrowLensFileError(LoadRefusal(path, load));
  if (!load.notes.empty()) {
    py::module_ warnings = py::module_::import("warnings");
    for (const std::string& note : load.notes) warnings.attr("warn")(path + ": " + note);
  }
  return load.lens;
}

void SaveLens(const LensSystem& lens, const std::string& path) {
  std::string error;
  const LensFileFormat format = FormatForFileName(path);
  if (!SaveLensFile(path, lens, format, error)) ThrowLensFileError(path + " not written: " + error);
  py::module_ warnings = py::module_::import("warnings");
  if (!KeepsGlasses(lens, format))
    warnings.attr("warn")(path +
                          ": glass names and their dispersion are not kept in a system "
                          "file, only nd and V (name a .txt or .zmx file to keep them)");
  if (!KeepsFocus(lens, format))
    warnings.attr("warn")(path + ": the focus shift is not kept in this format");
  if (!KeepsWavelengths(lens, format))
    warnings.attr("warn")(path +
                          ": the wavelengths and their weights are not kept in a system "
                          "file (name a .txt or .zmx file to keep them)");
}

py::bytes LensBytes(const LensSystem& lens, const std::string& format) {
  LensFileFormat kind = LensFileFormat::kUnknown;
  if (format == "txt") kind = LensFileFormat::kTextPrescription;
  if (format == "zmx") kind = LensFileFormat::kZmx;
  if (format == "lens") kind = LensFileFormat::kSystemFile;
  if (kind == LensFileFormat::kUnknown) ThrowValue("format must be txt, zmx or lens");
  const LensFileBytes bytes = WriteLensFile(lens, kind);
  if (!bytes.bytes) ThrowLensFileError(bytes.error);
  return py::bytes(reinterpret_cast<const char*>(bytes.bytes->data()), bytes.bytes->size());
}

LensSystem LensFromBytes(const py::bytes& data) {
  const std::string text = data;
  if (text.size() > kLargestLensFile) ThrowLensFileError("the text is larger than a lens file");
  const LensRead read =
      ReadAnyLensFile({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!read.lens) ThrowLensFileError(read.error);
  return *read.lens;
}

// ---------------------------------------------------------------------------------------------
// Rays.

using DoubleArray = py::array_t<double, py::array::c_style>;

// The lens as the rays of a trace see it: the image located, the system's focus shift applied
// and, for an object at infinity, the object surface on the entrance pupil's plane.
LensSystem TraceLens(const LensSystem& lens) {
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  return LensForTrace(imaged, ObjectAtInfinityByMagnitude(imaged.lens));
}

// Start rays of the object point at `field` through the pupil points (px, py), relative to the
// entrance pupil's radius: an array of 6 rows (x, y, z, L, M, N), one column a ray.
DoubleArray PupilRays(const LensSystem& lens, double field, const DoubleArray& px,
                      const DoubleArray& py) {
  CheckFinite(field, "field");
  if (px.ndim() != 1 || py.ndim() != 1 || px.shape(0) != py.shape(0))
    ThrowValue("px and py must be one-dimensional arrays of the same length");
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  const bool atInfinity = ObjectAtInfinityByMagnitude(imaged.lens);
  const LensSystem traced = LensForTrace(imaged, atInfinity);
  // A mirror system's entrance pupil may be found with a negative radius: the pupil is its size.
  const double pupilPos = imaged.pupil.entrancePupilPos;
  const double pupilRadius = std::fabs(imaged.pupil.entrancePupilRadius);
  const py::ssize_t count = px.shape(0);
  DoubleArray rays({py::ssize_t{6}, count});
  auto out = rays.mutable_unchecked<2>();
  auto x = px.unchecked<1>();
  auto y = py.unchecked<1>();
  for (py::ssize_t i = 0; i < count; ++i) {
    if (!std::isfinite(x(i)) || !std::isfinite(y(i)))
      ThrowValue("pupil point " + std::to_string(i) + " is not finite");
    ExactRay ray;
    SetUpStartRay(traced, atInfinity, pupilPos, field, x(i) * pupilRadius, y(i) * pupilRadius, ray);
    out(0, i) = ray.exactX[0], out(1, i) = ray.exactY[0], out(2, i) = ray.exactZ[0];
    out(3, i) = ray.exactL[0], out(4, i) = ray.exactM[0], out(5, i) = ray.exactN[0];
  }
  return rays;
}

// A (6, N) array of start rays as C-contiguous doubles: the caller's own array when it already is
// one and the trace is to write into it, a copy of our own otherwise.
DoubleArray StartRays(const py::array& given, bool inPlace) {
  if (given.ndim() != 2 || given.shape(0) != 6)
    ThrowValue("rays must be an array of shape (6, N): x, y, z, L, M, N of each ray");
  if (inPlace) {
    if (!py::isinstance<DoubleArray>(given) || !(given.flags() & py::array::c_style) ||
        !given.writeable())
      ThrowValue("an in-place trace needs a writable C-contiguous float64 array of shape (6, N)");
    return py::reinterpret_borrow<DoubleArray>(given);
  }
  // Whatever the caller's array is (another type, strides, a view): the trace writes into it.
  const DoubleArray converted = DoubleArray::ensure(given);
  if (!converted) ThrowValue("rays must hold numbers");
  DoubleArray rays({converted.shape(0), converted.shape(1)});
  std::copy(converted.data(), converted.data() + converted.size(), rays.mutable_data());
  return rays;
}

// Whether every value is finite: no exponent is all ones.  x = (exponent bits) ^ (all ones) is
// 0 exactly for an infinity or a NaN, and x - 1 then the only one with its top bit set: pure
// integer operations without a branch, which the compiler turns into vector code, so that the
// check costs little beside the trace.
bool AllFinite(const double* values, size_t count) {
  constexpr uint64_t kExponent = 0x7ff0000000000000;
  uint64_t marks = 0;
  for (size_t i = 0; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, values + i, sizeof bits);
    marks |= ((bits & kExponent) ^ kExponent) - 1;
  }
  return (marks >> 63) == 0;
}

// A large batch is split into parts, a few for each thread so that every thread stays busy to
// the end, and each part is traced a chunk at a time: a chunk is checked and then traced while
// its rays are still in the cache (6 doubles a ray: 384 KB), so that the check does not cost a
// pass of its own over the batch.  A part is at least kLeastPart rays, else its trace would
// cost more to hand to a thread than it saves.
constexpr size_t kLeastPart = 4096;
constexpr size_t kPartsPerThread = 4;
constexpr size_t kRaysPerChunk = 8192;

size_t RaysPerPart(size_t count, int threads) {
  const int pool = SharedWorkerPool().threadCount();
  const size_t used = static_cast<size_t>(threads > 0 ? std::min(threads, pool) : pool);
  const size_t parts = std::max<size_t>(1, std::min(count / kLeastPart, used * kPartsPerThread));
  return std::max(kLeastPart, (count + parts - 1) / parts);
}

// The batched trace of the rays (6, N) to the image surface: the rays' last points and
// directions (in the arrays, replaced), the verdict of each (0 arrived, +k missed surface k,
// -k totally reflected at k) and, when asked, the optical paths.  The chunks run on the worker
// threads with the interpreter lock released; a ray that is not finite is refused, naming the
// first such ray (an in-place trace may then have traced some of the others).
py::dict Trace(const LensSystem& lens, const py::array& given, const py::object& band,
               bool opticalPath, bool inPlace, int threads, const py::object& results) {
  const LensSystem traced = TraceLens(lens);
  const SurfaceArray& indexSet = IndexArray(traced, BandOf(lens, band));
  DoubleArray rays = StartRays(given, inPlace);
  const size_t count = static_cast<size_t>(rays.shape(1));
  // The verdicts go into the caller's array when one is given (a loop of traces then touches
  // no new memory), else into a new one.
  using ResultArray = py::array_t<int16_t, py::array::c_style>;
  ResultArray result;
  if (results.is_none()) {
    result = ResultArray(static_cast<py::ssize_t>(count));
  } else {
    if (!py::isinstance<ResultArray>(results)) ThrowValue("results must be an int16 array");
    result = py::reinterpret_borrow<ResultArray>(results);
    if (result.ndim() != 1 || static_cast<size_t>(result.shape(0)) != count ||
        !(result.flags() & py::array::c_style) || !result.writeable())
      ThrowValue("results must be a writable C-contiguous int16 array of one entry a ray");
  }
  DoubleArray paths(static_cast<py::ssize_t>(opticalPath ? count : 0));
  double* data = rays.mutable_data();
  int16_t* verdicts = result.mutable_data();
  double* path = opticalPath ? paths.mutable_data() : nullptr;
  const size_t perPart = RaysPerPart(count, threads);
  const size_t parts = (count + perPart - 1) / perPart;
  std::atomic<size_t> firstBad{count};
  // Checks rays begin..end-1 and traces them; false (with the first bad ray noted) for rays
  // with a coordinate that is not finite, which are not traced.
  auto traceChunk = [&](size_t begin, size_t end) {
    bool finite = true;
    for (int row = 0; row < 6; ++row) finite &= AllFinite(data + row * count + begin, end - begin);
    if (!finite) {
      for (size_t i = begin; i < end; ++i) {
        for (int row = 0; row < 6; ++row) {
          if (std::isfinite(data[row * count + i])) continue;
          size_t seen = firstBad.load();
          while (i < seen && !firstBad.compare_exchange_weak(seen, i)) {
          }
        }
      }
      return false;
    }
    const RayArrays chunk{data + begin,
                          data + count + begin,
                          data + 2 * count + begin,
                          data + 3 * count + begin,
                          data + 4 * count + begin,
                          data + 5 * count + begin,
                          verdicts + begin,
                          path ? path + begin : nullptr,
                          end - begin};
    TraceExactBatch(traced, indexSet, chunk, nullptr, 1);
    return true;
  };
  {
    py::gil_scoped_release release;
    SharedWorkerPool().Run(static_cast<int>(parts), threads, [&](int part) {
      const size_t end = std::min(count, (part + 1) * perPart);
      for (size_t begin = part * perPart; begin < end; begin += kRaysPerChunk)
        if (!traceChunk(begin, std::min(end, begin + kRaysPerChunk))) return;
    });
  }
  if (firstBad.load() < count)
    ThrowValue("ray " + std::to_string(firstBad.load()) + " has a coordinate that is not finite");
  py::dict out;
  out["rays"] = rays;
  out["x"] = rays[py::int_(0)];
  out["y"] = rays[py::int_(1)];
  out["result"] = result;
  if (opticalPath) out["optical_path"] = paths;
  return out;
}

// One ray traced alone, surface by surface: the points and directions at every surface it
// reached (rows 0..N+1) and its verdict.
py::dict TraceRay(const LensSystem& lens, const std::vector<double>& start,
                  const py::object& band) {
  if (start.size() != 6) ThrowValue("a ray is 6 numbers: x, y, z, L, M, N");
  for (double value : start) CheckFinite(value, "a ray's coordinate");
  const LensSystem traced = TraceLens(lens);
  ExactRay ray;
  ray.exactX[0] = start[0], ray.exactY[0] = start[1], ray.exactZ[0] = start[2];
  ray.exactL[0] = start[3], ray.exactM[0] = start[4], ray.exactN[0] = start[5];
  TraceExactRay(traced, IndexArray(traced, BandOf(lens, band)), ray);
  const py::ssize_t surfaces = traced.lastSurface + 2;
  DoubleArray points({surfaces, py::ssize_t{6}});
  auto p = points.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < surfaces; ++i) {
    p(i, 0) = ray.exactX[i], p(i, 1) = ray.exactY[i], p(i, 2) = ray.exactZ[i];
    p(i, 3) = ray.exactL[i], p(i, 4) = ray.exactM[i], p(i, 5) = ray.exactN[i];
  }
  py::dict out;
  out["surfaces"] = points;
  out["result"] = ray.traceResult;
  return out;
}

// ---------------------------------------------------------------------------------------------
// The wave-optics numbers.

DoubleArray Grid(const std::vector<double>& values, int rows, int columns) {
  DoubleArray grid({rows, columns});
  std::copy(values.begin(), values.end(), grid.mutable_data());
  return grid;
}

py::dict RaysDict(const RayCount& rays) {
  py::dict out;
  out["traced"] = rays.traced;
  out["failed"] = rays.failed;
  return out;
}

void CheckReference(const WaveReference& reference) {
  switch (reference.status) {
    case WaveStatus::kOk:
      return;
    case WaveStatus::kParaxialFailure:
      ThrowValue(ParaxialProblemText(reference.check));
    case WaveStatus::kImageAtInfinity:
      ThrowValue("the image is at infinity (an afocal system): no wavefront to refer to it");
    case WaveStatus::kChiefRayFailed:
      ThrowValue("the chief ray failed at surface " +
                 std::to_string(std::abs(reference.chiefTraceResult)));
  }
}

py::dict Wavefront(const LensSystem& lens, double field, const py::object& band, int grid,
                   const std::string& unit, int threads) {
  WaveSettings settings = WaveSettingsOf(field, grid, unit, threads);
  settings.band = BandOf(lens, band);
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  WavefrontMap map;
  {
    py::gil_scoped_release release;
    map = ComputeWavefrontMap(imaged, settings);
  }
  CheckReference(map.reference);
  py::dict out;
  out["opd"] = Grid(map.opdWaves, map.gridSize, map.gridSize);
  out["amplitude"] = Grid(map.amplitude, map.gridSize, map.gridSize);
  out["rms"] = map.rmsWaves;
  out["peak_to_valley"] = map.peakToValleyWaves;
  out["rms_tilt_removed"] = map.rmsTiltRemovedWaves;
  out["peak_to_valley_tilt_removed"] = map.peakToValleyTiltRemovedWaves;
  out["wavelength"] = Wavelength(lens, settings.band);
  out["rays"] = RaysDict(map.rays);
  return out;
}

bool Polychromatic(const py::object& band) {
  return py::isinstance<py::str>(band) && band.cast<std::string>() == "all";
}

// The settings of a wave-optics figure at one band, or at all three (band "all").
struct FigureRequest {
  WaveSettings settings;
  bool polychromatic = false;
};
FigureRequest FigureRequestOf(const LensSystem& lens, double field, const py::object& band,
                              int grid, const std::string& unit, int threads) {
  FigureRequest request{WaveSettingsOf(field, grid, unit, threads), Polychromatic(band)};
  if (!request.polychromatic) request.settings.band = BandOf(lens, band);
  return request;
}

py::dict Psf(const LensSystem& lens, double field, const py::object& band, int grid,
             const std::string& unit, int threads) {
  const auto [settings, all] = FigureRequestOf(lens, field, band, grid, unit, threads);
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  PointSpreadFunction psf;
  {
    py::gil_scoped_release release;
    psf = all ? ComputePolychromaticPsf(imaged, settings)
              : ComputePsf(ComputeWavefrontMap(imaged, settings));
  }
  CheckReference(psf.reference);
  py::dict out;
  out["intensity"] = Grid(psf.intensity, psf.size, psf.size);
  out["spacing_x"] = psf.sampleSpacingX;
  out["spacing_y"] = psf.sampleSpacingY;
  out["strehl"] = psf.strehlRatio;
  out["marechal_strehl"] = psf.marechalStrehl;
  out["peak_x"] = psf.peakX;
  out["peak_y"] = psf.peakY;
  out["polychromatic"] = psf.polychromatic;
  out["rays"] = RaysDict(psf.rays);
  return out;
}

py::dict Mtf(const LensSystem& lens, double field, const py::object& band, int grid,
             const std::string& unit, int threads) {
  const auto [settings, all] = FigureRequestOf(lens, field, band, grid, unit, threads);
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  ModulationTransfer mtf;
  {
    py::gil_scoped_release release;
    mtf = all ? ComputePolychromaticMtf(imaged, settings) : ComputeMtf(imaged, settings);
  }
  CheckReference(mtf.reference);
  py::dict out;
  out["frequency"] = py::array(py::cast(mtf.frequency));
  out["tangential"] = py::array(py::cast(mtf.tangential));
  out["sagittal"] = py::array(py::cast(mtf.sagittal));
  out["diffraction_limit"] = py::array(py::cast(mtf.diffractionLimit));
  out["sagittal_diffraction_limit"] = py::array(py::cast(mtf.sagittalDiffractionLimit));
  out["cutoff"] = mtf.cutoffFrequency;
  return out;
}

// The image points of a square grid of rays over the entrance pupil (as the spot figures
// trace them), at one band or all three: x, y and the band of each ray that arrived.
py::dict Spot(const LensSystem& lens, double field, const py::object& band, int grid, int threads) {
  CheckFinite(field, "field");
  if (grid < 2 || grid > 4096) ThrowValue("grid must be 2 to 4096");
  const ImagedSystem imaged = ImagedForAnalysis(lens);
  const bool atInfinity = ObjectAtInfinityByMagnitude(imaged.lens);
  const LensSystem traced = LensForTrace(imaged, atInfinity);
  std::vector<WavelengthBand> bands;
  if (Polychromatic(band)) {
    bands.assign(std::begin(kAllBands), std::end(kAllBands));
  } else {
    bands.push_back(BandOf(lens, band));
  }
  std::vector<double> x, y;
  std::vector<int> which;
  RayCount count;
  {
    py::gil_scoped_release release;
    for (WavelengthBand b : bands) {
      RayBatch rays = PupilGridRays(traced, atInfinity, imaged.pupil.entrancePupilPos,
                                    std::fabs(imaged.pupil.entrancePupilRadius), field, grid);
      TraceExactBatch(traced, IndexArray(traced, b), rays, {.threads = threads});
      for (size_t i = 0; i < rays.size(); ++i) {
        ++count.traced;
        if (rays.traceResult[i] != 0 || rays.n[i] == 0) {
          ++count.failed;
          continue;
        }
        x.push_back(rays.x[i]);
        y.push_back(rays.y[i]);
        which.push_back(static_cast<int>(b));
      }
    }
  }
  py::dict out;
  out["x"] = py::array(py::cast(x));
  out["y"] = py::array(py::cast(y));
  out["band"] = py::array(py::cast(which));
  out["rays"] = RaysDict(count);
  return out;
}

// ---------------------------------------------------------------------------------------------
// The analyses' list and pictures.

py::list AnalysisList() {
  py::list list;
  for (const Analysis& analysis : Analyses()) {
    if (!analysis.parts) continue;
    py::dict item;
    item["name"] = std::string(analysis.name);
    item["title"] = std::string(analysis.title);
    item["summary"] = std::string(analysis.summary);
    list.append(item);
  }
  return list;
}

// Every picture of the analysis `name`, as SVG text by the picture's file name.
py::dict Pictures(const LensSystem& lens, const std::string& name, double field, int grid,
                  int rings, const std::string& unit, int width) {
  const Analysis* analysis = FindAnalysis(name);
  if (!analysis || !analysis->parts) ThrowValue("no analysis is called '" + name + "'");
  CheckFinite(field, "field");
  if (field < 0 || field > 1) ThrowValue("field must be 0 to 1");
  if (grid < kMinGridSize || grid > kMaxGridSize) ThrowValue("grid must be 4 to 1024");
  if (rings < 1 || rings > 10) ThrowValue("rings must be 1 to 10");
  if (width < 100 || width > 10000) ThrowValue("width must be 100 to 10000 pixels");
  AnalysisSettings settings;
  settings.fields = {field};
  settings.grid = grid;
  settings.rings = rings;
  settings.unit = UnitOf(unit);
  settings.pictures = true;
  const ImagedSystem imaged = analysis->needsAperture ? ImagedForAnalysis(lens) : ImageSystem(lens);
  py::dict out;
  std::vector<AnalysisPart> parts;
  {
    py::gil_scoped_release release;
    parts = analysis->parts(imaged, settings);
  }
  for (const AnalysisPart& part : parts) {
    for (const NamedPicture& picture : part.pictures)
      out[py::str(picture.name)] = RenderSvg(picture.picture, {width, 0});
  }
  return out;
}

}  // namespace

[[noreturn]] void ThrowValue(const std::string& message) { throw py::value_error(message); }

}  // namespace lumivane

PYBIND11_MODULE(_lumivane, m) {
  using namespace lumivane;
  m.doc() = "The compiled part of the lumivane package (import lumivane instead).";
  m.attr("__version__") = LUMIVANE_VERSION;
  static py::exception<std::runtime_error> fileError(m, "LensFileError", PyExc_ValueError);
  lensFileError = fileError.ptr();

  py::class_<LensSystem>(m, "Lens",
                         "A centred lens system: surface 0 the object, 1..surface_count the "
                         "lens surfaces, then the image.")
      .def(py::init(&BuildLens), py::arg("object_distance"), py::arg("object_size"),
           py::arg("surfaces"), py::arg("object_index") = 1.0, py::arg("object_abbe") = 0.0,
           "A system from its object (distance before surface 1, 1e6 or more at infinity; size, "
           "or at infinity the tangent of the half-field angle) and its surfaces, each a dict of "
           "curvature (or radius), separation, clear_radius, and the glass after it: glass (a "
           "catalogue name) or nd and abbe, or mirror=True; conic and aspheric (the r^2..r^16 "
           "terms) for a surface that is not a sphere.")
      .def_static("load", &LoadLens, py::arg("path"),
                  "Reads a system file, text prescription or .zmx file (told by its content).")
      .def_static("from_bytes", &LensFromBytes, py::arg("data"),
                  "Reads the contents of a lens file of any of the three formats.")
      .def("save", &SaveLens, py::arg("path"),
           "Writes the file in the format its name asks for (.txt, .zmx, else a system file), "
           "replacing it whole or not at all.")
      .def("to_bytes", &LensBytes, py::arg("format") = "txt",
           "The contents of a lens file: format txt, zmx or lens.")
      .def("copy", [](const LensSystem& lens) { return lens; })
      .def(py::self == py::self)
      .def_property_readonly("surface_count",
                             [](const LensSystem& lens) { return lens.lastSurface; })
      .def_property(
          "object_distance", [](const LensSystem& lens) { return lens.separation[0]; },
          [](LensSystem& lens, double value) {
            CheckFinite(value, "object_distance");
            lens.separation[0] = value;
          })
      .def_property(
          "object_size", [](const LensSystem& lens) { return lens.clrad[0]; },
          [](LensSystem& lens, double value) {
            CheckFinite(value, "object_size");
            lens.clrad[0] = value;
          })
      .def_property(
          "focus_shift", [](const LensSystem& lens) { return lens.focusShift; },
          [](LensSystem& lens, double value) {
            CheckFinite(value, "focus_shift");
            lens.focusShift = value;
          },
          "Where the exact and wave analyses take the image plane, from the paraxial image.")
      .def_property(
          "wavelengths", [](const LensSystem& lens) { return lens.wavelengths; },
          [](LensSystem& lens, const Wavelengths& wavelengths) {
            if (!SetWavelengths(lens, wavelengths))
              ThrowValue("wavelengths must rise, short to long, each within 300 to 2500 nm");
          },
          "The short, middle and long wavelengths in nanometres.")
      .def_property(
          "weights", [](const LensSystem& lens) { return lens.bandWeights; },
          [](LensSystem& lens, const BandWeights& weights) {
            if (!SetBandWeights(lens, weights))
              ThrowValue("weights must be finite, 0 or more, and not all 0");
          },
          "How much each wavelength counts in the polychromatic figures.")
      .def_property_readonly("surfaces",
                             [](const LensSystem& lens) {
                               py::list list;
                               for (int i = 1; i <= lens.lastSurface; ++i)
                                 list.append(SurfaceDict(lens, i));
                               return list;
                             })
      .def(
          "surface",
          [](const LensSystem& lens, int i) {
            return SurfaceDict(lens, i == 0 ? 0 : CheckedSurface(lens, i));
          },
          py::arg("i"), "Surface i (0 the object) as a dict.")
      .def(
          "set_surface",
          [](LensSystem& lens, int i, const py::kwargs& values) {
            SetSurface(lens, CheckedSurface(lens, i), values);
          },
          py::arg("i"), "Changes the values named of surface i and the gap after it.")
      .def("__repr__", [](const LensSystem& lens) {
        return "<lumivane.Lens of " + std::to_string(lens.lastSurface) + " surfaces>";
      });

  m.def("trace", &Trace, py::arg("lens"), py::arg("rays"), py::arg("band") = "middle",
        py::arg("optical_path") = false, py::arg("in_place") = false, py::arg("threads") = 0,
        py::arg("results") = py::none(),
        "Traces start rays, an array (6, N) of x, y, z, L, M, N, to the image surface of the "
        "lens as its rays see it (see pupil_rays).  Returns the rays' last points and "
        "directions, each ray's result (0 arrived, +k missed surface k, -k totally reflected at "
        "k) and, when asked, the optical paths.  in_place traces a C-contiguous float64 array "
        "without copying it; results, an int16 array of one entry a ray, takes the verdicts.");
  m.def("trace_ray", &TraceRay, py::arg("lens"), py::arg("ray"), py::arg("band") = "middle",
        "One ray traced alone: its point and direction at every surface and its result.");
  m.def("pupil_rays", &PupilRays, py::arg("lens"), py::arg("field"), py::arg("px"), py::arg("py"),
        "Start rays of the object point at relative field `field` through the entrance-pupil "
        "points (px, py), relative to the pupil's radius: an array (6, N) for trace().");
  m.def("wavefront", &Wavefront, py::arg("lens"), py::arg("field") = 0.0,
        py::arg("band") = "middle", py::arg("grid") = 64, py::arg("unit") = "mm",
        py::arg("threads") = 0,
        "The wavefront of the object point at `field` on a grid of grid x grid pupil points: "
        "the optical path difference in waves (NaN where no light passes), the pupil's "
        "amplitude, the rms and peak-to-valley errors and the same with piston and tilt "
        "removed.");
  m.def("psf", &Psf, py::arg("lens"), py::arg("field") = 0.0, py::arg("band") = "middle",
        py::arg("grid") = 64, py::arg("unit") = "mm", py::arg("threads") = 0,
        "The point spread function (band 'all': polychromatic, weighted by lens.weights), "
        "scaled so that the unaberrated pupil's peaks at 1: its samples (rows along the "
        "meridional direction), their spacing in lens units, the Strehl ratio and Marechal's "
        "estimate.");
  m.def("mtf", &Mtf, py::arg("lens"), py::arg("field") = 0.0, py::arg("band") = "middle",
        py::arg("grid") = 64, py::arg("unit") = "mm", py::arg("threads") = 0,
        "The diffraction MTF, tangential and sagittal, at frequencies (cycles per lens unit) "
        "from 0 to the cutoff, with the diffraction limit; band 'all' polychromatic.");
  m.def("spot", &Spot, py::arg("lens"), py::arg("field") = 0.0, py::arg("band") = "all",
        py::arg("grid") = 32, py::arg("threads") = 0,
        "The image points (x, y) of a square grid of rays over the entrance pupil, at one band "
        "or all three (each point's band in 'band'), the rays that failed left out and "
        "counted.");
  m.def("analyses", &AnalysisList, "The analyses of the report, in its order.");
  m.def("pictures", &Pictures, py::arg("lens"), py::arg("analysis"), py::arg("field") = 1.0,
        py::arg("grid") = 64, py::arg("rings") = 4, py::arg("unit") = "mm", py::arg("width") = 800,
        "The pictures of one analysis as SVG text, by file name.");
  BindReport(m);
  BindDesign(m);
  BindTolerance(m);
  m.def("instruction_set", &BatchTraceInstructionSet,
        "The vector instruction set the batched trace runs on.");
}

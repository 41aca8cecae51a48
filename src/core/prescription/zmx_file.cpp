#include "core/prescription/zmx_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "core/exact/exact_trace.h"
#include "core/glass/dispersion.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/text_lines.h"

namespace lumivane {
namespace {

constexpr double kObjectAtInfinity = 1.0E10;
constexpr double kDegree = std::numbers::pi / 180;
// Openings enlarged to pass the full-field beam get this share more, so that the stop alone
// limits the axial ray and small changes of the design do not make them cut again.
constexpr double kBeamMargin = 0.05;
// A clear radius so large that it limits nothing, for the trial traces that find the beam.
constexpr double kUnlimited = 1.0E20;
// A wavelength of the file within this many nanometres of a Fraunhofer line is that line: the
// lines' values to the digits they are given in (0.4861327 um is F), not a rounding of them.
constexpr double kSameLine = 5e-5;
// The stop's clear radius from the pupil and the file's semi-diameter count as the same
// within this share (files give semi-diameters to about 13 digits).
constexpr double kSameOpening = 1e-6;
// Within this share the file's semi-diameter is the stop's opening itself, and is taken as it
// stands: the paraxial traces that size the stop from the pupil round in the last few of the
// sixteen digits.
constexpr double kSameStop = 1e-12;

// How the file gives the aperture (the other program's "system aperture"):
//   ENPD d  the entrance pupil diameter d (paraxial, in lens units);
//   FNUM F  the image-space F/#, which that program defines as the paraxial effective focal
//           length for an object at infinity over the paraxial entrance pupil diameter, and
//           works out the same way for an object at a finite distance (it is no working F/#);
//   OBNA NA the object-space numerical aperture n sin(theta), theta the angle to the axis of
//           the marginal ray from the axial object point, n the index of the object space;
//           a finite object only (rays are aimed at the paraxial entrance pupil, so that ray
//           meets the pupil plane at L tan(theta), L the distance from object to pupil);
//   FNUM W 1  the paraxial working F/#, 1 / (2 n' u'), u' the slope of the paraxial marginal
//           ray in image space (for the object where it is), n' the index there;
//   OBNA a 1  the object cone angle: the marginal ray's angle theta itself, in degrees;
//   FLOA    no value: the stop's own semi-diameter ("float by stop size").
enum class Aperture {
  kNone,
  kEntrancePupilDiameter,
  kFNumber,
  kWorkingFNumber,
  kObjectNumericalAperture,
  kObjectConeAngle,
  kFloatingStop
};

struct ZmxSurface {
  int number = 0;
  std::string type = "STANDARD";
  double curv = 0;
  bool hasThickness = false;
  bool thicknessInfinite = false;
  double thickness = 0;
  bool hasGlass = false;
  std::string glassName;
  // The GLAS line: name, solve type (0 fixed, 1 model, 2 pick-up from the surface of the next
  // field, ...), that surface, then nd, V and further model data.  The nd and V are the glass
  // only where the line says model (solve type 1, or the name ___BLANK); beside a fixed
  // catalogue name they are what the other program had for it, or placeholders (1.5 and 40)
  // where it did not have the glass.
  std::optional<int> glassSolve;
  std::optional<double> modelNd, modelVd;
  double semiDiameter = 0;
  // The outer radius of a circular aperture (CLAP), the opening that stops rays; DIAM is then
  // only the size the other program draws the surface with.
  std::optional<double> apertureRadius;
  // What on the surface takes rays out of the beam inside its opening (an obscuration, the
  // inner radius of an annular aperture), which the program does not model; empty if nothing.
  std::string obstruction;
  bool stop = false;
  std::optional<long double> focalLength;  // PARM 1 of a PARAXIAL surface, in extended precision
  // The conic constant (CONI) and, on an EVENASPH surface, PARM 1..8: the terms of r^2 .. r^16,
  // in the file's length unit.
  double conic = 0;
  AsphericTerms terms{};
};

struct ZmxSystem {
  double unitScale = 1;  // millimetres per file length unit
  std::string unitName = "MM";
  Aperture aperture = Aperture::kNone;
  double apertureValue = 0;
  // 0 angle in degrees, 1 object height, 2 paraxial image height, 3 real image height.
  int fieldType = 0;
  int fieldCount = -1;
  // The fields as read and in extended precision (an angle's tangent is taken from that).
  std::vector<double> xFields, yFields;
  std::vector<long double> xExtended, yExtended;
  std::vector<std::string> catalogs;
  // The largest magnitude of any vignetting factor (VDXN VDYN VCXN VCYN VANN, or the older
  // VDX VDY VCX VCY VAN) of each field, by field.
  std::vector<double> vignetting;
  // The wavelengths in micrometres and extended precision: WAVM's by their number, or WAVL's
  // list, numbered from 1.  The count of FTYP (-1: none given) says how many of them are in use;
  // PWAV (0: none given) which is the primary one.
  std::map<int, long double> wavm;
  std::map<int, double> wavmWeight;  // WAVM's weights by number; 1 where none is given
  std::vector<long double> wavl;
  int wavelengthCount = -1;
  int primaryWavelength = 0;
  std::vector<ZmxSurface> surfaces;
};

std::string Upper(std::string_view word) {
  std::string text(word);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// What an unsupported surface type is, and why the program cannot take it, for the refusal.
struct TypeDescription {
  std::string what;
  std::string why;
};

TypeDescription DescribeType(const std::string& type) {
  struct Known {
    const char* type;
    const char* what;
  };
  static constexpr const char* kCentred = "the program models centred systems only";
  static constexpr const char* kSpherical =
      "the program models spherical, conic and even aspheric surfaces only";
  static constexpr const char* kRefracting =
      "the program models refracting surfaces only, no diffracting ones";
  static constexpr Known kOffAxis[] = {
      {"COORDBRK", "a coordinate break: a tilt or decentre of what follows"},
      {"TILTSURF", "a tilted surface"},
      {"DECENTER", "a decentred surface"},
      {"IRREGULA", "an irregular surface, decentred and tilted"},
  };
  for (const Known& known : kOffAxis)
    if (type == known.type) return {known.what, kCentred};
  static constexpr Known kDiffracting[] = {
      {"DGRATING", "a diffraction grating"},
      {"ELLIGRAT", "an elliptical grating"},
      {"TOROGRAT", "a toroidal grating"},
      {"VARGRATE", "a variable line-space grating"},
      {"BINARY_1", "a binary optic"},
      {"BINARY_2", "a binary optic"},
      {"BINARY_3", "a binary optic"},
      {"HOLOGRM1", "a hologram"},
      {"HOLOGRM2", "a hologram"},
  };
  for (const Known& known : kDiffracting)
    if (type == known.type) return {known.what, kRefracting};
  static constexpr Known kKnown[] = {
      {"ODDASPH", "an odd asphere"},          {"XOSPHERE", "an extended asphere"},
      {"TOROIDAL", "a toroidal surface"},     {"BICONICX", "a biconic surface"},
      {"BICONIC", "a biconic surface"},       {"CYLINDER", "a cylindrical surface"},
      {"SZERNSAG", "a Zernike surface"},      {"FZERNSAG", "a Zernike surface"},
      {"QTYPEASP", "a Q-type asphere"},       {"NONSEQCO", "a non-sequential component"},
      {"USERSURF", "a user-defined surface"},
  };
  for (const Known& known : kKnown)
    if (type == known.type) return {known.what, kSpherical};
  if (type.starts_with("GRIN") || type.starts_with("GRADIENT") || type.starts_with("GRADIUM"))
    return {"a gradient-index surface", "the program models homogeneous glasses only"};
  return {"a surface type the program does not know", kSpherical};
}

class Parser {
 public:
  // The first fault, or nothing when the whole text was taken in.  A file may end without a
  // line end (files of other programs often do); one cut short is told by what it lacks.
  std::optional<std::string> Parse(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t k = 0; k < lines.size(); ++k) {
      line_ = static_cast<int>(k) + 1;
      words_ = SplitWords(lines[k]);
      if (words_.empty()) continue;
      if (auto fault = Command(Upper(words_[0]))) return fault;
    }
    if (system_.surfaces.empty()) return "the file holds no surfaces (SURF)";
    for (const ZmxSurface& surface : system_.surfaces) {
      if (!surface.hasThickness)
        return "surface " + std::to_string(surface.number) +
               " has no thickness (DISZ): the file is incomplete";
    }
    // The last surface is the image, after which there is neither glass nor distance.  A file
    // that ends with a lens surface has lost its end at a line boundary.
    const ZmxSurface& last = system_.surfaces.back();
    if (system_.surfaces.size() > 1 &&
        (last.hasGlass || last.thicknessInfinite || last.thickness != 0))
      return "surface " + std::to_string(last.number) +
             ", the last in the file, has a glass or thickness after it like a lens surface, "
             "not like the image: the file is incomplete";
    return std::nullopt;
  }

  ZmxSystem& System() { return system_; }

  // Whether the fault Parse gave is something the program cannot model (a surface type, a
  // mirror, a non-sequential file), not a file that is malformed or cut short.
  bool CannotModel() const { return cannotModel_; }

 private:
  std::string Unmodelled(std::string text) {
    cannotModel_ = true;
    return text;
  }

  std::string AtLine() const { return "line " + std::to_string(line_) + ": "; }

  std::string SurfaceName() const {
    return "surface " + std::to_string(system_.surfaces.back().number);
  }

  std::optional<std::string> Number(size_t k, double& value) const {
    if (k >= words_.size()) return AtLine() + std::string(words_[0]) + " lacks its value";
    const std::optional<double> number = ParseNumber(words_[k]);
    if (!number)
      return AtLine() + std::string(words_[0]) + " value " + std::string(words_[k]) +
             " is not a number";
    value = *number;
    return std::nullopt;
  }

  std::optional<std::string> Command(const std::string& command) {
    if (command == "MODE") {
      if (words_.size() < 2 || Upper(words_[1]) != "SEQ")
        return Unmodelled("the file is not a sequential system (MODE " +
                          (words_.size() > 1 ? std::string(words_[1]) : std::string()) +
                          "): the program models sequential systems only");
      return std::nullopt;
    }
    if (command == "UNIT") {
      if (words_.size() < 2) return AtLine() + "UNIT lacks its unit";
      const std::string unit = Upper(words_[1]);
      if (unit == "MM")
        system_.unitScale = 1;
      else if (unit == "CM")
        system_.unitScale = 10;
      else if (unit == "IN")
        system_.unitScale = 25.4;
      else if (unit == "METER" || unit == "M")
        system_.unitScale = 1000;
      else
        return AtLine() + "lens unit " + std::string(words_[1]) +
               " is not one of MM, CM, IN, METER";
      system_.unitName = unit;
      return std::nullopt;
    }
    if (command == "ENPD" || command == "FNUM" || command == "OBNA") {
      // The second number of FNUM and OBNA says which of two kinds the value is.
      double kind = 0;
      if (command != "ENPD" && words_.size() > 2 && Number(2, kind)) kind = 0;
      system_.aperture =
          command == "ENPD" ? Aperture::kEntrancePupilDiameter
          : command == "FNUM"
              ? (kind == 1 ? Aperture::kWorkingFNumber : Aperture::kFNumber)
              : (kind == 1 ? Aperture::kObjectConeAngle : Aperture::kObjectNumericalAperture);
      if (auto fault = Number(1, system_.apertureValue)) return fault;
      if (!(system_.apertureValue > 0))
        return AtLine() + command + " " + std::string(words_[1]) + " must be above 0";
      return std::nullopt;
    }
    if (command == "FLOA") {
      system_.aperture = Aperture::kFloatingStop;
      return std::nullopt;
    }
    if (command == "VDXN" || command == "VDYN" || command == "VCXN" || command == "VCYN" ||
        command == "VANN" || command == "VDX" || command == "VDY" || command == "VCX" ||
        command == "VCY" || command == "VAN") {
      for (size_t k = 1; k < words_.size(); ++k) {
        double factor = 0;
        if (auto fault = Number(k, factor)) return fault;
        if (system_.vignetting.size() < k) system_.vignetting.resize(k, 0);
        system_.vignetting[k - 1] = std::max(system_.vignetting[k - 1], std::fabs(factor));
      }
      return std::nullopt;
    }
    if (command == "GCAT") {
      for (size_t k = 1; k < words_.size(); ++k) system_.catalogs.push_back(Upper(words_[k]));
      return std::nullopt;
    }
    if (command == "FTYP") {
      double type = 0, telecentric = 0, count = -1;
      if (auto fault = Number(1, type)) return fault;
      if (words_.size() > 2 && (Number(2, telecentric) || telecentric != 0))
        return Unmodelled(
            "the object space is telecentric (FTYP): the program needs an entrance pupil at a "
            "finite distance");
      if (words_.size() > 3 && !Number(3, count)) system_.fieldCount = static_cast<int>(count);
      // Files list every wavelength slot the other program has (24), the count those in use.
      if (words_.size() > 4 && !Number(4, count) && count >= 1)
        system_.wavelengthCount = static_cast<int>(count);
      if (type != 0 && type != 1 && type != 2 && type != 3)
        return Unmodelled("the field is given in a way the program does not know (FTYP " +
                          std::string(words_[1]) +
                          "): it takes field angles, object heights and paraxial or real image "
                          "heights");
      system_.fieldType = static_cast<int>(type);
      return std::nullopt;
    }
    if (command == "XFLN" || command == "YFLN" || command == "XFLD" || command == "YFLD") {
      const bool x = command[0] == 'X';
      std::vector<double>& fields = x ? system_.xFields : system_.yFields;
      std::vector<long double>& extended = x ? system_.xExtended : system_.yExtended;
      fields.clear();
      extended.clear();
      for (size_t k = 1; k < words_.size(); ++k) {
        double value = 0;
        if (auto fault = Number(k, value)) return fault;
        fields.push_back(value);
        extended.push_back(*ParseExtendedNumber(words_[k]));
      }
      return std::nullopt;
    }
    if (command == "WAVM") {  // WAVM number wavelength weight
      double number = 0, micrometres = 0;
      if (auto fault = Number(1, number)) return fault;
      if (auto fault = Number(2, micrometres)) return fault;
      if (!(number >= 1 && number == std::floor(number) && number <= 1000))
        return AtLine() + "WAVM " + std::string(words_[1]) + " is no wavelength number";
      system_.wavm[static_cast<int>(number)] = *ParseExtendedNumber(words_[2]);
      double weight = 1;
      if (words_.size() > 3) {
        if (auto fault = Number(3, weight)) return fault;
        if (!(weight >= 0))
          return AtLine() + "WAVM weight " + std::string(words_[3]) + " is below 0";
      }
      system_.wavmWeight[static_cast<int>(number)] = weight;
      return std::nullopt;
    }
    if (command == "WAVL") {  // the older form: the wavelengths on one line
      system_.wavl.clear();
      for (size_t k = 1; k < words_.size(); ++k) {
        double micrometres = 0;
        if (auto fault = Number(k, micrometres)) return fault;
        system_.wavl.push_back(*ParseExtendedNumber(words_[k]));
      }
      return std::nullopt;
    }
    if (command == "PWAV") {
      double number = 0;
      if (auto fault = Number(1, number)) return fault;
      system_.primaryWavelength = number >= 1 && number <= 1000 && number == std::floor(number)
                                      ? static_cast<int>(number)
                                      : -1;
      return std::nullopt;
    }
    if (command == "SURF") {
      double number = 0;
      if (auto fault = Number(1, number)) return fault;
      const int expected = static_cast<int>(system_.surfaces.size());
      if (number != expected)
        return AtLine() + "SURF " + std::string(words_[1]) + " where surface " +
               std::to_string(expected) + " should follow";
      ZmxSurface surface;
      surface.number = expected;
      system_.surfaces.push_back(surface);
      return std::nullopt;
    }
    if (system_.surfaces.empty()) return std::nullopt;  // other system data: not needed
    return SurfaceCommand(command, system_.surfaces.back());
  }

  std::optional<std::string> SurfaceCommand(const std::string& command, ZmxSurface& surface) {
    if (command == "TYPE") {
      if (words_.size() < 2) return AtLine() + "TYPE lacks the surface type";
      surface.type = Upper(words_[1]);
      if (surface.type != "STANDARD" && surface.type != "PARAXIAL" && surface.type != "EVENASPH") {
        const TypeDescription described = DescribeType(surface.type);
        return Unmodelled(SurfaceName() + " is of type " + surface.type + " (" + described.what +
                          "): " + described.why);
      }
      return std::nullopt;
    }
    if (command == "CURV") return Number(1, surface.curv);
    if (command == "DISZ") {
      surface.hasThickness = true;
      if (words_.size() > 1 && Upper(words_[1]) == "INFINITY") {
        surface.thicknessInfinite = true;
        return std::nullopt;
      }
      return Number(1, surface.thickness);
    }
    if (command == "CONI") return Number(1, surface.conic);
    if (command == "GLAS") {
      if (words_.size() < 2) return AtLine() + "GLAS lacks the glass name";
      surface.hasGlass = true;
      surface.glassName = std::string(words_[1]);
      if (words_.size() > 2) {
        const std::optional<double> solve = ParseNumber(words_[2]);
        if (solve && *solve == std::floor(*solve) && std::fabs(*solve) < 100)
          surface.glassSolve = static_cast<int>(*solve);
      }
      if (words_.size() > 5) {
        surface.modelNd = ParseNumber(words_[4]);
        surface.modelVd = ParseNumber(words_[5]);
      }
      return std::nullopt;
    }
    if (command == "DIAM") return Number(1, surface.semiDiameter);
    if (command == "CLAP") {  // CLAP inner outer: a circular aperture
      double inner = 0, outer = 0;
      if (auto fault = Number(1, inner)) return fault;
      if (auto fault = Number(2, outer)) return fault;
      if (!(outer > 0))
        return AtLine() + "CLAP outer radius " + std::string(words_[2]) + " must be above 0";
      surface.apertureRadius = outer;
      if (inner > 0)
        surface.obstruction =
            "the inner radius " + std::string(words_[1]) + " of its annular aperture (CLAP)";
      return std::nullopt;
    }
    if (command == "OBDC") {  // OBDC x y: the decentre of the aperture or obscuration
      for (size_t k = 1; k < words_.size() && k <= 2; ++k) {
        double offset = 0;
        if (auto fault = Number(k, offset)) return fault;
        if (offset != 0)
          return Unmodelled(SurfaceName() + " has a decentred aperture (OBDC " +
                            std::string(words_[1]) +
                            (words_.size() > 2 ? " " + std::string(words_[2]) : std::string()) +
                            "): the program models centred systems only");
      }
      return std::nullopt;
    }
    // Openings that are no circle about the axis: which rays pass depends on their azimuth,
    // which at a centred system's openings it never does.
    static constexpr struct {
      const char* command;
      const char* what;
    } kOtherApertures[] = {
        {"SQAP", "a rectangular aperture"},
        {"ELAP", "an elliptical aperture"},
        {"UDAP", "a user-defined aperture"},
    };
    for (const auto& other : kOtherApertures)
      if (command == other.command)
        return Unmodelled(SurfaceName() + " has " + other.what + " (" + command +
                          "): the program models circular openings about the axis only");
    // Obscurations only take rays out of the beam, as a telescope's secondary does; the
    // program's openings block nothing inside them, so the system loads without them.
    static constexpr struct {
      const char* command;
      const char* what;
    } kObscurations[] = {
        {"OBSC", "circular obscuration"},     {"SQOB", "rectangular obscuration"},
        {"ELOB", "elliptical obscuration"},   {"SPID", "spider"},
        {"UDOB", "user-defined obscuration"},
    };
    for (const auto& other : kObscurations)
      if (command == other.command) {
        surface.obstruction = std::string("its ") + other.what + " (" + command + ")";
        return std::nullopt;
      }
    if (command == "STOP") {
      surface.stop = true;
      return std::nullopt;
    }
    if (command == "PARM") {
      double index = 0, value = 0;
      if (auto fault = Number(1, index)) return fault;
      if (auto fault = Number(2, value)) return fault;
      if (surface.type == "PARAXIAL" && index == 1)
        surface.focalLength = ParseExtendedNumber(words_[2]);
      if (index >= 1 && index <= kAsphericTerms && index == std::floor(index))
        surface.terms[static_cast<int>(index) - 1] = value;
      return std::nullopt;
    }
    return std::nullopt;  // display, coating, tolerance and other data the model has no use for
  }

  ZmxSystem system_;
  std::vector<std::string_view> words_;
  int line_ = 0;
  bool cannotModel_ = false;
};

// A glass name of the file as the catalogue has it.  A name two makers use is looked up in the
// file's catalogue list in turn, as the other program does: the first catalogue that has it.
GlassLookup LookUpGlass(const std::string& name, const std::vector<std::string>& catalogs) {
  GlassLookup lookup = FindGlass(name);
  for (size_t k = 0; lookup.match == GlassMatch::kAmbiguous && k < catalogs.size(); ++k) {
    GlassLookup qualified = FindGlass(catalogs[k] + ":" + name);
    if (qualified.match == GlassMatch::kFound) lookup = qualified;
  }
  return lookup;
}

Glass ModelGlass(double nd, double abbe) { return Glass{"", "", nd, abbe}; }

// The medium after `surface` (air, a catalogue glass with its maker's dispersion or a model
// glass), or the reason the file's glass cannot be taken.
std::optional<std::string> ResolveGlass(const ZmxSystem& system, const ZmxSurface& surface,
                                        Glass& medium, std::vector<std::string>& notes) {
  if (!surface.hasGlass) return std::nullopt;  // air
  const std::string where = "surface " + std::to_string(surface.number);
  const std::string& name = surface.glassName;
  const bool values =
      surface.modelNd && surface.modelVd && *surface.modelNd > 0 && *surface.modelVd >= 0;
  // The values are the glass where the line says model: the name ___BLANK, or the model solve
  // (1) beside a name.  Beside a fixed name (0) they are what the other program had for it
  // (the catalogue's values, or placeholders where it lacked the glass), not the glass.
  const bool model = values && (name == "___BLANK" || surface.glassSolve == 1);
  if (name == "___BLANK") {
    if (!model) return where + ": the model glass (___BLANK) has no valid nd and V";
    medium = ModelGlass(*surface.modelNd, *surface.modelVd);
    return std::nullopt;
  }
  // A six-digit glass code: nd 1.517 and V 64.2 for 517642.
  if (name.size() == 6 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    medium =
        ModelGlass(1 + std::stoi(name.substr(0, 3)) / 1000.0, std::stoi(name.substr(3)) / 10.0);
    return std::nullopt;
  }
  // A catalogue glass is the maker's, dispersion and all; the model values beside its name are
  // what the other program made of it, and are not needed (beside the model solve too: a name
  // the catalogue has is that glass, which the model values only approximate).
  const GlassLookup lookup = LookUpGlass(name, system.catalogs);
  if (lookup.match == GlassMatch::kFound) {
    medium = lookup.glass;
    return std::nullopt;
  }
  if (!model) {
    // An older name the maker has since given a prefix to (BK7, now N-BK7): the glass that
    // replaced it, where the name or the file's catalogue list says whose it was.
    std::optional<Glass> successor = LeadFreeSuccessor(name);
    for (size_t k = 0; !successor && k < system.catalogs.size(); ++k)
      successor = LeadFreeSuccessor(system.catalogs[k] + ":" + name);
    if (successor) {
      medium = *successor;
      notes.push_back(where + ": glass " + GlassNameInMessage(name) +
                      " is not in the catalogue; read as its lead-free successor " +
                      std::string(successor->name) + " (" + std::string(successor->maker) + ")");
      return std::nullopt;
    }
  }
  if (model) {
    medium = ModelGlass(*surface.modelNd, *surface.modelVd);
    notes.push_back(where + ": glass " + GlassNameInMessage(name) +
                    " is not in the catalogue; the file's model "
                    "values nd " +
                    ShortNumber(medium.nd) + ", V " + ShortNumber(medium.vd) + " are used");
    return std::nullopt;
  }
  if (values)
    return where + ": " + GlassLookupProblem(name, lookup) + ", and the nd " +
           ShortNumber(*surface.modelNd) + " and V " + ShortNumber(*surface.modelVd) +
           " beside it are not a model glass (the GLAS line's solve type is " +
           (surface.glassSolve ? std::to_string(*surface.glassSolve) : std::string("missing")) +
           ", not 1)";
  return where + ": " + GlassLookupProblem(name, lookup) + ", and the file gives no model nd and V";
}

struct Field {
  double value = 0;          // radial distance from the axis, with the sign of the y value
  long double extended = 0;  // the same in extended precision
};

// The largest field.
Field LargestField(const ZmxSystem& system) {
  size_t count = std::max(system.xFields.size(), system.yFields.size());
  if (system.fieldCount >= 0) count = std::min(count, static_cast<size_t>(system.fieldCount));
  Field largest;
  for (size_t k = 0; k < count; ++k) {
    const double x = k < system.xFields.size() ? system.xFields[k] : 0;
    const double y = k < system.yFields.size() ? system.yFields[k] : 0;
    const double r = std::hypot(x, y);
    if (r > std::fabs(largest.value)) {
      const long double extended =
          std::hypot(k < system.xExtended.size() ? system.xExtended[k] : 0.0L,
                     k < system.yExtended.size() ? system.yExtended[k] : 0.0L);
      largest = y < 0 ? Field{-r, -extended} : Field{r, extended};
    }
  }
  return largest;
}

std::string TraceProblem(const ParaxialCheck& check) {
  return "the system cannot be traced paraxially: " + ParaxialProblemText(check);
}

// A wavelength of the file in nanometres: a Fraunhofer line where the file gives it to its
// digits, so that a file at F, d and C is exactly the program's default system.
double FileWavelength(long double micrometres) {
  const double nm = NanometresOfMicrometres(micrometres);
  for (const double line : kFraunhoferWavelengths)
    if (std::fabs(nm - line) <= kSameLine) return line;
  return nm;
}

std::string Nanometres(double nm) { return ShortNumber(nm) + " nm"; }

// The system's short, middle and long wavelength from the file's: one is all three (a
// monochromatic system), two the short and the long with the primary between them, three in
// order, more the shortest, the primary and the longest.  The program does its paraxial work at
// the middle one, the other program at its primary: where these differ, or wavelengths were
// left out, a note says so.  None, or one the glass formulas do not hold at, leave F, d and C.
// The file's wavelengths in use, by number, with their weights.
struct Listed {
  int number;
  double nm;
  double weight;
};

Wavelengths SystemWavelengths(const std::vector<Listed>& listed, const ZmxSystem& system,
                              std::vector<std::string>& notes) {
  if (listed.empty()) return kFraunhoferWavelengths;
  for (const Listed& w : listed) {
    if (!(w.nm >= kMinFormulaWavelength && w.nm <= kMaxFormulaWavelength)) {
      notes.push_back("the file's wavelength " + std::to_string(w.number) + ", " +
                      Nanometres(w.nm) + ", is outside " + ShortNumber(kMinFormulaWavelength) +
                      " to " + Nanometres(kMaxFormulaWavelength) +
                      ", where the glass formulas hold: the system keeps F, d and C");
      return kFraunhoferWavelengths;
    }
  }
  // The other program's primary wavelength is its first when the file names none.
  const int number = system.primaryWavelength == 0 ? 1 : system.primaryWavelength;
  auto primary = std::find_if(listed.begin(), listed.end(),
                              [&](const Listed& w) { return w.number == number; });
  const bool named = primary != listed.end();
  if (!named) {
    primary = listed.begin();
    notes.push_back("the file's primary wavelength (PWAV) is none of its wavelengths: its " +
                    std::string(listed.size() == 1 ? "one" : "first") + ", " +
                    Nanometres(primary->nm) + ", is taken as the primary");
  }
  const double primaryNm = primary->nm;
  std::vector<double> sorted;
  for (const Listed& w : listed) sorted.push_back(w.nm);
  std::sort(sorted.begin(), sorted.end());
  const double shortest = sorted.front(), longest = sorted.back();
  if (sorted.size() == 3) {
    if (named && sorted[1] != primaryNm)
      notes.push_back("wavelengths " + ShortNumber(shortest) + ", " + ShortNumber(sorted[1]) +
                      " and " + Nanometres(longest) + ": the middle one, " + Nanometres(sorted[1]) +
                      ", is the system's middle wavelength (of the paraxial work), not the "
                      "file's primary " +
                      Nanometres(primaryNm));
    return {shortest, sorted[1], longest};
  }
  if (sorted.size() > 3)
    notes.push_back("the file gives " + std::to_string(sorted.size()) +
                    " wavelengths; the system takes the shortest, " + Nanometres(shortest) +
                    ", the primary, " + Nanometres(primaryNm) + ", as its middle one and the " +
                    "longest, " + Nanometres(longest));
  return {shortest, primaryNm, longest};
}

std::vector<Listed> ListedWavelengths(const ZmxSystem& system) {
  std::vector<Listed> listed;
  if (!system.wavm.empty()) {
    for (const auto& [number, micrometres] : system.wavm) {
      const auto weight = system.wavmWeight.find(number);
      listed.push_back({number, FileWavelength(micrometres),
                        weight == system.wavmWeight.end() ? 1.0 : weight->second});
    }
  } else {
    for (size_t k = 0; k < system.wavl.size(); ++k)
      listed.push_back({static_cast<int>(k) + 1, FileWavelength(system.wavl[k]), 1.0});
  }
  if (system.wavelengthCount >= 1)
    std::erase_if(listed, [&](const Listed& w) { return w.number > system.wavelengthCount; });
  return listed;
}

// The weights of the system's three wavelengths from the file's: each band the weight of its
// wavelength, bands that share one (a file of one or two wavelengths) each the same (as the
// writer writes their mean), so that a file of equal weights reads as equal weights.  Equal
// weights where the file's wavelengths were not taken or give no weight.
BandWeights SystemWeights(const std::vector<Listed>& listed, const Wavelengths& wavelengths,
                          std::vector<std::string>& notes) {
  BandWeights weights{};
  for (int b = 0; b < 3; ++b) {
    const auto same = [&](const Listed& w) { return w.nm == wavelengths[b]; };
    const auto found = std::find_if(listed.begin(), listed.end(), same);
    if (found == listed.end()) return kEqualWeights;
    weights[b] = found->weight;
  }
  if (!ValidBandWeights(weights)) {
    notes.push_back("the file's wavelengths have no weight: the system weights them equally");
    return kEqualWeights;
  }
  return weights;
}

// The program's field (clrad[0]: the tangent of the half-field angle for an object at
// infinity, else the object height) whose chief ray reaches the image height `height`, or the
// reason there is none.  The other program measures a paraxial image height on the paraxial
// image plane, a real one where the real chief ray of the primary wavelength meets the image
// surface; here both at the system's middle wavelength, that of its paraxial work.  `probe` is
// the lens with its stop of radius 1 and every other opening out of the way, `pupilPos` its
// entrance pupil's position.
struct SolvedField {
  double field = 0;
  std::string error;
};

// The paraxial image height per unit field: the paraxial chief ray is linear in the field.
std::optional<double> ParaxialHeightPerField(LensSystem probe) {
  const int n = probe.lastSurface;
  probe.clrad[0] = 1;
  probe.clrad[n + 1] = kUnlimited;
  const StopsAndPupils unit = ComputeStopsAndPupils(probe);
  if (unit.check.status != ParaxialStatus::kOk) return std::nullopt;
  const bool atInfinity = ObjectAtInfinityByMagnitude(probe);
  const double field = atInfinity ? unit.chiefU[0] : unit.chiefY[0];
  const double perField = unit.chiefY[n + 1] / field;
  if (!(std::isfinite(perField) && perField != 0)) return std::nullopt;
  return std::fabs(perField);
}

// The distance from the axis at which the real chief ray of `field` meets the image surface,
// or nothing when it fails on the way.
std::optional<double> RealChiefHeight(LensSystem& trace, bool atInfinity, double pupilPos,
                                      double field) {
  trace.clrad[0] = field;
  ExactRay ray;
  SetUpStartRay(trace, atInfinity, pupilPos, 1, 0, 0, ray);
  TraceExactRay(trace, trace.nMiddle, ray);
  const RayHit hit = ImagePlaneHit(ray, trace.lastSurface);
  if (hit.outcome != RayOutcome::kReached || !std::isfinite(hit.y)) return std::nullopt;
  return std::fabs(hit.y);
}

std::string FieldText(double field, bool atInfinity) {
  return atInfinity
             ? "a half-field angle of " + ShortNumber(std::atan(field) / kDegree) + " degrees"
             : "an object height of " + ShortNumber(field);
}

SolvedField FieldOfImageHeight(const LensSystem& probe, double pupilPos, double height, bool real) {
  const bool atInfinity = ObjectAtInfinityByMagnitude(probe);
  const std::optional<double> perField = ParaxialHeightPerField(probe);
  if (!perField)
    return {0,
            "the field is an image height, but the paraxial chief ray reaches no image "
            "height (an afocal system, or the stop imaged onto the image)"};
  const double target = std::fabs(height);
  const double paraxial = target / *perField;
  if (!real || target == 0) return {std::copysign(paraxial, height), ""};

  // The real chief ray: a root of g(f) = h(f) - target, where g(0) = -target < 0, bracketed by
  // stepping out from the paraxial field and closed by regula falsi with the Illinois step
  // (bisection where that stalls), to a field whose ray lands within 1e-12 of the height.
  LensSystem trace = LensForTrace(probe, atInfinity, pupilPos);
  auto g = [&](double f) -> std::optional<double> {
    const std::optional<double> h = RealChiefHeight(trace, atInfinity, pupilPos, f);
    if (!h) return std::nullopt;
    return *h - target;
  };
  double low = 0, gLow = -target;  // a field whose ray falls short of the height
  double high = 0, gHigh = 0;      // one whose ray reaches past it
  bool bracketed = false;
  double reached = 0, reachedAt = 0;  // the farthest the chief rays tried come
  double failed = 0;                  // the smallest field tried whose chief ray fails
  for (double f = paraxial, step = 0; !bracketed && step < 200; ++step) {
    const std::optional<double> value = g(f);
    if (value && *value + target > reached) {
      reached = *value + target;
      reachedAt = f;
    }
    if (value && *value >= 0) {
      high = f;
      gHigh = *value;
      bracketed = true;
    } else if (value) {
      low = f;
      gLow = *value;
      // Onward, but not past a field already known to fail (towards it by halves).
      f = failed > 0 ? (f + failed) / 2 : f * 1.25;
      if (atInfinity && f > 1e6) break;  // beyond 89.99994 degrees
    } else {
      failed = f;
      if (failed - low <= 1e-12 * failed) break;
      f = (low + failed) / 2;
    }
  }
  if (!bracketed)
    return {0, "the field, a real image height of " + ShortNumber(target) +
                   ", is reached by no chief ray: the farthest reaches " + ShortNumber(reached) +
                   ", at " + FieldText(reachedAt, atInfinity)};
  int side = 0;
  double best = high, bestG = gHigh;
  for (int k = 0; k < 200 && std::fabs(bestG) > 1e-12 * target; ++k) {
    double f = (low * gHigh - high * gLow) / (gHigh - gLow);
    if (!(f > low && f < high)) f = (low + high) / 2;
    std::optional<double> value = g(f);
    if (!value) {  // a failing ray between two that arrive: try the middle instead
      f = (low + high) / 2;
      value = g(f);
      if (!value)
        return {0, "the field, a real image height of " + ShortNumber(target) +
                       ", is reached by no chief ray: the chief rays fail between " +
                       FieldText(low, atInfinity) + " and " + FieldText(high, atInfinity)};
    }
    best = f;
    bestG = *value;
    if (*value < 0) {
      low = f;
      gLow = *value;
      if (side == -1) gHigh /= 2;
      side = -1;
    } else {
      high = f;
      gHigh = *value;
      if (side == 1) gLow /= 2;
      side = 1;
    }
    if (high - low <= 1e-15 * high) break;
  }
  return {std::copysign(best, height), ""};
}

LensRead BuildLens(const ZmxSystem& system) {
  LensRead result;
  const std::vector<ZmxSurface>& surfaces = system.surfaces;
  const int n = static_cast<int>(surfaces.size()) - 2;
  if (n < 1) return ReadFailure("the file holds no lens surface between object and image");
  if (n > kMaxLastSurface)
    return ReadFailure("the file holds " + std::to_string(n) +
                       " lens surfaces; the program holds at most " +
                       std::to_string(kMaxLastSurface));
  const double scale = system.unitScale;
  if (scale != 1)
    result.notes.push_back("lengths converted from " + system.unitName + " to millimetres");

  LensSystem lens;
  lens.lastSurface = static_cast<int16_t>(n);
  // The wavelengths first: the glasses' indices, and so which surfaces lie between equal media
  // and every trace below, are those at the system's wavelengths.
  const std::vector<Listed> listed = ListedWavelengths(system);
  SetWavelengths(lens, SystemWavelengths(listed, system, result.notes));
  SetBandWeights(lens, SystemWeights(listed, lens.wavelengths, result.notes));
  for (int i = 0; i <= n + 1; ++i) {
    const ZmxSurface& s = surfaces[i];
    // A mirror turns the light back into the medium before it; the file names every other
    // medium as it is, and where the light runs backwards (after an odd number of mirrors, the
    // file's thicknesses negative) the program takes its index negative.
    if (i >= 1 && s.hasGlass && Upper(s.glassName) == "MIRROR") {
      SetMirror(lens, i);
    } else {
      Glass medium;  // air, unless the file gives a glass
      if (auto fault = ResolveGlass(system, s, medium, result.notes)) return ReadFailure(*fault);
      if (i >= 1 && lens.nMiddle[i - 1] < 0) {
        if (medium.formula)
          result.notes.push_back("surface " + std::to_string(i) + ": glass " + s.glassName +
                                 ", where the light runs back from a mirror, is taken as the "
                                 "model glass of its nd and V");
        medium = Glass{"", "", -medium.nd, medium.vd};
      }
      SetGlass(lens, i, medium);
    }
    lens.curv[i] = s.curv / scale;
    if (s.thicknessInfinite)
      lens.separation[i] = i == 0 ? kObjectAtInfinity : kInfiniteDistance;
    else
      lens.separation[i] = s.thickness * scale;
    lens.clrad[i] = std::fabs(s.apertureRadius.value_or(s.semiDiameter)) * scale;
    if (!s.obstruction.empty())
      result.notes.push_back("surface " + std::to_string(i) + ": " + s.obstruction +
                             " is left out: the program's openings block nothing inside them");
  }
  lens.curv[0] = 0;
  lens.clrad[0] = 0;
  for (int i = 0; i <= n + 1; ++i) {
    for (double value : {lens.curv[i], lens.separation[i], lens.clrad[i]}) {
      if (!std::isfinite(value))
        return ReadFailure("surface " + std::to_string(i) + " holds a value out of range");
    }
  }

  // Thin lenses and surfaces between equal media: there the program holds a power in curv.
  for (int i = 1; i <= n; ++i) {
    const ZmxSurface& s = surfaces[i];
    const std::string where = "surface " + std::to_string(i);
    const bool equalMedia = EqualMedia(lens, i);
    if (s.type == "PARAXIAL") {
      if (!equalMedia)
        return ReadFailure(where +
                           " is a paraxial surface between different media: the "
                           "program models a thin lens in one medium only");
      if (!s.focalLength || *s.focalLength == 0)
        return ReadFailure(where + " is a paraxial surface without a focal length (PARM 1)");
      lens.curv[i] = CurvatureOfRadius(*s.focalLength * scale);
    } else if (equalMedia && lens.curv[i] != 0) {
      lens.curv[i] = 0;
      result.notes.push_back(where +
                             ": a curved surface between two equal media bends no "
                             "ray; it is taken as a plane");
    } else if (equalMedia) {
      if (s.conic != 0 || (s.type == "EVENASPH" && s.terms != AsphericTerms{}))
        result.notes.push_back(where +
                               ": a conic or asphere between two equal media bends no ray; "
                               "it is taken as a plane");
    } else {
      // The conic, and an even asphere's terms: that of r^(2j) in lens units to the power
      // 1 - 2j, so converted by the scale to that power.
      AsphericTerms terms{};
      if (s.type == "EVENASPH") {
        double per = scale;
        for (int j = 0; j < kAsphericTerms; ++j) {
          terms[j] = s.terms[j] / per;
          per *= scale * scale;
        }
      }
      for (const double term : terms)
        if (!std::isfinite(term))
          return ReadFailure(where + " holds an aspheric term out of range");
      if (!std::isfinite(s.conic)) return ReadFailure(where + " holds a conic out of range");
      SetSurfaceShape(lens, i, s.conic, terms);
    }
  }

  int stop = 1;  // a file without a stop flag has its stop on the first surface
  for (int i = 0; i <= n + 1; ++i) {
    if (!surfaces[i].stop) continue;
    if (i == 0 || i == n + 1)
      return ReadFailure("the stop is on the " + std::string(i == 0 ? "object" : "image") +
                         " surface");
    stop = i;
  }

  // No opening of a sphere is wider than its hemisphere: a semi-diameter beyond it is limited
  // to it (rays beyond it would miss the surface).  The stop's follows from the aperture below.
  auto limitToHemisphere = [&](int i, const std::string& what) {
    result.notes.push_back("surface " + std::to_string(i) + what + ": clear radius " +
                           ShortNumber(lens.clrad[i]) + " limited to " +
                           ShortNumber(WidestOpening(lens, i)) + ", the radius of the surface");
    lens.clrad[i] = WidestOpening(lens, i);
  };
  for (int i = 1; i <= n; ++i) {
    if ((i != stop || system.aperture == Aperture::kFloatingStop) && BeyondHemisphere(lens, i))
      limitToHemisphere(i, i == stop ? " (the stop)" : "");
  }

  // Trial traces with the stop of radius 1 and every other opening out of the way: the
  // paraxial rays scale with the stop, so the entrance pupil of this probe sizes the stop.
  LensSystem probe = lens;
  for (int i = 1; i <= n; ++i) probe.clrad[i] = i == stop ? 1 : kUnlimited;
  const StopsAndPupils unit = ComputeStopsAndPupils(probe);
  std::string untraced;  // why the probe finds no beam through the stop, if it finds none
  if (unit.check.status != ParaxialStatus::kOk)
    untraced = TraceProblem(unit.check);
  else if (unit.apertureStop != stop)
    untraced = "surface " + std::to_string(stop) + " (the stop) cannot limit the axial ray there";
  else if (!(std::fabs(unit.entrancePupilPos) < kInfinity) || unit.entrancePupilRadius == 0)
    untraced = "the entrance pupil lies at infinity: the program needs it at a finite distance";

  // The field: the tangent of the largest field angle for an object at infinity, else the
  // object height (from an angle: seen from the entrance pupil; from an image height: the field
  // whose chief ray reaches it).
  const Field field = LargestField(system);
  // The vignetting factors of the other program shrink and shift each field's beam by hand;
  // this program cuts the beam at the openings themselves.  Said last, after what was changed.
  const size_t fieldsInUse =
      system.fieldCount >= 0 ? static_cast<size_t>(system.fieldCount) : system.vignetting.size();
  bool vignetted = false;
  for (size_t k = 0; k < std::min(fieldsInUse, system.vignetting.size()); ++k)
    vignetted = vignetted || system.vignetting[k] != 0;
  auto noteVignetting = [&] {
    if (vignetted)
      result.notes.push_back(
          "the file's vignetting factors are not used: the program finds the vignetting from "
          "the openings");
  };
  if (system.fieldType == 2 || system.fieldType == 3) {
    if (!untraced.empty()) return ReadFailure(untraced);
    const bool real = system.fieldType == 3;
    const double height = field.value * scale;
    const SolvedField solved = FieldOfImageHeight(probe, unit.entrancePupilPos, height, real);
    if (!solved.error.empty()) return ReadFailure(solved.error);
    lens.clrad[0] = solved.field;
    if (height != 0)
      result.notes.push_back(std::string("the field, a ") + (real ? "real" : "paraxial") +
                             " image height of " + ShortNumber(height) + ", is " +
                             FieldText(solved.field, ObjectAtInfinityByMagnitude(lens)));
  } else if (ObjectAtInfinityByMagnitude(lens)) {
    if (system.fieldType == 1)
      return ReadFailure("the field is an object height, but the object is at infinity");
    if (!(std::fabs(field.value) < 90))
      return ReadFailure("field angle " + ShortNumber(field.value) + " is not below 90 degrees");
    lens.clrad[0] = TangentOfDegrees(field.extended);
  } else if (system.fieldType == 1) {
    lens.clrad[0] = field.value * scale;
  } else if (untraced.empty()) {
    lens.clrad[0] = TangentOfDegrees(field.extended) * (lens.separation[0] + unit.entrancePupilPos);
  } else {
    return ReadFailure(untraced);
  }

  // A pupil or an F-number needs the beam to size the stop.  A floating stop is its own size:
  // where the program finds no beam to check the openings against (a plane window in air at an
  // object at infinity has no focus, so no stop the program can name) or the stop is closed (a
  // system typed without its openings), the file's openings are the system's as they stand.
  const bool floating = system.aperture == Aperture::kFloatingStop;
  if (!untraced.empty() && !floating) return ReadFailure(untraced);
  if (floating && (!untraced.empty() || lens.clrad[stop] == 0)) {
    lens.clrad[n + 1] = std::fabs(surfaces[n + 1].semiDiameter) * scale;
    if (!std::isfinite(lens.clrad[0])) return ReadFailure("surface 0: a value out of range");
    noteVignetting();
    result.lens = lens;
    return result;
  }

  const std::string stopName = "surface " + std::to_string(stop) + " (the stop)";
  const double fileStopRadius = lens.clrad[stop];
  double stopRadius = 0;
  switch (system.aperture) {
    case Aperture::kNone:
      return ReadFailure(
          "the file gives no aperture: no entrance pupil diameter (ENPD), F-number (FNUM), "
          "object-space numerical aperture (OBNA) or floating stop (FLOA)");
    case Aperture::kEntrancePupilDiameter:
      stopRadius = system.apertureValue * scale / 2 / std::fabs(unit.entrancePupilRadius);
      break;
    case Aperture::kFNumber: {
      // The focal length for an object at infinity over the entrance pupil diameter, at any
      // conjugate: the pupil is the stop's image through the lens in front of it, whatever the
      // object distance.
      const CardinalPoints points = ComputeCardinalPoints(lens);
      if (points.check.status != ParaxialStatus::kOk)
        return ReadFailure(TraceProblem(points.check));
      if (points.afocal) return ReadFailure("an afocal system has no F-number");
      stopRadius = std::fabs(points.rearFocalLength) / (2 * system.apertureValue) /
                   std::fabs(unit.entrancePupilRadius);
      break;
    }
    case Aperture::kWorkingFNumber: {
      // The probe's marginal ray leaves the last surface with its slope for a stop of radius 1;
      // the slope scales with the stop.
      const double slope = std::fabs(unit.marginalU[n]);
      if (!(slope > 0))
        return ReadFailure(
            "the aperture is a paraxial working F-number (FNUM), but the marginal ray leaves "
            "the lens parallel to the axis (an afocal system)");
      stopRadius = 1 / (2 * std::fabs(lens.nMiddle[n]) * system.apertureValue) / slope;
      break;
    }
    case Aperture::kObjectNumericalAperture:
    case Aperture::kObjectConeAngle: {
      const bool cone = system.aperture == Aperture::kObjectConeAngle;
      const std::string what =
          cone ? "an object cone angle (OBNA with 1)" : "an object-space numerical aperture (OBNA)";
      if (ObjectAtInfinityByMagnitude(lens))
        return ReadFailure("the aperture is " + what +
                           ", which an object at infinity does not have");
      const double objectIndex = std::fabs(lens.nMiddle[0]);
      if (!cone && !(system.apertureValue < objectIndex))
        return ReadFailure(
            "the object-space numerical aperture (OBNA) " + ShortNumber(system.apertureValue) +
            " is not below the index of the object space, " + ShortNumber(objectIndex));
      if (cone && !(system.apertureValue < 90))
        return ReadFailure("the object cone angle (OBNA) " + ShortNumber(system.apertureValue) +
                           " is not below 90 degrees");
      // The marginal ray from the axial object point at the angle theta to the axis meets the
      // entrance pupil plane, L from the object, at L tan(theta).
      const double theta =
          cone ? system.apertureValue * kDegree : std::asin(system.apertureValue / objectIndex);
      const double distance = std::fabs(lens.separation[0] + unit.entrancePupilPos);
      stopRadius = distance * std::tan(theta) / std::fabs(unit.entrancePupilRadius);
      break;
    }
    case Aperture::kFloatingStop:
      stopRadius = fileStopRadius;
      break;
  }
  // A semi-diameter that gives the file's aperture is kept as it stands, so that a stop this
  // program wrote comes back unchanged, and so does the aperture written from it again (a
  // radius worked out of the pupil on every trip would wander in its last digits).
  if (std::fabs(fileStopRadius - stopRadius) <= kSameStop * stopRadius) stopRadius = fileStopRadius;
  if (fileStopRadius != 0 && std::fabs(fileStopRadius - stopRadius) > kSameOpening * stopRadius)
    result.notes.push_back(stopName + ": clear radius " + ShortNumber(stopRadius) +
                           " from the entrance pupil (the file gives " +
                           ShortNumber(fileStopRadius) + ")");
  lens.clrad[stop] = stopRadius;
  if (BeyondHemisphere(lens, stop)) {
    // The pupil asks for more than the surface can open: the pupil becomes smaller.
    const double asked = 2 * stopRadius * std::fabs(unit.entrancePupilRadius);
    limitToHemisphere(stop, " (the stop)");
    result.notes.back() += ": the entrance pupil is " +
                           ShortNumber(2 * lens.clrad[stop] * std::fabs(unit.entrancePupilRadius)) +
                           " across, not " + ShortNumber(asked);
  }

  // The full-field beam: marginal ray through the stop rim, chief ray from the field edge.
  probe = lens;
  for (int i = 1; i <= n; ++i)
    if (i != stop) probe.clrad[i] = kUnlimited;
  const StopsAndPupils beam = ComputeStopsAndPupils(probe);
  if (beam.check.status != ParaxialStatus::kOk) return ReadFailure(TraceProblem(beam.check));
  auto beamRadius = [&](int i) { return std::fabs(beam.marginalY[i]) + std::fabs(beam.chiefY[i]); };
  // Opens surface i up to pass the beam, but not beyond its hemisphere; false when it is as wide
  // as that already.  Where the hemisphere is too small for the beam the note says so: the
  // opening cuts the full-field beam the file's aperture and field make.
  auto enlarge = [&](int i) {
    const std::string where = "surface " + std::to_string(i) + ": clear radius ";
    const double needed = beamRadius(i);
    const double widest = WidestOpening(lens, i);
    const std::string cuts =
        ", the radius of the surface, which cuts the full-field beam (it needs " +
        ShortNumber(needed) + " there)";
    if (lens.clrad[i] >= widest) {
      result.notes.push_back(where + ShortNumber(lens.clrad[i]) + cuts);
      return false;
    }
    const double wider = std::min(needed * (1 + kBeamMargin), widest);
    std::string note = where + ShortNumber(lens.clrad[i]) + " enlarged to " + ShortNumber(wider);
    note += wider < needed    ? cuts
            : wider == widest ? ", the radius of the surface, to pass the beam"
                              : " to pass the beam";
    result.notes.push_back(note);
    lens.clrad[i] = wider;
    return true;
  };
  for (int i = 1; i <= n; ++i)
    if (i != stop && lens.clrad[i] < beamRadius(i)) enlarge(i);
  // An opening exactly as wide as the axial beam ties with the stop; the program would take it
  // as the stop.  Give it the margin too.  One that cannot open further (its hemisphere is
  // narrower than the axial beam) is the aperture stop in place of the file's.
  for (int attempt = 0; attempt < n; ++attempt) {
    const StopsAndPupils found = ComputeStopsAndPupils(lens);
    if (found.check.status != ParaxialStatus::kOk) return ReadFailure(TraceProblem(found.check));
    if (found.apertureStop == stop) break;
    if (lens.clrad[found.apertureStop] < WidestOpening(lens, found.apertureStop)) {
      enlarge(found.apertureStop);
      continue;
    }
    result.notes.push_back("surface " + std::to_string(found.apertureStop) +
                           " limits the axial beam in place of " + stopName +
                           ": the entrance pupil is " +
                           ShortNumber(2 * std::fabs(found.entrancePupilRadius)) + " across, not " +
                           ShortNumber(2 * std::fabs(beam.entrancePupilRadius)));
    break;
  }
  // The distance to the image and the image size as the file gives them; the program locates
  // the image itself when it needs it.
  lens.clrad[n + 1] = std::fabs(surfaces[n + 1].semiDiameter) * scale;
  for (int i = 0; i <= n + 1; ++i) {
    for (double value : {lens.curv[i], lens.clrad[i]}) {
      if (!std::isfinite(value))
        return ReadFailure("surface " + std::to_string(i) + ": a value out of range");
    }
  }
  noteVignetting();
  result.lens = lens;
  return result;
}

// A catalogue glass's name as one word, as other programs know it: without the spaces some
// makers write (OHARA's S-BAL 2).
std::string BareName(const Glass& glass) {
  std::string name;
  for (char c : glass.name)
    if (!std::isspace(static_cast<unsigned char>(c))) name += c;
  return name;
}

// The makers of the lens' catalogue glasses in the order of the GCAT line.  A reader looks a name
// two makers share up in the listed catalogues in turn and takes the first that has it, so each
// glass's maker goes before the other listed makers of its name, where the glasses allow that
// (a glass of each of two makers whose names the other maker shares does not); otherwise, and
// among makers free to go, in alphabetical order.
std::vector<std::string> CatalogueOrder(const LensSystem& lens) {
  std::set<std::string> makers;
  std::vector<Glass> glasses;
  for (int i = 0; i <= lens.lastSurface; ++i) {
    if (const std::optional<Glass> glass = GapGlass(lens, i)) {
      makers.insert(std::string(glass->maker));
      glasses.push_back(*glass);
    }
  }
  std::set<std::pair<std::string, std::string>> before;  // (maker, a maker it must precede)
  for (const Glass& glass : glasses) {
    for (const std::string& other : makers) {
      if (other != glass.maker &&
          FindGlass(other + ":" + BareName(glass)).match == GlassMatch::kFound)
        before.insert({std::string(glass.maker), other});
    }
  }
  std::vector<std::string> order;
  while (!makers.empty()) {
    auto free = std::find_if(makers.begin(), makers.end(), [&](const std::string& maker) {
      return std::none_of(before.begin(), before.end(), [&](const auto& edge) {
        return edge.second == maker && makers.contains(edge.first);
      });
    });
    if (free == makers.end()) free = makers.begin();
    order.push_back(*free);
    makers.erase(free);
  }
  return order;
}

// The GLAS line of gap i: a catalogue glass by its name, which the reader (this one, or another
// program's with the file's GCAT order) finds again, with the glass's nd and V beside it for
// programs without the glass; a model glass as ___BLANK with its own values.  A name two makers
// use that the GCAT order would give to the other maker is written MAKER:NAME, as this
// program's reader takes it.
std::string GlasLine(const LensSystem& lens, int i, const std::vector<std::string>& catalogs) {
  if (IsMirror(lens, i)) return "  GLAS MIRROR 0 0 1.5 40 0 0 0 0 0 0\n";
  // Where the light runs backwards the medium is named as it is, its index positive.
  const std::string values =
      ExactNumber(std::fabs(lens.nd[i])) + " " + ExactNumber(lens.abbe[i]) + " 0 0 0 0 0 0\n";
  const std::optional<Glass> glass = GapGlass(lens, i);
  if (!glass) return "  GLAS ___BLANK 1 0 " + values;
  std::string name = BareName(*glass);
  const GlassLookup found = LookUpGlass(name, catalogs);
  if (found.match != GlassMatch::kFound || found.glass.entry != glass->entry)
    name = std::string(glass->maker) + ":" + name;
  return "  GLAS " + name + " 0 0 " + values;
}

// The wavelengths of the WAVM lines in micrometres, each once, short to long (a monochromatic
// system has one), and the number of its middle one, the primary wavelength.
// The weight of each is the mean of its bands' weights.
struct WrittenWavelengths {
  std::vector<double> nm;
  std::vector<double> weight;
  int primary = 1;
};

WrittenWavelengths Distinct(const Wavelengths& wavelengths, const BandWeights& weights) {
  WrittenWavelengths written;
  std::vector<double> sharing;
  for (size_t k = 0; k < wavelengths.size(); ++k) {
    if (written.nm.empty() || written.nm.back() != wavelengths[k]) {
      written.nm.push_back(wavelengths[k]);
      written.weight.push_back(0);
      sharing.push_back(0);
    }
    written.weight.back() += weights[k];
    sharing.back() += 1;
    if (k == 1) written.primary = static_cast<int>(written.nm.size());
  }
  for (size_t k = 0; k < written.weight.size(); ++k) written.weight[k] /= sharing[k];
  return written;
}

// What the reader makes of the WAVM value `text`, for the writer's check that it gives `nm`.
bool ReadsAsWavelength(std::string_view text, double nm) {
  const std::optional<long double> micrometres = ParseExtendedNumber(text);
  return micrometres && FileWavelength(*micrometres) == nm;
}

std::string Compose(const LensSystem& lens) {
  const int n = lens.lastSurface;
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  // The aperture is the entrance pupil where there is one of some size; else (no stop the
  // program can find, a pupil at infinity, a closed stop) the stop's own size.
  const bool traced = stops.check.status == ParaxialStatus::kOk;
  const bool pupil =
      traced && std::fabs(stops.entrancePupilPos) < kInfinity && stops.entrancePupilRadius != 0;
  const int stop = traced ? stops.apertureStop : 1;
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);

  const std::vector<std::string> catalogs = CatalogueOrder(lens);
  std::string surfaces;
  for (int i = 0; i <= n + 1; ++i) {
    surfaces += "SURF " + std::to_string(i) + "\n";
    if (i == stop) surfaces += "  STOP\n";
    const bool thin = i >= 1 && i <= n && EqualMedia(lens, i) && lens.curv[i] != 0;
    if (thin) {
      surfaces += "  TYPE PARAXIAL\n  CURV 0.0 0 0 0 0 \"\"\n";
      surfaces +=
          "  PARM 1 " + ReciprocalText(lens.curv[i], Fidelity::kSameDouble) + "\n  PARM 2 0\n";
    } else {
      // A conic is a standard surface with its CONI; polynomial terms make an even asphere,
      // PARM 1..8 the terms of r^2 .. r^16.
      const bool shaped = i >= 1 && i <= n && IsAspheric(lens, i);
      const bool polynomial = shaped && HasPolynomialTerms(lens, i);
      surfaces += polynomial ? "  TYPE EVENASPH\n" : "  TYPE STANDARD\n";
      surfaces += "  CURV " + ExactNumber(i == 0 ? 0.0 : lens.curv[i]) + " 0 0 0 0 \"\"\n";
      if (shaped) surfaces += "  CONI " + ExactNumber(lens.conic[i]) + "\n";
      for (int j = 0; polynomial && j < kAsphericTerms; ++j)
        surfaces +=
            "  PARM " + std::to_string(j + 1) + " " + ExactNumber(lens.aspheric[i][j]) + "\n";
    }
    // Nothing follows the image surface: no distance, no glass.
    if (i == 0 && lens.separation[0] == kObjectAtInfinity)
      surfaces += "  DISZ INFINITY\n";
    else
      surfaces += "  DISZ " + ExactNumber(i == n + 1 ? 0.0 : lens.separation[i]) + "\n";
    // Air, the light running either way, has no GLAS line; a mirror has one.
    if (i <= n && (GapGlass(lens, i) || IsMirror(lens, i) ||
                   !(std::fabs(lens.nd[i]) == 1 && lens.abbe[i] == 0)))
      surfaces += GlasLine(lens, i, catalogs);
    if (i > 0) surfaces += "  DIAM " + ExactNumber(std::fabs(lens.clrad[i])) + " 1 0 0 1 \"\"\n";
  }

  std::string out =
      "VERS 140730 201 26155\n"
      "MODE SEQ\n"
      "NAME Lumivane lens\n"
      "UNIT MM X W X CM MR CPMM\n";
  if (pupil)
    out += "ENPD " + ExactNumber(2 * std::fabs(stops.entrancePupilRadius)) + "\n";
  else
    out += "FLOA\n";
  if (!catalogs.empty()) {
    out += "GCAT";
    for (const std::string& maker : catalogs) out += " " + maker;
    out += "\n";
  }
  // Three fields: on axis, 0.7 of the field and the full field (angles in degrees for an
  // object at infinity, else heights).
  const double full = atInfinity ? std::atan(lens.clrad[0]) / kDegree : lens.clrad[0];
  // FTYP: the field type, not telecentric, three fields, the number of wavelengths.
  const WrittenWavelengths waves = Distinct(lens.wavelengths, lens.bandWeights);
  out += std::string(atInfinity ? "FTYP 0" : "FTYP 1") + " 0 3 " + std::to_string(waves.nm.size()) +
         " 0 0 0\n";
  out += "XFLN 0 0 0\n";
  out += "YFLN 0 " + ExactNumber(0.7 * full) + " " +
         (atInfinity ? DegreesText(lens.clrad[0], Fidelity::kSameDouble) : ExactNumber(full)) +
         "\n";
  out += "FWGN 1 1 1\n";
  // The system's wavelengths in micrometres (F, d and C: 0.4861327, 0.5875618, 0.6562725), the
  // middle one the primary.
  for (size_t k = 0; k < waves.nm.size(); ++k)
    out += "WAVM " + std::to_string(k + 1) + " " + MicrometresText(waves.nm[k], ReadsAsWavelength) +
           " " + ExactNumber(waves.weight[k]) + "\n";
  out += "PWAV " + std::to_string(waves.primary) + "\n";
  return out + surfaces;
}

}  // namespace

LensRead ReadZmxFile(std::span<const uint8_t> bytes) {
  const DecodedText decoded = DecodeTextFile(bytes);
  Parser parser;
  const std::optional<std::string> fault = parser.Parse(decoded.text);
  // A UTF-16 file cut in the middle of a character: the part before the cut may already hold
  // what the program cannot model, which is the reason it cannot be read, cut or not.
  if (!decoded.error.empty())
    return ReadFailure(fault && parser.CannotModel() ? *fault : decoded.error);
  if (fault) return ReadFailure(*fault);
  return BuildLens(parser.System());
}

std::optional<std::string> WriteZmxFile(const LensSystem& lens, std::string& error) {
  const int n = lens.lastSurface;
  if (n < 1 || n > kMaxLastSurface) {
    error = "the system has " + std::to_string(n) + " surfaces; a .zmx file of it needs 1 to " +
            std::to_string(kMaxLastSurface);
    return std::nullopt;
  }
  if (std::optional<std::string> fault = ValueOutOfRange(lens)) {
    error = *fault;
    return std::nullopt;
  }
  if (std::optional<std::string> fault = WavelengthsOutOfRange(lens)) {
    error = *fault;
    return std::nullopt;
  }
  const std::string text = Compose(lens);
  const LensRead reread =
      ReadZmxFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  // What cannot be read back is not written.
  if (!reread.ok()) {
    error = "the .zmx file would not read back: " + reread.error;
    return std::nullopt;
  }
  return text;
}

}  // namespace lumivane

#include "core/prescription/text_prescription.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/glass/dispersion.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/text_lines.h"

namespace lumivane {
namespace {

// How "object inf" is held: the program's conventional object distance at infinity.
constexpr double kObjectAtInfinity = 1.0E10;
constexpr double kDegree = std::numbers::pi / 180;

// How the index of the middle wavelength is named in a message: nd at the d line, else with
// its wavelength.
std::string MiddleIndexName(const LensSystem& lens) {
  if (lens.wavelengths[1] == kMiddleWavelength) return "nd ";
  return "n(" + ShortNumber(lens.wavelengths[1]) + " nm) ";
}

// A line's fault: reading stops at the first.
struct Fault {
  std::string text;
};

class Reader {
 public:
  LensRead Read(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t k = 0; k < lines.size(); ++k) {
      line_ = static_cast<int>(k) + 1;
      std::string_view content = lines[k];
      if (const size_t hash = content.find('#'); hash != std::string_view::npos)
        content = content.substr(0, hash);
      const std::vector<std::string_view> words = SplitWords(content);
      if (words.empty()) continue;
      std::optional<Fault> fault;
      if (SameWord(words[0], "units"))
        fault = Units(words);
      else if (SameWord(words[0], "object"))
        fault = Object(words);
      else if (SameWord(words[0], "image"))
        fault = Image(words);
      else if (SameWord(words[0], "wavelengths"))
        fault = WavelengthsLine(words);
      else if (SameWord(words[0], "focus"))
        fault = FocusLine(words);
      else if (SameWord(words[0], "weights"))
        fault = WeightsLine(words);
      else
        fault = Surface(words);
      if (fault) return ReadFailure("line " + std::to_string(line_) + ": " + fault->text);
    }
    if (!haveObject)
      return ReadFailure("the prescription has no object line (for example: object inf field 5)");
    lens_.lastSurface = static_cast<int16_t>(surfaces_);
    const int image = surfaces_ + 1;
    lens_.curv[image] = imageCurv_;
    lens_.clrad[image] = imageSize_;
    // The image surface's entry keeps the default air, derived indices and all.
    LensRead result;
    result.lens = lens_;
    result.notes = std::move(notes_);
    return result;
  }

 private:
  std::optional<Fault> Units(const std::vector<std::string_view>& words) {
    if (haveUnits) return Fault{"a second units line"};
    if (words.size() != 2 ||
        !(SameWord(words[1], "mm") || SameWord(words[1], "cm") || SameWord(words[1], "in")))
      return Fault{"the units line is 'units mm', 'units cm' or 'units in'"};
    haveUnits = true;
    return std::nullopt;
  }

  // The system's three wavelengths in nanometres.  Before the surfaces, so that every surface
  // line is judged (a thin lens between equal media or not) at the wavelengths it is used at.
  std::optional<Fault> WavelengthsLine(const std::vector<std::string_view>& words) {
    if (haveWavelengths) return Fault{"a second wavelengths line"};
    if (surfaces_ > 0) return Fault{"the wavelengths line must come before the surfaces"};
    if (words.size() != 4)
      return Fault{
          "the wavelengths line is 'wavelengths SHORT MIDDLE LONG' in nm (for example: "
          "wavelengths 486.1327 587.5618 656.2725)"};
    Wavelengths wavelengths{};
    for (int k = 0; k < 3; ++k) {
      const std::string_view word = words[k + 1];
      const std::optional<double> nm = ParseNumber(word);
      if (!nm) return Fault{"wavelength " + std::string(word) + " is not a number of nanometres"};
      if (!(*nm >= kMinFormulaWavelength && *nm <= kMaxFormulaWavelength))
        return Fault{"wavelength " + std::string(word) + " nm is outside " +
                     ShortNumber(kMinFormulaWavelength) + " to " +
                     ShortNumber(kMaxFormulaWavelength) + " nm, where the glass formulas hold"};
      wavelengths[k] = *nm;
    }
    if (!SetWavelengths(lens_, wavelengths))
      return Fault{"the wavelengths are short, middle and long, each at most the next: " +
                   std::string(words[1]) + " " + std::string(words[2]) + " " +
                   std::string(words[3]) + " are not"};
    haveWavelengths = true;
    return std::nullopt;
  }

  // Where the exact and wave analyses take the image plane: a shift from the located image in
  // lens units, positive along the light.
  std::optional<Fault> FocusLine(const std::vector<std::string_view>& words) {
    if (haveFocus) return Fault{"a second focus line"};
    const std::optional<double> shift = words.size() == 2 ? ParseNumber(words[1]) : std::nullopt;
    if (!shift || !(std::fabs(*shift) < kInfinity))
      return Fault{
          "the focus line is 'focus SHIFT', the image plane's distance from the paraxial image "
          "in lens units (for example: focus -0.023)"};
    lens_.focusShift = *shift;
    haveFocus = true;
    return std::nullopt;
  }

  // How much each wavelength counts in the polychromatic figures, short, middle, long.
  std::optional<Fault> WeightsLine(const std::vector<std::string_view>& words) {
    if (haveWeights) return Fault{"a second weights line"};
    const Fault form{
        "the weights line is 'weights SHORT MIDDLE LONG', how much each wavelength counts in the "
        "polychromatic figures, each 0 or more and one more than 0 (for example: weights 1 2 1)"};
    if (words.size() != 4) return form;
    BandWeights weights{};
    for (int k = 0; k < 3; ++k) {
      const std::optional<double> weight = ParseNumber(words[k + 1]);
      if (!weight) return form;
      weights[k] = *weight;
    }
    if (!SetBandWeights(lens_, weights)) return form;
    haveWeights = true;
    return std::nullopt;
  }

  std::optional<Fault> Object(const std::vector<std::string_view>& words) {
    if (haveObject) return Fault{"a second object line"};
    if (surfaces_ > 0) return Fault{"the object line must come before the surfaces"};
    if (words.size() != 4 && words.size() != 5)
      return Fault{
          "the object line is 'object inf field DEGREES' or 'object DISTANCE height HEIGHT', "
          "optionally followed by the object-space glass"};
    double distance;
    if (SameWord(words[1], "inf")) {
      distance = kObjectAtInfinity;
    } else if (auto value = ParseNumber(words[1])) {
      distance = *value;
    } else {
      return Fault{"object distance " + std::string(words[1]) + " is not a number or inf"};
    }
    const bool atInfinity = !(std::fabs(distance) < kInfinity);
    const std::optional<double> size = ParseNumber(words[3]);
    if (SameWord(words[2], "field")) {
      if (!atInfinity)
        return Fault{"a field angle belongs to an object at infinity; an object at " +
                     std::string(words[1]) + " is given by its height"};
      const std::optional<long double> angle = ParseExtendedNumber(words[3]);
      if (!angle || !(std::fabs(*angle) < 90))
        return Fault{"field angle " + std::string(words[3]) +
                     " is not a number of degrees below 90"};
      lens_.clrad[0] = TangentOfDegrees(*angle);
    } else if (SameWord(words[2], "height")) {
      if (atInfinity)
        return Fault{"an object at infinity is given by its field angle: object inf field DEGREES"};
      if (!size) return Fault{"object height " + std::string(words[3]) + " is not a number"};
      lens_.clrad[0] = *size;
    } else {
      return Fault{"expected 'field' or 'height' after the object distance, found " +
                   std::string(words[2])};
    }
    Glass medium;  // air, unless the line names the object-space glass
    if (words.size() == 5) {
      if (auto fault = ParseGlass(words[4], medium)) return fault;
    }
    lens_.separation[0] = distance;
    SetGlass(lens_, 0, medium);
    haveObject = true;
    return std::nullopt;
  }

  std::optional<Fault> Image(const std::vector<std::string_view>& words) {
    if (haveImage) return Fault{"a second image line"};
    if (!(words.size() == 2 || (words.size() == 4 && SameWord(words[2], "size"))))
      return Fault{"the image line is 'image RADIUS' or 'image RADIUS size SIZE'"};
    if (auto fault = ParseRadius(words[1], imageCurv_)) return fault;
    if (words.size() == 4) {
      const std::optional<double> size = ParseNumber(words[3]);
      if (!size) return Fault{"image size " + std::string(words[3]) + " is not a number"};
      imageSize_ = *size;
    }
    haveImage = true;
    return std::nullopt;
  }

  std::optional<Fault> Surface(const std::vector<std::string_view>& words) {
    if (haveImage) return Fault{"a surface after the image line"};
    if (!haveObject)
      return Fault{
          "the object line (for example: object inf field 5) must come before the "
          "surfaces"};
    if (words.size() < 4)
      return Fault{
          "a surface line has four fields: radius, thickness, glass, clear radius (found " +
          std::to_string(words.size()) + ")"};
    if (surfaces_ >= kMaxLastSurface)
      return Fault{"more than " + std::to_string(kMaxLastSurface) + " surfaces"};
    const int i = surfaces_ + 1;
    constexpr std::string_view kPower = "power=";
    const bool thin = words[0].size() >= kPower.size() && SameWord(words[0].substr(0, 6), kPower);
    double curv = 0;
    if (thin) {
      const std::optional<double> power = ParseNumber(words[0].substr(kPower.size()));
      if (!power)
        return Fault{"thin-lens power " + std::string(words[0].substr(kPower.size())) +
                     " is not a number"};
      curv = *power;
    } else if (auto fault = ParseRadius(words[0], curv)) {
      return fault;
    }
    const std::optional<double> thickness = ParseNumber(words[1]);
    if (!thickness) return Fault{"thickness " + std::string(words[1]) + " is not a number"};
    // MIRROR: the light turns back into the medium it came through.  Any other glass is the
    // medium as named; where the light runs backwards (after an odd number of mirrors) its
    // index is taken negative, as the program holds such a space.
    const bool mirror = SameWord(words[2], "MIRROR");
    const bool backwards = lens_.nMiddle[i - 1] < 0;
    Glass medium;
    if (!mirror) {
      if (auto fault = ParseGlass(words[2], medium)) return fault;
      if (backwards) {
        if (medium.formula)
          notes_.push_back("line " + std::to_string(line_) + ": glass " + std::string(words[2]) +
                           ", where the light runs back from a mirror, is taken as the model "
                           "glass of its nd and V");
        medium = Glass{"", "", -medium.nd, medium.vd};
      }
    }
    const std::optional<double> clear = ParseNumber(words[3]);
    if (!clear || *clear < 0)
      return Fault{"clear radius " + std::string(words[3]) + " is not a number of 0 or more"};
    // Between two equal media (at the middle wavelength, where the paraxial work is done) the
    // program reads the curvature entry as a thin-lens power.  A fault ends the reading, so the
    // glass may go into the lens before the surface is judged.
    if (mirror)
      SetMirror(lens_, i);
    else
      SetGlass(lens_, i, medium);
    const bool equalMedia = EqualMedia(lens_, i);
    if (thin && !equalMedia)
      return Fault{"a thin lens (power=) needs the same medium on both sides: " +
                   MiddleIndexName(lens_) + ShortNumber(lens_.nMiddle[i - 1]) + " before it, " +
                   ShortNumber(lens_.nMiddle[i]) + " after it"};
    if (!thin && equalMedia && curv != 0)
      return Fault{
          "this surface has the same medium on both sides, where the curvature would "
          "be read as a thin-lens power: write power=P for a thin lens, or inf"};
    lens_.curv[i] = curv;
    lens_.separation[i] = *thickness;
    lens_.clrad[i] = *clear;
    // After the four fields, the shape of a surface that is not a sphere.
    if (words.size() > 4) {
      if (thin) return Fault{"a thin lens (power=) has no shape: it takes no conic= or a4= field"};
      if (equalMedia)
        return Fault{
            "this surface has the same medium on both sides, where no shape bends a ray: it "
            "takes no conic= or a4= field"};
      double conic = 0;
      AsphericTerms terms{};
      std::array<bool, kAsphericTerms + 1> given{};
      for (size_t w = 4; w < words.size(); ++w) {
        const std::string_view word = words[w];
        const size_t equals = word.find('=');
        const std::string_view key = word.substr(0, equals);
        const int field = ShapeField(key);
        if (equals == std::string_view::npos)
          return Fault{
              "a surface line has four fields: radius, thickness, glass, clear radius (found " +
              std::to_string(words.size()) + ")"};
        if (field < 0)
          return Fault{"after the clear radius a surface takes conic=K and a2= a4= ... a16=, not " +
                       std::string(word)};
        if (given[field]) return Fault{"a second " + std::string(key) + "= on the surface"};
        given[field] = true;
        const std::optional<double> value = ParseNumber(word.substr(equals + 1));
        if (!value)
          return Fault{std::string(key) + " value " + std::string(word.substr(equals + 1)) +
                       " is not a number"};
        (field == 0 ? conic : terms[field - 1]) = *value;
      }
      SetSurfaceShape(lens_, i, conic, terms);
    }
    // No opening of a sphere is wider than its hemisphere (a clear diameter typed for the
    // radius, often): the opening is limited to it, and the load says so.
    if (BeyondHemisphere(lens_, i)) {
      lens_.clrad[i] = WidestOpening(lens_, i);
      notes_.push_back("line " + std::to_string(line_) + ": clear radius " + std::string(words[3]) +
                       " limited to " + ShortNumber(lens_.clrad[i]) +
                       ", the radius of the surface");
    }
    surfaces_ = i;
    return std::nullopt;
  }

  // conic: 0, a2 .. a16: 1 .. 8; -1 for any other word.
  static int ShapeField(std::string_view key) {
    if (SameWord(key, "conic")) return 0;
    for (int j = 0; j < kAsphericTerms; ++j)
      if (SameWord(key, "a" + std::to_string(2 * j + 2))) return j + 1;
    return -1;
  }

  static std::optional<Fault> ParseRadius(std::string_view word, double& curv) {
    if (SameWord(word, "inf")) {
      curv = 0;
      return std::nullopt;
    }
    const std::optional<long double> radius = ParseExtendedNumber(word);
    if (!radius) return Fault{"radius " + std::string(word) + " is not a number or inf"};
    if (*radius == 0) return Fault{"radius 0: write inf for a plane surface"};
    curv = CurvatureOfRadius(*radius);
    if (!std::isfinite(curv)) return Fault{"radius " + std::string(word) + " is too small"};
    return std::nullopt;
  }

  // A glass by name is the catalogue's, with its maker's dispersion; nd/V a model glass.
  static std::optional<Fault> ParseGlass(std::string_view word, Glass& medium) {
    if (const size_t slash = word.find('/'); slash != std::string_view::npos) {
      const std::optional<double> nd = ParseNumber(word.substr(0, slash));
      const std::optional<double> abbe = ParseNumber(word.substr(slash + 1));
      if (!nd || !abbe)
        return Fault{"glass " + std::string(word) +
                     " is not nd/V (two numbers, e.g. 1.5168/64.17)"};
      if (*nd <= 0) return Fault{"index nd " + ShortNumber(*nd) + " must be above 0"};
      if (*abbe < 0) return Fault{"Abbe value " + ShortNumber(*abbe) + " must not be negative"};
      medium = Glass{"", "", *nd, *abbe};
      return std::nullopt;
    }
    const GlassLookup lookup = FindGlass(word);
    if (lookup.match != GlassMatch::kFound) return Fault{GlassLookupProblem(word, lookup)};
    medium = lookup.glass;
    return std::nullopt;
  }

  LensSystem lens_;
  std::vector<std::string> notes_;
  int line_ = 0;
  int surfaces_ = 0;
  bool haveUnits = false;
  bool haveObject = false;
  bool haveImage = false;
  bool haveWavelengths = false;
  bool haveFocus = false;
  bool haveWeights = false;
  double imageCurv_ = 0;
  double imageSize_ = 0;
};

std::string RadiusText(double curv, Fidelity fidelity) {
  return curv == 0 ? "inf" : ReciprocalText(curv, fidelity);
}

// Whether gap i holds air as the reader takes it when no glass is given.
bool IsAir(const LensSystem& lens, int i) {
  return lens.catalogueGlass[i] == kModelGlass && lens.nd[i] == 1 && lens.abbe[i] == 0;
}

// A catalogue glass by the name that finds it again; a model glass by its numbers, even where
// they are a catalogue glass's: the name would read back as that glass with its maker's
// dispersion, another glass than the model one.
std::string GlassText(const LensSystem& lens, int i, Fidelity fidelity) {
  if (const std::optional<Glass> glass = GapGlass(lens, i)) return GlassKey(*glass);
  if (IsMirror(lens, i)) return "MIRROR";
  // Where the light runs backwards the medium is named as it is, its index positive: air is
  // AIR either way.
  const double nd = std::fabs(lens.nd[i]);
  if (nd == 1 && lens.abbe[i] == 0 && lens.catalogueGlass[i] == kModelGlass) return "AIR";
  return NumberText(nd, fidelity) + "/" + NumberText(lens.abbe[i], fidelity);
}

void AppendColumn(std::string& out, const std::string& text, size_t width) {
  out += text;
  out.append(text.size() < width ? width - text.size() : 1, ' ');
}

std::string Compose(const LensSystem& lens, Fidelity fidelity) {
  const int n = lens.lastSurface;
  auto number = [&](double value) { return NumberText(value, fidelity); };
  std::string out;
  out +=
      "# Lumivane lens prescription\n"
      "# object: distance (inf: at infinity), then 'field' and the half-field angle in degrees,\n"
      "#   or 'height' and the object height; last the object-space glass if it is not air\n"
      "# surfaces: radius (inf: plane; power=P: a thin lens between equal media), thickness to\n"
      "#   the next surface, glass after the surface (catalogue name, AIR or nd/V), clear radius\n"
      "# The last thickness is the distance to the image, which the program computes again.\n"
      "units mm\n";
  if (HasAspheres(lens))
    out += "# a surface that is no sphere: its conic=K and terms a2= a4= ... a16= after them\n";
  // Only where they are not F, d and C, so that a system at those has the text it always had.
  if (!FraunhoferWavelengths(lens)) {
    out += "# wavelengths in nm: short, middle (of the paraxial work), long\n";
    out += "wavelengths " + number(lens.wavelengths[0]) + " " + number(lens.wavelengths[1]) + " " +
           number(lens.wavelengths[2]) + "\n";
  }
  if (!EqualBandWeights(lens.bandWeights)) {
    out += "# weights of the wavelengths in the polychromatic figures: short, middle, long\n";
    out += "weights " + number(lens.bandWeights[0]) + " " + number(lens.bandWeights[1]) + " " +
           number(lens.bandWeights[2]) + "\n";
  }
  if (lens.focusShift != 0) {
    out += "# focus: the image plane of the exact and wave analyses, from the paraxial image\n";
    out += "focus " + number(lens.focusShift) + "\n";
  }
  out += "object ";
  out += lens.separation[0] == kObjectAtInfinity ? "inf" : number(lens.separation[0]);
  if (ObjectAtInfinityByMagnitude(lens))
    out += " field " + DegreesText(lens.clrad[0], fidelity);
  else
    out += " height " + number(lens.clrad[0]);
  if (!IsAir(lens, 0)) out += " " + GlassText(lens, 0, fidelity);
  out += "\n";
  if (n > 0) out += "# radius              thickness             glass             clear radius\n";
  for (int i = 1; i <= n; ++i) {
    const bool thin = EqualMedia(lens, i);
    std::string first = thin ? "power=" + number(lens.curv[i]) : RadiusText(lens.curv[i], fidelity);
    if (thin && lens.curv[i] == 0) first = "inf";  // a plane between equal media
    AppendColumn(out, first, 22);
    AppendColumn(out, number(lens.separation[i]), 22);
    AppendColumn(out, GlassText(lens, i, fidelity), 18);
    out += number(lens.clrad[i]);
    if (IsAspheric(lens, i)) {
      if (lens.conic[i] != 0) out += " conic=" + number(lens.conic[i]);
      for (int j = 0; j < kAsphericTerms; ++j)
        if (lens.aspheric[i][j] != 0)
          out += " a" + std::to_string(2 * j + 2) + "=" + number(lens.aspheric[i][j]);
    }
    out += "\n";
  }
  out += "image " + RadiusText(lens.curv[n + 1], fidelity);
  if (lens.clrad[n + 1] != 0) out += " size " + number(lens.clrad[n + 1]);
  out += "\n";
  return out;
}

}  // namespace

LensRead ReadTextPrescription(std::string_view text) { return Reader().Read(text); }

std::optional<std::string> WriteTextPrescription(const LensSystem& lens, std::string& error) {
  const int n = lens.lastSurface;
  if (n < 0 || n > kMaxLastSurface) {
    error = "the system has " + std::to_string(n) + " surfaces; a prescription holds 0 to " +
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
  // What the reader refuses cannot be written either.
  for (int i = 0; i <= n; ++i) {
    std::string fault;
    // A negative index is a space the light crosses backwards, after a mirror: written as the
    // medium it is, its sign follows from the mirrors before it.
    const bool backwards = i > 0 && lens.nd[i - 1] < 0;
    if (lens.nd[i] == 0 || (i == 0 && lens.nd[i] < 0))
      fault = "index nd " + ShortNumber(lens.nd[i]) + " is not above 0";
    else if (i > 0 && IsMirror(lens, i) &&
             (lens.nd[i] != -lens.nd[i - 1] || lens.abbe[i] != lens.abbe[i - 1] ||
              lens.catalogueGlass[i] != kModelGlass))
      fault = "a mirror turns the light back into the medium before it, not into " +
              ShortNumber(lens.nd[i]) + "/" + ShortNumber(lens.abbe[i]);
    else if (i > 0 && !IsMirror(lens, i) && (lens.nd[i] < 0) != backwards)
      fault = "index nd " + ShortNumber(lens.nd[i]) + " has the sign of the other direction";
    if (lens.abbe[i] < 0) fault = "Abbe value " + ShortNumber(lens.abbe[i]) + " is negative";
    if (i > 0 && lens.clrad[i] < 0)
      fault = "clear radius " + ShortNumber(lens.clrad[i]) + " is negative";
    if (!fault.empty()) {
      error = "surface " + std::to_string(i) + ": " + fault;
      return std::nullopt;
    }
  }
  // A value written for its six-byte real reads back as a double a little off it, which can make
  // two neighbouring media equal that were not (a typed nd beside one from a system file) and so
  // turn a surface into a thin lens.  There every value is written as its exact double.
  std::string text = Compose(lens, Fidelity::kSameSixByteReal);
  LensRead reread = ReadTextPrescription(text);
  bool same = reread.ok();
  for (int i = 1; same && i <= n; ++i) same = EqualMedia(*reread.lens, i) == EqualMedia(lens, i);
  if (!same) {
    text = Compose(lens, Fidelity::kSameDouble);
    reread = ReadTextPrescription(text);
  }
  // What cannot be read back is not written (a field of 90 degrees or more).
  if (!reread.ok()) {
    error = "the prescription would not read back: " + reread.error;
    return std::nullopt;
  }
  return text;
}

}  // namespace lumivane

#include "app/verify.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "app/command_line.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/lens_disk.h"
#include "core/seidel/seidel.h"
#include "core/text/number_format.h"
#include "platform/files.h"

namespace lumivane {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// Through the program's formatter, so a negative zero or a value that is not finite reads as the
// screens show it.
std::string Number(double value) {
  const std::string text = Fixed(value, 1, 6);
  return text;
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// What every figure of a sample is computed from, as the screens compute it: the image located
// and the stops and pupils found (ImageSystem), the cardinal points and the Seidel
// coefficients.
struct SampleResults {
  LensSystem lens;
  StopsAndPupils rays;
  CardinalPoints cardinal;
  SeidelCoefficients seidel;
};

constexpr std::string_view kSame = "same";

double Same(double value, const SampleResults&) { return value; }
double Opposite(double value, const SampleResults&) { return -value; }

// A quantity the table may name: the program's value as its screen shows it, and how the
// published figure reads that value (its convention, in short for the column and in words for
// the key below the table).
struct QuantityRule {
  std::string_view name;
  double (*value)(const SampleResults&);
  std::string_view convention;
  std::string_view meaning;
  double (*compared)(double value, const SampleResults&);
};

constexpr QuantityRule kQuantities[] = {
    {"efl", [](const SampleResults& r) { return r.cardinal.rearFocalLength; }, kSame, "", Same},
    {"bfd", [](const SampleResults& r) { return r.cardinal.backFocalDistance; }, kSame, "", Same},
    {"enp_pos", [](const SampleResults& r) { return r.rays.entrancePupilPos; }, kSame, "", Same},
    {"enp_radius", [](const SampleResults& r) { return r.rays.entrancePupilRadius; }, kSame, "",
     Same},
    {"exp_pos", [](const SampleResults& r) { return r.rays.exitPupilPos; }, kSame, "", Same},
    {"exp_radius", [](const SampleResults& r) { return r.rays.exitPupilRadius; }, kSame, "", Same},
    {"img_dist", [](const SampleResults& r) { return r.lens.separation[r.lens.lastSurface]; },
     kSame, "", Same},
    {"img_size", [](const SampleResults& r) { return r.lens.clrad[r.lens.lastSurface + 1]; }, kSame,
     "", Same},
    // The Seidel screen shows H with its sign, which depends on the direction of the chief ray;
    // the literature gives its size.
    {"invariant", [](const SampleResults& r) { return r.seidel.opticalInvariant; }, "|H|",
     "the size of the optical invariant H, which the program shows with its sign",
     [](double value, const SampleResults&) { return std::fabs(value); }},
    // The program's Seidel sums carry the opposite of the classical sign, and its Petzval term
    // leaves out the factor H^2 (see core/seidel/seidel.h).
    {"seidel_S", [](const SampleResults& r) { return r.seidel.sums[kSeidelSpherical]; }, "-S",
     "the classical sum of spherical aberration, the opposite of the program's sum S", Opposite},
    {"seidel_C", [](const SampleResults& r) { return r.seidel.sums[kSeidelComa]; }, "-C",
     "the classical sum of coma, the opposite of the program's sum C", Opposite},
    {"seidel_A", [](const SampleResults& r) { return r.seidel.sums[kSeidelAstigmatism]; }, "-A",
     "the classical sum of astigmatism, the opposite of the program's sum A", Opposite},
    {"seidel_D", [](const SampleResults& r) { return r.seidel.sums[kSeidelDistortion]; }, "-D",
     "the classical sum of distortion, the opposite of the program's sum D", Opposite},
    {"petzval", [](const SampleResults& r) { return r.seidel.sums[kSeidelPetzval]; }, "-H^2*P",
     "the classical Petzval sum, -H^2 times the program's sum P (H the optical invariant)",
     [](double value, const SampleResults& r) {
       const double h = r.seidel.opticalInvariant;
       return -h * h * value;
     }},
};

const QuantityRule* RuleOf(const std::string& quantity) {
  for (const QuantityRule& rule : kQuantities)
    if (rule.name == quantity) return &rule;
  return nullptr;
}

std::string_view MeaningOf(std::string_view convention) {
  for (const QuantityRule& rule : kQuantities)
    if (rule.convention == convention) return rule.meaning;
  return {};
}

// The number of `item` in `list`, counted from 1 in the order items first appear.
size_t NumberIn(std::vector<std::string>& list, const std::string& item) {
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k] == item) return k + 1;
  list.push_back(item);
  return list.size();
}

}  // namespace

bool ReadPublishedFigures(const std::string& path, std::vector<PublishedFigure>& figures,
                          std::string& error) {
  // One byte more than the largest table tells that a file is too large.
  const FileRead read = ReadFile(path, kLargestPublishedTable + 1);
  switch (read.status) {
    case FileRead::Status::kRead:
      break;
    case FileRead::Status::kMissing:
      error = path + ": cannot be read";
      return false;
    case FileRead::Status::kDirectory:
      error = path + ": is a directory";
      return false;
    case FileRead::Status::kNotAFile:
      error = path + ": is not a regular file (a device, a pipe or the like)";
      return false;
    case FileRead::Status::kFailed:
      error = path + ": cannot be read (" + read.reason + ")";
      return false;
  }
  if (read.size > kLargestPublishedTable) {
    error = path + ": is too large for a table of figures (" + std::to_string(read.size) +
            " bytes, at most " + std::to_string(kLargestPublishedTable) + ")";
    return false;
  }
  std::istringstream file(std::string(read.bytes.begin(), read.bytes.end()));
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    PublishedFigure figure;
    if (fields.size() != 5 || !ParseNumber(fields[2], figure.published) ||
        !ParseNumber(fields[3], figure.tolerance) || figure.tolerance < 0) {
      error = path + ": line " + std::to_string(number) +
              ": expected sample, quantity, figure, tolerance and source, separated by tabs";
      return false;
    }
    figure.publishedText = fields[2];
    figure.sample = fields[0];
    figure.quantity = fields[1];
    figure.source = fields[4];
    figures.push_back(figure);
  }
  return true;
}

bool ComputeFigure(const std::string& file, const std::string& quantity, ComputedFigure& figure,
                   std::string& error) {
  SampleResults results;
  // Any of the lens-file formats: a system file, a text prescription (mirrors and aspheres need
  // one) or a .zmx file.
  const LensFileLoad load = LoadLensFile(file);
  if (load.result != LoadResult::kLoaded) {
    error = file + ": " + (load.error.empty() ? std::string("does not exist") : load.error);
    return false;
  }
  results.lens = load.lens;
  const ImagedSystem imaged = ImageSystem(results.lens);
  results.lens = imaged.lens;  // the figures are those of the lens with its image located
  results.rays = imaged.stops;
  if (results.rays.check.status != ParaxialStatus::kOk) {
    error = file + ": " + ParaxialProblemText(results.rays.check);
    return false;
  }
  const QuantityRule* rule = RuleOf(quantity);
  if (!rule) {
    error = "unknown quantity " + quantity;
    return false;
  }
  results.cardinal = ComputeCardinalPoints(results.lens);
  results.seidel = ComputeSeidelCoefficients(imaged);
  figure.value = rule->value(results);
  figure.compared = rule->compared(figure.value, results);
  figure.convention = rule->convention;
  return true;
}

bool VerifySamples(const std::string& directory, std::ostream& out, std::ostream& errors) {
  std::vector<PublishedFigure> figures;
  std::string error;
  if (!ReadPublishedFigures(directory + "/published.tsv", figures, error)) {
    Complain(errors, "verify", error);
    return false;
  }
  int passed = 0;
  int failed = 0;
  // The sources and the conventions other than "same", numbered and listed in the order they
  // first appear.
  std::vector<std::string> sources;
  std::vector<std::string> conventions;
  out << Padded("sample", 24) << Padded("quantity", 12) << Padded("program", 15)
      << Padded("convention", 12) << Padded("compared", 15) << Padded("published", 15)
      << Padded("difference", 13) << Padded("result", 8) << "source\n";
  for (const PublishedFigure& figure : figures) {
    ComputedFigure computed;
    std::string reason;
    const bool known =
        ComputeFigure(directory + "/" + figure.sample, figure.quantity, computed, reason);
    const double difference = computed.compared - figure.published;
    const bool pass = known && std::fabs(difference) <= figure.tolerance;
    (pass ? passed : failed)++;
    if (known && computed.convention != kSame)
      NumberIn(conventions, std::string(computed.convention));
    out << Padded(figure.sample, 24) << Padded(figure.quantity, 12)
        << Padded(known ? Number(computed.value) : "-", 15)
        << Padded(known ? std::string(computed.convention) : "-", 12)
        << Padded(known ? Number(computed.compared) : "-", 15) << Padded(figure.publishedText, 15)
        << Padded(known ? Number(difference) : "-", 13) << Padded(pass ? "pass" : "FAIL", 8) << "["
        << NumberIn(sources, figure.source) << "]";
    if (!known) out << "  " << reason;
    out << "\n";
  }
  out << "\nSources:\n";
  for (size_t k = 0; k < sources.size(); ++k) out << "  [" << k + 1 << "] " << sources[k] << "\n";
  // The program's values are the ones its screens show; the published figures may be written
  // in another convention, which the comparison follows.
  out << "\nprogram is the value as the program's screens show it, compared the same value in the\n"
         "convention of the published figure (difference = compared - published):\n";
  out << "  " << Padded(std::string(kSame), 8) << "the program's value itself\n";
  for (const std::string& convention : conventions)
    out << "  " << Padded(convention, 8) << MeaningOf(convention) << "\n";
  out << "\n"
      << passed + failed << " figures checked: " << passed << " agree, " << failed << " disagree\n";
  return failed == 0 && passed > 0;
}

}  // namespace lumivane

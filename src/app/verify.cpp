#include "app/verify.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "platform/files.h"
#include "ui/format.h"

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

bool ComputeFigure(const std::string& file, const std::string& quantity, double& value,
                   std::string& error) {
  LensSystem lens;
  if (LoadSystemFile(file, lens, error) != LoadResult::kLoaded) {
    if (error.empty()) error = "does not exist";
    error = file + ": " + error;
    return false;
  }
  const StopsAndPupils rays = ComputeStopsAndPupils(lens);  // also locates the image
  if (rays.check.status != ParaxialStatus::kOk) {
    error = file + ": " + ParaxialProblemText(rays.check);
    return false;
  }
  const CardinalPoints cardinal = ComputeCardinalPoints(lens);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(lens, rays);
  const int n = lens.lastSurface;
  const double h = seidel.opticalInvariant;
  // This program's Seidel sums carry the opposite of the classical sign, and its Petzval term
  // leaves out the factor H^2 (see core/seidel/seidel.h).
  if (quantity == "efl") value = cardinal.rearFocalLength;
  else if (quantity == "bfd") value = cardinal.backFocalDistance;
  else if (quantity == "enp_pos") value = rays.entrancePupilPos;
  else if (quantity == "enp_radius") value = rays.entrancePupilRadius;
  else if (quantity == "exp_pos") value = rays.exitPupilPos;
  else if (quantity == "exp_radius") value = rays.exitPupilRadius;
  else if (quantity == "img_dist") value = lens.separation[n];
  else if (quantity == "img_size") value = lens.clrad[n + 1];
  else if (quantity == "invariant") value = std::fabs(h);
  else if (quantity == "seidel_S") value = -seidel.sums[kSeidelSpherical];
  else if (quantity == "seidel_C") value = -seidel.sums[kSeidelComa];
  else if (quantity == "seidel_A") value = -seidel.sums[kSeidelAstigmatism];
  else if (quantity == "seidel_D") value = -seidel.sums[kSeidelDistortion];
  else if (quantity == "petzval") value = -h * h * seidel.sums[kSeidelPetzval];
  else {
    error = "unknown quantity " + quantity;
    return false;
  }
  return true;
}

bool VerifySamples(const std::string& directory, std::ostream& out, std::ostream& errors) {
  std::vector<PublishedFigure> figures;
  std::string error;
  if (!ReadPublishedFigures(directory + "/published.tsv", figures, error)) {
    errors << "lumivane verify: " << error << "\n";
    return false;
  }
  int passed = 0;
  int failed = 0;
  // The sources, numbered in the order they first appear.
  std::vector<std::string> sources;
  auto sourceNumber = [&sources](const std::string& source) {
    for (size_t k = 0; k < sources.size(); ++k)
      if (sources[k] == source) return k + 1;
    sources.push_back(source);
    return sources.size();
  };
  out << Padded("sample", 24) << Padded("quantity", 12) << Padded("program", 15)
      << Padded("published", 15) << Padded("difference", 13) << Padded("result", 8)
      << "source\n";
  for (const PublishedFigure& figure : figures) {
    double value = 0;
    std::string reason;
    const bool computed =
        ComputeFigure(directory + "/" + figure.sample, figure.quantity, value, reason);
    const double difference = value - figure.published;
    const bool pass = computed && std::fabs(difference) <= figure.tolerance;
    (pass ? passed : failed)++;
    out << Padded(figure.sample, 24) << Padded(figure.quantity, 12)
        << Padded(computed ? Number(value) : "-", 15) << Padded(figure.publishedText, 15)
        << Padded(computed ? Number(difference) : "-", 13) << Padded(pass ? "pass" : "FAIL", 8)
        << "[" << sourceNumber(figure.source) << "]";
    if (!computed) out << "  " << reason;
    out << "\n";
  }
  out << "\nSources:\n";
  for (size_t k = 0; k < sources.size(); ++k) out << "  [" << k + 1 << "] " << sources[k] << "\n";
  out << "\n" << passed + failed << " figures checked: " << passed << " agree, " << failed
      << " disagree\n";
  return failed == 0 && passed > 0;
}

}  // namespace lumivane

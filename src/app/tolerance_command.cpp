#include "app/tolerance_command.h"

#include <cstdlib>
#include <optional>
#include <ostream>
#include <span>

#include "app/command_line.h"
#include "core/prescription/lens_disk.h"
#include "core/tolerance/shard_file.h"
#include "core/tolerance/tolerance_parts.h"
#include "core/tolerance/tolerance_tables.h"
#include "platform/files.h"

namespace lumivane {
namespace {

// A tolerance file is a few lines; a shard file a line per trial.
constexpr size_t kLargestToleranceFile = size_t{1} << 20;
constexpr size_t kLargestShardFile = size_t{1} << 30;

int UsageError(std::ostream& err, const std::string& problem) {
  Complain(err, "tolerance", problem);
  err << "\n" << ToleranceUsage();
  return 2;
}

bool ReadWhole(const std::string& path, size_t limit, std::string& text, std::string& error) {
  // The size first, so that the buffer is the file's and not the limit's.
  const FileRead probe = ReadFile(path, 1);
  const FileRead read =
      probe.status == FileRead::Status::kRead && probe.size > 1 && probe.size <= limit
          ? ReadFile(path, static_cast<size_t>(probe.size) + 1)
          : probe;
  if (read.status == FileRead::Status::kRead && read.size > limit) {
    error = path + ": too large";
    return false;
  }
  switch (read.status) {
    case FileRead::Status::kRead:
      break;
    case FileRead::Status::kMissing:
      error = path + ": no such file";
      return false;
    case FileRead::Status::kDirectory:
      error = path + ": is a directory";
      return false;
    case FileRead::Status::kNotAFile:
      error = path + ": not a file";
      return false;
    case FileRead::Status::kFailed:
      error = path + ": cannot be read: " + read.reason;
      return false;
  }
  text.assign(read.bytes.begin(), read.bytes.end());
  return true;
}

bool ReadCount(const std::string& word, uint64_t& value, uint64_t least, uint64_t most) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 19)
    return false;
  value = std::strtoull(word.c_str(), nullptr, 10);
  return value >= least && value <= most;
}

// Every line of a table's printout under its title and settings, as the text report writes
// them.
void WriteTable(std::ostream& out, const Table& table) {
  out << table.title << "\n";
  if (!table.settings.empty()) out << "Settings: " << table.settings << "\n";
  out << "\n";
  for (const PrintLine& line : PrintLines(table))
    out << (line.margin ? "     " : "") << line.text << "\n";
  out << "\n\n";
}

int Merge(std::span<const std::string> files, std::ostream& out, std::ostream& err) {
  if (files.empty()) return UsageError(err, "--merge needs the shard files");
  std::vector<ToleranceShard> shards;
  std::vector<std::string> names(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string text, error;
    if (!ReadWhole(file, kLargestShardFile, text, error)) {
      Complain(err, "tolerance", error);
      return 1;
    }
    ToleranceShard shard;
    if (!ParseShard(text, shard, error)) {
      Complain(err, "tolerance", file + ": refused: " + error);
      return 1;
    }
    shards.push_back(std::move(shard));
  }
  ToleranceShard whole;
  std::string error;
  if (!MergeShards(shards, names, whole, error)) {
    Complain(err, "tolerance", "refused: " + error);
    return 1;
  }
  Criterion criterion;
  if (!CriterionFromWords(whole.criterion, criterion)) {
    Complain(err, "tolerance", files[0] + ": refused: an unknown criterion " + whole.criterion);
    return 1;
  }
  out << "Merged " << shards.size() << " shard" << (shards.size() == 1 ? "" : "s") << " of "
      << whole.trials << " trials\n\n";
  for (const AnalysisPart& part : MonteCarloParts(criterion, whole.settings, whole.nominal,
                                                  whole.seed, whole.limit, whole.values, false, ""))
    WriteTable(out, part.table);
  return 0;
}

}  // namespace

bool LoadToleranceFile(const std::string& path, ToleranceSettings& settings, std::string& text,
                       std::string& error) {
  if (!ReadWhole(path, kLargestToleranceFile, text, error)) return false;
  if (ParseToleranceSettings(text, settings, error)) return true;
  error = path + ": " + error;
  return false;
}

bool AddToleranceSection(const std::string& path, const LensSystem& lens,
                         const AnalysisSettings& settings, Report& report, std::string& error) {
  static constexpr std::string_view kSection = "tolerance";
  ToleranceSettings tolerances;
  std::string text;
  if (!LoadToleranceFile(path, tolerances, text, error)) return false;
  const ToleranceProblem problem = MakeToleranceProblem(lens, tolerances, tolerances.unit);
  if (const std::string failure = ProblemFailure(problem); !failure.empty()) {
    error = path + ": " + failure;
    return false;
  }
  ToleranceResult result;
  result.sensitivity = ComputeSensitivity(problem);
  result.seed = tolerances.seed;
  result.values = RunTrials(problem, tolerances.seed, 0, tolerances.trials);
  for (AnalysisPart& part :
       ToleranceParts(problem, result, settings.pictures, settings.context.systemName)) {
    part.section = kSection;
    report.parts.push_back(std::move(part));
  }
  return true;
}

std::string ToleranceUsage() {
  return "Usage: lumivane tolerance LENS TOLS [--trials N] [--seed S] [--threads T]\n"
         "       lumivane tolerance LENS TOLS --shard I/K -o OUT [--trials N] [--seed S]\n"
         "       lumivane tolerance --merge FILES...\n"
         "\n"
         "The sensitivity of the lens file LENS to the tolerances of the tolerance file\n"
         "TOLS (docs/tolerance-file.md) and the statistics of N Monte Carlo trials of\n"
         "made lenses (default 1000, seed 1), on every core (or T threads).\n"
         "With --shard I/K only the trials of shard I (0..K-1) of K, a contiguous range,\n"
         "are computed and written to OUT; --merge reads the K shard files of one run and\n"
         "gives the statistics of the whole run, exactly as one run gives them.\n"
         "\n"
         "Exit status: 0 done, 1 a file that cannot be read or written, or shards that\n"
         "are not one whole run, 2 a usage error.\n";
}

int RunToleranceCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
  if (!arguments.empty() && arguments[0] == "--merge")
    return Merge(std::span<const std::string>(arguments).subspan(1), out, err);
  std::vector<std::string> files;
  std::optional<uint64_t> trialsGiven, seedGiven;
  uint64_t threads = 0;
  bool sharded = false;
  uint64_t shard = 0, shards = 1;
  std::string output;
  for (size_t k = 0; k < arguments.size(); ++k) {
    const std::string& arg = arguments[k];
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out << ToleranceUsage();
      return 0;
    }
    if (arg != "--trials" && arg != "--seed" && arg != "--threads" && arg != "--shard" &&
        arg != "-o")
      return UsageError(err, "unknown option " + arg);
    if (k + 1 >= arguments.size()) return UsageError(err, arg + " needs a value");
    const std::string& value = arguments[++k];
    uint64_t trials = 0, seed = 0;
    if (arg == "--trials") {
      if (!ReadCount(value, trials, 1, kMaxTrials))
        return UsageError(err,
                          "--trials " + value + ": a count of 1 to " + std::to_string(kMaxTrials));
      trialsGiven = trials;
    } else if (arg == "--seed") {
      if (!ReadCount(value, seed, 0, UINT64_MAX))
        return UsageError(err, "--seed " + value + ": a whole number of 0 or more");
      seedGiven = seed;
    } else if (arg == "--threads") {
      if (!ReadCount(value, threads, 1, 4096))
        return UsageError(err, "--threads " + value + ": a count of 1 or more");
    } else if (arg == "--shard") {
      const size_t slash = value.find('/');
      if (slash == std::string::npos ||
          !ReadCount(value.substr(slash + 1), shards, 1, kMaxShards) ||
          !ReadCount(value.substr(0, slash), shard, 0, shards - 1))
        return UsageError(
            err, "--shard " + value + ": I/K with 0 <= I < K <= " + std::to_string(kMaxShards));
      sharded = true;
    } else {
      output = value;
    }
  }
  if (files.size() != 2) return UsageError(err, "tolerance needs a lens file and a tolerance file");
  if (sharded && output.empty()) return UsageError(err, "--shard needs -o OUT");
  if (!sharded && !output.empty()) return UsageError(err, "-o is for the file of a --shard");

  const LensFileLoad load = LoadLensFile(files[0]);
  if (load.result != LoadResult::kLoaded) {
    Complain(err, "tolerance", LoadRefusal(files[0], load));
    return 1;
  }
  for (const std::string& note : load.notes) Complain(err, "tolerance", files[0] + ": " + note);
  std::string lensBytes, toleranceText, error;
  ToleranceSettings settings;
  if (!ReadWhole(files[0], kLargestLensFile, lensBytes, error) ||
      !LoadToleranceFile(files[1], settings, toleranceText, error)) {
    Complain(err, "tolerance", error);
    return 1;
  }
  // The file's count and seed unless the command line gives its own.
  const uint64_t trials = trialsGiven.value_or(settings.trials);
  const uint64_t seed = seedGiven.value_or(settings.seed);
  const ToleranceProblem problem = MakeToleranceProblem(load.lens, settings, settings.unit);
  if (const std::string failure = ProblemFailure(problem); !failure.empty()) {
    Complain(err, "tolerance", files[0] + ": " + failure);
    return 1;
  }
  const int threadCount = static_cast<int>(threads);

  if (sharded) {
    ToleranceShard file;
    file.identity = ShardIdentity(lensBytes, toleranceText);
    file.seed = seed;
    file.trials = trials;
    file.shards = shards;
    file.shard = shard;
    file.criterion = CriterionWords(settings.criterion);
    file.nominal = problem.nominal;
    file.settings = CriterionSettingsWords(settings.criterion, problem.lens.wavelengths);
    file.limit = settings.limit;
    file.values = RunTrials(problem, seed, file.First(), file.End() - file.First(), threadCount);
    const std::string text = FormatShard(file);
    if (!ReplaceFile(output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                     error)) {
      Complain(err, "tolerance", output + ": cannot be written: " + error);
      return 1;
    }
    return 0;
  }

  ToleranceResult result;
  result.sensitivity = ComputeSensitivity(problem, threadCount);
  result.seed = seed;
  result.values = RunTrials(problem, seed, 0, trials, threadCount);
  out << "LUMIVANE TOLERANCES\n\n"
      << "Lens:        " << files[0] << "\n"
      << "Tolerances:  " << files[1] << "\n"
      << "Parameters:  " << problem.tolerances.size() << "\n\n\n";
  for (const AnalysisPart& part : ToleranceParts(problem, result, false, ""))
    WriteTable(out, part.table);
  return 0;
}

}  // namespace lumivane

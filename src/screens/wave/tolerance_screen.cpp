// The tolerances of the system on the screen (F7 at the wave-optics menu): a tolerance file, or
// the default tolerances, then the sensitivity table and the Monte Carlo trials with their
// progress on the screen while they run, each table with its printer question, the yield curve
// behind F2.

#include <algorithm>
#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/tolerance/tolerance_parts.h"
#include "platform/files.h"
#include "screens/wave/wave_screens.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "TOLERANCES";
constexpr std::string_view kFilePrompt = "Tolerance file (Enter: the default tolerances)? ";
constexpr std::string_view kQuestion = "Send tolerance data to printer?";
constexpr size_t kLongestName = 200;
// Trials between two updates of the progress line: a few tenths of a second of work.
constexpr uint64_t kTrialsPerStep = 50;
constexpr int kProgressRow = 12;
constexpr int kProgressColumn = 20;

// The tolerance file named at the prompt, its name taken from the program's start directory
// unless it is absolute; false after saying why on row 22.
bool ReadToleranceFile(Ui& ui, const std::string& startDirectory, const std::string& name,
                       ToleranceSettings& settings) {
  const std::string path = name.front() == '/' ? name : startDirectory + "/" + name;
  const FileRead read = ReadFile(path, 1 << 20);
  std::string error;
  if (read.status == FileRead::Status::kMissing)
    error = "THE FILE, " + name + ", DOES NOT EXIST";
  else if (read.status != FileRead::Status::kRead)
    error = "THE FILE, " + name + ", CANNOT BE READ";
  else if (!ParseToleranceSettings(std::string(read.bytes.begin(), read.bytes.end()), settings,
                                   error))
    error = name + ": " + error;
  if (error.empty()) return true;
  Message(ui, error);
  WaitForKey(ui);
  return false;
}

void ShowProgress(Ui& ui, const std::string& line) {
  ui.console.MoveCursor(kProgressColumn, kProgressRow);
  ui.console.ClearLineEnd();
  ui.console.Write(line);
  ui.console.Repaint();
}

}  // namespace

void ToleranceScreen(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const ImagedSystem imaged = ImageSystem(session.lens);
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  if (aperture.status != ParaxialStatus::kOk) {
    Message(ui, ParaxialProblemText(aperture));
    WaitForKey(ui);
    return;
  }
  Prompt(ui, kFilePrompt);
  const std::optional<std::string> name = ReadLine(ui, kLongestName);
  if (!name) return;  // Esc
  ToleranceSettings settings;
  // Without a file, the wave-optics menu's unit.
  settings.unit = session.wave.unit;
  if (!name->empty() && !ReadToleranceFile(ui, session.startDirectory, *name, settings)) return;

  ShowTitle(ui, kTitle);
  const ToleranceProblem problem = MakeToleranceProblem(imaged.lens, settings, settings.unit);
  if (const std::string failure = ProblemFailure(problem); !failure.empty()) {
    Message(ui, failure);
    WaitForKey(ui);
    return;
  }
  ShowProgress(ui,
               "Sensitivity of " + std::to_string(problem.tolerances.size()) + " tolerances ...");
  ToleranceResult result;
  result.sensitivity = ComputeSensitivity(problem);
  result.seed = settings.seed;
  result.values.reserve(settings.trials);
  for (uint64_t first = 0; first < settings.trials; first += kTrialsPerStep) {
    ShowProgress(
        ui, "Trial " + std::to_string(first) + " of " + std::to_string(settings.trials) + " ...");
    const uint64_t count = std::min(kTrialsPerStep, settings.trials - first);
    const std::vector<double> values = RunTrials(problem, settings.seed, first, count);
    result.values.insert(result.values.end(), values.begin(), values.end());
  }
  const std::string systemName = name->empty() ? "default tolerances" : *name;
  for (const AnalysisPart& part : ToleranceParts(problem, result, true, systemName)) {
    const Table& table = part.table;
    ShowTable(ui, table);
    if (part.pictures.empty()) {
      if (AskToPrint(ui, kQuestion)) PrintTable(ui, table);
    } else {
      const PictureOffer picture = OfferPicture(part.pictures.front().picture,
                                                part.pictures.front().name, session.startDirectory);
      if (AskToPrint(ui, kQuestion, &picture)) PrintTable(ui, table);
    }
  }
}

}  // namespace lumivane

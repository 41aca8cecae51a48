#include <string>
#include <string_view>

#include "core/optimize/aberration_vector.h"
#include "core/optimize/damped_least_squares.h"
#include "core/text/number_format.h"
#include "screens/optimize/optimization_run.h"
#include "screens/optimize/optimization_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

// Heads of the modified-vector blocks and labels of the parameter lines, by parameter kind.
std::string_view ChangedHead(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::kSeparation:
      return "Aberration vector (t[";
    case ParameterKind::kIndex:
      return "Aberration vector (nd[";
    case ParameterKind::kAbbe:
      return "Aberration vector (V[";
    case ParameterKind::kCurvature:
      break;
  }
  return "Aberration vector (c[";
}

std::string_view ParameterLabel(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::kSeparation:
      return " t[";
    case ParameterKind::kIndex:
      return "nd[";
    case ParameterKind::kAbbe:
      return " V[";
    case ParameterKind::kCurvature:
      break;
  }
  return " c[";
}

// Shows the status screen at the start and after every iteration, and prints the blocks the
// switches ask for.
class OptimizationReport : public OptimizationObserver {
 public:
  // `printing` is false when the user gave up the printout at CHECK PRINTER: the run then goes
  // on without it.
  OptimizationReport(Ui& ui, const OptimizationSettings& settings, bool printing)
      : ui_(ui), settings_(settings), printing_(printing), printout_(ui) {}

  void Started(double error, const Vector30& a0, int16_t m) override {
    initialError_ = error;
    OptimizationStatus status;
    status.iteration.error = error;
    status.initialError = error;
    ShowAndPrintStatus(status);
    if (On(kAberrationVectorOutput)) {
      printout_.Line("Aberration vector (initial): ");
      List(a0, m);
    }
  }

  void ParameterStepped(const Parameter& parameter, const Vector30& a1, int16_t m) override {
    if (!On(kModifiedVectorsOutput)) return;
    printout_.Line(std::string(ChangedHead(parameter.kind)) + Integer(parameter.surface) +
                   "]) has been changed");
    List(a1, m);
  }

  void JacobianFormed(const Matrix30& jacobian, int16_t m, int16_t n) override {
    if (!On(kJacobianOutput)) return;
    // One line per parameter: its derivatives of every aberration entry.
    MatrixBlock("Jacobian matrix (transform): ", n, m,
                [&jacobian](int j, int k) { return jacobian[k][j]; });
  }

  void ConstantVectorFormed(const Vector30& c, int16_t n) override {
    if (!On(kConstantVectorOutput)) return;
    printout_.Line("Constant vector:");
    List(c, n);
  }

  void CoefficientMatrixFormed(const Matrix30& a, int16_t n) override {
    if (!On(kCoefficientMatrixOutput)) return;
    MatrixBlock("Coefficient matrix: ", n, n, [&a](int row, int e) { return a[row][e]; });
  }

  void ChangeVectorFormed(const Vector30& x, int16_t n) override {
    if (!On(kChangeVectorOutput)) return;
    printout_.Line("Change vector:");
    List(x, n);
  }

  void ParametersChanged(const LensSystem& lens, const ParameterList& list) override {
    if (!On(kParameterVectorOutput)) return;
    printout_.Line("New parameter values: ");
    for (int j = 0; j < list.parameterCount; ++j) {
      const Parameter& parameter = list.items[j];
      printout_.Line(std::string(ParameterLabel(parameter.kind)) + Integer(parameter.surface) +
                     "]" + std::string(kPrintoutMargin) +
                     Fixed(ParameterValue(lens, parameter), 13, 6));
    }
    End();
  }

  void IterationDone(const IterationSummary& summary) override {
    ShowAndPrintStatus({true, summary, initialError_});
  }

  bool AttemptAnotherIteration() override {
    return AskYesNo(ui_, "Attempt another iteration?") == kYes;
  }

 private:
  bool On(int outputSwitch) const { return printing_ && settings_.outputSwitch[outputSwitch]; }
  void End() { printout_.RawLine(""); }
  // Entries 1..count, each with its index, then the closing empty line.
  void List(const Vector30& v, int count) {
    for (int k = 1; k <= count; ++k)
      printout_.Line(Integer(k, 3) + std::string(kPrintoutMargin) + Scientific(v[k], 15));
    End();
  }

  // The head, then `lines` lines of `perLine` values each, every value after its own indent.
  template <typename Value>
  void MatrixBlock(std::string_view head, int lines, int perLine, Value value) {
    printout_.Line(head);
    for (int line = 1; line <= lines; ++line) {
      std::string text;
      for (int k = 1; k <= perLine; ++k)
        text += std::string(kPrintoutMargin) + Scientific(value(line, k), 15);
      printout_.RawLine(text);
    }
    End();
  }

  void ShowAndPrintStatus(const OptimizationStatus& status) {
    const Table table = OptimizationStatusTable(status);
    ShowTable(ui_, table);
    // The printout's own report of a stopped printer went with the screen it stood on.
    if (printout_.Failed()) Message(ui_, kPrinterStoppedText);
    if (On(kErrorFunctionOutput)) {
      // Through the run's one printout, so that a stopped printer is reported once.
      for (const PrintLine& line : PrintLines(table)) {
        if (line.margin)
          printout_.Line(line.text);
        else
          printout_.RawLine(line.text);
      }
    }
    // No key is awaited until the run ends: the terminal shows the status now, so that the run
    // is seen to go on.
    ui_.console.Repaint();
  }

  Ui& ui_;
  const OptimizationSettings& settings_;
  bool printing_;
  Printout printout_;  // one printout for the whole run: a printer failure is reported once
  double initialError_ = 0;
};

}  // namespace

OptimizationResult RunOptimizationScreen(Session& session, const AberrationEvaluator& evaluate) {
  Ui& ui = session.ui;
  const OptimizationSettings& settings = session.optimization;
  const int parameterCount = ListParameters(session.lens, settings).parameterCount;
  if (parameterCount == 0 || parameterCount > kMaxUnknowns) {
    OptimizationResult refused;
    refused.outcome = parameterCount == 0 ? OptimizationOutcome::kNoVariables
                                          : OptimizationOutcome::kTooManyVariables;
    Message(ui, parameterCount == 0 ? "NO VARIABLE IS SELECTED: NOTHING TO OPTIMIZE"
                                    : "TOO MANY VARIABLES: AT MOST 30 CAN BE OPTIMIZED");
    WaitForKey(ui);
    return refused;
  }
  bool printing = false;
  for (int k = 1; k <= kOutputSwitches; ++k) printing = printing || settings.outputSwitch[k];
  if (printing) printing = CheckPrinter(ui);

  // The run changes the lens in place: from here on it may differ from its file, so Quit and
  // Create offer to save it and a signal saves it to the recovery file.
  session.unsavedChanges = true;
  OptimizationReport report(ui, settings, printing);
  const OptimizationResult result = RunDampedLeastSquares(session.lens, settings, report, evaluate);
  // The question of a run that ended above its lowest error waits for its answer; otherwise the
  // end waits for a key where it has something to say or nothing was asked between iterations.
  const bool offerLowest = EndedAboveItsLowest(result);
  switch (result.outcome) {
    case OptimizationOutcome::kNotMeasurable:
      Message(ui, "THE SYSTEM CANNOT BE TRACED: NOTHING WAS OPTIMIZED");
      WaitForKey(ui);
      break;
    case OptimizationOutcome::kDegenerateStep:
      Message(ui, "THE LAST CHANGE GAVE A SYSTEM THAT CANNOT BE TRACED: IT WAS UNDONE");
      if (!offerLowest) WaitForKey(ui);
      break;
    case OptimizationOutcome::kErrorChangeLimit:
    case OptimizationOutcome::kMaxIterations:
      // Automatic iteration asks nothing: the last status stays until a key is pressed.
      if (!offerLowest) WaitForKey(ui);
      break;
    default:
      break;
  }
  if (offerLowest) {
    const std::string question = "The error function was lowest at iteration " +
                                 Integer(result.lowestIteration) + ": restore that system?";
    if (AskYesNo(ui, question) == kYes) session.lens = result.lowestSystem;
  }
  return result;
}

void PerformOptimization(Session& session) {
  RunOptimizationScreen(session, ComputeAberrationVector);
}

}  // namespace lumivane

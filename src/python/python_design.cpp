// The designer's optimizer from Python: a setup's text (the statements of `lumivane optimize`'s
// setup file), the run with its progress handed to a Python function, and the result as values
// and as the command's tables.

#include <pybind11/stl.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/design/design_search.h"
#include "core/design/design_setup.h"
#include "core/design/design_tables.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumivane {
namespace {

// Hands each report of progress to the Python function, with the interpreter lock taken for
// it; the function's exception, or an interrupt (Ctrl-C), ends the run, and is raised again
// once the run has stopped.
class PythonProgress : public DesignObserver {
 public:
  explicit PythonProgress(py::object function) : function_(std::move(function)) {}
  void Progress(const DesignProgress& progress) override {
    if (stopped_.load()) return;
    py::gil_scoped_acquire acquire;
    if (PyErr_CheckSignals() != 0) {
      Stop();
      return;
    }
    if (function_.is_none()) return;
    try {
      py::dict values;
      values["stage"] = std::string(DescribeDesignStage(progress.stage).name);
      values["iteration"] = progress.iteration;
      values["evaluations"] = progress.evaluations;
      values["merit"] = progress.merit;
      values["best_merit"] = progress.bestMerit;
      values["start"] = progress.start;
      values["starts"] = progress.starts;
      values["note"] = progress.note;
      const py::object answer = function_(values);
      if (!answer.is_none() && answer.cast<bool>()) stopped_ = true;
    } catch (py::error_already_set& error) {
      error_ = std::move(error);
      stopped_ = true;
    }
  }
  bool Cancelled() override { return stopped_.load(); }
  // Raises what stopped the run, if it was an exception or an interrupt.
  void RaisePending() {
    if (error_) throw *error_;
    if (interrupted_) throw py::error_already_set();
  }

 private:
  void Stop() {
    interrupted_ = true;
    stopped_ = true;
  }
  py::object function_;
  std::atomic<bool> stopped_{false};
  bool interrupted_ = false;
  std::optional<py::error_already_set> error_;
};

py::dict Optimize(const LensSystem& lens, const std::string& setupText,
                  const py::object& progress) {
  const DesignSetupParse parse = ParseDesignSetup(setupText, lens);
  if (!parse.ok) ThrowValue(parse.error);
  const DesignSetup& setup = parse.setup;
  PythonProgress observer(progress);
  DesignResult result;
  {
    py::gil_scoped_release release;
    result = OptimizeDesign(setup.problem, lens, setup.settings, &observer);
  }
  observer.RaisePending();
  if (result.stop == DesignStop::kFailed) ThrowValue("the starting system cannot be measured");

  py::list operands;
  for (size_t k = 0; k < setup.problem.operands.size(); ++k) {
    py::dict operand;
    operand["label"] = OperandLabel(setup.problem.operands[k]);
    auto value = [](const MeritEvaluation& merit, size_t k) -> py::object {
      if (k >= merit.operands.size() || !merit.operands[k].valid) return py::none();
      return py::float_(merit.operands[k].value);
    };
    operand["before"] = value(result.start, k);
    operand["after"] = value(result.end, k);
    operand["contribution"] =
        k < result.end.operands.size() ? result.end.operands[k].contribution : 0.0;
    operands.append(operand);
  }
  const std::vector<double> before = ReadVariables(setup.problem, lens);
  const std::vector<double> after = ReadVariables(setup.problem, result.lens);
  py::list variables;
  for (size_t k = 0; k < setup.problem.variables.size(); ++k) {
    const Variable& variable = setup.problem.variables[k];
    py::dict entry;
    entry["label"] = VariableLabel(variable);
    entry["before"] = before[k];
    entry["after"] = after[k];
    entry["lower"] =
        variable.lower == -kNoBound ? py::object(py::none()) : py::float_(variable.lower);
    entry["upper"] =
        variable.upper == kNoBound ? py::object(py::none()) : py::float_(variable.upper);
    variables.append(entry);
  }
  py::dict out;
  out["lens"] = py::cast(result.lens);
  out["start_merit"] = result.startMerit;
  out["merit"] = result.merit;
  out["evaluations"] = result.evaluations;
  out["stop"] = std::string(DesignStopText(result.stop));
  out["operands"] = operands;
  out["variables"] = variables;
  out["tables"] = DesignTableText(DesignOperandTable(setup.problem, result)) + "\n" +
                  DesignTableText(DesignVariableTable(setup.problem, lens, result));
  return out;
}

py::list Kinds() {
  py::list list;
  for (int k = 0; k < kOperandKinds; ++k) {
    const KindText text = DescribeOperandKind(static_cast<OperandKind>(k));
    list.append(py::make_tuple("operand", std::string(text.name), std::string(text.description)));
  }
  for (int k = 0; k < kVariableKinds; ++k) {
    const KindText text = DescribeVariableKind(static_cast<VariableKind>(k));
    list.append(py::make_tuple("variable", std::string(text.name), std::string(text.description)));
  }
  return list;
}

}  // namespace

void BindDesign(py::module_& module) {
  module.def("optimize", &Optimize, py::arg("lens"), py::arg("setup"),
             py::arg("progress") = py::none(),
             "Optimizes a copy of the lens as the setup text says (the statements of "
             "`lumivane optimize`'s setup file, docs/optimization-setup.md).  progress, if "
             "given, is called with a dict at each step; returning True ends the run, which keeps "
             "the best system found.  Returns the new lens, the merit before and after, each "
             "operand's and variable's values before and after, and the command's tables.");
  module.def("design_kinds", &Kinds,
             "The operands and variables of the optimizer's setup: (what, name, description).");
}

}  // namespace lumivane

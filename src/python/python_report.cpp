// The report of a lens from Python: the JSON document the command line writes, for the
// package's Python part to read as plain data.

#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/report.h"
#include "app/report_command.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumivane {
namespace {

// `settings` are the command line's options and values ("--field", "0,0.7,1"); `name` stands
// for the file's name in the report's head.
std::string ReportDocument(const LensSystem& lens,
                           const std::vector<std::pair<std::string, std::string>>& settings,
                           const std::string& name, const std::string& date) {
  ReportOptions options;
  std::string problem;
  if (!ParseReportSettings(settings, options, problem)) ThrowValue(problem);
  options.date = date;
  Report report;
  bool built = false;
  {
    py::gil_scoped_release release;
    built = BuildReport(name, lens, options, report, problem);
  }
  if (!built) ThrowValue(problem);
  return ReportJson(report, ProgramVersion());
}

}  // namespace

void BindReport(py::module_& module) {
  module.def("report_json", &ReportDocument, py::arg("lens"), py::arg("settings"),
             py::arg("name") = "", py::arg("date") = "",
             "The report of the lens as the JSON text of `lumivane report --json`: settings are "
             "the command line's options and values, e.g. [('--field', '0,0.7,1')].");
}

}  // namespace lumivane

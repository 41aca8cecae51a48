#pragma once
// The parts of the Python module's compiled part, each adding its functions to the module, and
// what they share: the errors they raise.

#include <pybind11/pybind11.h>

#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {

// Raises ValueError with the program's words.
[[noreturn]] void ThrowValue(const std::string& message);

// The report of a lens as the JSON document of `lumivane report --json`.
void BindReport(pybind11::module_& module);
// The designer's optimizer of `lumivane optimize`.
void BindDesign(pybind11::module_& module);
// The tolerance analysis of `lumivane tolerance`.
void BindTolerance(pybind11::module_& module);

}  // namespace lumivane

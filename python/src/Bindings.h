#pragma once

#include <pybind11/pybind11.h>

namespace karven::python {

namespace py = pybind11;

// The parts of the module, each in its own file.
void BindProblem(py::module_& m);
// Problem.copy() and pickling, bound by BindProblem.
class ProblemHandle;
void BindProblemState(py::class_<ProblemHandle>& problem);
void BindPareto(py::module_& m);
void BindRun(py::module_& m);

}  // namespace karven::python

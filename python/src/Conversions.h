#pragma once

// Conversions between numpy arrays and the core's fixed stores, and the
// Python exceptions of the module.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace karven::python {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A new numpy array holding count values.
py::array_t<double> ToArray(const double* values, int count);
py::array_t<double> ToArray(const std::vector<double>& values);

// The values of a sequence or array of numbers: exactly count of them when
// count >= 0, each finite when finite is set; otherwise ValueError naming what.
std::vector<double> ToValues(const py::handle& values, int count, bool finite,
                             const std::string& what);

// Raises a warning of the category (karven.LoadWarning, karven.RunWarning);
// a warning filter that makes it an error raises that error.
void Warn(PyObject* category, const std::string& text);

// The warning categories, created with the module.
extern PyObject* gLoadWarning;
extern PyObject* gRunWarning;

}  // namespace karven::python

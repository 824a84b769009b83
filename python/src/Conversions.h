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

// A message as a Python string: bytes of a file's text or name that are not
// UTF-8 are shown as \xNN escapes, so that no message is lost to its bytes.
py::str MessageText(const std::string& text);
// Raises the exception type (PyExc_ValueError, PyExc_OSError) with text.
[[noreturn]] void Raise(PyObject* type, const std::string& text);
[[noreturn]] void RaiseValueError(const std::string& text);
// The path of a file to read or write; ValueError when it holds a NUL
// character, which would end the name the system sees.
const std::string& CheckedPath(const std::string& path);

// Raises a warning of the category (karven.LoadWarning, karven.RunWarning);
// a warning filter that makes it an error raises that error.
void Warn(PyObject* category, const std::string& text);

// The warning categories, created with the module.
extern PyObject* gLoadWarning;
extern PyObject* gRunWarning;

}  // namespace karven::python

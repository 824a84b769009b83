/*
 * Moves numbers between C++ and numpy by copying, so neither side holds on to the other's memory.
 * Input of the wrong kind, shape, length or finiteness becomes a ValueError that starts with the
 * caller's name for the argument, and warnings go through Python's own filters.
 */
#include "Conversions.h"

#include <cmath>
#include <cstring>

namespace karven::python {

// Both categories stay null until the module is set up, so Warn must not be given them earlier.
PyObject* gLoadWarning = nullptr;
PyObject* gRunWarning = nullptr;

py::array_t<double> ToArray(const double* values, int count) {
  // A negative count gives an empty array.
  py::array_t<double> array(count < 0 ? 0 : count);
  if (count > 0)
    std::memcpy(array.mutable_data(), values, sizeof(double) * static_cast<std::size_t>(count));
  return array;
}

py::array_t<double> ToArray(const std::vector<double>& values) {
  return ToArray(values.data(), static_cast<int>(values.size()));
}

std::vector<double> ToValues(const py::handle& values, int count, bool finite,
                             const std::string& what) {
  DoubleArray array;
  try {
    array = py::cast<DoubleArray>(values);
  } catch (const py::error_already_set&) {
    throw py::value_error(what + ": expected a sequence of numbers");
  } catch (const py::cast_error&) {
    throw py::value_error(what + ": expected a sequence of numbers");
  }
  // A bare number has no dimensions and passes as one value.
  if (array.ndim() > 1) throw py::value_error(what + ": expected one row of numbers");
  const py::ssize_t size = array.size();
  if (count >= 0 && size != count)
    throw py::value_error(what + ": " + std::to_string(size) + " values given, " +
                          std::to_string(count) + " expected");
  std::vector<double> out(array.data(), array.data() + size);
  if (finite) {
    for (std::size_t i = 0; i < out.size(); ++i)
      if (!std::isfinite(out[i]))
        throw py::value_error(what + ": value " + std::to_string(i) + " is " +
                              py::str(py::float_(out[i])).cast<std::string>() +
                              ", not a finite number");
  }
  return out;
}

void Warn(PyObject* category, const std::string& text) {
  // A nonzero result means a filter turned the warning into an exception, already set in Python
  // and passed on here.
  if (PyErr_WarnEx(category, text.c_str(), 1) != 0) throw py::error_already_set();
}

}  // namespace karven::python

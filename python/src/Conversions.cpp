/*
 * Carries numbers and text between Python and the core. Arrays going out are fresh copies; values
 * coming in are converted to contiguous doubles, checked for shape, count and finiteness, and
 * copied into a vector that no longer depends on the Python object. Refused input goes through
 * Raise, which sets the Python error and throws error_already_set, so the caller must hold the
 * interpreter.
 */
#include "Conversions.h"

#include <cmath>
#include <cstring>

#include "base/TextFile.h"

namespace karven::python {

PyObject* gLoadWarning = nullptr;
PyObject* gRunWarning = nullptr;

py::array_t<double> ToArray(const double* values, int count) {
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
    RaiseValueError(what + ": expected a sequence of numbers");
  } catch (const py::cast_error&) {
    RaiseValueError(what + ": expected a sequence of numbers");
  }
  // A plain number becomes an array of zero dimensions and size 1, so it passes here as a single
  // value; a 2 x 3 array is refused.
  if (array.ndim() > 1) RaiseValueError(what + ": expected one row of numbers");
  const py::ssize_t size = array.size();
  // A negative count accepts any length, including none.
  if (count >= 0 && size != count)
    RaiseValueError(what + ": " + std::to_string(size) + " values given, " + std::to_string(count) +
                    " expected");
  std::vector<double> out(array.data(), array.data() + size);
  if (finite) {
    // The first NaN or infinity ends the check; its index in the message counts from 0.
    for (std::size_t i = 0; i < out.size(); ++i)
      if (!std::isfinite(out[i]))
        RaiseValueError(what + ": value " + std::to_string(i) + " is " +
                        py::str(py::float_(out[i])).cast<std::string>() + ", not a finite number");
  }
  return out;
}

py::str MessageText(const std::string& text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
  if (decoded == nullptr) throw py::error_already_set();
  // The decoder returns a new reference, and stealing it makes the str object its owner.
  return py::reinterpret_steal<py::str>(decoded);
}

void Raise(PyObject* type, const std::string& text) {
  PyErr_SetObject(type, MessageText(text).ptr());
  throw py::error_already_set();
}

void RaiseValueError(const std::string& text) { Raise(PyExc_ValueError, text); }

const std::string& CheckedPath(const std::string& path) {
  if (path.find('\0') != std::string::npos)
    RaiseValueError(Printable(path) + ": a file name cannot hold a NUL character");
  return path;
}

void Warn(PyObject* category, const std::string& text) {
  // As warnings.warn(text, category) in the code that called the module; a
  // filter that makes the warning an error raises it from here.
  py::module_::import("warnings").attr("warn")(MessageText(text), py::handle(category), 1);
}

}  // namespace karven::python

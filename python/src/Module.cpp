// The karven module's native part, karven._karven, over karven_core alone.
// The package karven (karven/__init__.py) gives it its Python face: solve,
// minimize, sweep and their results.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "Conversions.h"
#include "KarvenVersion.h"

namespace py = pybind11;

PYBIND11_MODULE(_karven, m) {
  using namespace karven::python;
  m.doc() = "The KARVEN workbench's problems, methods, runs and Pareto sets.";
  gLoadWarning = PyErr_NewException("karven.LoadWarning", PyExc_UserWarning, nullptr);
  gRunWarning = PyErr_NewException("karven.RunWarning", PyExc_UserWarning, nullptr);
  m.attr("LoadWarning") = py::handle(gLoadWarning);
  m.attr("RunWarning") = py::handle(gRunWarning);
  m.attr("__version__") = kKarvenVersion;
  BindProblem(m);
  BindPareto(m);
  BindRun(m);
}

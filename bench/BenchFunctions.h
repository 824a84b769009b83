#pragma once

// The test functions that are too long for a function text (more than 99
// characters, 20 constants or 15 nested values). Each is built into a function
// library of its own (BenchFunctions.cpp compiled with KARVEN_BENCH_FUNCTION
// naming it), which the problems load into a function slot like any user's
// library: extern "C" double func(double* x), and its exact gradient
// (forward mode over the same body, Dual.h) as
// extern "C" double func_grad(double* x, double* g).

namespace karven::bench {

using NativeFunction = double (*)(const double*);
using NativeGradient = double (*)(const double*, double*);

struct LibraryFunction {
  const char* name;  // the library's file name without lib prefix and .so
  NativeFunction function;
  NativeGradient gradient;  // the value of function, the gradient written to g
  int n;                    // the variables it reads
};

// Every function of the libraries, by name; null for an unknown name.
NativeFunction FindNativeFunction(const char* name);
NativeGradient FindNativeGradient(const char* name);
// The number of variables of the function; 0 for an unknown name.
int NativeDimension(const char* name);

}  // namespace karven::bench

#pragma once

// The test functions that are too long for a function text (more than 99
// characters, 20 constants or 15 nested values). Each is built into a function
// library of its own (BenchFunctions.cpp compiled with KARVEN_BENCH_FUNCTION
// naming it), which the problems load into a function slot like any user's
// library: extern "C" double func(double* x).

namespace karven::bench {

using NativeFunction = double (*)(const double*);

struct LibraryFunction {
  const char* name;  // the library's file name without lib prefix and .so
  NativeFunction function;
};

// Every function of the libraries, by name; null for an unknown name.
NativeFunction FindNativeFunction(const char* name);

}  // namespace karven::bench

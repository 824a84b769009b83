#pragma once

#include <string>

namespace karven {

// The entry point every function library exports: extern "C" double func(double* x),
// x pointing to the n doubles of the point.
using LibraryFunction = double (*)(double*);
// The gradient a library may export beside func:
// extern "C" double func_grad(double* x, double* g), returning the value at x
// and writing its n partial derivatives to g.
using LibraryGradient = double (*)(double*, double*);

// Owns one handle of a dynamically loaded library (dlopen/dlsym/dlclose).
// Move-only; the library is released when the object is destroyed or reset.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at path. On failure returns false, stays empty and puts
  // the loader's reason into *error when error is given.
  bool Open(const std::string& path, std::string* error = nullptr);
  void* Symbol(const char* name) const;
  void Reset();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace karven

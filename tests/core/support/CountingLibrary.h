#pragma once

#include <dlfcn.h>

#include <string>

#include "support/TestSupport.h"

namespace karven::test {

// The counting library's function and its count of calls, read through a
// handle of its own (dlopen gives the slot's copy of the library).
class CountingLibrary {
 public:
  CountingLibrary() : path_(TestLibrary("counting")) {
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      calls_ = static_cast<long*>(dlsym(handle_, "calls"));
      which_ = static_cast<int*>(dlsym(handle_, "which"));
    }
  }
  ~CountingLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  bool Loaded() const { return calls_ != nullptr && which_ != nullptr; }
  const std::string& Path() const { return path_; }
  long& Calls() { return *calls_; }
  void Choose(int function) { *which_ = function; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  long* calls_ = nullptr;
  int* which_ = nullptr;
};

}  // namespace karven::test

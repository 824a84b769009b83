#pragma once

#include <dlfcn.h>

#include <string>

namespace karven::test {

// True while some handle keeps the library at path in the process.
inline bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace karven::test

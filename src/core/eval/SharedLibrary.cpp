#include "eval/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace karven {

SharedLibrary::~SharedLibrary() { Reset(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& path, std::string* error) {
  Reset();
  // RTLD_LOCAL keeps each library's func apart from another library's func;
  // RTLD_NOW reports unresolved symbols here rather than in the middle of a run.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    if (error != nullptr) {
      const char* reason = dlerror();
      *error = reason != nullptr ? reason : "the library could not be loaded";
    }
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  dlerror();  // clear a stale error so that a missing symbol is not mistaken
  return dlsym(handle_, name);
}

void SharedLibrary::Reset() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

}  // namespace karven

#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TestSupport.h"
#include "workbench/Workbench.h"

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

// Presses the stop button once the run has made `after` evaluations.
struct StopAfter : MessagePump {
  Workbench* workbench = nullptr;
  long long after = 0;
  int PumpMessages() override {
    if (workbench->evaluator.evaluationCount >= after) workbench->monitor.stopRequested = 1;
    return workbench->monitor.stopRequested;
  }
};

// A new workbench with an empty Pareto set, whose problem of two variables
// takes the counting library's function as its objective.
class CountingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Loaded()) << library.Path();
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
  }
  // Two variables, the library's function of that number as objective 0.
  void AttachObjective(int function, double accuracy) {
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.accuracy = accuracy;
    std::string message;
    ASSERT_TRUE(p.objectives[0].AttachLibrary(library.Path(), &message)) << message;
    library.Choose(function);
  }

  CountingLibrary library;
  std::unique_ptr<Workbench> wb;
};

}  // namespace karven::test

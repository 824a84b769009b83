/*
 * Checks the loading wrapper with real test libraries and asks the dynamic loader, not the
 * wrapper, whether a library is still in the process. IsLoaded gives that outside view, so a lost
 * or doubled handle shows even where IsOpen looks right. CallFunc proves that a looked-up symbol
 * can really be run. The checks that a library is gone need every other handle on it to be closed
 * first.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "eval/SharedLibrary.h"
#include "support/TestSupport.h"

namespace karven {
namespace {

// True while some handle keeps the library at path in the process.
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD yields a handle without loading anything, but success still adds a reference.
  // Without the dlclose below, the probe itself would keep the library loaded.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

double CallFunc(const SharedLibrary& library, double* x) {
  void* symbol = library.Symbol("func");
  LibraryFunction f = nullptr;
  // Copying the bytes avoids a cast from an object pointer to a function pointer, which C++
  // supports only conditionally.
  std::memcpy(&f, &symbol, sizeof f);
  return f(x);
}

TEST(SharedLibrary, OpensARealLibraryAndCallsItsFunc) {
  const std::string path = test::TestLibrary("sum");
  SharedLibrary library;
  std::string error;
  ASSERT_TRUE(library.Open(path, &error)) << error;
  EXPECT_TRUE(library.IsOpen());
  ASSERT_NE(library.Symbol("func"), nullptr);
  double x[] = {1.0, 2.0, 3.0};
  // 1*1 + 2*2 + 3*3 = 14, so the result also depends on the order of the elements.
  EXPECT_DOUBLE_EQ(CallFunc(library, x), 14.0);
  EXPECT_EQ(library.Symbol("no_such_symbol"), nullptr);
}

TEST(SharedLibrary, AMissingFileFailsWithTheLoadersReason) {
  SharedLibrary library;
  std::string error;
  EXPECT_FALSE(library.Open("/nonexistent/libnothing.so", &error));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_NE(error.find("libnothing.so"), std::string::npos) << error;
  EXPECT_EQ(library.Symbol("func"), nullptr);
}

TEST(SharedLibrary, ReleasesOnResetAndDestructionAndMovesOwnership) {
  const std::string path = test::TestLibrary("rosenbrock");
  // If the library were already loaded, the later checks that it is gone could not succeed.
  ASSERT_FALSE(IsLoaded(path));
  {
    SharedLibrary first;
    ASSERT_TRUE(first.Open(path));
    EXPECT_TRUE(IsLoaded(path));
    SharedLibrary second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    double x[] = {1.0, 1.0};
    EXPECT_DOUBLE_EQ(CallFunc(second, x), 0.0);

    SharedLibrary third;
    ASSERT_TRUE(third.Open(test::TestLibrary("sum")));
    third = std::move(second);  // drops sum, takes rosenbrock
    EXPECT_FALSE(IsLoaded(test::TestLibrary("sum")));
    EXPECT_TRUE(IsLoaded(path));
    third.Reset();
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_FALSE(third.IsOpen());
    // Opened once more so that the end of the scope, not Reset, has to release it.
    ASSERT_TRUE(third.Open(path));
  }
  EXPECT_FALSE(IsLoaded(path));
}

TEST(SharedLibrary, OpeningAgainReleasesTheLibraryHeldBefore) {
  SharedLibrary library;
  ASSERT_TRUE(library.Open(test::TestLibrary("sum")));
  // The failed open must still drop sum; the object ends up closed, not back on its old library.
  EXPECT_FALSE(library.Open("/nonexistent/libnothing.so"));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_FALSE(IsLoaded(test::TestLibrary("sum")));
}

}  // namespace
}  // namespace karven

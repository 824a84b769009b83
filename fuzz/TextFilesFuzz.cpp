// Fuzz target for the two text files: the set file and the point file.
// Any input is parsed; an accepted set file must write back as text that
// parses again to the same text (the writer and the reader agree), and a
// refused one must leave the set it was parsed into as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "multi/ParetoSet.h"
#include "multi/SetFile.h"
#include "workbench/PointFile.h"

using namespace karven;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  ParetoSet set;
  std::string message;
  if (SetFile::Parse(text, &set, &message) == SetFile::kOk) {
    const std::string written = SetFile::Text(set);
    ParetoSet again;
    if (SetFile::Parse(written, &again, &message) != SetFile::kOk) std::abort();
    if (SetFile::Text(again) != written) std::abort();
  }

  constexpr int kVariables = 5;
  double working[100];
  for (int i = 0; i < 100; ++i) working[i] = 0.5 * i;
  int valuesRead = 0;
  const PointFile::Status status =
      PointFile::Parse(text, working, kVariables, &valuesRead, &message);
  if (status != PointFile::kOk) {
    for (int i = 0; i < 100; ++i)
      if (working[i] != 0.5 * i) std::abort();  // a refused file changes nothing
  } else if (valuesRead < 0 || valuesRead > kVariables) {
    std::abort();
  }
  return 0;
}

// Fuzz target for the trace reader and the convergence series: any input is
// read as a trace into the series of the convergence plot and into a trace in
// memory. The series must stay within their capacity and never divide by
// zero (the sanitizers watch), and an accepted trace must write back as text
// that reads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/RunTrace.h"
#include "base/TraceReader.h"
#include "forms/ConvergenceSeries.h"

using namespace karven;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  constexpr std::size_t kCapacity = 8;
  TraceReader reader;
  reader.OpenText(text);
  ConvergenceSeries series(kCapacity);
  std::string message;
  const bool accepted = series.TakeTrace(reader, &message);
  if (series.Current().size() > kCapacity || series.Best().size() > kCapacity) std::abort();
  if (series.Stride() < 1 || series.BestStride() < 1) std::abort();
  if (!accepted && (message.empty() || !series.Empty())) std::abort();

  RunTrace trace;
  if (trace.ParseCsv(text, &message) != accepted) std::abort();
  if (accepted) {
    const std::string written = trace.CsvText();
    RunTrace again;
    if (!again.ParseCsv(written, &message) || again.CsvText() != written) std::abort();
    for (std::size_t i = 1; i < trace.Size(); ++i)
      if (trace.RowAt(i).number <= trace.RowAt(i - 1).number) std::abort();
  }
  // The series taken from records as they come, whatever their numbers.
  ConvergenceSeries loose(kCapacity);
  trace.Replay(loose);
  if (loose.Current().size() > kCapacity || loose.Best().size() > kCapacity) std::abort();
  return 0;
}

// The cost of a run's trace: the same run of NLopt's GN_ISRES, untraced and
// traced to a file, at 10^6 and 10^7 evaluations of 2 and 50 variables; then
// the convergence series read back from that file as the window program's
// picture reads it. Each run goes in a process of its own (a fork), whose
// peak resident memory is measured from the run's start.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchReport.h"
#include "base/TraceReader.h"
#include "base/TraceWriter.h"
#include "bm/RandomSource.h"
#include "forms/ConvergenceSeries.h"
#include "problem/FunctionSlot.h"
#include "run/MethodCatalogue.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// A shifted sphere with a little noise, given in code: what an evaluation
// costs is the method's and the trace's, and the noise keeps the population
// from settling on one point (which would end the run before its budget).
class Sphere : public SlotCallback {
 public:
  double Evaluate(const double* x, int n, bool* failed) override {
    *failed = false;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += (x[i] - 1.0) * (x[i] - 1.0);
    calls_ = calls_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return sum + 1e-3 * static_cast<double>(calls_ >> 40) / static_cast<double>(1ULL << 24);
  }

 private:
  unsigned long long calls_ = 0;
};

// The peak resident memory (kB) since the last reset, from /proc.
long PeakKilobytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Makes the peak the memory resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Measure {
  double seconds = 0.0;
  long peakKilobytes = -1;
  long long evaluations = 0;
  bool ok = false;
};

// The run (traced into traceFile unless empty), or the series read from
// traceFile when read, in a child process.
Measure InChild(int n, long long evaluations, const std::string& traceFile, bool readBack) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Measure m;
    auto workbench = std::make_unique<Workbench>();
    workbench->New();
    Problem& problem = workbench->problem;
    problem.variableCount = n;
    problem.objectives[0].AssignCallback(std::make_shared<Sphere>());
    for (int i = 0; i < n; ++i) {
      problem.lowerBounds[i] = -5.0;
      problem.upperBounds[i] = 5.0;
      problem.currentPoint[i] = 3.0;
    }
    const MethodEntry* entry = FindMethod("nlopt:GN_ISRES");
    const RunMethod method = SelectMethod(*entry, workbench->settings);
    workbench->settings.nloptMaxEvaluations = static_cast<int>(evaluations);
    // No tolerance ends the run before its evaluations are spent.
    workbench->settings.nloptXTolRel = -1.0;
    workbench->settings.nloptXTolAbs = -1.0;
    workbench->settings.nloptFTolRel = -1.0;
    ResetPeak();
    const double start = Now();
    if (readBack) {
      TraceReader reader;
      ConvergenceSeries series;
      std::string message;
      m.ok = reader.OpenFile(traceFile, &message) && series.TakeTrace(reader, &message);
      if (!m.ok) Note(message);
      m.evaluations = series.LastNumber();
    } else {
      TraceWriter trace;
      if (!traceFile.empty()) {
        trace.Open(traceFile);
        workbench->monitor.AddObserver(&trace);
      }
      RunReport report;
      LcgRandomSource random(1);
      RunCommands commands(*workbench, nullptr, &random);
      m.ok = commands.Run(method, &report) == RunCommands::kRunDone;
      std::string message;
      if (!traceFile.empty() && !trace.Finish(&message)) {
        Note(message);
        m.ok = false;
      }
      m.evaluations = report.evaluations;
    }
    m.seconds = Now() - start;
    m.peakKilobytes = PeakKilobytes();
    (void)!write(fds[1], &m, sizeof m);
    _exit(0);
  }
  close(fds[1]);
  Measure m;
  if (::read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return m;
}

void TraceSection(const Options& options, Report& report) {
  report.Heading("Trace");
  report.Paragraph(
      "One run of NLopt's GN_ISRES on a shifted sphere of n variables with noise of 10^-3 (a "
      "function given in code) with nloptMaxEvaluations = N, untraced and traced to a file (as "
      "`solve --trace` "
      "writes it), each in a process of its own; then the trace read back into the "
      "convergence series in two passes, as `karven --export-convergence` reads it. Peak memory "
      "is the process's peak resident memory from the start of the run (VmHWM after "
      "clear_refs), time the median of the rounds (one round at 10^7 evaluations).");
  Table table({"n", "evaluations", "untraced s", "traced s", "traced / untraced",
               "untraced peak MB", "traced peak MB", "trace file MB", "read back s",
               "read back peak MB"});
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("karven-bench-trace-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "trace.csv").string();
  for (long long evaluations : {1000000LL, 10000000LL}) {
    for (int n : {2, 50}) {
      const long long budget = options.quick ? evaluations / 100 : evaluations;
      const int rounds = evaluations >= 10000000LL ? 1 : options.rounds;
      std::vector<double> plain, traced;
      Measure a, b, r;
      for (int round = 0; round < rounds; ++round) {
        a = InChild(n, budget, "", false);
        b = InChild(n, budget, file, false);
        plain.push_back(a.seconds);
        traced.push_back(b.seconds);
      }
      std::error_code error;
      const double fileMb = static_cast<double>(std::filesystem::file_size(file, error)) / 1e6;
      r = InChild(n, budget, file, true);
      std::filesystem::remove(file, error);
      if (!a.ok || !b.ok || !r.ok || r.evaluations != b.evaluations) {
        Note(Format("trace n = %d: a run failed", n));
        continue;
      }
      table.Add({Format("%d", n), Format("%lld", b.evaluations), Format("%.2f", Median(plain)),
                 Format("%.2f", Median(traced)), Format("%.2f", Median(traced) / Median(plain)),
                 Format("%.1f", a.peakKilobytes / 1e3), Format("%.1f", b.peakKilobytes / 1e3),
                 Format("%.0f", fileMb), Format("%.2f", r.seconds),
                 Format("%.1f", r.peakKilobytes / 1e3)});
      Note(Format("trace n = %d, %lld evaluations", n, budget));
    }
  }
  std::filesystem::remove_all(folder);
  report.Add(table);
}

}  // namespace

KARVEN_BENCH_SECTION(90, "Trace", TraceSection);

}  // namespace karven::bench

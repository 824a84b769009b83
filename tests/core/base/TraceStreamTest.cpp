// The trace written while the run goes (TraceWriter) and read as a stream
// (TraceReader): the same text as the trace kept in memory, the previous file
// kept until the trace is whole, a failure that stops the tracing and not the
// caller, and pipes read twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/RunTrace.h"
#include "base/TraceReader.h"
#include "base/TraceWriter.h"
#include "forms/ConvergenceSeries.h"
#include "support/TempFolder.h"

namespace karven {
namespace {

constexpr int kVariables = 3;

// Evaluation k of a made-up constrained run: every field in use.
EvaluationRecord Record(long long k, std::vector<double>& x) {
  x = {0.1 * static_cast<double>(k), -1.0 / static_cast<double>(k),
       1e-300 * static_cast<double>(k)};
  EvaluationRecord record;
  record.number = k;
  record.point = x.data();
  record.variableCount = kVariables;
  record.value = 100.0 / static_cast<double>(k) - 3.0;
  record.hasViolation = true;
  record.violation = k % 7 == 0 ? 0.0 : 1.0 / static_cast<double>(k);
  record.auxiliaryProblem = static_cast<int>(k / 1000);
  record.phase = k % 2 == 0 ? RunPhase::kLocalSearch : RunPhase::kSample;
  record.status = k % 11 == 0 ? 2 : 0;
  return record;
}

// Tells both observers a run of `rows` evaluations; after row `probeAt`, probe() is called.
void FakeRun(long long rows, std::vector<RunObserver*> observers, long long probeAt = -1,
             const std::function<void()>& probe = {}) {
  for (RunObserver* o : observers) o->RunStarted(kVariables);
  std::vector<double> x;
  for (long long k = 1; k <= rows; ++k) {
    const EvaluationRecord record = Record(k, x);
    for (RunObserver* o : observers) o->Evaluated(record);
    if (k == probeAt) probe();
  }
  for (RunObserver* o : observers) o->RunEnded();
}

class TraceStreamTest : public test::TempFolder {};

TEST_F(TraceStreamTest, RowsReachTheTemporaryFileWhileTheRunGoesAndReplaceTheFileAtTheEnd) {
  const std::string file = Path("t.csv");
  WriteFile(file, "the old trace\n");
  TraceWriter writer;
  ASSERT_TRUE(writer.Open(file));
  RunTrace kept;
  // Well past the buffer: most rows are on the disk before the run ends.
  constexpr long long kRows = 40000;
  FakeRun(kRows, {&writer, &kept}, kRows - 1, [&] {
    EXPECT_EQ(ReadFile(file), "the old trace\n");
    const std::vector<std::string> names = Entries();
    ASSERT_EQ(names.size(), 2u);
    struct stat info {};
    ASSERT_EQ(stat(Path(names[0]).c_str(), &info), 0) << names[0];
    EXPECT_GT(static_cast<std::size_t>(info.st_size), 2 * TraceWriter::kBufferSize);
  });
  std::string message;
  ASSERT_TRUE(writer.Finish(&message)) << message;
  EXPECT_EQ(writer.Rows(), kRows);
  EXPECT_EQ(ReadFile(file), kept.CsvText());
  EXPECT_EQ(Entries(), std::vector<std::string>{"t.csv"});

  // Read back as a stream, it is the trace kept in memory.
  RunTrace read;
  ASSERT_TRUE(read.Load(file, &message)) << message;
  EXPECT_EQ(read.CsvText(), kept.CsvText());
}

TEST_F(TraceStreamTest, AFileSizeLimitStopsTheTracingNotTheCallerAndKeepsTheOldFile) {
  const std::string file = Path("t.csv");
  WriteFile(file, "the old trace\n");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // as the programs have it: a write fails with EFBIG
    TraceWriter writer;
    long long seen = 0;
    struct Counter : RunObserver {
      long long* seen;
      void Evaluated(const EvaluationRecord&) override { ++*seen; }
    } counter;
    counter.seen = &seen;
    if (!writer.Open(file)) _exit(3);
    FakeRun(60000, {&writer, &counter});
    std::string message;
    const bool finished = writer.Finish(&message);
    message += "|" + std::to_string(seen) + "|" + std::to_string(writer.Failed());
    (void)!write(pipeFds[1], message.data(), message.size());
    _exit(finished ? 4 : 0);
  }
  close(pipeFds[1]);
  std::string said;
  char block[512];
  for (ssize_t n; (n = read(pipeFds[0], block, sizeof block)) > 0;) said.append(block, n);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  // One message with the system's reason; every evaluation of the run went on.
  EXPECT_EQ(said.rfind(
                "Cannot write \"" + file + "\": File too large. Tracing stopped at evaluation ", 0),
            0u)
      << said;
  EXPECT_NE(said.find(", the file is as it was; the run went on.|60000|1"), std::string::npos)
      << said;
  EXPECT_EQ(ReadFile(file), "the old trace\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"t.csv"});
}

TEST_F(TraceStreamTest, AReaderThatGoesAwayStopsTheTracingOfAFifo) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string head;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char block[100];
    const ssize_t n = read(fd, block, sizeof block);
    if (n > 0) head.assign(block, static_cast<std::size_t>(n));
    close(fd);
  });
  TraceWriter writer;
  ASSERT_TRUE(writer.Open(fifo));
  FakeRun(200000, {&writer});
  reader.join();
  std::string message;
  EXPECT_FALSE(writer.Finish(&message));
  EXPECT_EQ(message.rfind("Cannot write \"" + fifo +
                              "\": Broken pipe. Tracing stopped at "
                              "evaluation ",
                          0),
            0u)
      << message;
  EXPECT_EQ(head.rfind("evaluation,x0,x1,x2,value", 0), 0u) << head;
}

TEST_F(TraceStreamTest, ATargetThatCannotBeOpenedIsSaidAtTheEnd) {
  TraceWriter writer;
  EXPECT_FALSE(writer.Open(Path("no/such/folder/t.csv")));
  FakeRun(10, {&writer});
  std::string message;
  EXPECT_FALSE(writer.Finish(&message));
  EXPECT_EQ(message, "Cannot write \"" + Path("no/such/folder/t.csv") +
                         "\": No such file or directory. Nothing was traced; the run went on.");
}

TEST_F(TraceStreamTest, APipeIsReadOnceAndPassedTwiceByTheConvergenceSeries) {
  RunTrace kept;
  FakeRun(5000, {&kept});
  const std::string text = kept.CsvText();
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread feeder([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    (void)!write(fd, text.data(), text.size());
    close(fd);
  });
  TraceReader reader;
  std::string message;
  const bool opened = reader.OpenFile(fifo, &message);
  feeder.join();
  ASSERT_TRUE(opened) << message;
  ConvergenceSeries streamed;
  ASSERT_TRUE(streamed.TakeTrace(reader, &message)) << message;
  ConvergenceSeries fromMemory;
  fromMemory.TakeTrace(kept);
  ASSERT_EQ(streamed.Best().size(), fromMemory.Best().size());
  for (std::size_t i = 0; i < streamed.Best().size(); ++i) {
    EXPECT_EQ(streamed.Best()[i].number, fromMemory.Best()[i].number);
    EXPECT_EQ(streamed.Best()[i].value, fromMemory.Best()[i].value);
  }
  ASSERT_EQ(streamed.Current().size(), fromMemory.Current().size());
  EXPECT_EQ(streamed.LastNumber(), 5000);
  EXPECT_EQ(reader.VariableCount(), kVariables);
}

TEST_F(TraceStreamTest, AFaultFarIntoALongFileIsNamedByItsLine) {
  RunTrace kept;
  FakeRun(30000, {&kept});
  std::string text = kept.CsvText();
  text += "29999,1,2,3,4,,,,0\n";  // line 30002: a number that goes back
  const std::string file = Path("long.csv");
  WriteFile(file, text);
  TraceReader reader;
  std::string message;
  ASSERT_TRUE(reader.OpenFile(file, &message)) << message;
  ConvergenceSeries series;
  EXPECT_FALSE(series.TakeTrace(reader, &message));
  EXPECT_EQ(message, "\"" + file +
                         "\": line 30002: the evaluation number 29999 does not follow 30000: the "
                         "numbers must increase");
  EXPECT_TRUE(series.Empty());
  // A directory and a missing file are refused with the system's reason.
  EXPECT_FALSE(reader.OpenFile(dir.string(), &message));
  EXPECT_EQ(message, "Cannot read \"" + dir.string() + "\": Is a directory.");
  EXPECT_FALSE(reader.OpenFile(Path("none.csv"), &message));
  EXPECT_EQ(message, "Cannot open \"" + Path("none.csv") + "\": No such file or directory.");
}

}  // namespace
}  // namespace karven

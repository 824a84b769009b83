// The singular value decomposition before and after its memory-order rewrite:
// the first form (kept by the tests as the reference of its bits) against
// MatrixTools::Decompose and DecomposeToRows, on the same matrices, in turn.

#include <cstring>
#include <vector>

#include "BenchReport.h"
#include "ReferenceDecompose.h"
#include "bm/MatrixTools.h"
#include "bm/RandomSource.h"

namespace karven::bench {
namespace {

constexpr double kMachep = 2.9802322387695312e-8;  // what Powell's method passes
constexpr double kVsmall = 7.888609052210118e-31;

// For each size, one fixed matrix goes through all three routines with the same two tolerances,
// and the last two columns of ratios are both taken against the first form, so a ratio below 1
// means the present code is faster.
void DecompositionSection(const Options& options, Report& report) {
  report.Heading("Singular value decomposition, first form and now");
  report.Paragraph(
      "Powell's method decomposes its n × n direction matrix once per iteration. The first "
      "form walked down columns of the matrix of row vectors; the present one gathers the "
      "sums of each reflection row by row, makes each step of the accumulation in one pass "
      "over each row, rotates columns of a transposed block and, from 16 variables on, writes "
      "each rotation of the vectors after the next rotation's divisions and roots, with the "
      "same operations in the same order (the tests compare every bit of both, and the "
      "evaluated point sequences of Powell's method with those recorded from the first "
      "form). "
      "Random matrices with entries in [-1, 1]; median microseconds per decomposition over "
      "interleaved rounds.");
  Table table({"n", "first form µs", "Decompose µs", "ratio", "DecomposeToRows µs", "ratio"});
  for (int n : {2, 5, 10, 20, 50, 100}) {
    // Seeding with n gives a size the same matrix on every run, whatever other sizes the list
    // holds.
    LcgRandomSource random(static_cast<std::uint32_t>(n));
    MatrixTools::Matrix a(n, std::vector<double>(n));
    // The factor 2.0 makes the division floating point: a draw of 0 gives -1, a draw of kMax gives
    // 1.
    for (auto& row : a)
      for (double& v : row) v = 2.0 * random.Next() / RandomSource::kMax - 1.0;
    std::vector<double> q(n);
    // Work grows as n cubed, so the count shrinks to match: 500000 repeats for n = 2, 4 for n =
    // 100. A quick run at n = 100 computes 0.2, which truncates to 0, and the floor of 3 applies.
    const int repeats = std::max(3, static_cast<int>((options.quick ? 2e5 : 4e6) / (n * n * n)));
    MatrixTools tools;
    MatrixTools::Matrix b;
    auto time = [&](auto decompose) {
      // decompose is captured by value because it is a parameter that ends when time returns; the
      // rest is captured by reference and must outlive the calls.
      return [&, decompose] {
        for (int k = 0; k < repeats; ++k) {
          // The routines take the matrix by mutable reference, so each repeat starts from a fresh
          // copy; that copy is part of all three times.
          b = a;
          decompose(b);
        }
      };
    };
    const std::vector<double> t = InterleavedMedians(
        std::max(3, options.rounds) * 2,
        {time([&](MatrixTools::Matrix& m) {
           test::ReferenceDecompose(kMachep, kVsmall, m, q.data(), n);
         }),
         time([&](MatrixTools::Matrix& m) { tools.Decompose(kMachep, kVsmall, m, q.data(), n); }),
         time([&](MatrixTools::Matrix& m) {
           tools.DecomposeToRows(kMachep, kVsmall, m, q.data(), n);
         })});
    // Converts a batch's seconds to microseconds per decomposition: 0.5 s over 500000 repeats
    // gives 1 µs.
    const double us = 1e6 / repeats;
    table.Add({Format("%d", n), Format("%.2f", t[0] * us), Format("%.2f", t[1] * us),
               Format("%.2f", t[1] / t[0]), Format("%.2f", t[2] * us),
               Format("%.2f", t[2] / t[0])});
  }
  report.Add(table);
}

}  // namespace

KARVEN_BENCH_SECTION(40, "Singular value decomposition", DecompositionSection);

}  // namespace karven::bench

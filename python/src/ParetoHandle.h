#pragma once

#include <utility>

#include "multi/ParetoSet.h"

namespace karven::python {

// karven.ParetoSet: a Pareto set of its own, lent to a problem's workbench
// for the table's actions and for the runs that add points to it.
struct ParetoHandle {
  ParetoSet set;
};

// Lends a set to a workbench for the lifetime of the loan; without one the
// workbench's own set starts empty.
class SetLoan {
 public:
  SetLoan(ParetoSet& workbenchSet, ParetoSet* lent) : workbenchSet_(workbenchSet), lent_(lent) {
    if (lent_ != nullptr)
      std::swap(workbenchSet_, *lent_);
    else
      workbenchSet_.Clear();
  }
  ~SetLoan() {
    if (lent_ != nullptr) std::swap(workbenchSet_, *lent_);
  }
  SetLoan(const SetLoan&) = delete;
  SetLoan& operator=(const SetLoan&) = delete;

 private:
  ParetoSet& workbenchSet_;
  ParetoSet* lent_;
};

}  // namespace karven::python

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bm/Objective.h"
#include "eval/Interpreter.h"

namespace karven::test {

// An objective from a C++ function that counts its evaluations, records the
// points it was asked for, and can raise a stop (status 1) or an error
// (status 2) at a given evaluation, as the problem-facing objectives do: once
// raised the status stays.
class FunctionObjective : public Objective {
 public:
  using Function = std::function<double(const double*)>;
  FunctionObjective(int n, Function f) : n_(n), f_(std::move(f)) {}

  double Evaluate(const double* x) override {
    ++count;
    points.emplace_back(x, x + n_);
    if (count == stopAt) status = 1;
    if (count == errorAt && status == 0) status = 2;
    return f_(x);
  }

  int count = 0;
  int stopAt = -1;   // evaluation (1-based) at which status becomes 1
  int errorAt = -1;  // evaluation (1-based) at which status becomes 2
  std::vector<std::vector<double>> points;

 private:
  int n_;
  Function f_;
};

// An objective given as a function text '(x0,x1)=...', compiled by the
// workbench's interpreter. An interpreter error sets status 2.
class TextObjective : public Objective {
 public:
  TextObjective(int n, const std::string& text) : n_(n) {
    interpreter_.SetText(text);
    compiled = interpreter_.Compile();
  }
  double Evaluate(const double* x) override {
    ++count;
    for (int i = 0; i < n_; ++i) interpreter_.SetVariable(i, x[i]);
    const double v = interpreter_.Evaluate();
    if (interpreter_.ErrorCode() != 0) status = 2;
    return v;
  }

  bool compiled = false;
  int count = 0;

 private:
  int n_;
  Interpreter interpreter_;
};

}  // namespace karven::test

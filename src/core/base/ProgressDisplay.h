#pragma once

#include <string>

namespace karven {

// Seam: the progress window of a run. It keeps a value text and a count text;
// Refresh copies both into what the user sees.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void SetValueText(const std::string& text) = 0;
  virtual void SetCountText(const std::string& text) = 0;
  virtual void Refresh() = 0;
};

}  // namespace karven

#include "forms/SummaryLayout.h"

#include <algorithm>

#include "base/NumberText.h"
#include "problem/Problem.h"

namespace karven {

namespace {

constexpr const char* kEmptyText = "empty";
constexpr const char* kNotLoaded = " (not loaded)";

// The text of a slot: its function text, or its library's path, followed by
// " (not loaded)" when that library was not loaded, so that a slot without a
// function is not taken for a working one.
std::string SlotText(const FunctionSlot& slot) {
  std::string text(slot.Text());
  if (slot.kind == SlotKind::Library && !text.empty() && slot.function == nullptr)
    text += kNotLoaded;
  return text;
}

// Draws the texts of the first `count` active slots of a group, one per line.
template <typename Slots>
void AddActiveTexts(const Slots& slots, int count, int& line, std::vector<SummaryItem>& items) {
  int drawn = 0;
  for (const FunctionSlot& slot : slots) {
    if (drawn >= count) break;
    if (!slot.active) continue;
    items.push_back({SummaryLayout::kEntryX, SummaryLayout::LineY(line), SlotText(slot)});
    ++line;
    ++drawn;
  }
}

}  // namespace

std::string SummaryLayout::NumberText(double value) {
  std::string text = FormatDouble("%10lg", value);
  if (text.size() > static_cast<size_t>(kNumberWidth)) text.resize(kNumberWidth);
  return text;
}

std::vector<SummaryItem> SummaryLayout::Build(const Problem& problem) {
  std::vector<SummaryItem> items;
  if (problem.variableCount <= 0) return items;
  int line = 0;
  auto heading = [&](const char* text) {
    items.push_back({kHeadingX, LineY(line), text});
    ++line;
  };

  if (problem.problemType == kSingleObjective) {
    heading("Single objective problem");
    heading("Objective function:");
    // A selected slot outside 0 ... 9 can only come from a damaged file: it
    // names no function, so it reads as empty.
    std::string text;
    if (problem.selectedObjective >= 0 && problem.selectedObjective < kObjectiveSlots)
      text = SlotText(problem.objectives[problem.selectedObjective]);
    items.push_back({kEntryX, LineY(line), text.empty() ? kEmptyText : text});
    ++line;
  } else if (problem.problemType == kMultiCriteria) {
    heading("Multi objective problem");
    heading("Objective functions:");
    if (problem.objectiveCount <= 0) {
      items.push_back({kEntryX, LineY(line), kEmptyText});
      ++line;
    } else {
      AddActiveTexts(problem.objectives, problem.objectiveCount, line, items);
    }
  }

  if (problem.equalityCount > 0) {
    heading("Equalities constraints:");
    AddActiveTexts(problem.equalities, problem.equalityCount, line, items);
  }
  if (problem.constraintCount != problem.equalityCount) {
    heading("Inequalities constraints:");
    AddActiveTexts(problem.inequalities, problem.constraintCount - problem.equalityCount, line,
                   items);
  }

  heading("Box constraints:");
  const int n = std::min(problem.variableCount, kMaxVariables);
  for (int i = 0; i < n; ++i) {
    items.push_back({kEntryX, LineY(line), NumberText(problem.lowerBounds[i])});
    items.push_back({kUpperBoundX, LineY(line), NumberText(problem.upperBounds[i])});
    ++line;
  }

  items.push_back({kHeadingX, LineY(line), "Accuracy:"});
  items.push_back({kEntryX, LineY(line + 1), NumberText(problem.accuracy)});
  return items;
}

std::vector<std::string> SummaryLayout::TextLines(const std::vector<SummaryItem>& items) {
  std::vector<std::string> lines;
  int currentY = 0;
  for (const SummaryItem& item : items) {
    if (lines.empty() || item.y != currentY) {
      lines.push_back(item.x > kHeadingX ? "  " + item.text : item.text);
      currentY = item.y;
    } else {
      lines.back() += " " + item.text;
    }
  }
  return lines;
}

}  // namespace karven

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "bm/MethodFacts.h"
#include "run/RunReport.h"

namespace karven {

struct MethodSettings;

// Every method a run can use: the workbench's seven, then NLopt's algorithms,
// then pagmo2's ("pagmo:de").
// name is the command line's ("powell", "nlopt:LN_COBYLA"), title the menu's
// ("Powell method") or NLopt's name.
struct MethodEntry {
  std::string name;
  RunMethod method;
  std::string_view algorithm;  // NLopt's or pagmo's name; "" for the seven
  std::string_view title;
  MethodFacts facts;
};

// The whole list, the seven in the order of RunMethod first.
std::span<const MethodEntry> MethodCatalogue();
// The entry of that name, or null.
const MethodEntry* FindMethod(std::string_view name);
// "box only", "inequalities", "inequalities and equalities".
std::string_view ConstraintsText(const MethodEntry& entry);
// Makes settings choose the entry's algorithm (NLopt's, pagmo's); returns the method a
// run command starts for it.
RunMethod SelectMethod(const MethodEntry& entry, MethodSettings& settings);

}  // namespace karven

/*
 * Locates the test function libraries and provides doubles for the notifier, message pump and
 * progress display, which store or count what they receive so that a test can check it afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "base/MessagePump.h"
#include "base/Notifier.h"
#include "base/ProgressDisplay.h"

namespace karven::test {

// Full path of one of the test function libraries (sum, rosenbrock, nofunc, scribble,
// counting).
inline std::string TestLibrary(const std::string& name) {
  return std::string(KARVEN_TEST_LIB_DIR) + "/libtestfunc_" + name + ".so";
}

struct RecordingNotifier : Notifier {
  struct Message {
    std::string caption, text;
    Icon icon;
  };
  std::vector<Message> messages;
  void Notify(const std::string& caption, const std::string& text, Icon icon) override {
    messages.push_back({caption, text, icon});
  }
};

struct CountingPump : MessagePump {
  int calls = 0;
  int PumpMessages() override {
    ++calls;
    return 0;
  }
};

// The setters replace the pending texts and Refresh copies both, so shownValues and shownCounts
// match index by index, while value and count may be newer than the last entries.
struct RecordingProgress : ProgressDisplay {
  std::string value, count;
  int refreshes = 0;
  std::vector<std::string> shownValues, shownCounts;
  void SetValueText(const std::string& text) override { value = text; }
  void SetCountText(const std::string& text) override { count = text; }
  void Refresh() override {
    ++refreshes;
    shownValues.push_back(value);
    shownCounts.push_back(count);
  }
};

}  // namespace karven::test

#pragma once

#include <QString>

#include "problem/LibraryPolicy.h"

class QWidget;

namespace karven {
class Workbench;
}

namespace karven::gui {

class Prompter;

// Asks the user once per file, listing the paths, whether the function
// libraries a problem file names may be loaded (loading runs their code).
class PrompterLibraryPolicy : public LibraryPolicy {
 public:
  PrompterLibraryPolicy(Prompter& prompter, QWidget* parent)
      : prompter_(prompter), parent_(parent) {}
  bool MayLoadLibraries(const std::string& file, const std::vector<std::string>& paths) override;
  int Questions() const { return questions_; }
  bool Allowed() const { return allowed_; }

 private:
  Prompter& prompter_;
  QWidget* parent_;
  int questions_ = 0;
  bool allowed_ = false;
};

// Reads the problem file at path into the workbench's problem. On failure the
// problem is unchanged and *message holds the core's text for the user. A file
// that loads but whose allowed libraries could not be loaded leaves a note in
// *warning (libraries the user refused are not mentioned again).
bool ReadProblemFile(Workbench& workbench, const QString& path, Prompter& prompter, QWidget* parent,
                     QString* message, QString* warning = nullptr);
// Writes the problem to path; on failure *message holds the reason.
bool WriteProblemFile(Workbench& workbench, const QString& path, QString* message);

}  // namespace karven::gui

/*
 * Moves a problem between the workbench and a file on disk, and turns the outcome into text for
 * the user. Reading builds a new library policy for each call and hands it to the loader, which
 * puts its question about libraries through it; the policy's stored answer then decides whether a
 * warning is due. Writing needs no policy.
 */
#include "app/ProblemFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

namespace karven::gui {

namespace {
// The core takes byte strings, so the name is converted to the encoding Qt uses for file names;
// decodeName reverses this for display.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

bool PrompterLibraryPolicy::MayLoadLibraries(const std::string& file,
                                             const std::vector<std::string>& paths) {
  ++questions_;
  QString list;
  for (const std::string& path : paths) {
    list += QStringLiteral("\n    ") + QFile::decodeName(path.c_str());
  }
  const QString name = QFileInfo(QFile::decodeName(file.c_str())).fileName();
  // Both values go into one arg call: a file named a%2b keeps its %2, which chained calls would
  // replace with the list.
  const QString text =
      QCoreApplication::translate("ProblemFiles",
                                  "The problem file %1 takes functions from these libraries:\n%2"
                                  "\n\nLoading a library runs its code. Load the libraries?")
          .arg(name, list);
  // Any answer other than Yes counts as a refusal.
  allowed_ = prompter_.Ask(parent_, AppTitle(), text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Question) == QMessageBox::Yes;
  return allowed_;
}

bool ReadProblemFile(Workbench& workbench, const QString& path, Prompter& prompter, QWidget* parent,
                     QString* message, QString* warning) {
  PrompterLibraryPolicy policy(prompter, parent);
  const ProblemLoadResult result = LoadProblemFile(LocalPath(path), workbench.problem, policy);
  if (!result.ok()) {
    if (message != nullptr) *message = QString::fromStdString(result.message);
    return false;
  }
  if (warning != nullptr) {
    warning->clear();
    // Allowed() is also false when no question was asked.
    if (policy.Allowed() && !result.unloadedLibraries.empty()) {
      QString list;
      for (const std::string& library : result.unloadedLibraries) {
        list += QStringLiteral("\n    ") + QFile::decodeName(library.c_str());
      }
      *warning = QCoreApplication::translate(
                     "ProblemFiles",
                     "These function libraries could not be loaded (missing, not a full path "
                     "or without func):\n%1\n\nTheir functions are undefined until you "
                     "give the slots a function.")
                     .arg(list);
    }
  }
  return true;
}

bool WriteProblemFile(Workbench& workbench, const QString& path, QString* message) {
  std::string reason;
  if (SaveProblemFile(LocalPath(path), workbench.problem, &reason)) return true;
  // message is written only on failure, with a general text when no reason came back.
  if (message != nullptr) {
    *message = QString::fromStdString(reason.empty() ? std::string(kFailedToSave) : reason);
  }
  return false;
}

}  // namespace karven::gui

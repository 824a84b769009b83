#pragma once

#include <QDialog>

#include "forms/ProblemDescriptionForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace karven {
class Problem;
}

namespace karven::gui {

class FileChooser;
class Prompter;

// The "Problem discription" dialog: the sizes, the accuracy and the type of the
// problem, and the doors to the three function lists and the box dialog. The
// sizes and the accuracy are read by the core's ProblemDescriptionForm and
// handed back (Values) for the caller to apply on "OK"; the problem type, the
// functions and the bounds are changed at once by the buttons that set them and
// stay changed whatever way the dialog is left.
class EditProblem : public QDialog {
  Q_OBJECT

 public:
  EditProblem(Problem& problem, const ProblemDescription& values, Prompter& prompter,
              FileChooser& chooser, QWidget* parent = nullptr);

  // The values read by the last successful "OK".
  const ProblemDescription& Values() const { return form_.Values(); }

  QLineEdit* VariablesField() const { return variables_; }
  QLineEdit* EqualitiesField() const { return equalities_; }
  QLineEdit* ConstraintsField() const { return constraints_; }
  QLineEdit* ObjectivesField() const { return objectives_; }
  QLineEdit* AccuracyField() const { return accuracy_; }
  QComboBox* ProblemTypeBox() const { return type_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ObjectivesButton() const { return objectivesButton_; }
  QPushButton* EqualitiesButton() const { return equalitiesButton_; }
  QPushButton* InequalitiesButton() const { return inequalitiesButton_; }
  QPushButton* BoxButton() const { return boxButton_; }

 public slots:
  void accept() override;

 private:
  // Reads the fields; on a failure shows its prompt and puts the focus on the
  // field. True when all fields passed.
  bool ReadFields();
  void TakeProblemType();
  void OnObjectives();
  void OnEqualities();
  void OnInequalities();
  void OnBox();

  Problem& problem_;
  Prompter& prompter_;
  FileChooser& chooser_;
  ProblemDescriptionForm form_;
  QLineEdit* variables_;
  QLineEdit* equalities_;
  QLineEdit* constraints_;
  QLineEdit* objectives_;
  QLineEdit* accuracy_;
  QComboBox* type_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* objectivesButton_;
  QPushButton* equalitiesButton_;
  QPushButton* inequalitiesButton_;
  QPushButton* boxButton_;
};

}  // namespace karven::gui

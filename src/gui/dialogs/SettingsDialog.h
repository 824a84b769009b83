#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <string_view>

#include "settings/MethodSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace karven::gui {

class Prompter;

// One of the settings dialogs of the Options menu ("UCM Settings", "NLP
// settings", "Global optimization  settings", "More methods"), built from the
// settings table: the group's fields in their order, boxed as the table says,
// a drop-down list for each method choice. "OK" stores the method choices at
// once, then reads the typed fields in the group's validation order; the first
// refused field shows its prompt and gets the focus, and the dialog stays
// open. When all are valid the dialog closes and Apply hands the values to the
// caller.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using Group = MethodSettings::Group;

  // settings: the program's record; the fields show its values, and "OK"
  // writes the method choice into it directly.
  SettingsDialog(Group group, MethodSettings& settings, Prompter& prompter,
                 QWidget* parent = nullptr);

  // Copies the group's validated typed values into target (after "OK").
  void Apply(MethodSettings& target) const;

  Group SettingsGroup() const { return group_; }
  // The edit field of a typed field, by its name in the record; null if none.
  QLineEdit* Field(std::string_view name) const;
  // The group's first method choice's drop-down list; null for the UCM group.
  QComboBox* Choice() const { return choices_.isEmpty() ? nullptr : choices_.first().second; }
  // The drop-down list of a method choice, by its name in the record; null if none.
  QComboBox* Choice(std::string_view name) const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void accept() override;

 private:
  Group group_;
  MethodSettings& settings_;
  Prompter& prompter_;
  MethodSettings working_;  // the values read by the last successful "OK"
  // The method choices in the record's order, each with its list.
  QList<QPair<const MethodSettings::Field*, QComboBox*>> choices_;
  QMap<QString, QLineEdit*> fields_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace karven::gui

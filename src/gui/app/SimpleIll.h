#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "run/ProgressDisplay.h"

class QLineEdit;
class QPushButton;

namespace karven {
class RunMonitor;
}

namespace karven::gui {

// The modeless progress window of a run, caption "Process": the function value
// and the number of evaluations, refreshed by the run monitor. Either button
// asks the run to stop and hides the window; the run command deletes the
// window when the run ends.
class SimpleIll : public QDialog, public ProgressDisplay {
  Q_OBJECT

 public:
  SimpleIll(RunMonitor& monitor, QWidget* parent = nullptr);

  void SetValueText(const std::string& text) override;
  void SetCountText(const std::string& text) override;
  void Refresh() override;

  QString ValueField() const;
  QString CountField() const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  void RequestStop();

  RunMonitor& monitor_;
  QString valueText_;
  QString countText_;
  QLineEdit* valueField_;
  QLineEdit* countField_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace karven::gui

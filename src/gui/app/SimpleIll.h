#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "base/ProgressDisplay.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace karven {
class RunMonitor;
}

namespace karven::gui {

// The modeless progress window of a run, caption "Process": the function value
// and the number of evaluations, refreshed by the run monitor. Either button
// (and Esc or the close box) asks the run to stop. The window then stays, its
// buttons disabled, and says beside them that the run is stopping, until the
// run command deletes it when the run has ended.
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
  // The state beside the buttons: "Running", then "Stopping the run...".
  QString StateText() const;
  bool IsStopping() const { return stopping_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  void RequestStop();
  void ShowStopping();
  void ShowState(bool stopping);

  RunMonitor& monitor_;
  QString valueText_;
  QString countText_;
  QLineEdit* valueField_;
  QLineEdit* countField_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QLabel* state_;
  bool stopping_ = false;
};

}  // namespace karven::gui

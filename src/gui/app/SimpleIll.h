#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <string>

#include "base/ProgressDisplay.h"
#include "forms/ConvergenceSeries.h"

class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;

namespace karven {
class RunMonitor;
}

namespace karven::gui {

class ConvergencePlot;
class FileChooser;
class Prompter;

// The modeless progress window of a run, caption "Process": the function value
// and the number of evaluations, refreshed by the run monitor. Either button
// (and Esc or the close box) asks the run to stop. The window then stays, its
// buttons disabled, and says beside them that the run is stopping, until the
// run command deletes it when the run has ended.
//
// Below the fields and buttons, which keep their places, the convergence plot
// of the run: the window observes the run's evaluations for its lifetime and
// draws them at every refresh of the fields. The window's context menu shows
// or hides the plot, switches its logarithmic scale and saves it as a PNG or
// SVG picture; the choices of showing and scale are kept in the program's
// settings.
class SimpleIll : public QDialog, public ProgressDisplay {
  Q_OBJECT

 public:
  SimpleIll(RunMonitor& monitor, QWidget* parent = nullptr);
  ~SimpleIll() override;

  // The program's settings: the remembered choices are taken from them and
  // kept there (none: the plot shows, logarithmic where it can be).
  void UseSettings(QSettings* settings);
  // The file dialog and the message boxes of the pictures (none: no saving).
  void SetFileServices(FileChooser* chooser, Prompter* prompter);
  // A constrained run's evaluation with a violation above this cannot be the best.
  void SetFeasibilityTolerance(double tolerance) { series_.SetFeasibilityTolerance(tolerance); }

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

  const ConvergenceSeries& Series() const { return series_; }
  // The plot, made at the first refresh after the window has stood a moment
  // (or now, when asked for).
  ConvergencePlot* Plot();
  bool PlotShown() const;
  void SetPlotShown(bool shown);
  void SetLogarithmicScale(bool wanted);
  // The context menu, owned by the caller: "Convergence plot", "Logarithmic
  // scale", "Save as PNG...", "Save as SVG...".
  QMenu* CreateContextMenu();

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Remember(const char* key, bool value);
  // Shows or hides the plot and sizes the window for it.
  void ShowPlotArea(bool shown);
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
  ConvergenceSeries series_;
  QWidget* plotArea_;
  ConvergencePlot* plot_ = nullptr;
  bool logarithmicWanted_ = true;
  QElapsedTimer standing_;
  QSettings* settings_ = nullptr;
  FileChooser* chooser_ = nullptr;
  Prompter* prompter_ = nullptr;
};

}  // namespace karven::gui

// The menu commands that open the calculator, the convolution multipliers and
// the three settings dialogs: what they hand to the dialogs, what they take back
// on "Ok"/"OK" and on "Cancel", and that they wait while a run is busy.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/ConvolMult.h"
#include "dialogs/FTable.h"
#include "dialogs/ScrolledNumberRows.h"
#include "dialogs/SettingsDialog.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

// The tests share one pattern: set up the workbench, let WithDialog trigger the menu command and
// act on the dialog in the lambda, then compare the workbench and the recorded message boxes
// afterwards. Several dialogs are opened in turn on one fixture, so later checks in a slot build
// on what earlier ones stored.
class tst_DialogCommands : public QObject {
  Q_OBJECT

 private slots:
  void commandsAreEnabledExceptDuringARun();
  void functionOkTakesThePointOverAndCancelDoesNot();
  void multipliersOkStoresTheChangedMultipliersOfTheObjectives();
  void settingsOkStoresTheGroupAndCancelOnlyTheChoice();
};

void tst_DialogCommands::commandsAreEnabledExceptDuringARun() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  const QList<int> commands = {kFunction, kMulticriteria, kUcmSettings, kNlpSettings,
                               kGlobalSettings};
  for (int id : commands) QVERIFY2(frame.Action(id)->isEnabled(), qPrintable(QString::number(id)));
  Workbench& wb = f.app->GetWorkbench();
  // Raising the counter by hand stands for a run, so none has to be started. The actions do not
  // follow it by themselves here: UpdateCommandUI must be called after each change.
  wb.monitor.busy = 1;
  frame.UpdateCommandUI();
  for (int id : commands) QVERIFY(!frame.Action(id)->isEnabled());
  // Called during a run all the same, the document opens nothing.
  f.app->Doc().OnNlpSettings();
  f.app->Doc().OnFunction();
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  wb.monitor.busy = 0;
  frame.UpdateCommandUI();
  for (int id : commands) QVERIFY(frame.Action(id)->isEnabled());
}

void tst_DialogCommands::functionOkTakesThePointOverAndCancelDoesNot() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.variableCount = 6;
  // Each coordinate gets its own index as value, for the whole array and not just the six in use,
  // so a value written to the wrong place or past n is noticed.
  for (int i = 0; i < kMaxVariables; ++i) wb.problem.currentPoint[i] = i;
  QVERIFY(wb.problem.objectives[0].AssignText("(x0,x1,x2,x3,x4,x5)=x5"));
  CMainFrame& frame = f.app->Frame();

  QVERIFY(WithDialog<FTable>(frame, kFunction, [](FTable& dialog) {
    QCOMPARE(dialog.Point().size(), std::size_t(6));
    // Scrolled to the end, the fields show the last variables: the fifth field, Field(4), then
    // stands for x5 and not x4. The objective returns x5, so the reported value of -5 confirms
    // this.
    dialog.Rows()->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    dialog.Rows()->Field(4)->setText(QStringLiteral("-5"));
    // Calculating evaluates the numbers typed in, reports the value and leaves the dialog open;
    // the current point is not touched by it.
    QTest::mouseClick(dialog.CalculateButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  }));
  QCOMPARE(f.prompter.Texts(), QStringList{"Function value =           -5"});
  QCOMPARE(wb.problem.currentPoint[5], 5.0);

  QVERIFY(WithDialog<FTable>(frame, kFunction, [](FTable& dialog) {
    // Typed before scrolling, so the field shows another variable by the time "Ok" is pressed. The
    // 0.75 must be kept for x0 all the same.
    dialog.Rows()->Field(0)->setText(QStringLiteral("0.75"));
    dialog.Rows()->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    dialog.Rows()->Field(4)->setText(QStringLiteral("-5"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  QCOMPARE(wb.problem.currentPoint[0], 0.75);
  QCOMPARE(wb.problem.currentPoint[5], -5.0);
  QCOMPARE(wb.problem.currentPoint[6], 6.0);  // past n: untouched
  // A new current point alone does not count as a change of the document, in contrast to the
  // multipliers in the next test.
  QVERIFY(!f.app->Doc().IsModified());
}

void tst_DialogCommands::multipliersOkStoresTheChangedMultipliersOfTheObjectives() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.objectiveCount = 2;
  // Three multipliers for two objectives: the third must neither reach the dialog nor be lost when
  // the first two are written back.
  wb.problem.convolutionMultipliers = {0.5, 0.25, 9.0};
  CMainFrame& frame = f.app->Frame();

  QVERIFY(WithDialog<ConvolMult>(frame, kMulticriteria, [](ConvolMult& dialog) {
    QCOMPARE(dialog.Multipliers(), (std::vector<double>{0.5, 0.25}));
    dialog.Rows()->Field(1)->setText(QStringLiteral("2"));
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  }));
  QCOMPARE(wb.problem.convolutionMultipliers[1], 0.25);

  // "Ok" without a change leaves the document unmodified.
  QVERIFY(
      WithDialog<ConvolMult>(frame, kMulticriteria, [](ConvolMult& dialog) { dialog.accept(); }));
  QVERIFY(!f.app->Doc().IsModified());

  QVERIFY(WithDialog<ConvolMult>(frame, kMulticriteria, [](ConvolMult& dialog) {
    // The third field has no multiplier behind it, so it is disabled. A negative number is
    // accepted in the second, as the -2 stored below shows.
    QVERIFY(!dialog.Rows()->Field(2)->isEnabled());
    dialog.Rows()->Field(1)->setText(QStringLiteral("-2"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  QCOMPARE(wb.problem.convolutionMultipliers[0], 0.5);
  QCOMPARE(wb.problem.convolutionMultipliers[1], -2.0);
  QCOMPARE(wb.problem.convolutionMultipliers[2], 9.0);  // beyond q: untouched
  // The multipliers are saved with the problem: closing now asks first.
  QVERIFY(f.app->Doc().IsModified());
}

void tst_DialogCommands::settingsOkStoresTheGroupAndCancelOnlyTheChoice() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  CMainFrame& frame = f.app->Frame();

  QVERIFY(WithDialog<SettingsDialog>(frame, kNlpSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), QStringLiteral("NLP settings"));
    // The choice and the fields behave differently. The choice is stored although the dialog is
    // cancelled, while a field's text counts only with "OK". Here "text" is no number, so "OK" is
    // refused, and the penalty value keeps its 3.0.
    dialog.Choice()->setCurrentIndex(2);  // "Powell method"
    dialog.Field("penaltyInitial")->setText(QStringLiteral("text"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  }));
  QCOMPARE(f.prompter.Texts(), QStringList{"Please enter a number."});
  QCOMPARE(wb.settings.nlpUnconstrainedMethod, 2);
  QCOMPARE(wb.settings.penaltyInitial, 3.0);

  QVERIFY(WithDialog<SettingsDialog>(frame, kUcmSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), QStringLiteral("UCM Settings"));
    dialog.Field("ucmMaxIterations")->setText(QStringLiteral("40"));
    dialog.Field("powellVersion")->setText(QStringLiteral("2"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  QCOMPARE(wb.settings.ucmMaxIterations, 40);
  QCOMPARE(wb.settings.powellVersion, std::int16_t(2));

  QVERIFY(WithDialog<SettingsDialog>(frame, kGlobalSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Global optimization  settings"));
    dialog.Field("clusterSeeds")->setText(QStringLiteral("12"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  QCOMPARE(wb.settings.clusterSeeds, 12);

  // New keeps the settings, and the dialogs show them.
  QVERIFY(f.app->Doc().OnFileNew());
  QVERIFY(WithDialog<SettingsDialog>(frame, kUcmSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.Field("ucmMaxIterations")->text(), QStringLiteral("40"));
    dialog.reject();
  }));
  QCOMPARE(wb.settings.ucmMaxIterations, 40);
  // The one box is the refusal of "text" at the beginning. Neither the settings stored since then
  // nor New brought up a question, because settings do not mark the document as modified.
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(!f.app->Doc().IsModified());
}

QTEST_MAIN(tst_DialogCommands)
#include "tst_dialogcommands.moc"

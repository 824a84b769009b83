// Solve > More methods > Population and Several objectives: pagmo2's
// algorithms from the menu, their settings dialog, their lines in the guide,
// and a front from nsga2 in the Pareto table's panel.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/SettingsDialog.h"
#include "display/ParTab.h"
#include "display/ParetoFrontPlot.h"
#include "pagmo/PagmoAlgorithms.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// Menu command ids run upward from kPagmoFirst in table order, so the third algorithm has
// kPagmoFirst + 2. An unknown name gives -1, which the tests pass on unchecked: use names that are
// in the table.
int CommandOf(std::string_view name) {
  for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i)
    if (PagmoAlgorithms()[i].name == name) return kPagmoFirst + static_cast<int>(i);
  return -1;
}

// The length comes from the view, so the text needs no terminating zero.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// Looks only at direct entries and compares the whole text, mnemonic "&" included. An entry with
// the right text but no submenu is passed over.
QMenu* SubMenu(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->menu() != nullptr && action->text() == text) return action->menu();
  return nullptr;
}

// The front of f0 = x0, f1 = g (1 - (x0/g)^2), g = 1 + 9 x1 over [0, 1]^2:
// f1 = 1 - f0^2, not convex.
void LoadConcaveFront(Workbench& wb) {
  // At x1 = 0, g is 1: x0 = 0.5 gives (0.5, 0.75), above the straight line between the ends (0, 1)
  // and (1, 0), which passes through (0.5, 0.5). Minimising a weighted sum would therefore reach
  // only the ends. A failed QVERIFY leaves this helper, not the test that called it.
  Problem& p = wb.problem;
  p.problemType = kMultiCriteria;
  p.variableCount = 2;
  p.constraintCount = p.equalityCount = 0;
  p.objectiveCount = 2;
  QVERIFY(p.objectives[0].AssignText("(x0,x1)=x0"));
  QVERIFY(p.objectives[1].AssignText("(x0,x1)=(1+9*x1)*(1-sqr(x0/(1+9*x1)))"));
  p.objectives[0].active = p.objectives[1].active = 1;
  p.convolutionMultipliers[0] = p.convolutionMultipliers[1] = 1;
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = 0;
    p.upperBounds[i] = 1;
    p.currentPoint[i] = 0.5;
  }
  // The test later compares the set's point count with the size of the run's front, so no earlier
  // point may remain.
  wb.paretoSet.Clear();
}

}  // namespace

// Each slot builds its own AppFixture, so settings, problem and recorded messages do not pass from
// one test to the next.
class tst_PopulationMethods : public QObject {
  Q_OBJECT

 private slots:
  void submenusGroupPagmosAlgorithmsByKind();
  void optionsPopulationMethodsEditsTheGroupAndTheMenuChoiceShowsThere();
  void guideDescribesEachAlgorithmAndCitesItsPaper();
  void nsga2sFrontFillsTheParetoTableAndItsPanel();
};

void tst_PopulationMethods::submenusGroupPagmosAlgorithmsByKind() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  QMenu* solve = nullptr;
  for (QAction* action : frame.menuBar()->actions())
    if (action->text() == QStringLiteral("&Solve")) solve = action->menu();
  QVERIFY(solve != nullptr);
  QMenu* more = SubMenu(solve, QStringLiteral("More methods"));
  QVERIFY(more != nullptr);
  const QList<QPair<QString, MethodKind>> groups = {
      {"&Population", MethodKind::kPopulation},
      {"Several &objectives", MethodKind::kSeveralObjectives}};
  // The loop sees only what the menus hold; the total reveals an algorithm that is in neither
  // group.
  int listed = 0;
  for (const auto& [title, kind] : groups) {
    QMenu* group = SubMenu(more, title);
    QVERIFY2(group != nullptr, qPrintable(title));
    for (QAction* action : group->actions()) {
      const PagmoAlgorithm* algorithm = FindPagmoAlgorithm(action->text().toStdString());
      QVERIFY2(algorithm != nullptr, qPrintable(action->text()));
      QVERIFY2(algorithm->facts.kind == kind, qPrintable(action->text()));
      QCOMPARE(action->data().toInt(), CommandOf(algorithm->name));
      QCOMPARE(action->statusTip(), Text(algorithm->facts.description));
      QVERIFY(action->whatsThis().contains(Text(algorithm->facts.citation)));
      QVERIFY(action->isEnabled());
      ++listed;
    }
  }
  QCOMPARE(listed, static_cast<int>(PagmoAlgorithms().size()));
  // No run is started: the flag is set by hand, and UpdateCommandUI must follow each change for
  // the actions to take it up.
  f.app->GetWorkbench().monitor.busy = 1;
  frame.UpdateCommandUI();
  QVERIFY(!frame.Action(CommandOf("de"))->isEnabled());
  QVERIFY(!frame.Action(kPopulationSettings)->isEnabled());
  f.app->GetWorkbench().monitor.busy = 0;
  frame.UpdateCommandUI();
  QVERIFY(frame.Action(CommandOf("de"))->isEnabled());
}

void tst_PopulationMethods::optionsPopulationMethodsEditsTheGroupAndTheMenuChoiceShowsThere() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  CMainFrame& frame = f.app->Frame();
  // The lambda works on the open dialog and has to end by closing it, here with an accepted OK,
  // below with reject().
  QVERIFY(WithDialog<SettingsDialog>(frame, kPopulationSettings, [&](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Population methods"));
    QCOMPARE(dialog.Choice("pagmoAlgorithm")->count(), static_cast<int>(PagmoAlgorithms().size()));
    dialog.Choice("pagmoAlgorithm")->setCurrentText(QStringLiteral("cmaes"));
    dialog.Field("pagmoPopulation")->setText(QStringLiteral("0"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());  // refused: the population is 1 or more
    dialog.Field("pagmoPopulation")->setText(QStringLiteral("16"));
    // This value is used twice more: as the iteration count of the de run and in the reopened
    // dialog.
    dialog.Field("pagmoGenerations")->setText(QStringLiteral("30"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  // One message for two clicks on OK: 0 was refused, 16 and 30 were accepted in silence.
  QCOMPARE(f.prompter.Texts(), QStringList{"Please enter an integer between 1 and 100000."});
  QCOMPARE(Text(wb.settings.ChoiceText(*MethodSettings::FindField("pagmoAlgorithm"))),
           QStringLiteral("cmaes"));
  QCOMPARE(wb.settings.pagmoPopulation, 16);
  // A run from the menu runs its algorithm and makes it the dialog's choice.
  QVERIFY(wb.problem.objectives[0].AssignText(kBowlText));
  // The box [-5, 5] in each of the three variables contains the bowl's minimum at (1, -2, 0).
  for (int i = 0; i < 3; ++i) {
    wb.problem.lowerBounds[i] = -5;
    wb.problem.upperBounds[i] = 5;
  }
  // The spy must exist before the trigger: the run ends inside trigger(), and its signal is
  // counted right after.
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  frame.Action(CommandOf("de"))->trigger();
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QCOMPARE(QString::fromStdString(report.MethodName()), QStringLiteral("pagmo:de"));
  QCOMPARE(report.iterations, 30);
  // The refused population left the first box, so the run's message is the last one.
  QCOMPARE(f.prompter.boxes.back().text, FunctionValueText(wb.problem.currentValue));
  QVERIFY(WithDialog<SettingsDialog>(frame, kPopulationSettings, [](SettingsDialog& dialog) {
    // The dialog had stored cmaes; de can only come from the menu run.
    QCOMPARE(dialog.Choice("pagmoAlgorithm")->currentText(), QStringLiteral("de"));
    QCOMPARE(dialog.Field("pagmoGenerations")->text(), QStringLiteral("30"));
    dialog.reject();
  }));
}

void tst_PopulationMethods::guideDescribesEachAlgorithmAndCitesItsPaper() {
  AppFixture f;  // registers the resources
  QFile file(QStringLiteral(":/help/index.html"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QTextDocument guide;
  // Going through the document strips tags and resolves entities, so the lines compare with the
  // table's plain text.
  guide.setHtml(QString::fromUtf8(file.readAll()));
  const QStringList lines = guide.toPlainText().split(QLatin1Char('\n'));
  for (const PagmoAlgorithm& algorithm : PagmoAlgorithms()) {
    const QString name = Text(algorithm.name);
    // Exactly one line must match: 0 means a missing entry, 2 a repeated one. The " (" after the
    // name keeps "de" from matching a longer name that begins with it.
    int found = 0;
    for (const QString& line : lines)
      if (line.startsWith(name + QStringLiteral(" (")) &&
          line.contains(Text(algorithm.facts.description)) &&
          line.contains(Text(algorithm.facts.citation)))
        ++found;
    QVERIFY2(found == 1, qPrintable(name));
  }
}

void tst_PopulationMethods::nsga2sFrontFillsTheParetoTableAndItsPanel() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  LoadConcaveFront(wb);
  // pagmo's nsga2 wants a population of at least 5 that is a multiple of 4; 40 meets both.
  wb.settings.pagmoPopulation = 40;
  wb.settings.pagmoGenerations = 150;
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(CommandOf("nsga2"))->trigger();
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  // The front may be smaller than the population of 40, so only a lower bound is checked.
  QVERIFY(report.frontSize >= 10);
  QCOMPARE(wb.paretoSet.GetPointCount(), report.frontSize);
  // A failed check inside the lambda returns from the lambda alone. This flag tells the test
  // whether the table was found at all.
  bool seen = false;
  // Queued before the trigger, because the modal table holds up trigger() until it closes; the
  // timer fires in the table's own event loop.
  QTimer::singleShot(0, [&] {
    auto* table = qobject_cast<ParTab*>(QApplication::activeModalWidget());
    QVERIFY(table != nullptr);
    seen = true;
    // Every point is on the front the panel shows, its objective values in
    // the table as the run evaluated them.
    QCOMPARE(static_cast<int>(table->FrontPlot()->Front().size()), report.frontSize);
    QCOMPARE(table->SidePanel(), table->FrontPlot());
    // Ends the modal loop, so that trigger() returns.
    table->reject();
  });
  f.app->Frame().Action(kSet)->trigger();
  QVERIFY(seen);
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_PopulationMethods)
#include "tst_populationmethods.moc"

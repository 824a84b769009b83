// The settings dialogs: what they show on opening, the refusal of the first
// invalid field in each dialog's reading order, and the method choices that
// are stored as soon as "OK" is pressed.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "dialogs/SettingsDialog.h"
#include "nlopt/NloptAlgorithms.h"
#include "settings/MethodSettings.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

using Group = MethodSettings::Group;
// QTest::addColumn and QFETCH carry the group inside a QVariant, which needs this registration.
// The macro specialises a Qt template, so it stands at global scope with the full name, ahead of
// the first column that uses the type.
Q_DECLARE_METATYPE(karven::MethodSettings::Group)

namespace {

// name=text for every field of the record, to compare whole records.
QStringList AllFieldTexts(const MethodSettings& settings) {
  // Each text carries its field's name, so a failed comparison of two records names the field that
  // differs. The name is converted with its explicit size, so nothing here relies on a terminating
  // zero.
  QStringList texts;
  for (const MethodSettings::Field& field : MethodSettings::Fields())
    texts << QString::fromUtf8(field.name.data(), field.name.size()) + QLatin1Char('=') +
                 QString::fromStdString(settings.FieldText(field));
  return texts;
}

// What the dialog shows: the typed fields' texts and the choices' entries, in
// the record's order.
QStringList ShownValues(const SettingsDialog& dialog) {
  QStringList shown;
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    if (field.group != dialog.SettingsGroup()) continue;
    // A field with a list of choices is edited in a combo box and looked up with Choice(); one
    // without is a line edit looked up with Field(). Both lookups go by the record's field name.
    if (!field.choices.empty())
      shown << dialog.Choice(field.name)->currentText();
    else
      shown << dialog.Field(field.name)->text();
  }
  return shown;
}

}  // namespace

// Every test builds its own settings, prompter and dialog, so the tests share no state and can run
// alone or in any order. A slot ending in _data is run by Qt Test to fill the rows of its namesake
// and is not a test itself.
class tst_SettingsDialog : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheCurrentValues_data();
  void opensWithTheCurrentValues();
  void firstInvalidFieldInReadingOrderIsRefused_data();
  void firstInvalidFieldInReadingOrderIsRefused();
  void methodChoiceIsStoredEvenWhenAFieldIsRefused();
  void bothAlgorithmChoicesAreStoredEvenWhenAFieldIsRefused();
  void validValuesAreHandedBackWhole();
  void choiceAndNumbersShowTheStoredSettings();
};

// The expected values are those of a default-constructed MethodSettings, so a changed default has
// to be changed here too. The strings are compared exactly, capitals and spacing included. Labels
// and values hold one entry per field of the group, in the record's order; boxes follow the
// dialog's object tree.
void tst_SettingsDialog::opensWithTheCurrentValues_data() {
  QTest::addColumn<Group>("group");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QStringList>("values");
  QTest::newRow("UCM") << Group::Ucm << "UCM Settings"
                       << QStringList{"Powell method", "Conjugative gradients", "Direct search"}
                       << QStringList{"MAXIMUM ITERATIONS NUMBER",
                                      "Initial descent step",
                                      "Scaling multiplier",
                                      "Method version",
                                      "Renewal period",
                                      "Initial step",
                                      "Step decrement multiplier"}
                       << QStringList{"250", "1", "3", "1", "10", "0.01", "0.125"};
  // Label texts repeat within this group, for example "Constraints weight" and "Method version",
  // so a label alone does not identify a field. The fourth and the eighth entry are told apart by
  // position only.
  QTest::newRow("NLP") << Group::Nlp << "NLP settings"
                       << QStringList{"Penalty function method",
                                      "Modified lagrange function method"}
                       << QStringList{"Maximum iterations number",
                                      "Unconstarined method for NLP",
                                      "Initial penalty",
                                      "Constraints weight",
                                      "UCM accuracy multiplier",
                                      "Penalty multiplier",
                                      "Method version",
                                      "Constraints weight",
                                      "UCM accuracy multiplier",
                                      "Control parameter",
                                      "Auxiliary problem parameter",
                                      "Method version"}
                       << QStringList{"25", "Direct search", "3",   "0.1", "0.5", "10",
                                      "1",  "0.1",           "0.5", "10",  "1",   "1"};
  QTest::newRow("Global") << Group::Global << "Global optimization  settings"
                          << QStringList{"Cluster method"}
                          << QStringList{"Maximum iterations number",
                                         "NLP method for global optimization",
                                         "Seeds number",
                                         "Penalty for NLP",
                                         "UCM iterations number",
                                         "NLP iterations number"}
                          << QStringList{"1000", "Penalty function", "40", "10", "5", "2"};
  QTest::newRow("More methods") << Group::Nlopt << "More methods"
                                << QStringList{"Stopping tests", "Ipopt"}
                                << QStringList{"Algorithm",
                                               "Local algorithm (AUGLAG, MLSL)",
                                               "Maximum evaluations",
                                               "Relative tolerance on x (0: accuracy)",
                                               "Absolute tolerance on x (0: accuracy)",
                                               "Relative tolerance on f (0: accuracy squared)",
                                               "Constraint tolerance (0: accuracy)",
                                               "Population (0: NLopt's choice)",
                                               "Gradients (exact: where every function has them)",
                                               "Maximum iterations",
                                               "Tolerance (0: accuracy)"}
                                << QStringList{"LN_COBYLA", "LN_BOBYQA", "10000", "0",    "0", "0",
                                               "0",         "0",         "exact", "3000", "0"};
}

// The dialog is never shown here: texts, titles and buddies can be read from the widgets as soon
// as the constructor has returned.
void tst_SettingsDialog::opensWithTheCurrentValues() {
  QFETCH(Group, group);
  QFETCH(QString, caption);
  QFETCH(QStringList, boxes);
  QFETCH(QStringList, labels);
  QFETCH(QStringList, values);
  MethodSettings settings;
  RecordingPrompter prompter;
  SettingsDialog dialog(group, settings, prompter);
  QCOMPARE(dialog.windowTitle(), caption);
  QCOMPARE(ShownValues(dialog), values);
  QStringList shownBoxes;
  // findChildren follows the order of children in the object tree, so this comparison also fixes
  // the order in which the boxes are added to their parents.
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) shownBoxes << box->title();
  QCOMPARE(shownBoxes, boxes);
  // Every editor has its label as buddy, in the dialog's order.
  QStringList shownLabels;
  // The outer loop gives the record's order and the inner one finds the label whose buddy has the
  // field's name as its object name. An editor without a label makes the list too short, and one
  // with two labels makes it too long, so either case fails the comparison below.
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    if (field.group != group) continue;
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->buddy() &&
          label->buddy()->objectName() == QString::fromUtf8(field.name.data(), field.name.size()))
        shownLabels << label->text();
  }
  QCOMPARE(shownLabels, labels);
  QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
  // Being the default button is what lets the Enter key press "OK" in a QDialog.
  QVERIFY(dialog.OkButton()->isDefault());
  QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
  // The order of the entries matters beyond their looks, because the index is what the record
  // stores: "Conjugate gradient" is 0 and "Powell method" is 2, as the tests further down rely on.
  if (group == Group::Nlp) {
    QStringList entries;
    for (int i = 0; i < dialog.Choice()->count(); ++i) entries << dialog.Choice()->itemText(i);
    QCOMPARE(entries, (QStringList{"Conjugate gradient", "Direct search", "Powell method"}));
  }
  if (group == Group::Nlopt) {
    // Every algorithm is offered, each entry telling what it does; the local
    // algorithm offers the local ones and those with gradients.
    QComboBox* algorithm = dialog.Choice("nloptAlgorithm");
    QCOMPARE(algorithm->count(), 15);
    QCOMPARE(algorithm->itemText(2), QStringLiteral("LN_SBPLX"));
    // The description sits in the tooltip role and the entry's text stays the bare algorithm name.
    // Other tests select entries by that name, so adding the description to the text would break
    // them.
    QCOMPARE(algorithm->itemData(2, Qt::ToolTipRole).toString(),
             QStringLiteral("Subplex: Nelder-Mead simplex searches on a sequence of subspaces"));
    QComboBox* local = dialog.Choice("nloptLocalAlgorithm");
    QCOMPARE(local->count(), 8);
    QCOMPARE(local->itemText(local->count() - 1), QStringLiteral("LD_MMA"));
  }
  // Without a name, Choice() returns the choice of a group that has one. This group has none, so
  // callers must expect a null pointer here before using the result.
  if (group == Group::Ucm) QVERIFY(dialog.Choice() == nullptr);
}

// Each row types its entries into a dialog that otherwise shows the defaults. The single-fault
// range rows use the nearest value outside the range, such as 100001 for a limit of 100000 or 0
// for a minimum of 1, so a bound that is off by one is noticed.
void tst_SettingsDialog::firstInvalidFieldInReadingOrderIsRefused_data() {
  QTest::addColumn<Group>("group");
  QTest::addColumn<QStringList>("entries");  // name=text pairs typed before "OK"
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<QString>("focused");
  QTest::newRow("NLP iterations above the range")
      << Group::Nlp << QStringList{"nlpMaxIterations=100001"}
      << "Please enter an integer between 0 and 100000."
      << "nlpMaxIterations";
  QTest::newRow("Powell version 3")
      << Group::Ucm << QStringList{"powellVersion=3"} << "Please enter an integer between 1 and 2."
      << "powellVersion";
  QTest::newRow("renewal period below the range") << Group::Ucm << QStringList{"cgRenewalPeriod=-1"}
                                                  << "Please enter an integer between 0 and 10000."
                                                  << "cgRenewalPeriod";
  QTest::newRow("seeds above the range") << Group::Global << QStringList{"clusterSeeds=1001"}
                                         << "Please enter an integer between 0 and 1000."
                                         << "clusterSeeds";
  QTest::newRow("double field with text")
      << Group::Ucm << QStringList{"powellInitialStep=abc"} << "Please enter a number."
      << "powellInitialStep";
  // Here 1.5 is a number but not an integer. Text that cannot be read as the field's type gets the
  // plain prompt; the prompt with the limits is for integers that were read but lie outside them.
  QTest::newRow("integer field with a fraction")
      << Group::Global << QStringList{"clusterUcmIterations=1.5"} << "Please enter an integer."
      << "clusterUcmIterations";
  // An empty field is refused like any other text that is no integer; it does not count as zero.
  QTest::newRow("empty integer field")
      << Group::Nlp << QStringList{"penaltyMultiplier="} << "Please enter an integer."
      << "penaltyMultiplier";
  // Two faults: the one read first is reported, not the one shown first.
  QTest::newRow("UCM reads direct search before Powell's version")
      << Group::Ucm << QStringList{"powellVersion=3", "dsInitialStep=x"} << "Please enter a number."
      << "dsInitialStep";
  // In the rows with two faults the entry typed first is the one that is not reported, so the
  // order of typing cannot decide the outcome. The two prompts also differ, since the weight would
  // ask for "a number" and the version asks for "an integer".
  QTest::newRow("NLP reads the Lagrange version before the penalty weight")
      << Group::Nlp << QStringList{"penaltyConstraintsWeight=w", "lagrangeVersion=v"}
      << "Please enter an integer."
      << "lagrangeVersion";
  // Here the seeds also come before the NLP iterations in the record's order, so reading order and
  // shown order agree, unlike in the two rows above.
  QTest::newRow("Global reads seeds before the NLP iterations")
      << Group::Global << QStringList{"clusterNlpIterations=n", "clusterSeeds=2000"}
      << "Please enter an integer between 0 and 1000."
      << "clusterSeeds";
  QTest::newRow("no evaluations allowed") << Group::Nlopt << QStringList{"nloptMaxEvaluations=0"}
                                          << "Please enter an integer between 1 and 100000000."
                                          << "nloptMaxEvaluations";
  QTest::newRow("More methods reads the f tolerance before the population")
      << Group::Nlopt << QStringList{"nloptPopulation=-1", "nloptFTolRel=tight"}
      << "Please enter a number."
      << "nloptFTolRel";
}

void tst_SettingsDialog::firstInvalidFieldInReadingOrderIsRefused() {
  QFETCH(Group, group);
  QFETCH(QStringList, entries);
  QFETCH(QString, prompt);
  QFETCH(QString, focused);
  MethodSettings settings;
  // A snapshot of the whole record, to show later that the refused "OK" changed nothing. It can be
  // compared in full because no row alters a choice, which would be stored even on refusal.
  const QStringList before = AllFieldTexts(settings);
  RecordingPrompter prompter;
  SettingsDialog dialog(group, settings, prompter);
  // The dialog must really be on screen, because the button is clicked with the mouse and the
  // dialog's visibility is checked after the refusal.
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  for (const QString& entry : entries) {
    // QString::split keeps empty parts by default, so "penaltyMultiplier=" gives the name and an
    // empty string, and parts[1] exists for that row too.
    const QStringList parts = entry.split(QLatin1Char('='));
    dialog.Field(parts[0].toStdString())->setText(parts[1]);
  }
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  QCOMPARE(prompter.Texts(), QStringList{prompt});
  // Indexing the first box is allowed because the comparison above has already left the test
  // unless exactly one text was recorded.
  QCOMPARE(prompter.boxes[0].parent, &dialog);
  QVERIFY(dialog.isVisible());
  // Rejected is also the result of a dialog that has not finished, so this line alone would not
  // tell a refusal from a cancel. Together with the visibility check it shows that the dialog is
  // still open.
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  // focusWidget() gives the child that last got the focus inside this dialog, even when the window
  // is not the active one. hasFocus() would depend on the window system activating it.
  QCOMPARE(dialog.focusWidget(), dialog.Field(focused.toStdString()));
  QCOMPARE(AllFieldTexts(settings), before);
  // Mended, the same dialog accepts.
  for (const QString& entry : entries) {
    const QString name = entry.section(QLatin1Char('='), 0, 0);
    // The text "2" suits every field typed in the rows: it reads as an integer and as a real
    // number, and it is within the limits, being just the upper one for powellVersion.
    dialog.Field(name.toStdString())->setText(QStringLiteral("2"));
  }
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // The count is still the one from the refusal, so the second "OK" raised no further box.
  QCOMPARE(prompter.boxes.size(), 1);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_SettingsDialog::methodChoiceIsStoredEvenWhenAFieldIsRefused() {
  MethodSettings settings;
  RecordingPrompter prompter;
  SettingsDialog dialog(Group::Nlp, settings, prompter);
  // findText() returns -1 for an unknown entry, which would clear the selection; the check for 2
  // below would then fail.
  dialog.Choice()->setCurrentIndex(dialog.Choice()->findText(QStringLiteral("Powell method")));
  dialog.Field("penaltyInitial")->setText(QStringLiteral("text"));
  // This value is valid, yet it must not reach the record, because another field of the same
  // dialog is refused.
  dialog.Field("nlpMaxIterations")->setText(QStringLiteral("7"));
  dialog.accept();
  QCOMPARE(prompter.Texts(), QStringList{"Please enter a number."});
  // Cancelling after the refused "OK" does not take the stored choice back.
  dialog.reject();
  QCOMPARE(settings.nlpUnconstrainedMethod, 2);
  // The expected record is the defaults plus the choice alone. Comparing all fields also shows
  // that the valid 7 was not stored.
  MethodSettings expected;
  expected.nlpUnconstrainedMethod = 2;
  QCOMPARE(AllFieldTexts(settings), AllFieldTexts(expected));
}

void tst_SettingsDialog::bothAlgorithmChoicesAreStoredEvenWhenAFieldIsRefused() {
  MethodSettings settings;
  RecordingPrompter prompter;
  SettingsDialog dialog(Group::Nlopt, settings, prompter);
  // On a combo box that cannot be edited, setCurrentText() selects the entry with that exact text
  // and leaves the selection alone when there is none.
  dialog.Choice("nloptAlgorithm")->setCurrentText(QStringLiteral("GN_MLSL_LDS"));
  dialog.Choice("nloptLocalAlgorithm")->setCurrentText(QStringLiteral("LD_LBFGS"));
  dialog.Field("nloptXTolRel")->setText(QStringLiteral("1e-3"));
  dialog.Field("nloptConstraintTol")->setText(QStringLiteral("--"));
  dialog.accept();
  QCOMPARE(prompter.Texts(), QStringList{"Please enter a number."});
  QCOMPARE(dialog.focusWidget(), dialog.Field("nloptConstraintTol"));
  dialog.reject();
  MethodSettings expected;
  // The expected algorithm is set by name, so this test does not depend on its number in the
  // record. The local algorithm below is set by its number, 6, the last but one of the eight local
  // entries.
  QVERIFY(SelectNloptAlgorithm(expected, "GN_MLSL_LDS"));
  expected.nloptLocalAlgorithm = 6;  // LD_LBFGS
  QCOMPARE(AllFieldTexts(settings), AllFieldTexts(expected));
  // Mended, the numbers come too.
  SettingsDialog again(Group::Nlopt, settings, prompter);
  // The new dialog starts from the record, so it shows the stored choices, while the tolerance
  // typed into the first dialog is gone and has to be typed again.
  QCOMPARE(again.Choice("nloptAlgorithm")->currentText(), QStringLiteral("GN_MLSL_LDS"));
  again.Field("nloptXTolRel")->setText(QStringLiteral("1e-3"));
  again.Field("nloptPopulation")->setText(QStringLiteral("60"));
  again.accept();
  QCOMPARE(again.result(), int(QDialog::Accepted));
  // accept() only checks the numbers and closes the dialog; the caller must then call Apply() to
  // write them.
  again.Apply(settings);
  QCOMPARE(settings.nloptXTolRel, 1e-3);
  QCOMPARE(settings.nloptPopulation, 60);
  QCOMPARE(settings.nloptLocalAlgorithm, 6);
}

void tst_SettingsDialog::validValuesAreHandedBackWhole() {
  MethodSettings settings;
  RecordingPrompter prompter;
  SettingsDialog dialog(Group::Global, settings, prompter);
  dialog.Choice()->setCurrentIndex(0);  // "Lagrange function"
  // Blanks around a number are accepted, and so are the limits themselves: 1000 is the largest
  // number of seeds in the range from 0 to 1000. The penalty below shows that a sign and an
  // exponent are read as well.
  dialog.Field("globalMaxIterations")->setText(QStringLiteral(" 0 "));
  dialog.Field("clusterSeeds")->setText(QStringLiteral("1000"));
  dialog.Field("clusterPenalty")->setText(QStringLiteral("-2.5e-3"));
  dialog.Field("clusterUcmIterations")->setText(QStringLiteral("10000"));
  dialog.accept();
  QVERIFY(prompter.boxes.isEmpty());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // The choice is in the record already; the numbers come with Apply.
  QCOMPARE(settings.globalLocalMethod, 0);
  // The seeds are still at their default of 40 although 1000 has been accepted, which separates
  // the moment of the choice from that of the numbers.
  QCOMPARE(settings.clusterSeeds, 40);
  dialog.Apply(settings);
  QCOMPARE(settings.globalMaxIterations, 0);
  QCOMPARE(settings.clusterSeeds, 1000);
  QCOMPARE(settings.clusterPenalty, -2.5e-3);
  QCOMPARE(settings.clusterUcmIterations, 10000);
  QCOMPARE(settings.clusterNlpIterations, 2);
  // The other groups are untouched.
  MethodSettings defaults;
  QCOMPARE(settings.nlpMaxIterations, defaults.nlpMaxIterations);
  QCOMPARE(settings.ucmMaxIterations, defaults.ucmMaxIterations);
}

void tst_SettingsDialog::choiceAndNumbersShowTheStoredSettings() {
  MethodSettings settings;
  settings.nlpUnconstrainedMethod = 0;
  settings.penaltyInitial = 1.0 / 3.0;
  settings.lagrangeControl = 1e-20;
  RecordingPrompter prompter;
  SettingsDialog dialog(Group::Nlp, settings, prompter);
  QCOMPARE(dialog.Choice()->currentText(), QStringLiteral("Conjugate gradient"));
  // Real numbers are shown with up to 15 significant digits, so one third appears with 15 threes
  // and 1e-20 in exponent form, not as 0.
  QCOMPARE(dialog.Field("penaltyInitial")->text(), QStringLiteral("0.333333333333333"));
  QCOMPARE(dialog.Field("lagrangeControl")->text(), QStringLiteral("1e-20"));
  settings.powellVersion = 2;
  SettingsDialog ucm(Group::Ucm, settings, prompter);
  QCOMPARE(ucm.Field("powellVersion")->text(), QStringLiteral("2"));
  // "OK" without a change keeps every value.
  ucm.accept();
  // Apply() writes into a copy, so the original stays available for comparison. The fields of this
  // group have short decimal values that survive being turned into text and back; the one third
  // set above belongs to the other group.
  MethodSettings after = settings;
  ucm.Apply(after);
  QCOMPARE(AllFieldTexts(after), AllFieldTexts(settings));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc file is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_SettingsDialog)
#include "tst_settingsdialog.moc"

// Every window of the program at the fonts of a desktop: each button wholly
// inside its window with its caption fitting the button, each label and each
// field wide enough for the text it shows (the fields of numbers for the
// longest text of their format); the message box as wide as its caption, the
// guide on the screen and closed by Escape. Widths are measured with the
// fonts' metrics and the style's own rectangles, at the size each widget has.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/HelpWindow.h"
#include "app/SimpleIll.h"
#include "base/NumberText.h"
#include "dialogs/CompareMethods.h"
#include "dialogs/ConvolMult.h"
#include "dialogs/FTable.h"
#include "dialogs/LipschitzDialog.h"
#include "dialogs/ScrolledNumberRows.h"
#include "dialogs/SettingsDialog.h"
#include "display/EditCell.h"
#include "display/OptimTab.h"
#include "display/ParTab.h"
#include "edit/BoxConstr.h"
#include "edit/DllText.h"
#include "edit/EditProblem.h"
#include "edit/EqualTab.h"
#include "edit/InequalTab.h"
#include "edit/ObjCatal.h"
#include "edit/TextFunc.h"
#include "forms/SolutionRows.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// QLineEdit draws its text two pixels inside the style's contents rectangle
// (less its text margins) on either side, and its cursor after the text.
constexpr int kLineEditTextMargin = 2;

QRect InWindow(const QWidget* widget, const QWidget* window) {
  return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of widget not cut off by its parents, in window coordinates.
QRect VisiblePart(const QWidget* widget, const QWidget* window) {
  QRect visible = InWindow(widget, window);
  for (const QWidget* parent = widget->parentWidget(); parent != nullptr && parent != window;
       parent = parent->parentWidget())
    visible &= InWindow(parent, window);
  return visible & window->rect();
}

QString Name(const QWidget* widget) {
  QString text;
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  return QStringLiteral("%1 '%2' (%3)")
      .arg(QString::fromLatin1(widget->metaObject()->className()), text, widget->objectName());
}

QString ButtonFault(const QAbstractButton* button, const QWidget* window) {
  const QRect place = InWindow(button, window);
  if (VisiblePart(button, window) != place)
    return Name(button) + QStringLiteral(" is not wholly shown");
  auto* push = qobject_cast<const QPushButton*>(button);
  if (push == nullptr || push->text().isEmpty()) return QString();
  QStyleOptionButton option;
  option.initFrom(push);
  option.rect = push->rect();
  if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
  const QRect contents =
      push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
  const QSize text = push->fontMetrics().size(Qt::TextShowMnemonic, push->text());
  if (contents.width() < text.width() || contents.height() < text.height())
    return Name(button) + QStringLiteral(": caption %1x%2 in %3x%4")
                              .arg(text.width())
                              .arg(text.height())
                              .arg(contents.width())
                              .arg(contents.height());
  return QString();
}

// The width the field has for its text, as QLineEdit lays it out.
int TextRoom(const QLineEdit* field) {
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->rect();
  option.lineWidth = field->hasFrame()
                         ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field)
                         : 0;
  const QRect contents =
      field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
  const QMargins margins = field->textMargins();
  return contents.width() - margins.left() - margins.right() - 2 * kLineEditTextMargin;
}

QString FieldFault(const QLineEdit* field, const QString& text, const QWidget* window) {
  if (VisiblePart(field, window) != InWindow(field, window))
    return Name(field) + QStringLiteral(" is not wholly shown");
  const int needed = field->fontMetrics().horizontalAdvance(text) + 1;  // and the cursor
  if (TextRoom(field) < needed)
    return Name(field) +
           QStringLiteral(": '%1' needs %2 of %3").arg(text).arg(needed).arg(TextRoom(field));
  return QString();
}

// Every shown button, label and field of the window.
QStringList Faults(QWidget* window) {
  QStringList faults;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window)) continue;
    const QString fault = ButtonFault(button, window);
    if (!fault.isEmpty()) faults << fault;
  }
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
    if (!field->isVisibleTo(window)) continue;
    const QString fault = FieldFault(field, field->text(), window);
    if (!fault.isEmpty()) faults << fault;
  }
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty()) continue;
    if (!label->pixmap().isNull()) continue;
    const int needed = label->fontMetrics().size(0, label->text()).width();
    if (label->contentsRect().width() < needed)
      faults << QStringLiteral("label '%1' needs %2 of %3")
                    .arg(label->text())
                    .arg(needed)
                    .arg(label->contentsRect().width());
  }
  return faults;
}

// The longest text of a number with that many digits, in the widest digit.
QString LongestNumber(const QWidget* field, int digits) {
  char widest = '0';
  for (char d = '1'; d <= '9'; ++d)
    if (field->fontMetrics().horizontalAdvance(QLatin1Char(d)) >
        field->fontMetrics().horizontalAdvance(QLatin1Char(widest)))
      widest = d;
  return QString::fromStdString(LongestNumberText(digits, widest));
}

// A problem with long values everywhere a window shows them: 7 variables,
// an equality and two inequalities with long texts, two objectives.
void LongProblem(Workbench& wb) {
  Problem& p = wb.problem;
  p.variableCount = 7;
  p.equalityCount = 1;
  p.constraintCount = 3;
  p.objectiveCount = 2;
  p.accuracy = 1e-7 / 3.0;
  for (int j = 0; j < 7; ++j) {
    p.lowerBounds[j] = -2.2250738585072014e-308;
    p.upperBounds[j] = 123456789.125 + j;
    p.currentPoint[j] = -2.19726562509237e-05 * (j + 1);
  }
  const std::string longText =
      "(x0,x1,x2,x3,x4,x5,x6)=sqr(x0-1)+sqr(x1+2)+sqr(x2)+x3*x4-x5/(1+sqr(x6))";
  QVERIFY(p.objectives[0].AssignText(longText));
  p.objectives[0].active = 1;
  QVERIFY(p.objectives[3].AssignText("(x0,x1,x2,x3,x4,x5,x6)=x6-x5+x4-x3+x2-x1+x0*x0*x0*x0"));
  p.objectives[3].active = 1;
  QVERIFY(p.equalities[0].AssignText(longText));
  p.equalities[0].active = 1;
  // A library path of 50 wide letters: the list's row button shows it whole.
  p.objectives[2].SetTextField("/" + std::string(45, 'W') + "/l.so");
  QVERIFY(p.inequalities[0].AssignText("(x0,x1,x2,x3,x4,x5,x6)=x0+x1+x2+x3+x4+x5+x6-100"));
  p.inequalities[0].active = 1;
  QVERIFY(p.inequalities[1].AssignText(longText));
  p.inequalities[1].active = 1;
  for (int i = 0; i < 4; ++i) p.resultVector[i] = -1.0 / 3.0 * std::pow(10.0, -100 - i);
  p.currentValue = -4.0 / 3.0 * 1e200;
  for (int i = 0; i < 3; ++i) p.constraintMultipliers[i] = 2.0 / 3.0 * 1e-150;
  p.convolutionMultipliers[0] = 0.1 + 0.2;
  p.convolutionMultipliers[1] = -2.2250738585072014e-308;
}

// A set of n variables, one inequality and one objective with two points.
void SmallSet(ParetoSet& set, int n, const std::vector<double>& point) {
  while (set.GetPointCount() > 0) set.RemovePoint(0);
  set.SetVariableCount(n);
  set.SetConstraintCount(1);
  set.SetEqualityCount(0);
  set.SetObjectiveCount(1);
  set.AppendPoint(point.data(), n);
  set.AppendPoint(point.data(), n);
}

using Maker = std::function<QWidget*(AppFixture&)>;

struct Window {
  const char* name;
  Maker make;
};

Maker Settings(MethodSettings::Group group) {
  return [group](AppFixture& f) -> QWidget* {
    return new SettingsDialog(group, f.app->GetWorkbench().settings, f.prompter);
  };
}

QList<Window> Windows() {
  return {
      {"main window", [](AppFixture& f) -> QWidget* { return &f.app->Frame(); }},
      {"About", [](AppFixture& f) -> QWidget* { return f.app->CreateAboutDialog(nullptr); }},
      {"problem description",
       [](AppFixture& f) -> QWidget* {
         Problem& p = f.app->GetWorkbench().problem;
         return new EditProblem(p, ProblemDescription::FromProblem(p), f.prompter, f.chooser);
       }},
      {"objectives",
       [](AppFixture& f) -> QWidget* {
         return new ObjCatal(f.app->GetWorkbench().problem, f.prompter, f.chooser);
       }},
      {"objectives of a multicriteria problem",
       [](AppFixture& f) -> QWidget* {
         f.app->GetWorkbench().problem.problemType = kMultiCriteria;
         return new ObjCatal(f.app->GetWorkbench().problem, f.prompter, f.chooser);
       }},
      {"equalities",
       [](AppFixture& f) -> QWidget* {
         return new EqualTab(f.app->GetWorkbench().problem, f.prompter, f.chooser);
       }},
      {"inequalities",
       [](AppFixture& f) -> QWidget* {
         return new InequalTab(f.app->GetWorkbench().problem, f.prompter, f.chooser);
       }},
      {"Dll or Text", [](AppFixture&) -> QWidget* { return new DllText(nullptr); }},
      {"function text",
       [](AppFixture& f) -> QWidget* {
         return new TextFunc(f.app->GetWorkbench().problem.objectives[0], f.prompter);
       }},
      {"box",
       [](AppFixture& f) -> QWidget* {
         return new BoxConstr(f.app->GetWorkbench().problem, 7, f.prompter);
       }},
      {"UCM settings", Settings(MethodSettings::Group::Ucm)},
      {"NLP settings", Settings(MethodSettings::Group::Nlp)},
      {"Global settings", Settings(MethodSettings::Group::Global)},
      {"More methods settings", Settings(MethodSettings::Group::Nlopt)},
      {"compare methods",
       [](AppFixture& f) -> QWidget* { return new CompareMethods(f.app->GetWorkbench(), {}); }},
      {"calculator",
       [](AppFixture& f) -> QWidget* {
         Problem& p = f.app->GetWorkbench().problem;
         return new FTable(p, std::span<const double>(p.lowerBounds.data(), 7), f.prompter);
       }},
      {"convolution multipliers",
       [](AppFixture& f) -> QWidget* {
         Problem& p = f.app->GetWorkbench().problem;
         return new ConvolMult(std::span<const double>(p.convolutionMultipliers.data(), 2),
                               f.prompter);
       }},
      {"table of a small set",
       [](AppFixture& f) -> QWidget* {
         // n + m + q = 4: the grid's five columns and the window's least width.
         SmallSet(f.app->GetWorkbench().paretoSet, 2, {-1234.5678, 0.5});
         return new ParTab(f.app->GetWorkbench(), f.prompter, f.chooser);
       }},
      {"table of the demonstration set",
       [](AppFixture& f) -> QWidget* {
         f.app->GetWorkbench().New();
         return new ParTab(f.app->GetWorkbench(), f.prompter, f.chooser);
       }},
      {"current solution",
       [](AppFixture& f) -> QWidget* {
         Workbench& wb = f.app->GetWorkbench();
         return new OptimTab(wb.problem, wb.paretoSet, f.prompter, f.chooser);
       }},
      {"Lipschitz constants",
       [](AppFixture& f) -> QWidget* {
         Workbench& wb = f.app->GetWorkbench();
         auto* dialog = new LipschitzDialog(wb.problem, {}, f.prompter);
         dialog->EstimateButton()->click();  // the notes are the longest texts
         return dialog;
       }},
      {"progress",
       [](AppFixture& f) -> QWidget* {
         auto* window = new SimpleIll(f.app->GetWorkbench().monitor);
         window->SetValueText("-2.197266e-05");
         window->SetCountText("99999");
         window->Refresh();
         return window;
       }},
      {"help", [](AppFixture&) -> QWidget* { return new HelpWindow(nullptr); }},
  };
}

}  // namespace

class tst_WindowsFit : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { font_ = QApplication::font(); }
  void cleanup() { QApplication::setFont(font_); }
  void everyWindowShowsItsButtonsAndValuesWhole_data();
  void everyWindowShowsItsButtonsAndValuesWhole();
  void numberFieldsHoldTheLongestTextOfTheirFormat_data();
  void numberFieldsHoldTheLongestTextOfTheirFormat();
  void smallSetTableIsWideEnoughForDeleteAndOk();
  void messageBoxIsAsWideAsItsCaption();
  void helpWindowOpensOnTheScreenAndEscapeClosesIt();

 private:
  QFont font_;
};

// The fonts: this platform's default, and the sizes desktops use (the
// common 10 and 11 points, and 14 for a large-print setting).
void AddFontRows(const QList<QByteArray>& names) {
  QTest::addColumn<int>("points");
  QTest::addColumn<int>("window");
  for (int points : {0, 10, 11, 14}) {
    for (int i = 0; i < names.size(); ++i) {
      const QByteArray font =
          points == 0 ? QByteArray("default font") : QByteArray::number(points) + " pt";
      QTest::newRow(names[i] + ", " + font) << points << i;
    }
  }
}

void SetFont(int points) {
  if (points == 0) return;
  QFont font = QApplication::font();
  font.setPointSize(points);
  QApplication::setFont(font);
}

void tst_WindowsFit::everyWindowShowsItsButtonsAndValuesWhole_data() {
  QList<QByteArray> names;
  for (const Window& w : Windows()) names << w.name;
  AddFontRows(names);
}

void tst_WindowsFit::everyWindowShowsItsButtonsAndValuesWhole() {
  QFETCH(int, points);
  QFETCH(int, window);
  SetFont(points);
  AppFixture f;
  LongProblem(f.app->GetWorkbench());
  const Window w = Windows()[window];
  QWidget* shown = w.make(f);
  std::unique_ptr<QWidget> owned(shown == &f.app->Frame() ? nullptr : shown);
  shown->show();
  QCoreApplication::processEvents();
  int buttons = 0;
  for (QAbstractButton* b : shown->findChildren<QAbstractButton*>())
    buttons += b->isVisibleTo(shown);
  QVERIFY(buttons > 0);
  const QStringList faults = Faults(shown);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  shown->hide();
}

void tst_WindowsFit::numberFieldsHoldTheLongestTextOfTheirFormat_data() {
  AddFontRows({"current solution", "calculator", "box"});
}

void tst_WindowsFit::numberFieldsHoldTheLongestTextOfTheirFormat() {
  QFETCH(int, points);
  QFETCH(int, window);
  SetFont(points);
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  LongProblem(wb);
  std::unique_ptr<QWidget> dialog;
  QList<QLineEdit*> fields;
  int digits = 0;
  if (window == 0) {
    // Fifteen significant digits and the exponent, values and multipliers.
    auto* d = new OptimTab(wb.problem, wb.paretoSet, f.prompter, f.chooser);
    dialog.reset(d);
    for (int i = 0; i < OptimTab::kRows; ++i) fields << d->Field(i) << d->MultiplierField(i);
    digits = SolutionRows::kValueDigits;
    // The example of a clipped value: all of it, exponent included, is seen.
    d->show();
    d->Field(0)->setText(QStringLiteral("-2.19726562509237e-05"));
    QVERIFY(TextRoom(d->Field(0)) >=
            d->Field(0)->fontMetrics().horizontalAdvance(QStringLiteral("-2.19726562509237e-05")));
  } else if (window == 1) {
    // The shortest form that reads back: up to seventeen digits.
    auto* d = new FTable(wb.problem, std::span<const double>(wb.problem.lowerBounds.data(), 7),
                         f.prompter);
    dialog.reset(d);
    for (int i = 0; i < ScrolledNumberRows::kRows; ++i) fields << d->Rows()->Field(i);
    digits = kShortestFormDigits;
  } else {
    // The box shows its longest bound, -2.2250738585072014e-308, whole.
    auto* d = new BoxConstr(wb.problem, 7, f.prompter);
    dialog.reset(d);
    for (int i = 0; i < BoxConstr::kRows; ++i) fields << d->LowerField(i) << d->UpperField(i);
    QCOMPARE(d->LowerField(0)->text(), QStringLiteral("-2.2250738585072014e-308"));
  }
  dialog->show();
  QCoreApplication::processEvents();
  for (QLineEdit* field : fields) {
    const QString longest = digits > 0 ? LongestNumber(field, digits) : field->text();
    const QString fault = FieldFault(field, longest, dialog.get());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
}

void tst_WindowsFit::smallSetTableIsWideEnoughForDeleteAndOk() {
  // n + m + q <= 5 gives the table its least width, 321 pixels for its cells:
  // the seven buttons need more, and the window takes it.
  AppFixture f;
  SmallSet(f.app->GetWorkbench().paretoSet, 3, {0.0, 0.0, 0.0});
  ParTab table(f.app->GetWorkbench(), f.prompter, f.chooser);
  table.show();
  QCOMPARE(table.VisibleColumns(), 5);
  QVERIFY(table.TableSize().width() >= 321);
  QPushButton* ok = table.Button(7);
  QCOMPARE(table.Button(6)->text(), QStringLiteral("Delete"));
  QCOMPARE(ok->text(), QStringLiteral("Ok"));
  for (int k = 1; k <= 7; ++k) {
    const QString fault = ButtonFault(table.Button(k), &table);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
  // The gap of the first button stands after the last, and the grid keeps
  // the table's own cells at its left (the front stands beside the table).
  QCOMPARE(table.TableSize().width(), std::max(321, ok->geometry().right() + 1 + 3));
  QCOMPARE(table.Cell(0, 0)->geometry().topLeft(), QPoint(0, 0));
  QVERIFY(table.Cell(0, 0)->width() >= 60);
}

void tst_WindowsFit::messageBoxIsAsWideAsItsCaption() {
  // "Divide by zero" under "Error message": the box is as wide as a bold
  // caption with room for the window manager's icon and buttons (at least
  // five lines' height), whatever its text.
  for (int points : {0, 14}) {
    SetFont(points);
    MessageBoxPrompter prompter;
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      QFont bold = box->font();
      bold.setBold(true);
      const QFontMetrics metrics(bold);
      needed = metrics.horizontalAdvance(box->windowTitle()) + 5 * metrics.height();
      width = box->width();
      const QStringList faults = Faults(box);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
      box->accept();
    });
    prompter.Inform(nullptr, QStringLiteral("Error message"), QStringLiteral("Divide by zero"),
                    QMessageBox::Critical);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    QApplication::setFont(font_);
  }
}

void tst_WindowsFit::helpWindowOpensOnTheScreenAndEscapeClosesIt() {
  AppFixture f;
  f.app->OnHelp();
  HelpWindow* help = f.app->Help();
  QVERIFY(help != nullptr && help->isVisible());
  const QRect available = f.app->Frame().screen()->availableGeometry();
  QVERIFY2(available.contains(help->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(help->frameGeometry().x())
                                                                     .arg(help->frameGeometry().y())
                                                                     .arg(help->width())
                                                                     .arg(help->height())));
  // A small screen: the window at its position (a window manager's frame
  // begins there) with room for a title bar and borders after it.
  const QRect small(100, 50, 640, 400);
  help->PlaceOn(small);
  const int line = help->fontMetrics().height();
  QVERIFY(help->width() < 640 && help->height() < 400);
  QVERIFY(small.contains(QRect(help->pos(), help->size() + QSize(line, 4 * line))));
  QTest::keyClick(help->Browser(), Qt::Key_Escape);
  QVERIFY(!help->isVisible());
}

QTEST_MAIN(tst_WindowsFit)
#include "tst_windowsfit.moc"

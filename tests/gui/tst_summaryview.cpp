// The summary view: the items drawn for each shape of problem, the pixels they
// land on, and the printed summary.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <thread>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

using Setup = std::function<void(Problem&)>;
// Registers the alias with Qt's meta-type system so that a lambda can travel in a QVariant, which
// is how the "setup" column of the data table carries it to QFETCH. The macro has to stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Setup)

namespace {

// "x,y,text" for each item, for readable comparisons.
QStringList Lines(const std::vector<SummaryItem>& items) {
  // Keeps the order of the items, so a comparison also checks drawing order. The text is
  // substituted last, so a percent sign inside a formula cannot be taken for one of the
  // placeholders.
  QStringList lines;
  for (const SummaryItem& item : items) {
    lines << QStringLiteral("%1,%2,%3")
                 .arg(item.x)
                 .arg(item.y)
                 .arg(QString::fromStdString(item.text));
  }
  return lines;
}

// Expects dark text on a light ground. Pixels must be darker than mid-grey, so the faint edges of
// smoothed glyphs do not count as ink.
bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// Counts the pages of a PDF written by Qt.
int PdfPageCount(const QString& path) {
  // Returns -1 for a file that cannot be opened or lacks the PDF signature, which keeps "no PDF"
  // apart from a PDF with zero matches.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith("%PDF-")) return -1;
  // The last character class rejects "/Type /Pages", the node of the page tree, which would
  // otherwise add to the count. The optional white space accepts both "/Type/Page" and "/Type
  // /Page".
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  // Latin-1 turns each byte into one character, so the binary streams in the file can be searched
  // along with the rest without decoding errors.
  return int(QString::fromLatin1(bytes).count(page));
}

}  // namespace

// Qt Test runs the private slots in the order of declaration and calls the slot ending in _data
// first to fill the table for its namesake. Each of the other slots builds its own AppFixture, so
// a problem changed in one test does not reach the next.
class tst_SummaryView : public QObject {
  Q_OBJECT

 private slots:
  void newCommandDrawsTheNewSummary();
  void itemsForEachShapeOfProblem_data();
  void itemsForEachShapeOfProblem();
  void paintsEveryItemOnItsLine();
  void largeFontSpreadsTheLinesApart();
  void longSummaryScrollsInTheWindow();
  void printedSummaryScalesToThePrinterAndContinuesOnNewPages();
  void printPreviewShowsTheSummaryPages();
  void printIntoAFileThatCannotBeWrittenSaysSo();
  void printPdfSwitchWritesTheSummaryOfAFile();
  void printPdfOfAFifoReadsItOnceAndMarksLibrariesNotLoaded();
};

void tst_SummaryView::newCommandDrawsTheNewSummary() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  // Something else on screen first, so that the New command must redraw.
  Problem& problem = f.app->GetWorkbench().problem;
  // One variable gives a single bound line, while the new problem is expected to show three. A New
  // command that left the old items in place would fail the comparison.
  problem.variableCount = 1;
  frame.View()->UpdateSummary();
  frame.Action(kFileNew)->trigger();
  // Headings sit at x = 10, entries at 15 and upper bounds at 165. Lines start at y = 1 and step
  // by 20; a lower and an upper bound share one y, so the twelve items take nine lines.
  QCOMPARE(Lines(frame.View()->Items()),
           (QStringList{"10,1,Single objective problem", "10,21,Objective function:", "15,41,empty",
                        "10,61,Box constraints:", "15,81,       -12", "165,81,        12",
                        "15,101,       -12", "165,101,        12", "15,121,       -12",
                        "165,121,        12", "10,141,Accuracy:", "15,161,      0.01"}));
}

// Each setup is applied to the problem of a fresh fixture, so a row states only what differs from
// it. Bounds of -12 and 12 and an accuracy of 0.01 in the expected lists are the values left
// untouched.
void tst_SummaryView::itemsForEachShapeOfProblem_data() {
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<QStringList>("expected");

  // Slot 3 lies beyond the objective count of 2 and is still listed, so the active flag decides
  // here and not the index. The unused slots before it leave no gap: the formula takes the first
  // entry line, y = 41.
  QTest::newRow("multicriteria, two objectives, only slot 3 active")
      << Setup([](Problem& p) {
           p.variableCount = 1;
           p.problemType = kMultiCriteria;
           p.objectiveCount = 2;
           p.objectives[3].AssignText("(x0)=sqr(x0)");
           p.objectives[3].active = 1;
         })
      << QStringList{"10,1,Multi objective problem",
                     "10,21,Objective functions:",
                     "15,41,(x0)=sqr(x0)",
                     "10,61,Box constraints:",
                     "15,81,       -12",
                     "165,81,        12",
                     "10,101,Accuracy:",
                     "15,121,      0.01"};
  // The active equalities are slots 0 and 4, yet they are expected on neighbouring lines, y = 81
  // and 101. The constraint count includes the equalities, so 2 - 2 leaves no inequalities and
  // their heading is dropped.
  QTest::newRow("two equalities of two constraints: no inequality heading")
      << Setup([](Problem& p) {
           p.variableCount = 1;
           p.equalityCount = 2;
           p.constraintCount = 2;
           p.equalities[0].AssignText("(x0)=x0-1");
           p.equalities[0].active = 1;
           p.equalities[4].AssignText("(x0)=x0+1");
           p.equalities[4].active = 1;
         })
      << QStringList{"10,1,Single objective problem",
                     "10,21,Objective function:",
                     "15,41,empty",
                     "10,61,Equalities constraints:",
                     "15,81,(x0)=x0-1",
                     "15,101,(x0)=x0+1",
                     "10,121,Box constraints:",
                     "15,141,       -12",
                     "165,141,        12",
                     "10,161,Accuracy:",
                     "15,181,      0.01"};
  // The counts give 1 - 2 = -1 inequalities: the heading is expected, but no entry, although
  // inequality slot 0 is active. The equality heading stands alone because no equality slot was
  // made active.
  QTest::newRow("two equalities of one constraint: heading without entries")
      << Setup([](Problem& p) {
           p.variableCount = 1;
           p.equalityCount = 2;
           p.constraintCount = 1;
           p.inequalities[0].AssignText("(x0)=x0");
           p.inequalities[0].active = 1;
         })
      << QStringList{"10,1,Single objective problem",
                     "10,21,Objective function:",
                     "15,41,empty",
                     "10,61,Equalities constraints:",
                     "10,81,Inequalities constraints:",
                     "10,101,Box constraints:",
                     "15,121,       -12",
                     "165,121,        12",
                     "10,141,Accuracy:",
                     "15,161,      0.01"};
  // With six significant digits the lower bound reads "-1.23457e-100", 13 characters, and the cut
  // at ten leaves "-1.23457e-". The upper bound "1.23457e+11" loses its last digit the same way.
  // Short values are padded on the left to the same ten characters, as in "       -12".
  QTest::newRow("long bounds are cut to ten characters")
      << Setup([](Problem& p) {
           p.variableCount = 1;
           p.lowerBounds[0] = -1.23456789e-100;
           p.upperBounds[0] = 123456789012.0;
           p.accuracy = 1.23456e-300;
         })
      << QStringList{"10,1,Single objective problem",
                     "10,21,Objective function:",
                     "15,41,empty",
                     "10,61,Box constraints:",
                     "15,81,-1.23457e-",
                     "165,81,1.23457e+1",
                     "10,101,Accuracy:",
                     "15,121,1.23456e-3"};
  // Path and kind are set directly, without attaching the library, so the slot names a file but
  // holds no loaded function. The summary has to say so behind the path.
  QTest::newRow("library slot whose library was not loaded")
      << Setup([](Problem& p) {
           p.variableCount = 1;
           p.objectives[0].SetTextField("/gone/libf.so");
           p.objectives[0].kind = SlotKind::Library;
         })
      << QStringList{"10,1,Single objective problem",
                     "10,21,Objective function:",
                     "15,41,/gone/libf.so (not loaded)",
                     "10,61,Box constraints:",
                     "15,81,       -12",
                     "165,81,        12",
                     "10,101,Accuracy:",
                     "15,121,      0.01"};
  // Without variables even the headings and the accuracy are left out, so the expected list is
  // empty.
  QTest::newRow("no variables: nothing drawn")
      << Setup([](Problem& p) { p.variableCount = 0; }) << QStringList{};
}

void tst_SummaryView::itemsForEachShapeOfProblem() {
  QFETCH(Setup, setup);
  QFETCH(QStringList, expected);
  AppFixture f;
  // The setup writes straight into the problem, past the view, so UpdateSummary has to follow
  // before the items are read.
  setup(f.app->GetWorkbench().problem);
  f.app->Frame().View()->UpdateSummary();
  QCOMPARE(Lines(f.app->Frame().View()->Items()), expected);
}

void tst_SummaryView::paintsEveryItemOnItsLine() {
  AppFixture f;
  CKARVENView* view = f.app->Frame().View();
  view->resize(400, 300);
  const QImage image = view->grab().toImage();
  // The grabbed image is in device pixels while the loops below count layout pixels. Each
  // coordinate is multiplied by this ratio before the lookup: at a ratio of 2, y = 41 reads image
  // row 82.
  const double ratio = image.devicePixelRatio();
  const int lines = 9;  // the new summary has nine text lines
  // Each text line has ink between its top and the next line; the left margin
  // (x < 10) and the space below the last line stay clear.
  for (int line = 0; line < lines; ++line) {
    bool ink = false;
    for (int y = 20 * line + 1; y < 20 * line + 21 && !ink; ++y) {
      for (int x = 10; x < 250 && !ink; ++x)
        ink = IsInk(image.pixel(int(x * ratio), int(y * ratio)));
    }
    QVERIFY2(ink, qPrintable(QStringLiteral("line %1 has no text").arg(line)));
  }
  for (int y = 0; y < int(image.height() / ratio); ++y) {
    for (int x = 0; x < int(image.width() / ratio); ++x) {
      // Skips the text area, y below 181 from x = 9 on; the margin left of it and everything under
      // the last line are checked. Starting at 9 instead of 10 lets a glyph reach one pixel over
      // its start.
      if (x >= 9 && y < 20 * lines + 1) continue;
      QVERIFY2(!IsInk(image.pixel(int(x * ratio), int(y * ratio))),
               qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    }
  }
  // The upper bounds start at x = 165: the band between the two columns on a
  // bound line is clear ("       -12" ends well before).
  bool between = false;
  for (int x = 120; x < 160; ++x)
    between = between || IsInk(image.pixel(int(x * ratio), int(85 * ratio)));
  QVERIFY(!between);
}

// A font taller than the layout's 20-pixel lines: the lines move apart by the
// font's line spacing instead of being drawn over each other.
void tst_SummaryView::largeFontSpreadsTheLinesApart() {
  AppFixture f;
  CKARVENView* view = f.app->Frame().View();
  QFont font = view->font();
  font.setPixelSize(30);
  view->setFont(font);
  const int spacing = QFontMetrics(font).lineSpacing();
  // Guards the test itself: with a spacing of 20 or less there would be no spreading to check.
  QVERIFY(spacing > 20);
  const double spread = double(spacing) / 20.0;
  // The size hint is read after the font change, and the view is made at least that large, so that
  // the last line and the clear row under it are inside the image.
  view->resize(view->sizeHint().expandedTo(QSize(600, 500)));
  const QImage image = view->grab().toImage();
  const double ratio = image.devicePixelRatio();
  const int width = int(image.width() / ratio);
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (IsInk(image.pixel(int(x * ratio), int(y * ratio)))) return true;
    return false;
  };
  // The nine lines of the new summary: ink on each, and a clear row where the
  // next one begins.
  for (int line = 0; line < 9; ++line) {
    const int top = int(std::ceil((20 * line + 1) * spread));
    const int next = int(std::ceil((20 * (line + 1) + 1) * spread));
    bool ink = false;
    for (int y = top; y < next && !ink; ++y) ink = rowHasInk(y);
    QVERIFY2(ink, qPrintable(QStringLiteral("line %1 has no text").arg(line)));
    // The row where the next line starts must be empty: ink there would be a descender of this
    // line reaching into its neighbour. For the last line it is the row just below the text.
    QVERIFY2(!rowHasInk(next), qPrintable(QStringLiteral("line %1 runs into the next").arg(line)));
  }
  QCOMPARE(view->Spread(), spread);
  QVERIFY(view->sizeHint().height() >= int(20 * 9 * spread));  // scrolls to the last line
  // The columns spread too: the upper bounds stay clear of the lower ones.
  for (const SummaryItem& item : view->Items()) {
    // Picks the lower bounds. Item positions stay in unspread layout units, so both sides of the
    // check below are multiplied by the spread, while the text width is already in real pixels.
    if (item.x != SummaryLayout::kEntryX || item.text != "       -12") continue;
    QVERIFY(item.x * spread +
                QFontMetrics(font).horizontalAdvance(QString::fromStdString(item.text)) <
            SummaryLayout::kUpperBoundX * spread);
  }
}

void tst_SummaryView::longSummaryScrollsInTheWindow() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  frame.resize(500, 400);
  // The scroll range depends on the real viewport size, which is settled once the window has been
  // exposed and laid out.
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  // The summary's scroll area, beside the (hidden) landscape.
  auto* scroll = frame.findChild<QScrollArea*>();
  QVERIFY(scroll != nullptr);
  QCOMPARE(scroll->widget(), frame.View());
  QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);  // the new summary fits
  f.app->GetWorkbench().problem.variableCount = 100;
  frame.View()->UpdateSummary();
  // Lets the queued layout events run, so that the scroll bar has its new range before it is read.
  QApplication::processEvents();
  // 105 lines of 20 pixels: the last bound line can be scrolled to.
  QVERIFY(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height() >= 20 * 104);
}

void tst_SummaryView::printedSummaryScalesToThePrinterAndContinuesOnNewPages() {
  AppFixture f;
  CKARVENView* view = f.app->Frame().View();

  // The scale is the device's resolution over the screen's: at 96 dpi on screen it would be 12.5,
  // and 12.5 * 96 gives back 1200. The tolerance absorbs rounding in the division.
  QPdfWriter fine(f.Path(QStringLiteral("fine.pdf")));
  fine.setResolution(1200);
  // 1200 dpi against the screen's resolution: a page that reads like the window.
  QVERIFY(std::abs(CKARVENView::PrintScale(fine) *
                       QGuiApplication::primaryScreen()->logicalDotsPerInchY() -
                   1200.0) < 1e-6);
  QCOMPARE(view->Print(fine), 1);

  // A hundred variables need about 2100 layout units: more than one A4 page.
  Problem& problem = f.app->GetWorkbench().problem;
  // UpdateSummary is not called here, so Print has to lay out the current problem and not the
  // items the view drew last.
  problem.variableCount = 100;
  const QString longPdf = f.Path(QStringLiteral("long.pdf"));
  QPdfWriter writer(longPdf);
  writer.setResolution(600);
  const int pages = view->Print(writer);
  QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
  // Checks the returned count against the file itself. The writer is still alive at this point, so
  // Print must have ended its painting for the file to be complete.
  QCOMPARE(PdfPageCount(longPdf), pages);
}

void tst_SummaryView::printPreviewShowsTheSummaryPages() {
  AppFixture f;
  f.app->GetWorkbench().problem.variableCount = 100;
  // Stays -1, and the title stays null, if the timer finds no preview dialog; the checks at the
  // end then fail.
  int pages = -1;
  QString title;
  // Triggering the action blocks in the dialog's own event loop, so the timer is started first and
  // fires inside that loop.
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (preview == nullptr) return;
    title = preview->windowTitle();
    if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
      // Generates the pages at once; the page count is meaningful only after that.
      widget->updatePreview();
      pages = widget->pageCount();
    }
    // Closes the dialog so that the trigger call below can return. Without it the test would hang.
    preview->reject();
  });
  f.app->Frame().Action(kFilePrintPreview)->trigger();
  QVERIFY(!title.isNull());
  QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
}

void tst_SummaryView::printIntoAFileThatCannotBeWrittenSaysSo() {
  AppFixture f;
  QPrinter& printer = f.app->Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString good = f.Path(QStringLiteral("printed.pdf"));
  const QString bad = f.Path(QStringLiteral("no/such/folder/printed.pdf"));
  // Both passes use the application's one printer. The writable target comes first, the one in a
  // folder that does not exist second, and the recorded boxes are cleared before each pass.
  for (const QString& target : {good, bad}) {
    printer.setOutputFileName(target);
    f.prompter.boxes.clear();
    bool accepted = false;
    // As with the preview, the dialog is answered from a timer because the print action blocks
    // until it closes. The flag proves that a print dialog was really shown.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
        accepted = true;
        dialog->accept();
      }
    });
    f.app->Frame().Action(kFilePrint)->trigger();
    QVERIFY(accepted);
    QCOMPARE(printer.outputFileName(), target);  // the dialog kept the file
    if (target == good) {
      QCOMPARE(PdfPageCount(good), 1);
      QVERIFY(f.prompter.boxes.isEmpty());
    } else {
      QCOMPARE(f.prompter.Texts(), QStringList{"The summary could not be printed on " + bad + "."});
      QCOMPARE(f.prompter.boxes.front().caption, QStringLiteral("KARVEN"));
    }
  }
}

void tst_SummaryView::printPdfSwitchWritesTheSummaryOfAFile() {
  AppFixture f;
  const QString problemFile = f.Path(QStringLiteral("bowl.kvn"));
  f.app->GetWorkbench().problem.objectives[0].AssignText("(x0,x1,x2)=sqr(x0)+sqr(x1)+sqr(x2)");
  QVERIFY(f.app->Doc().DoSave(problemFile));

  const QString pdf = f.Path(QStringLiteral("summary.pdf"));
  // Start returns the exit status of a run with these arguments: 0 when the PDF was written, 2
  // when the problem file could not be read.
  QCOMPARE(f.Start({QStringLiteral("--print-pdf"), pdf, problemFile}), 0);
  QCOMPARE(PdfPageCount(pdf), 1);
  QCOMPARE(f.app->Frame().View()->Items().empty(), false);
  QVERIFY(!f.app->Frame().isVisible());  // printing alone shows no window

  // A file that is no problem file: the reason, exit status 2, no PDF.
  const QString bad = f.Path(QStringLiteral("bad.kvn"));
  QFile badFile(bad);
  QVERIFY(badFile.open(QIODevice::WriteOnly));
  badFile.write("not a problem");
  // Closing flushes the text to disk before the program reads the file.
  badFile.close();
  const QString none = f.Path(QStringLiteral("none.pdf"));
  // Forgets earlier messages, so the count of one below belongs to the failing run alone.
  f.prompter.boxes.clear();
  QCOMPARE(f.Start({QStringLiteral("--print-pdf"), none, bad}), 2);
  QVERIFY(!QFile::exists(none));
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes.front().text.startsWith(QStringLiteral("Unexpected file format.")));
}

void tst_SummaryView::printPdfOfAFifoReadsItOnceAndMarksLibrariesNotLoaded() {
  AppFixture f;
  std::string message;
  // The library is attached for real here so that the saved file refers to one; the run further
  // down then has to ask about it.
  QVERIFY(f.app->GetWorkbench().problem.objectives[0].AttachLibrary(SlowLibrary().toStdString(),
                                                                    &message));
  const QString problemFile = f.Path(QStringLiteral("lib.kvn"));
  QVERIFY(f.app->Doc().DoSave(problemFile));
  QFile saved(problemFile);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // The saved problem is kept in memory so that the thread can feed the same bytes into the FIFO.
  const QByteArray bytes = saved.readAll();

  // The problem comes through a FIFO, written once; the library is refused at
  // the question, so its slot has a path and no function.
  const QString fifo = f.Path(QStringLiteral("problem.fifo"));
  QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so this must run beside Start and
  // not before it. The thread delivers the bytes once and closes: a program that opened the FIFO
  // again would find no writer and wait.
  std::thread writer([&] {
    QFile out(fifo);
    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
  });
  const QString pdf = f.Path(QStringLiteral("fifo.pdf"));
  f.prompter.boxes.clear();
  const int status = f.Start({QStringLiteral("--print-pdf"), pdf, fifo});
  // Joined before the status is compared, because a failing QCOMPARE leaves the function, and
  // destroying a thread that is still joinable ends the process.
  writer.join();
  QCOMPARE(status, 0);
  QCOMPARE(PdfPageCount(pdf), 1);
  QCOMPARE(f.prompter.boxes.size(), 1);  // the question about the library
  // Item 2 is the first objective entry, after the problem heading and the objective heading.
  QCOMPARE(Lines(f.app->Frame().View()->Items()).at(2),
           QStringLiteral("15,41,") + SlowLibrary() + QStringLiteral(" (not loaded)"));
}

// Supplies a main function with a QApplication, which the widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_SummaryView)
#include "tst_summaryview.moc"

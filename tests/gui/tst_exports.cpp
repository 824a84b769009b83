// The pictures the window program draws into files from its command line:
// --export-landscape and --export-front, their refusals, and the real program
// drawing one where there is no display.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>
#include <string>

#include "GuiTestSupport.h"
#include "PictureTexts.h"
#include "app/CKARVENDoc.h"
#include "base/RunTrace.h"
#include "base/SafeFile.h"
#include "display/LandscapeView.h"
#include "forms/LandscapeGrid.h"
#include "multi/ParetoSet.h"
#include "multi/SetFile.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// The macro is a string literal, joined with the slash at compile time, so the path does not
// depend on the folder the test runs in.
QString Example(const char* name) {
  return QStringLiteral(KARVEN_EXAMPLES_DIR "/") + QLatin1String(name);
}

// A set file of two objectives: a front of five points, one beaten point.
QString WriteSet(const AppFixture& f, int objectives) {
  // The points lie at x = 0, 0.5, 1, 1.5 and 2 with the objectives x² and (x - 2)², where one
  // falls as the other rises. The sixth repeats x = 1.5 with both values raised by 1: (3.25, 1.25)
  // is beaten by (2.25, 0.25). With one objective only x² is written.
  ParetoSet set;
  set.SetVariableCount(1);
  set.SetObjectiveCount(objectives);
  for (int p = 0; p < 6; ++p) {
    // The point has to exist before its values can be set by index; one is appended per turn, so
    // its index is p.
    set.AppendPoint(nullptr, 0);
    const double x = p < 5 ? p * 0.5 : 1.5;
    set.SetVariable(0, p, x);
    for (int k = 0; k < objectives; ++k) {
      const double value = k == 0 ? x * x : (x - 2) * (x - 2);
      set.SetObjective(k, p, p < 5 ? value : value + 1.0);
    }
  }
  // The number of objectives is part of the name, so sets of one and two objectives can stand side
  // by side in a test.
  const QString path = f.Path(QStringLiteral("q%1.set").arg(objectives));
  std::string message;
  // An empty path reports a failed write, as the helper returns a value and cannot use QVERIFY.
  if (SetFile::Write(set, path.toStdString(), &message) != SetFile::kOk) return QString();
  return path;
}

// The picture decodes (PNG) or parses (SVG) at its size, and is no blank page.
void CheckPicture(const QString& path, const QSize& size) {
  if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    // The format is given outright, so a file that merely bears the suffix but holds something
    // else fails to load.
    QImage image(path, "PNG");
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    // Sampling every fifth pixel both ways is enough to tell a drawing from a blank page: 640 x
    // 480 gives 128 x 96 samples, which must show more than five colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
      for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 5, qPrintable(QString::number(colours.size())));
    return;
  }
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString viewBox;
  // The file is read to its end, so an error after the root element is found too.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("svg"))
      viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
  }
  QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  // An SVG has no pixels, so its size is taken from the viewBox; for 500 x 300 it must read "0 0
  // 500 300".
  QCOMPARE(viewBox, QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
  QSvgRenderer renderer(path);
  QVERIFY(renderer.isValid());
}

}  // namespace

// Most of these tests call the fixture's Start with a command line and compare the status it
// returns, then look at the file. Two run the real program as a process instead, to cover its
// environment and what it writes to stderr. Inputs come from the examples or are written into the
// fixture's folder, where the pictures go too.
class tst_Exports : public QObject {
  Q_OBJECT

 private slots:
  void landscapeOfAnExampleDecodes_data();
  void landscapeOfAnExampleDecodes();
  void landscapeDrawsTheRunOfATrace();
  void frontOfASetFileDecodes_data();
  void frontOfASetFileDecodes();
  void refusedLinesWriteNothing_data();
  void refusedLinesWriteNothing();
  void theProgramDrawsWithoutADisplay();
  void outputsNamingAnInputAreRefusedAndTheInputKept_data();
  void outputsNamingAnInputAreRefusedAndTheInputKept();
  void controlCharactersOfASetFileReachTheTerminalEscaped();
};

void tst_Exports::landscapeOfAnExampleDecodes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QSize>("size");
  QTest::newRow("png") << "rosenbrock.png" << Example("rosenbrock.karven") << QStringList{}
                       << QSize(640, 480);
  QTest::newRow("svg, other size") << "constrained.svg" << Example("constrained.karven")
                                   << QStringList{"--size", "500,300"} << QSize(500, 300);
  // The capital suffix also shows that PNG is recognised whatever its case.
  QTest::newRow("axes swapped") << "two.PNG" << Example("two-objectives.karven")
                                << QStringList{"--variables", "1,0"} << QSize(640, 480);
  QTest::newRow("a curve") << "front.svg" << Example("front.karven")
                           << QStringList{"--variables", "0"} << QSize(640, 480);
  // A PNG at a resolution: the same drawing in more pixels; an SVG keeps its size.
  QTest::newRow("png at 192 dpi") << "fine.png" << Example("constrained.karven")
                                  << QStringList{"--size", "300,200", "--dpi", "192"}
                                  << QSize(600, 400);
  QTest::newRow("svg at 300 dpi") << "fine.svg" << Example("constrained.karven")
                                  << QStringList{"--size", "300,200", "--dpi", "300"}
                                  << QSize(300, 200);
}

void tst_Exports::landscapeOfAnExampleDecodes() {
  QFETCH(QString, name);
  QFETCH(QString, file);
  QFETCH(QStringList, options);
  QFETCH(QSize, size);
  AppFixture f;
  const QString out = f.Path(name);
  QCOMPARE(f.Start(QStringList{"--export-landscape", out, file} + options), 0);
  // Drawing into a file must not bring up the window, though the frame exists and holds the
  // landscape.
  QVERIFY(!f.app->Frame().isVisible());
  CheckPicture(out, size);
  // This option occurs in one row only, so the comparison below runs just for that picture.
  if (options.contains(QStringLiteral("192"))) {
    // The resolution is written in the file, and the drawing is the one at
    // 96 dpi scaled: its frame as far in from the edges, in twice the pixels.
    const QImage fine(out);
    // PNG stores its resolution per metre: 192 / 0.0254 = 7559.06, kept as 7559.
    QCOMPARE(fine.dotsPerMeterX(), 7559);
    const QString plain = f.Path(QStringLiteral("plain.png"));
    QCOMPARE(f.Start({"--export-landscape", plain, file, "--size", "300,200"}), 0);
    const QImage scaled =
        QImage(plain).scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Grey values are divided by 64 into four bands, so small differences from smoothing mostly do
    // not count. Fewer than a tenth of the 240000 pixels may change band; a frame or labels drawn
    // at another scale would move far more.
    long long differing = 0;
    for (int y = 0; y < fine.height(); ++y)
      for (int x = 0; x < fine.width(); ++x)
        if (qGray(fine.pixel(x, y)) / 64 != qGray(scaled.pixel(x, y)) / 64) ++differing;
    QVERIFY2(differing < fine.width() * fine.height() / 10, qPrintable(QString::number(differing)));
  }
  if (options.contains(QStringLiteral("1,0"))) {
    // "1,0" puts variable 1 on the horizontal axis and variable 0 on the vertical one.
    QCOMPARE(f.app->Frame().Landscape()->XVariable(), 1);
    QCOMPARE(f.app->Frame().Landscape()->YVariable(), 0);
  }
}

void tst_Exports::landscapeDrawsTheRunOfATrace() {
  // A run of the example traced, as karven-cli solve --trace writes it.
  AppFixture f;
  QVERIFY(f.app->Doc().OpenDocumentFile(Example("rosenbrock.karven")));
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.currentPoint[0] = -1.2;
  wb.problem.currentPoint[1] = 1.0;
  RunTrace trace;
  // The trace listens only during the run. It is removed right after, as the monitor holds a
  // pointer to a local object.
  wb.monitor.AddObserver(&trace);
  f.app->Doc().RunMethodCommand(RunMethod::kPowell);
  wb.monitor.RemoveObserver(&trace);
  const QString csv = f.Path(QStringLiteral("run.csv"));
  std::string message;
  QVERIFY2(trace.Save(csv.toStdString(), &message), message.c_str());

  const QString out = f.Path(QStringLiteral("path.png"));
  QCOMPARE(f.Start({"--export-landscape", out, Example("rosenbrock.karven"), "--trace", csv}), 0);
  CheckPicture(out, QSize(640, 480));
  const LandscapeView& view = *f.app->Frame().Landscape();
  // One run gives one leg, and more than three points show that the path was read from the file,
  // not just its end.
  QVERIFY(view.Path().Legs().size() == 1 && view.Path().Legs().front().Size() > 3);
  // The map is drawn around the run's end, as after the run.
  const double* end = trace.PointAt(trace.Size() - 1);
  QCOMPARE(view.Grid()->BasePoint()[0], end[0]);
  QCOMPARE(view.Grid()->BasePoint()[1], end[1]);

  // A trace of another problem, a missing one, and a trace without a landscape.
  QCOMPARE(f.Start({"--export-landscape", out, Example("front.karven"), "--trace", csv}), 2);
  QCOMPARE(f.Start({"--export-landscape", out, Example("front.karven"), "--trace", out + "x"}), 2);
  QCOMPARE(f.Start({"--export-front", out, csv, "--trace", csv}), 1);
  // A trace whose evaluation numbers go back is refused, and draws no path.
  std::string text = trace.CsvText();
  // The row has the eight columns of the others and is well formed; what is wrong is its number,
  // 1, after a run that has already counted further.
  text += "1,0,0,1,,,,0\n";
  const QString back = f.Path(QStringLiteral("back.csv"));
  QVERIFY(SafeFile::Write(back.toStdString(), text, &message));
  // A fresh name is needed, because run.png's place is taken: path.png exists from the first
  // export and could not show that nothing was written.
  const QString unwritten = f.Path(QStringLiteral("unwritten.png"));
  QCOMPARE(
      f.Start({"--export-landscape", unwritten, Example("rosenbrock.karven"), "--trace", back}), 2);
  QVERIFY(f.app->Frame().Landscape()->Path().Empty());
  QVERIFY(!QFile::exists(unwritten));
}

void tst_Exports::frontOfASetFileDecodes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("options");
  QTest::newRow("png") << "front.png" << QStringList{};
  QTest::newRow("svg, axes swapped") << "front.svg" << QStringList{"--objectives", "1,0"};
  // The problem file adds its box to the front; the smaller size tells this row apart in the
  // check.
  QTest::newRow("with the problem's box")
      << "boxed.png" << QStringList{"--problem", Example("front.karven"), "--size", "300,200"};
}

void tst_Exports::frontOfASetFileDecodes() {
  QFETCH(QString, name);
  QFETCH(QStringList, options);
  AppFixture f;
  const QString set = WriteSet(f, 2);
  QVERIFY(!set.isEmpty());
  const QString out = f.Path(name);
  QCOMPARE(f.Start(QStringList{"--export-front", out, set} + options), 0);
  // indexOf gives -1 when the option is absent, which stands for the default 640 x 480.
  const int size = options.indexOf(QStringLiteral("--size"));
  CheckPicture(out, size < 0 ? QSize(640, 480) : QSize(300, 200));
  if (out.endsWith(QLatin1String(".svg"))) {
    // The axes tick at round numbers.
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    int numbers = 0;
    const QStringList unround = UnroundNumbers(SvgTexts(file.readAll()), &numbers);
    QVERIFY2(unround.isEmpty(), qPrintable(unround.join(QLatin1Char('|'))));
    // Without a least number of labels, a picture with no numbers at all would pass the check for
    // round ones.
    QVERIFY(numbers >= 6);
  }
}

// Status 1 goes with lines that are wrong in themselves: a missing or malformed part, or options
// that do not belong together. Status 2 goes with a choice of variables or objectives that cannot
// be drawn, and with inputs that are missing or unsuitable. OUT, SET, ONE and none stand for paths
// that exist only once the test has its fixture.
void tst_Exports::refusedLinesWriteNothing_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  const QString ros = Example("rosenbrock.karven");
  const QString out = QStringLiteral("OUT.png");
  QTest::newRow("no suffix") << QStringList{"--export-landscape", "OUT", ros} << 1;
  QTest::newRow("no file") << QStringList{"--export-landscape", out} << 1;
  QTest::newRow("two commands") << QStringList{"--export-landscape", out, "--print-pdf", "OUT.pdf",
                                               ros}
                                << 1;
  QTest::newRow("variables not numbers")
      << QStringList{"--export-landscape", out, ros, "--variables", "a,b"} << 1;
  QTest::newRow("variables twice the same")
      << QStringList{"--export-landscape", out, ros, "--variables", "1,1"} << 2;
  // Variables count from 0, so a problem of two has 0 and 1, and 2 is the first one outside.
  QTest::newRow("variable outside the problem")
      << QStringList{"--export-landscape", out, ros, "--variables", "0,2"} << 2;
  QTest::newRow("size of nothing")
      << QStringList{"--export-landscape", out, ros, "--size", "0,100"} << 1;
  // Resolutions of nothing, not a number, and beyond the largest picture.
  for (const char* dpi : {"0", "fine", "2400"})
    QTest::addRow("resolution %s", dpi)
        << QStringList{"--export-landscape", out, ros, "--dpi", dpi} << 1;
  QTest::newRow("resolution without a picture") << QStringList{"--dpi", "150", ros} << 1;
  QTest::newRow("variables without the landscape")
      << QStringList{"--export-front", out, "SET", "--variables", "0,1"} << 1;
  QTest::newRow("objectives without the front")
      << QStringList{"--export-landscape", out, ros, "--objectives", "0,1"} << 1;
  QTest::newRow("missing problem") << QStringList{"--export-landscape", out, "none.karven"} << 2;
  QTest::newRow("missing set") << QStringList{"--export-front", out, "none.set"} << 2;
  QTest::newRow("one objective") << QStringList{"--export-front", out, "ONE"} << 2;
  QTest::newRow("objective outside the set")
      << QStringList{"--export-front", out, "SET", "--objectives", "0,2"} << 2;
}

void tst_Exports::refusedLinesWriteNothing() {
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  AppFixture f;
  const QString one = WriteSet(f, 1);
  const QString two = WriteSet(f, 2);
  // SET and ONE become the two set files. Names that begin with OUT or none are moved into the
  // fixture's folder, so a picture written by mistake lands where the loop below looks, and the
  // missing inputs are missing there.
  for (QString& argument : arguments) {
    if (argument == QLatin1String("SET")) argument = two;
    if (argument == QLatin1String("ONE")) argument = one;
    if (argument.startsWith(QLatin1String("OUT")) || argument.startsWith(QLatin1String("none")))
      argument = f.Path(argument);
  }
  QCOMPARE(f.Start(arguments), status);
  // The three names cover the outputs used in the table, with and without a suffix.
  for (const QString name : {"OUT", "OUT.png", "OUT.pdf"})
    QVERIFY2(!QFile::exists(f.Path(name)), qPrintable(name));
}

void tst_Exports::theProgramDrawsWithoutADisplay() {
  AppFixture f;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without these variables the child finds neither a display nor a platform chosen for it, and
  // has to manage on its own.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QLatin1String(name));
  // Settings go to the fixture's folder, so the run neither reads nor changes those of the user.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), f.Path(QStringLiteral("profile")));
  program.setProcessEnvironment(environment);
  const QString out = f.Path(QStringLiteral("map.png"));
  program.start(QStringLiteral(KARVEN_PROGRAM),
                {QStringLiteral("--export-landscape"), out, Example("rosenbrock.karven"),
                 QStringLiteral("--size"), QStringLiteral("320,240")});
  QVERIFY(program.waitForFinished(60000));
  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  CheckPicture(out, QSize(320, 240));

  // A refusal is one line on stderr and writes nothing.
  program.start(QStringLiteral(KARVEN_PROGRAM),
                {QStringLiteral("--export-landscape"), f.Path(QStringLiteral("map.gif")),
                 Example("rosenbrock.karven")});
  // The same QProcess is started again and keeps the environment set above, so the refusal is also
  // tested without a display.
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitCode(), 1);
  QVERIFY(QString::fromLocal8Bit(program.readAllStandardError())
              .contains(QStringLiteral("must end in .png or .svg")));
  QVERIFY(!QFile::exists(f.Path(QStringLiteral("map.gif"))));
}

// The inputs bear names that suit a picture where one is exported, so the suffix check lets them
// pass and the refusal has to come from the clash. The link and the path through sub/.. spell the
// input differently: comparing the names as text would miss them.
void tst_Exports::outputsNamingAnInputAreRefusedAndTheInputKept_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("input");
  // P.karven a problem, s.svg a set, c.png a trace, all named as the pictures
  // they would become; link.pdf a link to P.karven; sub/ an empty folder.
  QTest::newRow("pdf over its problem")
      << QStringList{"--print-pdf", "P.karven", "P.karven"} << "P.karven";
  QTest::newRow("pdf through a link")
      << QStringList{"--print-pdf", "link.pdf", "P.karven"} << "P.karven";
  QTest::newRow("landscape over its problem")
      << QStringList{"--export-landscape", "P.png", "P.png"} << "P.png";
  QTest::newRow("landscape over its trace")
      << QStringList{"--export-landscape", "c.png", "P.karven", "--trace", "c.png"} << "c.png";
  QTest::newRow("front over its set") << QStringList{"--export-front", "s.svg", "s.svg"} << "s.svg";
  QTest::newRow("front through ..")
      << QStringList{"--export-front", "sub/../s.svg", "s.svg"} << "s.svg";
  QTest::newRow("front over its problem")
      << QStringList{"--export-front", "P.png", "s.svg", "--problem", "P.png"} << "P.png";
  QTest::newRow("convergence over its trace")
      << QStringList{"--export-convergence", "c.png", "c.png"} << "c.png";
}

void tst_Exports::outputsNamingAnInputAreRefusedAndTheInputKept() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, input);
  AppFixture f;
  QFile::copy(Example("rosenbrock.karven"), f.Path(QStringLiteral("P.karven")));
  QFile::copy(Example("rosenbrock.karven"), f.Path(QStringLiteral("P.png")));
  QFile::copy(WriteSet(f, 2), f.Path(QStringLiteral("s.svg")));
  QFile trace(f.Path(QStringLiteral("c.png")));
  QVERIFY(trace.open(QIODevice::WriteOnly));
  trace.write(
      "evaluation,x0,x1,value,violation,auxiliary,phase,status\n1,0,0,1,,,,0\n"
      "2,1,1,0,,,,0\n");
  // Closed here so that the rows are on the disk before the program reads them.
  trace.close();
  QVERIFY(QFile::link(f.Path(QStringLiteral("P.karven")), f.Path(QStringLiteral("link.pdf"))));
  QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
  // Options keep their text; everything else is a file name and moves into the fixture's folder,
  // including "sub/../s.svg", which stays unresolved.
  for (QString& argument : arguments)
    if (!argument.startsWith(QLatin1String("--"))) argument = f.Path(argument);
  QFile original(f.Path(input));
  QVERIFY(original.open(QIODevice::ReadOnly));
  // The content is kept byte for byte, since an input that was overwritten could still exist and
  // even have the same size.
  const QByteArray before = original.readAll();
  original.close();

  QCOMPARE(f.Start(arguments), 2);
  QVERIFY(original.open(QIODevice::ReadOnly));
  QCOMPARE(original.readAll(), before);
}

void tst_Exports::controlCharactersOfASetFileReachTheTerminalEscaped() {
  AppFixture f;
  const QString set = f.Path(QStringLiteral("bad.set"));
  QFile file(set);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The third value of the point is not a number but an escape sequence that clears a terminal.
  // The reader turns the file down, and its message quotes the offending text.
  file.write("       1       0       0       2       1\n x0 f0 f1\n 1.0 2.0 \x1b[2J\n");
  file.close();
  QProcess program;
  program.start(QStringLiteral(KARVEN_PROGRAM),
                {QStringLiteral("--export-front"), f.Path(QStringLiteral("out.png")), set});
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitCode(), 2);
  const QByteArray error = program.readAllStandardError();
  // The raw escape byte must not reach stderr. Its place is taken by the four visible characters
  // \x1b, so the quoted text stays readable without acting on the terminal.
  QVERIFY2(!error.contains('\x1b'), error.constData());
  QVERIFY2(error.contains("\\x1b[2J"), error.constData());
  QVERIFY(!QFile::exists(f.Path(QStringLiteral("out.png"))));
}

QTEST_MAIN(tst_Exports)
#include "tst_exports.moc"

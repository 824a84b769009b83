/*
 * Holds the help texts of the command line tool and prints them on standard output. The texts are
 * constants written by hand, so the numbers, defaults and option names in them have to be kept in
 * step with the code that acts on them. The list of method settings is the exception:
 * MethodSettingsHelp builds it at run time from the table of MethodSettings, and PrintRunHelp
 * appends it to the help of the commands that take --set. Commands.h must be included, since its
 * extern declarations give these constants external linkage; a const at namespace scope would
 * otherwise be visible here alone.
 */
#include <cstdio>
#include <string>

#include "Commands.h"
#include "KarvenVersion.h"
#include "settings/MethodSettings.h"

namespace karven::cli {

// The compiler joins the adjacent literals into one text, so each line has to bring its own "\n";
// without it two lines run together. The lines are broken by hand to fit a terminal. The exit
// statuses repeat enum ExitCode of CliSupport.h: 0 kExitOk, 1 kExitUsage, 2 kExitInput. A change
// there must be made here too, and likewise in the texts below that name a status.
const char* const kToolHelp =
    "Usage: karven-cli COMMAND [ARGS...]\n"
    "\n"
    "The KARVEN optimisation workbench on the command line.\n"
    "\n"
    "Commands:\n"
    "  new FILE [--force]    write a new problem (3 variables in [-12, 12], accuracy 0.01)\n"
    "  define FILE [OPTIONS] change the problem in FILE (a new one when missing) and save it\n"
    "  show FILE             print the summary of the problem\n"
    "  eval FILE --at X,...  the value of the selected objective at a point\n"
    "  solve FILE --method M one run of a method from a start point\n"
    "  pareto SETFILE ...    convert, recount, select or print a Pareto set file\n"
    "  pareto merge SETFILE... --out SETFILE\n"
    "                        join set files of the same sizes\n"
    "  sweep FILE --method M one run per weight vector of a multicriteria problem\n"
    "  methods               every method with its kind and the constraints it takes\n"
    "  compare FILE --methods M,M,...\n"
    "                        several methods on one problem from one start point\n"
    "\n"
    "'karven-cli COMMAND --help' describes a command, 'karven-cli --version' tells the\n"
    "version. Options may come before or after FILE, as --name VALUE or --name=VALUE;\n"
    "'--' ends the options; '-' as a file is standard input or output.\n"
    "Exit status: 0 success (a run stopped by Ctrl+C, SIGTERM or SIGHUP included),\n"
    "1 usage error, 2 file or input error.\n";

// The defaults of a new problem (3 variables, [-12, 12], accuracy 0.01) also stand in the line for
// new in kToolHelp; both are plain text and have to be changed together.
const char* const kNewHelp =
    "Usage: karven-cli new FILE [--force]\n"
    "\n"
    "Writes the problem of a new document to FILE: 3 variables with the box [-12, 12],\n"
    "accuracy 0.01, no constraints, every function slot empty. A FILE that exists is\n"
    "replaced only with --force.\n";

// The limits are typed in, while ParseEdit takes them from constants: 100 from kMaxVariables and
// kMaxConstraints, slots 0 ... 9 from kObjectiveSlots, 0 ... 99 from kConstraintSlots. Changing a
// constant means changing this text. The options are those of kDefineOptions. The promise that a
// refusal leaves FILE as it was rests on saving after both ApplyDefine and CheckDefinedSizes have
// returned, because ApplyDefine alters the problem as it goes.
const char* const kDefineHelp =
    "Usage: karven-cli define FILE [OPTIONS]\n"
    "\n"
    "Changes the problem in FILE (a new problem when FILE does not exist) and saves it.\n"
    "Options are applied in the order given; if any is refused, FILE stays as it was.\n"
    "Slots and variables count from 0.\n"
    "\n"
    "  --variables N         number of variables, 1 ... 100\n"
    "  --equalities A        number of equality constraints (0 <= A <= M)\n"
    "  --constraints M       number of constraints in all, equalities included, <= 100\n"
    "  --objectives Q        number of objectives of a multicriteria problem, 0 ... 10\n"
    "  --accuracy EPS        the accuracy handed to every method\n"
    "  --type mono|multi     single-objective or multicriteria problem\n"
    "  --objective K=TEXT    function text into objective slot K (0 ... 9); an empty\n"
    "                        TEXT empties the slot\n"
    "  --library K=PATH      function library (exporting func) into objective slot K;\n"
    "                        a relative PATH is made absolute, an empty one empties it;\n"
    "                        the library is loaded once to check that it has func\n"
    "  --equality K=TEXT     text into equality slot K (0 ... 99), which becomes active\n"
    "  --inequality K=TEXT   text into inequality slot K (0 ... 99), which becomes active\n"
    "  --select K            the objective slot of a single-objective problem\n"
    "  --active K,K,...      the active objective slots (all others inactive); '' for none\n"
    "  --multiplier K=W      convolution multiplier of objective slot K\n"
    "  --box LO:HI           the box of every variable of the problem\n"
    "  --box I=LO:HI         the box of variable I\n"
    "\n"
    "A function text reads '(x0,x1)=sqr(x1-sqr(x0))+0.01*sqr(1-x0)'.\n";

const char* const kShowHelp =
    "Usage: karven-cli show FILE [--trust-libraries]\n"
    "\n"
    "Prints the summary of the problem as the main window draws it: one line per\n"
    "text line, entries indented by two spaces.\n";

// The status 2 named here is kExitInput. The messages are quoted as the user will see them, so a
// script may match on them.
const char* const kEvalHelp =
    "Usage: karven-cli eval FILE [--at X0,X1,...] [--trust-libraries]\n"
    "\n"
    "Evaluates the selected objective at the point (default: the origin) as the\n"
    "calculator does and prints \"Function value = ...\", the interpreter's error\n"
    "text or \"Function is undefined\" (the last two with exit status 2).\n";

// Meant for PrintRunHelp: "listed below" at --set points to the settings that it prints after this
// text, and with PrintHelp the reference would lead nowhere. The start point, --set, --lipschitz
// and --trust-libraries are explained here and merely named in the usage lines of sweep and
// compare.
const char* const kSolveHelp =
    "Usage: karven-cli solve FILE --method NAME [OPTIONS]\n"
    "\n"
    "One run of a method on the problem in FILE, then its function value.\n"
    "\n"
    "  --method NAME         powell, cg, direct (unconstrained), penalty, lagrange\n"
    "                        (constrained), cluster, covering (global), or one of NLopt's\n"
    "                        algorithms as nlopt:NAME, e.g. nlopt:LN_COBYLA, or one of\n"
    "                        pagmo2's as pagmo:NAME, e.g. pagmo:de, pagmo:nsga2 (the list:\n"
    "                        karven-cli methods)\n"
    "  --start X0,X1,...     the start point (default: the origin)\n"
    "  --start-file FILE     the start point from a point file (.opt)\n"
    "  --save-point FILE     write the end point to a point file\n"
    "  --set NAME=VALUE      a method setting (listed below; repeatable)\n"
    "  --lipschitz I=L       Lipschitz constant I >= 0 of the covering method: 0 ... m-1\n"
    "                        the constraints, m the objective (repeatable)\n"
    "  --lipschitz auto      estimate every constant: twice the largest slope found\n"
    "                        at samples over the box (an I=L given as well wins)\n"
    "  --seed N              fixes every random choice of the run (default: a fresh\n"
    "                        seed; the report names the seed used)\n"
    "  --max-evaluations N   the run's budget: it ends as a stopped run once it has made\n"
    "                        N evaluations (budgetEvaluations)\n"
    "  --max-seconds S       the run's budget: it ends as a stopped run once S seconds\n"
    "                        have passed (budgetSeconds)\n"
    "  --trust-libraries     load the function libraries named in FILE\n"
    "  --json                print the report as one JSON object\n"
    "  --pareto SETFILE      append the end point of a multicriteria run to the set file\n"
    "                        (a run of several objectives, pagmo:nsga2, moead, nspso:\n"
    "                        the non-dominated points of its last population)\n"
    "                        (created when missing)\n"
    "  --trace FILE          write every evaluation of the run to FILE as CSV: its number,\n"
    "                        point, value, violation, auxiliary problem, phase and status;\n"
    "                        '-' writes it to standard output and the report to stderr\n"
    "\n"
    "Ctrl+C, SIGTERM and SIGHUP stop the run (the result is printed, the files are\n"
    "written); a second one ends the program.\n";

// The --select of this command is a plain switch that filters the points; the one of define has
// the same name but takes a slot number. The usage has two forms because merge takes several set
// files and needs --out, where the first form falls back to SETFILE itself.
const char* const kParetoHelp =
    "Usage: karven-cli pareto SETFILE [--problem FILE] [--convert] [--recount] [--select]\n"
    "                         [--out SETFILE] [--print] [--trust-libraries]\n"
    "       karven-cli pareto merge SETFILE... --out SETFILE\n"
    "\n"
    "Acts on a Pareto set file with the problem in FILE:\n"
    "  --convert             resize the points to the problem's sizes\n"
    "  --recount             resize and recount every point's values\n"
    "  --select              resize and keep the feasible points no other point beats\n"
    "  --print               print the table as the set file holds it\n"
    "  --out SETFILE         where the result goes (default: SETFILE itself)\n"
    "The actions apply in the order given; the set is written after an action or\n"
    "with --out, never by --print alone. 'merge' joins set files of the same sizes\n"
    "into --out.\n";

// Runs are numbered over the whole sweep, not within a part. That keeps the seed S(N, i) of a
// weight vector the same whether the sweep is made in one go or split by --part, provided that the
// parts are given the same --seed N; without it each part would draw a fresh base seed.
const char* const kSweepHelp =
    "Usage: karven-cli sweep FILE --method NAME (--weights W0,W1,...[;W0,W1,...]... |\n"
    "                        --grid STEPS) [--out SETFILE] [--part K/N] [--seed N]\n"
    "                        [--set NAME=VALUE]... [--start X0,... | --start-file FILE]\n"
    "                        [--lipschitz I=L|auto]... [--trace-dir DIR] [--trust-libraries]\n"
    "                        [--max-evaluations N] [--max-seconds S]\n"
    "\n"
    "Runs the method on a multicriteria problem once per weight vector, each run from\n"
    "the same start point, appends every end point to the set and recounts them.\n"
    "  --weights LIST        weight vectors separated by ';'\n"
    "  --grid STEPS          every weight vector of the simplex of the Q objectives\n"
    "                        with STEPS divisions\n"
    "  --part K/N            only every N-th weight vector, starting at the K-th\n"
    "  --out SETFILE         the set file, appended to when it exists (default: FILE\n"
    "                        with the extension .set); it needs room for every run\n"
    "  --seed N              the base seed: run i (from 0) of the whole sweep takes the\n"
    "                        seed S(N, i) (README: Seeds), printed beside it (default: a\n"
    "                        fresh base seed)\n"
    "  --max-evaluations N   the budget of each run: N evaluations\n"
    "  --max-seconds S       the budget of each run: S seconds\n"
    "  --trace-dir DIR       the trace of run i (as solve --trace writes it) into\n"
    "                        DIR/run-i.csv; DIR is made when missing\n"
    "Ctrl+C, SIGTERM and SIGHUP stop the sweep; the points made so far are recounted\n"
    "and saved.\n";

const char* const kMethodsHelp =
    "Usage: karven-cli methods [--papers] [--json]\n"
    "\n"
    "Lists every method --method and --methods take: its name, its kind (local, with\n"
    "gradients, global), the constraints it takes besides the box and what it does.\n"
    "  --papers              the paper of each method below its line\n"
    "  --json                the list as a JSON array, the papers included\n";

// An example for V: with one equality h = -0.3 and two inequalities g = 0.2 and g = -1, V = 0.3 +
// 0.2 + 0 = 0.5, which is not feasible at accuracy 0.01. Mind the two ways of counting runs: seeds
// count from 0 and trace files from 1, so the file ending in -1.csv holds the run with seed S(N,
// 0).
const char* const kCompareHelp =
    "Usage: karven-cli compare FILE --methods NAME,NAME,... [--seeds K] [--seed N]\n"
    "                          [--json] [--csv FILE] [--pareto SETFILE] [--trace-dir DIR]\n"
    "                          [--set NAME=VALUE]... [--start X0,... | --start-file FILE]\n"
    "                          [--lipschitz I=L|auto]... [--trust-libraries]\n"
    "                          [--max-evaluations N] [--max-seconds S]\n"
    "\n"
    "Runs each method on the problem in FILE, one after another, each from the same\n"
    "start point, and prints a table: the method, its status, the function value, the\n"
    "violation V = sum |h| + sum max(0, g) of the constraints at its end point,\n"
    "whether that is within the accuracy (feasible), its evaluations and seconds. The\n"
    "rows are ranked: the feasible ones first by value, then the infeasible ones by V.\n"
    "A method that draws random numbers runs once per seed; its row then shows the\n"
    "medians, the feasible runs, the number of runs and the spread (largest less least\n"
    "value). A method that cannot take the problem shows why; one that takes the box\n"
    "only runs on a problem with constraints, and the line below the table says so.\n"
    "  --methods LIST        method names as --method takes them (karven-cli methods),\n"
    "                        separated by commas; 'all' for every method\n"
    "  --seeds K             runs of each randomised method (default 1); run k (from 0)\n"
    "                        takes the seed S(N, k) (README: Seeds), in the JSON\n"
    "  --seed N              the base seed N (default: a fresh one)\n"
    "  --max-evaluations N   the budget of each run: N evaluations\n"
    "  --max-seconds S       the budget of each run: S seconds\n"
    "  --json                print the comparison as one JSON object, every run in it\n"
    "  --csv FILE            also write the table as CSV ('-': standard output, instead of\n"
    "                        the table)\n"
    "  --pareto SETFILE      append the end points of a multicriteria problem's runs to the\n"
    "                        set file (without it the runs leave no point anywhere)\n"
    "  --trace-dir DIR       the trace of every run (as solve --trace writes it) into\n"
    "                        DIR/R-METHOD-K.csv: R the method's place in the list, K its\n"
    "                        run (1 ... seeds), ':' of the name as '-' (made when missing)\n"
    "Ctrl+C, SIGTERM and SIGHUP stop the running method; the methods after it do not\n"
    "run.\n";

// fputs writes the text as it stands: a '%' in a help text needs no doubling, and no line end is
// added, so each text must end with its own. The 0 returned is the value of kExitOk.
int PrintHelp(const char* help) {
  std::fputs(help, stdout);
  return 0;
}

// The settings are added when printing, not written into the constants, so that a new entry in the
// settings table shows up in the help of solve, sweep and compare by itself.
int PrintRunHelp(const char* help) {
  std::fputs(help, stdout);
  std::fputs("\n", stdout);
  // The temporary string lives until the end of this statement, which is long enough for the
  // pointer handed to fputs.
  std::fputs(MethodSettingsHelp().c_str(), stdout);
  return 0;
}

// Goes through the fields in the order of the table and writes a caption whenever the group
// changes. The fields of one group must therefore stand together in the table; a group that came
// up twice would get its caption twice.
std::string MethodSettingsHelp() {
  using Field = MethodSettings::Field;
  // A freshly made object supplies the defaults shown, so they follow the settings type without
  // being repeated here.
  const MethodSettings defaults;
  std::string text =
      "Method settings (--set NAME=VALUE), each with its default, the values it takes\n"
      "and its place in the settings dialogs of the Options menu:\n";
  // Makes the first field write its caption whatever its group is. Comparing groups alone would
  // lose the caption when the table begins with the very group that the variable below starts
  // with.
  bool first = true;
  MethodSettings::Group group = MethodSettings::Group::Ucm;
  for (const Field& field : MethodSettings::Fields()) {
    if (first || field.group != group) {
      text += "\n" + std::string(MethodSettings::GroupCaption(field.group)) + "\n";
      group = field.group;
      first = false;
    }
    // The order of these tests matters. A field with choices also has a type, and if that were
    // tested first it would be described as a plain number, with no hint that the name of an entry
    // is accepted as well.
    std::string accepted;
    if (!field.choices.empty())
      accepted = "an entry " + std::to_string(field.min) + " ... " + std::to_string(field.max) +
                 " or its name";
    else if (field.type == MethodSettings::Type::Double && field.ranged)
      accepted = "a number " + std::to_string(field.min) + " ... " + std::to_string(field.max);
    else if (field.type == MethodSettings::Type::Double)
      accepted = "a number";
    else if (field.ranged)
      accepted = "an integer " + std::to_string(field.min) + " ... " + std::to_string(field.max);
    else
      accepted = "an integer";
    // The first line of a field: its name as --set takes it, then the default and the accepted
    // values in brackets.
    text += "  " + std::string(field.name) + " (default " + defaults.FieldText(field) + "; " +
            accepted + ")\n";
    // The second line tells where the setting is found in the dialog. Not every field sits in a
    // named box, so the box and its colon are left out when there is none.
    text += "      ";
    if (!field.box.empty()) text += std::string(field.box) + ": ";
    text += std::string(field.label) + "\n";
    if (!field.choices.empty()) {
      // The entries, as many to a line as fit in 80 columns.
      std::string line = "     ";
      for (size_t i = 0; i < field.choices.size(); ++i) {
        // The number shown is the position in choices, counted from 0. The comma belongs to the
        // entry before it, so a line break cannot push it to the start of the next line.
        const std::string entry = " " + std::to_string(i) + " " + std::string(field.choices[i]) +
                                  (i + 1 < field.choices.size() ? "," : "");
        // A line of exactly 80 characters is still kept: 70 so far and an entry of 10 stay
        // together, an entry of 11 opens a new line. The 5 blanks of a new line and the one that
        // leads each entry make 6, which lines the entries up with the label above.
        if (line.size() + entry.size() > 80) {
          text += line + "\n";
          line = "     ";
        }
        line += entry;
      }
      // The loop writes a line when the next entry does not fit, so the last one is still waiting
      // here. It holds at least one entry, because choices is not empty.
      text += line + "\n";
    }
  }
  return text;
}

// The first part is made a std::string because + cannot join two plain literals or pointers. The
// line end is included, so the text can be printed as it is.
std::string VersionLine() { return std::string("karven-cli (KARVEN) ") + kKarvenVersion + "\n"; }

}  // namespace karven::cli

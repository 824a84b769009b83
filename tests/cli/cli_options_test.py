#!/usr/bin/env python3
"""End-to-end tests of karven-cli's command line: the GNU forms of options, the
help and version texts, and the failures every command ends with one line for.
Run as a real process, like cli_test.py, whose helpers these share."""

import argparse
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import cli_test
from cli_test import ROSENBROCK, ToolTest, bi_objective, read_bytes, read_set, run, write_set

GUI = None
VERSION = None


def without_seconds(report):
    return {key: value for key, value in report.items() if key != "seconds"}


class CommandLine(ToolTest):
    def test_gnu_forms_give_what_the_plain_forms_give(self):
        # Each pair: the plain form, then options before FILE and in --name=VALUE form.
        plain, gnu = self.path("plain.kvn"), self.path("gnu.kvn")
        run("define", plain, "--variables", "2", "--objective", "0=" + ROSENBROCK,
            "--box", "-5:5", "--box", "1=-2:3", "--accuracy", "1e-6", check=0)
        run("define", "--variables=2", "--objective=0=" + ROSENBROCK, "--box=-5:5",
            "--box", "1=-2:3", gnu, "--accuracy=1e-6", check=0)
        self.assertEqual(read_bytes(gnu), read_bytes(plain))
        self.assertEqual(run("show", "--trust-libraries", gnu, check=0)[1],
                         run("show", plain, check=0)[1])
        self.assertEqual(run("eval", "--at=-1.2,1", gnu, check=0)[1],
                         "Function value =         24.2\n")
        # A value that starts with '-' is taken whole, in either form.
        self.assertEqual(run("eval", "--at", "-1.2,1", gnu, check=0)[1],
                         "Function value =         24.2\n")
        first = json.loads(run("solve", plain, "--method", "direct", "--start", "-1.2,1",
                               "--seed", "4", "--json", check=0)[1])
        second = json.loads(run("solve", "--json", "--start=-1.2,1", "--method=direct", gnu,
                                "--seed=4", check=0)[1])
        self.assertEqual(without_seconds(second), without_seconds(first))
        run("new", "--force", gnu, check=0)
        self.assertEqual(run("show", gnu, check=0)[1].split("\n")[2], "  empty")

    def test_gnu_forms_of_the_multicriteria_commands(self):
        file = bi_objective(self)
        whole, gnu = self.path("whole.set"), self.path("gnu.set")
        run("sweep", file, "--method", "powell", "--grid", "4", "--seed", "3", "--out", whole,
            check=0)
        run("sweep", "--out=" + gnu, "--grid=4", "--seed=3", "--method=powell", file, check=0)
        self.assertEqual(read_bytes(gnu), read_bytes(whole))
        one, two, merged = self.path("1.set"), self.path("2.set"), self.path("m.set")
        write_set(one, 1, 0, 0, 2, [[0.5, 0.0, 0.0]])
        write_set(two, 1, 0, 0, 2, [[3.0, 0.0, 0.0]])
        run("pareto", "--out=" + merged, "merge", one, two, check=0)
        self.assertEqual([r[0] for r in read_set(merged)["rows"]], [0.5, 3.0])
        recounted = self.path("r.set")
        run("pareto", "--recount", "--problem=" + file, "--out", recounted, merged, check=0)
        self.assertEqual(read_set(recounted)["rows"], [[0.5, 0.25, 2.25], [3.0, 9.0, 1.0]])

    def test_a_double_dash_ends_the_options(self):
        odd = "-odd.kvn"
        done = subprocess.run([cli_test.TOOL, "define", "--variables", "2", "--", odd],
                              capture_output=True, text=True, cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(read_bytes(self.path(odd))), 23960)
        # After "--" an option is a second FILE.
        code, out, err = run("solve", "--", self.path(odd), "--method", "direct")
        self.assertEqual((code, out), (1, ""))
        self.assertOneErrorLine(err, "unexpected argument '--method'")

    def test_malformed_lines_exit_1_with_one_line(self):
        file = self.rosenbrock()
        before = read_bytes(file)
        cases = [
            (("solve", file, "--method=powell", "--json=yes"), "--json takes no value"),
            (("solve", file, "--method="), "unknown method ''"),
            (("solve", file, "--method", "direct", "--save-point="), "needs a file name"),
            (("define", file, "--variables=two"), "'two' is not an integer"),
            (("define", file, "--colour=red"), "unknown option '--colour=red'"),
            (("define", file, "--variables"), "--variables needs a value"),
            (("define", file, file + "2", "--variables", "2"), "unexpected argument"),
            (("show", "-x", file), "unknown option '-x'"),
            (("eval", "--at", "1,1"), "missing FILE"),
            (("sweep", file, "--method", "direct", "--weights", "1", "--grid", "2"),
             "either --weights or --grid"),
            (("pareto", "--print"), "missing SETFILE"),
            (("pareto", "merge", self.path("a.set"), "--print", "--out", self.path("b.set")),
             "unknown option '--print'"),
        ]
        for args, fragment in cases:
            code, out, err = run(*args)
            self.assertEqual((code, out), (1, ""), args)
            self.assertOneErrorLine(err, fragment)
        self.assertEqual(read_bytes(file), before)
        self.assertFalse(os.path.exists(self.path("b.set")))

    def test_help_is_answered_wherever_it_stands(self):
        for args in (("solve", "--help"), ("solve", "--method", "direct", "--bogus", "-h"),
                     ("define", "--variables=3", "--help", "FILE", "FILE2"),
                     ("pareto", "merge", "--help")):
            code, out, err = run(*args)
            self.assertEqual((code, err), (0, ""), args)
            self.assertIn("Usage: karven-cli " + args[0], out)

    def test_solve_help_lists_every_method_setting_from_the_table(self):
        _, out, _ = run("solve", "--help", check=0)
        lines = out.split("\n")
        # Each setting: "  NAME (default D; ACCEPTED)", then its dialog box and label.
        entry = re.compile(r"^  (\w+) \(default ([^;]+); (.+)\)$")
        settings = {}
        for i, line in enumerate(lines):
            match = entry.match(line)
            if match:
                settings[match.group(1)] = (match.group(2), match.group(3), lines[i + 1].strip())
        self.assertEqual(len(settings), 44)
        expected = {
            "ucmMaxIterations": ("250", "an integer 0 ... 10000", "MAXIMUM ITERATIONS NUMBER"),
            "powellInitialStep": ("1", "a number", "Powell method: Initial descent step"),
            "powellVersion": ("1", "an integer 1 ... 2", "Powell method: Method version"),
            "penaltyMultiplier": ("10", "an integer",
                                  "Penalty function method: Penalty multiplier"),
            "clusterSeeds": ("40", "an integer 0 ... 1000", "Cluster method: Seeds number"),
            "nlpUnconstrainedMethod": ("1", "an entry 0 ... 2 or its name",
                                       "Unconstarined method for NLP"),
            "nloptAlgorithm": ("0", "an entry 0 ... 14 or its name", "Algorithm"),
            "nloptMaxEvaluations": ("10000", "an integer 1 ... 100000000",
                                    "Stopping tests: Maximum evaluations"),
        }
        for name, entry in expected.items():
            self.assertEqual(settings[name], entry)
        at = lines.index("  globalLocalMethod (default 1; an entry 0 ... 1 or its name)")
        self.assertEqual(lines[at + 2], "      0 Lagrange function, 1 Penalty function")
        # A long list of entries is wrapped.
        at = lines.index("  nloptAlgorithm (default 0; an entry 0 ... 14 or its name)")
        self.assertTrue(lines[at + 2].startswith("      0 LN_COBYLA, 1 LN_BOBYQA,"))
        self.assertTrue(lines[at + 3].startswith("      "))
        self.assertTrue(all(len(line) <= 80 for line in lines[at:at + 6]))
        for caption in ("UCM Settings", "NLP settings", "Global optimization  settings",
                        "More methods"):
            self.assertIn(caption, lines)
        # What the help lists is what --set takes: every default is accepted,
        # and one past a listed range is refused with that range.
        file = self.rosenbrock()
        assignments = []
        for name, (default, _, _) in settings.items():
            assignments += ["--set", f"{name}={default}"]
        run("solve", file, "--method", "direct", *assignments, check=0)
        for name, (_, accepted, _) in settings.items():
            limits = re.match(r"an (?:integer|entry) (-?\d+) \.\.\. (-?\d+)(?: or its name)?$", accepted)
            if not limits:
                continue
            low, high = limits.groups()
            code, _, err = run("solve", file, "--method", "direct", "--set",
                               f"{name}={int(high) + 1}")
            self.assertEqual(code, 2, name)
            self.assertOneErrorLine(err, f"between {low} and {high}")
        # sweep shares the settings.
        self.assertIn("  clusterPenalty (default 10; a number)", run("sweep", "--help")[1])

    def test_a_negative_lipschitz_constant_is_named(self):
        file = self.rosenbrock()
        code, out, err = run("solve", file, "--method", "covering", "--lipschitz", "0=-1")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "--lipschitz 0=-1: the constant -1 is negative; "
                                     "a Lipschitz constant is 0 or more")

    def test_version_comes_from_the_project(self):
        code, out, err = run("--version")
        self.assertEqual((code, out, err), (0, f"karven-cli (KARVEN) {VERSION}\n", ""))


class Failures(ToolTest):
    def test_a_deleted_working_directory_ends_in_one_line(self):
        # A relative path needs the current directory; without one every
        # command says so and ends with status 2, nothing aborts.
        file = self.rosenbrock()
        before = read_bytes(file)
        gone = self.path("gone")
        os.mkdir(gone)
        script = ("import os, subprocess, sys\n"
                  "os.chdir(sys.argv[1]); os.rmdir(sys.argv[1])\n"
                  "done = subprocess.run(sys.argv[2:], capture_output=True, text=True)\n"
                  "sys.stdout.write(f'{done.returncode}\\n{done.stderr}')\n")
        cases = [
            ("define", file, "--library", "0=rel.so"),
            ("define", "rel.kvn", "--variables", "2"),
            ("show", "rel.kvn"),
            ("solve", file, "--method", "direct", "--start-file", "rel.opt"),
            ("solve", file, "--method", "direct", "--save-point", "rel.opt"),
            ("sweep", bi_objective(self), "--method", "direct", "--grid", "1", "--out", "r.set"),
            ("pareto", "merge", "a.set", "--out", "b.set"),
        ]
        for args in cases:
            os.makedirs(gone, exist_ok=True)
            done = subprocess.run([sys.executable, "-c", script, gone, cli_test.TOOL, *args],
                                  capture_output=True, text=True)
            code, err = done.stdout.split("\n", 1)
            self.assertEqual(code, "2", (args, done.stdout, done.stderr))
            self.assertOneErrorLine(err)
        self.assertEqual(read_bytes(file), before)
        os.makedirs(gone)
        done = subprocess.run([sys.executable, "-c", script, gone, cli_test.TOOL, "define", file,
                               "--library", "0=rel.so"], capture_output=True, text=True)
        self.assertOneErrorLine(done.stdout.split("\n", 1)[1], "--library", "current directory",
                                "give the full path")

    def test_a_file_size_limit_makes_a_failed_write_not_a_signal(self):
        file = self.rosenbrock()
        before = read_bytes(file)

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        for args in (("define", file, "--accuracy", "0.5"), ("new", self.path("big.kvn"))):
            done = subprocess.run([cli_test.TOOL, *args], capture_output=True, text=True,
                                  preexec_fn=limited)
            self.assertEqual(done.returncode, 2, (args, done.stderr))
            self.assertOneErrorLine(done.stderr, "Failed to save document", "File too large")
        self.assertEqual(read_bytes(file), before)
        # The same for output that does not fit.
        with open(self.path("out.txt"), "w") as out:
            done = subprocess.run([cli_test.TOOL, "pareto", self.big_set(), "--print"],
                                  stdout=out, stderr=subprocess.PIPE, text=True,
                                  preexec_fn=limited)
        self.assertEqual(done.returncode, 2)
        self.assertOneErrorLine(done.stderr, "cannot write the output")

    def test_a_trace_that_cannot_be_written_stops_the_tracing_not_the_run(self):
        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (600, 600))

        # Onto standard output: the run's result, then one line with the system's reason.
        file = self.rosenbrock()
        with open(self.path("out.csv"), "w") as out:
            done = subprocess.run([cli_test.TOOL, "solve", file, "--method", "direct",
                                   "--start", "-1.2,1", "--trace", "-"], stdout=out,
                                  stderr=subprocess.PIPE, text=True, preexec_fn=limited)
        self.assertEqual(done.returncode, 2, done.stderr)
        report, error = done.stderr.rstrip("\n").split("\n")
        self.assertRegex(report, r"^Function value = ")
        self.assertOneErrorLine(error, "standard output", "File too large", "the run went on")
        self.assertTrue(read_bytes(self.path("out.csv")).startswith(b"evaluation,x0,x1,"))
        # A sweep whose second trace does not fit: one line for all the runs
        # after it, and every run's point in the set.
        sweep = bi_objective(self)
        folder, out_set = self.path("traces"), self.path("front.set")
        done = subprocess.run([cli_test.TOOL, "sweep", sweep, "--method", "direct", "--grid",
                               "10", "--out", out_set, "--trace-dir", folder],
                              capture_output=True, text=True, preexec_fn=limited)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertOneErrorLine(done.stderr, "weights 0.9,0.1", "run-01.csv", "File too large",
                                "The runs after it have no trace.")
        self.assertEqual(len(done.stdout.strip().split("\n")), 11)
        self.assertEqual(len(read_set(out_set)["rows"]), 11)
        self.assertEqual(sorted(os.listdir(folder)), ["run-00.csv"])
        # A comparison likewise: its table, then one line.
        compared = self.path("compared")
        done = subprocess.run([cli_test.TOOL, "compare", file, "--methods", "powell,direct,cg",
                               "--start", "-1.2,1", "--trace-dir", compared],
                              capture_output=True, text=True, preexec_fn=limited)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertOneErrorLine(done.stderr, "1-powell-1.csv", "File too large",
                                "The runs after it have no trace.")
        for method in ("powell", "direct", "cg"):
            self.assertIn(method, done.stdout)
        self.assertEqual(os.listdir(compared), [])

    def big_set(self):
        path = self.path("big.set")
        write_set(path, 1, 0, 0, 2, [[i / 100, 0.0, 0.0] for i in range(500)])
        return path

    def test_start_file_refuses_values_that_are_not_finite(self):
        file = self.rosenbrock()
        point = self.path("p.opt")
        for content in ("  2\nnan 1", "  2\n1 inf", "  2\n-inf 0", "  2\n1e999 0",
                        "  3\n0 0 nan"):
            with open(point, "w") as f:
                f.write(content)
            code, out, err = run("solve", file, "--method", "direct", "--start-file", point)
            # "  3\n0 0 nan" gives the two variables only: its third value is not read.
            if content.startswith("  3"):
                self.assertEqual(code, 0, err)
                continue
            self.assertEqual((code, out), (2, ""), content)
            self.assertOneErrorLine(err, "p.opt", "not a finite number")

    def test_two_outputs_naming_one_file_are_refused(self):
        file = bi_objective(self)
        target = self.path("out.set")
        os.symlink(target, self.path("link.set"))
        write_set(target, 1, 0, 0, 2, [[0.5, 0.0, 0.0]])
        before = read_bytes(target)
        os.mkdir(self.path("sub"))
        for save_point, pareto in ((target, target),
                                   (self.path("sub/../out.set"), target),
                                   (self.path("link.set"), target),
                                   (self.path("new.x"), self.path("sub/../new.x"))):
            code, out, err = run("solve", file, "--method", "direct", "--save-point",
                                 save_point, "--pareto", pareto)
            self.assertEqual((code, out), (2, ""), (save_point, pareto))
            self.assertOneErrorLine(err, "name the same file")
        self.assertEqual(read_bytes(target), before)
        self.assertFalse(os.path.exists(self.path("new.x")))


class RunEnd(ToolTest):
    def test_a_failed_final_evaluation_is_named(self):
        def problem(name, *options):
            path = self.path(name)
            run("define", path, "--variables", "1", "--box", "-2:2", *options, check=0)
            return path

        cases = [
            (problem("log.kvn", "--objective", "0=(x0)=ln(0-1-x0*x0)"), "powell",
             "objective slot 0: Logarithm, nonpositive argument"),
            (problem("empty.kvn"), "direct", "objective slot 0 holds no function"),
            (problem("root.kvn", "--objective", "0=(x0)=sqr(x0-1)", "--inequality",
                     "0=(x0)=sqrt(0-1-x0*x0)", "--constraints", "1"), "penalty",
             "inequality slot 0: Root square, negative argument"),
            (problem("multi.kvn", "--type", "multi", "--objectives", "2", "--objective",
                     "0=(x0)=sqr(x0)", "--objective", "1=(x0)=1/(x0-x0)", "--active", "0,1",
                     "--multiplier", "0=0.5", "--multiplier", "1=0.5"), "cg",
             "objective slot 1: Divide by zero"),
        ]
        for file, method, reason in cases:
            code, out, err = run("solve", file, "--method", method, "--seed", "1")
            self.assertEqual(code, 0, err)
            self.assertRegex(out, r"^Function value = [ 0-9.e+-]{12}\n$")
            self.assertOneErrorLine(err, "the final evaluation at the end point failed: " + reason)
            # The JSON tells it by its status, with nothing more on stderr.
            report, err = self.solve_json(file, "--method", method, "--seed", "1")
            self.assertEqual(err, "")
        # A value the selected objective failed for reads 0.
        self.assertEqual(run("solve", cases[0][0], "--method", "powell", check=0)[1],
                         "Function value =            0\n")
        # Every run of a sweep says it for its weights.
        code, _, err = run("sweep", cases[3][0], "--method", "direct", "--weights", "1,0",
                           "--out", self.path("m.set"))
        self.assertEqual(code, 0)
        self.assertIn("karven-cli sweep: weights 1,0: the final evaluation at the end point "
                      "failed: objective slot 1: Divide by zero\n", err)


class Budget(ToolTest):
    def test_every_run_ends_at_its_evaluation_budget(self):
        file = self.rosenbrock()
        for method in ("powell", "penalty", "cluster", "nlopt:LN_COBYLA"):
            code, out, err = run("solve", file, "--method", method, "--seed", "2",
                                 "--max-evaluations", "40")
            self.assertEqual(code, 0, err)
            self.assertRegex(out, r"^Function value = [ 0-9.e+-]{12}\n$")
            self.assertOneErrorLine(err, "budget of 40 evaluations reached; the run ended there")
            report, _ = self.solve_json(file, "--method", method, "--seed", "2",
                                        "--max-evaluations", "40")
            self.assertEqual(report["budget"], "evaluations", method)
            self.assertEqual(report["statusText"], "budget of 40 evaluations reached")
            self.assertFalse(report["stopped"])
            self.assertGreaterEqual(report["evaluations"], 40)
            self.assertLessEqual(report["evaluations"], 50, method)
            # --set of the field gives the same run.
            again, _ = self.solve_json(file, "--method", method, "--seed", "2",
                                       "--set", "budgetEvaluations=40")
            self.assertEqual(without_seconds(again), without_seconds(report))
        # Without a budget nothing is said of one.
        report, err = self.solve_json(file, "--method", "powell", "--seed", "2")
        self.assertIsNone(report["budget"])
        self.assertEqual(err, "")

    def test_a_long_run_ends_soon_after_its_time_budget(self):
        file = self.path("steep.kvn")
        run("define", file, "--variables", "4", "--accuracy", "1e-12", "--box", "-2:2",
            "--objective", "0=(x0,x1,x2,x3)=sin(3*x0)+sin(3*x1)+sin(3*x2)+sin(3*x3)", check=0)
        report, _ = self.solve_json(file, "--method", "covering", "--lipschitz", "0=100",
                                    "--set", "globalMaxIterations=0", "--max-seconds", "0.3")
        self.assertEqual(report["budget"], "time")
        self.assertEqual(report["statusText"], "time budget reached")
        self.assertGreaterEqual(report["seconds"], 0.3)
        self.assertLess(report["seconds"], 1.3)
        self.assertTrue(all(-2 <= x <= 2 for x in report["point"]))

    def test_compare_and_sweep_give_the_budget_to_each_run(self):
        file = self.rosenbrock()
        _, out, err = run("compare", file, "--methods", "powell,direct,nlopt:LN_SBPLX",
                          "--seeds", "2", "--seed", "1", "--max-evaluations", "25", "--json",
                          check=0)
        report = json.loads(out)
        self.assertFalse(report["stopped"], err)
        runs = [r for row in report["methods"] for r in row["runs"]]
        self.assertEqual(len(runs), 4)  # Powell's method draws: once per seed
        for r in runs:
            self.assertEqual(r["budget"], "evaluations")
            self.assertEqual(r["statusText"], "budget of 25 evaluations reached")
            self.assertLessEqual(r["evaluations"], 35)
        multi = cli_test.bi_objective(self)
        code, _, err = run("sweep", multi, "--method", "direct", "--grid", "3",
                           "--set", "dsInitialStep=1e-6", "--max-evaluations", "10",
                           "--out", self.path("s.set"))
        self.assertEqual(code, 0, err)
        self.assertNotIn("stopped", err)
        self.assertEqual(len(read_set(self.path("s.set"))["rows"]), 4)

    def test_budgets_that_are_not_numbers_of_evaluations_or_seconds_are_refused(self):
        file = self.rosenbrock()
        for option, value, words in (
                ("--max-evaluations", "0", "is not a number of evaluations 1 ... 2147483647"),
                ("--max-evaluations", "-3", "is not a number of evaluations"),
                ("--max-evaluations", "1.5", "is not a number of evaluations"),
                ("--max-evaluations", "3000000000", "is not a number of evaluations"),
                ("--max-seconds", "0", "is not a number of seconds above 0"),
                ("--max-seconds", "-1", "is not a number of seconds above 0"),
                ("--max-seconds", "nan", "is not a number of seconds above 0"),
                ("--max-seconds", "inf", "is not a number of seconds above 0")):
            for command in ("solve", "compare"):
                what = ["--method", "powell"] if command == "solve" else ["--methods", "powell"]
                code, out, err = run(command, file, *what, option, value)
                self.assertEqual(code, 1, (command, option, value, err))
                self.assertEqual(out, "")
                self.assertOneErrorLine(err, option + ": '" + value + "' " + words)
        code, _, err = run("solve", file, "--method", "powell", "--set", "budgetSeconds=-1")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Please enter a number between 0 and 2147483647.")


class Display(unittest.TestCase):
    def test_help_and_version_of_the_window_program_need_no_display(self):
        if GUI is None:
            self.skipTest("the window program is not built")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        done = subprocess.run([GUI, "--version"], capture_output=True, text=True, env=env,
                              timeout=30)
        self.assertEqual((done.returncode, done.stdout), (0, f"KARVEN Version {VERSION}\n"))
        done = subprocess.run([GUI, "--help"], capture_output=True, text=True, env=env,
                              timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("--print-pdf <OUT>", done.stdout)
        self.assertTrue(done.stdout.startswith("Usage: " + GUI + " [options] [FILE]"))

    def test_the_window_program_closes_on_sigterm_without_saving(self):
        if GUI is None:
            self.skipTest("the window program is not built")
        with tempfile.TemporaryDirectory(prefix="karven-gui-test-") as folder:
            file = os.path.join(folder, "r.karven")
            run("define", file, "--variables", "2", "--objective", "0=" + ROSENBROCK, check=0)
            before = read_bytes(file)
            # Its settings go to the temporary folder, not to the user's.
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder,
                       XDG_CONFIG_HOME=os.path.join(folder, "config"))
            process = subprocess.Popen([GUI, file], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True, env=env)
            try:
                time.sleep(1.5)  # the window is up and the event loop runs
                self.assertIsNone(process.poll(), "the window program ended by itself")
                process.send_signal(signal.SIGTERM)
                _, err = process.communicate(timeout=20)
            finally:
                process.kill()
            self.assertEqual(process.returncode, 0, err)
            self.assertEqual(read_bytes(file), before)


def main():
    global GUI, VERSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--slowlib", required=True)
    parser.add_argument("--sumlib", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--gui")
    options, rest = parser.parse_known_args()
    # Some tests run the tools from other working directories.
    cli_test.TOOL, cli_test.SLOWLIB, cli_test.SUMLIB = (
        os.path.abspath(path) for path in (options.tool, options.slowlib, options.sumlib))
    GUI = os.path.abspath(options.gui) if options.gui else None
    VERSION = options.version
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

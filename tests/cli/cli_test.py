#!/usr/bin/env python3
"""End-to-end tests of karven-cli: every subcommand run as a real process."""

import argparse
import json
import math
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = None
SLOWLIB = None
SUMLIB = None

ROSENBROCK = "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"
UNCONSTRAINED = ("powell", "cg", "direct")
ALL_METHODS = ("powell", "cg", "direct", "penalty", "lagrange", "cluster", "covering")


def run(*args, check=None, timeout=60):
    """Runs the tool; returns (exit status, stdout, stderr)."""
    done = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=timeout)
    if check is not None and done.returncode != check:
        raise AssertionError(f"{args}: exit {done.returncode}, expected {check}\n"
                             f"stdout: {done.stdout}\nstderr: {done.stderr}")
    return done.returncode, done.stdout, done.stderr


def study_seed(base, index):
    """The seed of run index of a study with the base seed base: SplitMix64's
    (index + 1)-th output from base, its upper 32 bits."""
    mask = (1 << 64) - 1
    z = (base + (index + 1) * 0x9E3779B97F4A7C15) & mask
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
    return (z ^ (z >> 31)) >> 32


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_set(path):
    """Parses a set file: the five counts, the header cells, the rows of values."""
    with open(path) as f:
        lines = f.read().split("\n")
    n, a, m, q, count = (int(w) for w in lines[0].split())
    header = lines[1].split()
    rows = [[float(w) for w in line.split()] for line in lines[2:2 + count]]
    return {"n": n, "a": a, "m": m, "q": q, "header": header, "rows": rows}


def write_set(path, n, a, m, q, rows):
    """Writes a set file in the tool's layout: "%8d" counts, "%10s" cells."""
    header = ([f"x{j}" for j in range(n)] + [f"h{j}" for j in range(a)] +
              [f"g{j}" for j in range(m - a)] + [f"f{j}" for j in range(q)])
    text = "".join(f"{v:8d}" for v in (n, a, m, q, len(rows))) + "\n"
    text += "".join(f"{h:>10s}" for h in header) + "\n"
    for row in rows:
        text += "".join(f"{v:10.4f}" for v in row) + "\n"
    with open(path, "w") as f:
        f.write(text)


def read_trace(text):
    """Parses a run trace: the header's fields and one dict per evaluation."""
    lines = text.rstrip("\n").split("\n")
    header = lines[0].split(",")
    rows = []
    for line in lines[1:]:
        fields = dict(zip(header, line.split(",")))
        n = len(header) - 6
        rows.append({"number": int(fields["evaluation"]),
                     "point": [float(fields[f"x{k}"]) for k in range(n)],
                     "value": float(fields["value"]),
                     "violation": fields["violation"], "auxiliary": fields["auxiliary"],
                     "phase": fields["phase"], "status": int(fields["status"])})
    return header, rows


OBJECTIVE_RECORDS, INEQUALITY_RECORDS = 1620, 2760


def put_text_record(path, offset, text, kind=1):
    """Writes a record (kind 1 Text or 0 Library, text, active 1) at offset of a problem file."""
    data = bytearray(read_bytes(path))
    data[offset:offset + 4] = kind.to_bytes(4, "little")
    data[offset + 4:offset + 104] = text.encode().ljust(100, b"\0")
    data[offset + 104:offset + 106] = (1).to_bytes(2, "little")
    with open(path, "wb") as f:
        f.write(bytes(data))


def run_interrupted(case, *args, timeout=30):
    """The tool with args, sent Ctrl+C after 0.3 s; its stdout and stderr (exit 0)."""
    process = subprocess.Popen([TOOL, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    time.sleep(0.3)
    case.assertIsNone(process.poll(), "the run ended before it could be stopped")
    process.send_signal(signal.SIGINT)
    out, err = process.communicate(timeout=timeout)
    case.assertEqual(process.returncode, 0, err)
    return out, err


def solve_interrupted(case, file, method, timeout=30):
    """A solve --json of the method, sent Ctrl+C after 0.3 s; its report and stderr."""
    out, err = run_interrupted(case, "solve", file, "--method", method, "--trust-libraries",
                               "--json", timeout=timeout)
    return json.loads(out), err


class ToolTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="karven-cli-test-")
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def rosenbrock(self, name="r.kvn", *extra):
        file = self.path(name)
        run("define", file, "--variables", "2", "--objective", "0=" + ROSENBROCK,
            "--box", "-5:5", "--accuracy", "1e-6", *extra, check=0)
        return file

    def solve_json(self, *args, check=0):
        code, out, err = run("solve", *args, "--json", check=check)
        lines = out.strip().split("\n")
        self.assertEqual(len(lines), 1, out)
        return json.loads(lines[0]), err

    def failing_problem(self, name="fail.kvn"):
        """An objective whose evaluation fails at every point."""
        file = self.path(name)
        run("define", file, "--variables", "2", "--objective", "0=(x0,x1)=ln(0-1-sqr(x0)-x1*x1)",
            check=0)
        return file

    def assertOneErrorLine(self, err, *fragments):
        lines = [line for line in err.split("\n") if line]
        self.assertEqual(len(lines), 1, err)
        for fragment in fragments:
            self.assertIn(fragment, lines[0])


class Usage(ToolTest):
    def test_help_for_the_tool_and_every_subcommand(self):
        code, out, _ = run("--help", check=0)
        for command in ("new", "define", "show", "eval", "solve", "pareto", "sweep"):
            self.assertIn(command, out)
            code, sub, _ = run(command, "--help", check=0)
            self.assertIn("Usage: karven-cli " + command, sub)

    def test_usage_errors_exit_1_with_one_line(self):
        cases = [
            (),
            ("frobnicate",),
            ("show",),
            ("define", self.path("x.kvn"), "--colour", "red"),
            ("define", self.path("x.kvn"), "--variables"),
            ("define", self.path("x.kvn"), "--variables", "two"),
            ("define", self.path("x.kvn"), "--type", "many"),
            ("define", self.path("x.kvn"), "--box", "1:"),
            ("solve", self.path("x.kvn")),
            ("solve", self.path("x.kvn"), "--method", "newton"),
            ("solve", self.path("x.kvn"), "--method", "powell", "--start", "1,a"),
            ("sweep", self.path("x.kvn"), "--method", "powell"),
            ("pareto", self.path("x.set"), "--select"),
            ("pareto", self.path("x.set")),
        ]
        for args in cases:
            code, out, err = run(*args)
            self.assertEqual(code, 1, args)
            self.assertEqual(out, "", args)
            self.assertOneErrorLine(err)
        # Nothing was written by the refused defines.
        self.assertFalse(os.path.exists(self.path("x.kvn")))


class Define(ToolTest):
    def test_new_writes_the_new_problem_record(self):
        file = self.path("new.kvn")
        run("new", file, check=0)
        self.assertEqual(len(read_bytes(file)), 23960)
        _, out, _ = run("show", file, check=0)
        self.assertEqual(out.split("\n")[:3],
                         ["Single objective problem", "Objective function:", "  empty"])

    def test_define_show_solve_round_trip(self):
        file = self.rosenbrock()
        run("define", file, "--box", "1=-2:3", check=0)
        _, out, _ = run("show", file, check=0)
        self.assertEqual(out, "\n".join([
            "Single objective problem",
            "Objective function:",
            "  " + ROSENBROCK,
            "Box constraints:",
            "          -5          5",
            "          -2          3",
            "Accuracy:",
            "       1e-06",
        ]) + "\n")
        report, _ = self.solve_json(file, "--method", "powell")
        self.assertAlmostEqual(report["point"][0], 1.0, delta=1e-3)
        self.assertAlmostEqual(report["point"][1], 1.0, delta=1e-3)

    def test_constraints_and_counts(self):
        file = self.path("c.kvn")
        run("define", file, "--variables", "2", "--objective", "0=(x0,x1)=sqr(x0)+sqr(x1)",
            "--equality", "0=(x0,x1)=x0-x1", "--inequality", "0=(x0,x1)=1-x0-x1",
            "--equalities", "1", "--constraints", "2", check=0)
        _, out, _ = run("show", file, check=0)
        lines = out.split("\n")
        self.assertEqual(lines[3:7], ["Equalities constraints:", "  (x0,x1)=x0-x1",
                                      "Inequalities constraints:", "  (x0,x1)=1-x0-x1"])

    def test_refused_options_leave_the_file_as_it_was(self):
        file = self.rosenbrock()
        before = read_bytes(file)
        cases = [
            (("--objective", "1=(x0)=ln("), "Syntax error at the end of the text"),
            (("--objective", "1=(x0)=x0+*2"), "Syntax error at character 9 (\"*2\")"),
            (("--variables", "101"), "between 1 and 100"),
            (("--variables", "0"), "between 1 and 100"),
            (("--objectives", "11"), "between 0 and 10"),
            (("--equalities", "2", "--constraints", "1"), "outnumber"),
            (("--objective", "10=(x0)=x0"), "slot 10"),
            (("--inequality", "100=(x0)=x0"), "slot 100"),
            (("--select", "10"), "between 0 and 9"),
            (("--active", "0,12"), "between 0 and 9"),
            (("--library", "0=/no/such/library.so"), "could not be loaded"),
            # The message stays one line, whatever the text holds.
            (("--objective", "1=(x0)=x0\n+1"),
             "'(x0)=x0\\x0a+1': Syntax error at character 8 (\"\\x0a+1\")"),
            # A good option before the refused one is not kept either.
            (("--accuracy", "0.5", "--variables", "500"), "between 1 and 100"),
            # Boxes and accuracies no run can use.
            (("--box", "-1e308:1e308"), "--box: The box is too wide: the width between its "
                                        "bounds -1e+308 and 1e+308 is not a finite number."),
            (("--box", "1=1e308:-1e308"), "--box: The box of variable 1 is too wide"),
            (("--accuracy", "-1"), "--accuracy: The accuracy -1 is not a finite number "
                                   "greater than 0."),
            (("--accuracy", "0"), "not a finite number greater than 0"),
        ]
        for options, fragment in cases:
            code, out, err = run("define", file, *options)
            self.assertEqual(code, 2, options)
            self.assertOneErrorLine(err, fragment)
            self.assertEqual(read_bytes(file), before, options)

    def test_new_replaces_an_existing_file_only_with_force(self):
        file = self.rosenbrock()
        before = read_bytes(file)
        code, out, err = run("new", file)
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "--force")
        self.assertEqual(read_bytes(file), before)
        run("new", file, "--force", check=0)
        self.assertEqual(run("show", file, check=0)[1].split("\n")[2], "  empty")

    def test_texts_of_the_file_that_do_not_compile_are_not_dropped(self):
        # A file written elsewhere holds texts this interpreter refuses: the
        # loader leaves their slots empty, and saving would lose the texts.
        file = self.rosenbrock()
        put_text_record(file, OBJECTIVE_RECORDS + 114 * 2, "(x0,x1)=x0+")
        put_text_record(file, INEQUALITY_RECORDS + 106 * 3, "(x0)=x0*/2")
        before = read_bytes(file)
        code, out, err = run("define", file, "--accuracy", "0.1")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "objective slot 2", "(x0,x1)=x0+", "Syntax error",
                                "--objective 2=")
        self.assertEqual(read_bytes(file), before)
        # Commands that only read the file name the lost texts and go on.
        code, out, err = run("eval", file, "--at", "1,1", check=0)
        self.assertEqual(out, "Function value =            0\n")
        self.assertIn("objective slot 2: '(x0,x1)=x0+' does not compile", err)
        self.assertIn("inequality slot 3: '(x0)=x0*/2' does not compile", err)
        # Replacing one text and emptying the other is what lets the file change.
        code, _, err = run("define", file, "--objective", "2=(x0,x1)=x0", "--accuracy", "0.1")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "inequality slot 3", "--inequality 3=")
        run("define", file, "--objective", "2=(x0,x1)=x0", "--inequality", "3=", check=0)
        self.assertIn(b"(x0,x1)=x0\0", read_bytes(file))
        self.assertEqual(run("show", file, check=0)[2], "")

    def test_define_refuses_a_file_that_is_not_a_problem(self):
        short = self.path("short.kvn")
        with open(short, "wb") as f:
            f.write(b"not a problem")
        code, _, err = run("define", short, "--variables", "2")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "short.kvn")
        self.assertEqual(read_bytes(short), b"not a problem")

    def test_multicriteria_options(self):
        file = self.path("m.kvn")
        run("define", file, "--variables", "1", "--type", "multi", "--objectives", "2",
            "--objective", "0=(x0)=sqr(x0)", "--objective", "3=(x0)=sqr(x0-2)",
            "--objective", "5=(x0)=x0", "--active", "0,3", "--multiplier", "0=0.25",
            "--multiplier", "1=0.75", check=0)
        _, out, _ = run("show", file, check=0)
        self.assertEqual(out.split("\n")[:4], ["Multi objective problem", "Objective functions:",
                                               "  (x0)=sqr(x0)", "  (x0)=sqr(x0-2)"])
        # Weights 0.25, 0.75: the convolution is least at x0 = 1.5 (value 0.75).
        report, _ = self.solve_json(file, "--method", "powell")
        self.assertAlmostEqual(report["point"][0], 1.5, delta=1e-3)
        self.assertAlmostEqual(report["value"], 0.75, delta=1e-5)

    def test_empty_text_empties_a_slot(self):
        file = self.rosenbrock()
        run("define", file, "--objective", "0=", check=0)
        _, out, _ = run("show", file, check=0)
        self.assertEqual(out.split("\n")[2], "  empty")


class ShowAndEval(ToolTest):
    def test_eval_prints_the_calculator_texts(self):
        file = self.rosenbrock()
        self.assertEqual(run("eval", file, "--at", "0,0", check=0)[1],
                         "Function value =            1\n")
        self.assertEqual(run("eval", file, "--at", "-1.2,1", check=0)[1],
                         "Function value =         24.2\n")
        run("define", file, "--objective", "0=(x0,x1)=ln(x0)", check=0)
        code, out, err = run("eval", file, "--at", "0,1")
        self.assertEqual((code, out), (2, "Logarithm, nonpositive argument \n"))
        self.assertOneErrorLine(err)
        run("define", file, "--objective", "0=", check=0)
        code, out, err = run("eval", file)
        self.assertEqual((code, out), (2, "Function is undefined\n"))

    def test_control_characters_of_a_file_reach_the_terminal_escaped(self):
        file = self.rosenbrock()
        put_text_record(file, OBJECTIVE_RECORDS, "/tmp/lib\x1b[2J.so", kind=0)
        _, out, _ = run("show", file, check=0)
        self.assertEqual(out.split("\n")[2], "  /tmp/lib\\x1b[2J.so (not loaded)")
        _, _, err = run("solve", file, "--method", "direct", "--json", check=0)
        self.assertOneErrorLine(err, "library /tmp/lib\\x1b[2J.so not loaded")

    def test_eval_on_a_multicriteria_problem_uses_the_selected_objective(self):
        file = self.path("m.kvn")
        run("define", file, "--variables", "1", "--type", "multi", "--objectives", "2",
            "--objective", "0=(x0)=sqr(x0)", "--objective", "1=(x0)=x0+10", "--active", "0,1",
            "--select", "1", check=0)
        self.assertEqual(run("eval", file, "--at", "2", check=0)[1],
                         "Function value =           12\n")

    def test_file_and_input_errors_exit_2(self):
        file = self.rosenbrock()
        short = self.path("short.kvn")
        with open(short, "wb") as f:
            f.write(read_bytes(file)[:1000])
        empty = self.path("empty.kvn")
        open(empty, "wb").close()
        cases = [
            ("show", self.path("missing.kvn")),
            ("show", short),
            ("show", empty),
            ("show", self.dir),
            ("eval", file, "--at", "1,2,3"),
            ("eval", self.path("missing.kvn")),
        ]
        for args in cases:
            code, out, err = run(*args)
            self.assertEqual(code, 2, args)
            self.assertEqual(out, "", args)
            self.assertOneErrorLine(err)
        # The line names the reason, the system's or the format's.
        code, _, err = run("show", short)
        self.assertOneErrorLine(err, "Unexpected file format. The file ends after 1000 of 23960")
        code, _, err = run("show", self.path("missing.kvn"))
        self.assertOneErrorLine(err, "missing.kvn", "No such file or directory")
        code, _, err = run("new", self.path("no/such/dir.kvn"))
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Failed to save document. No such file or directory")
        # The refused short file was not touched.
        self.assertEqual(len(read_bytes(short)), 1000)


    def test_output_that_cannot_be_written_is_a_failure(self):
        file = self.rosenbrock()
        # A full device of the test's own, never the machine's.
        full_device = self.path("full")
        try:
            os.mknod(full_device, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        except (OSError, PermissionError):
            self.skipTest("a full device node needs root")
        for args in (("show", file), ("eval", file, "--at", "1,1"),
                     ("solve", file, "--method", "direct", "--json")):
            with open(full_device, "w") as full:
                done = subprocess.run([TOOL, *args], stdout=full, stderr=subprocess.PIPE,
                                      text=True)
            self.assertEqual(done.returncode, 2, args)
            self.assertOneErrorLine(done.stderr, "cannot write the output")

    def test_a_reader_that_goes_away_does_not_lose_the_files(self):
        # `karven-cli ... | head -0`: the output fails, the files are written all the same.
        file = bi_objective(self)
        point, set_file = self.path("end.opt"), self.path("big.set")
        write_set(set_file, 1, 0, 0, 2, [[i / 100, 0.0, 0.0] for i in range(600)])
        for args in (("solve", file, "--method", "direct", "--save-point", point),
                     ("pareto", set_file, "--problem", file, "--recount", "--print")):
            # The reader is gone before the tool starts, so that its first
            # write fails however soon it comes.
            read_end, write_end = os.pipe()
            os.close(read_end)
            process = subprocess.Popen([TOOL, *args], stdout=write_end,
                                       stderr=subprocess.PIPE, text=True)
            os.close(write_end)
            err = process.stderr.read()
            process.stderr.close()
            process.wait()
            self.assertEqual(process.returncode, 2, args)
            self.assertOneErrorLine(err, "cannot write the output")
        self.assertTrue(os.path.exists(point))
        self.assertEqual(read_set(set_file)["rows"][100], [1.0, 1.0, 1.0])


class Solve(ToolTest):
    def test_every_method_gives_json_a_parser_accepts(self):
        file = self.rosenbrock()
        for method in ALL_METHODS:
            report, _ = self.solve_json(file, "--method", method, "--seed", "3")
            self.assertEqual(set(report), {"method", "status", "statusText", "stopped", "value",
                                           "point", "resultVector", "multipliers",
                                           "evaluations", "seconds", "note",
                                           "estimateEvaluations", "estimatePoint",
                                           "estimateValue", "seed", "violation",
                                           "feasible", "budget", "gradients",
                                           "gradientEvaluations"})
            # Only the conjugate gradients take gradients among the seven.
            self.assertEqual(report["gradients"], "differences" if method == "cg" else None)
            self.assertEqual(report["method"], method)
            self.assertEqual((report["seed"], report["violation"], report["feasible"]),
                             (3, 0, True))
            self.assertEqual(len(report["point"]), 2)
            self.assertGreater(report["evaluations"], 0)
            self.assertGreaterEqual(report["seconds"], 0.0)
            self.assertFalse(report["stopped"])
            # Rosenbrock's minimum 0 at (1, 1); every method gets close to it.
            self.assertLess(report["value"], 1e-2, method)
            if method in UNCONSTRAINED:
                self.assertEqual(report["resultVector"], [])
            else:
                self.assertEqual(len(report["resultVector"]), 1)
                self.assertAlmostEqual(report["resultVector"][0], report["value"], delta=1e-12)

    def test_trace_has_one_row_per_evaluation_of_the_report(self):
        file = self.rosenbrock("c.kvn", "--constraints", "1",
                               "--inequality", "0=(x0,x1)=x0+x1-1.5")
        for method in ("powell", "penalty", "cluster"):
            trace = self.path(method + ".csv")
            report, _ = self.solve_json(file, "--method", method, "--seed", "4",
                                        "--trace", trace, "--start", "-1.2,1")
            with open(trace) as f:
                header, rows = read_trace(f.read())
            self.assertEqual(header, ["evaluation", "x0", "x1", "value", "violation",
                                      "auxiliary", "phase", "status"])
            self.assertEqual([r["number"] for r in rows],
                             list(range(1, report["evaluations"] + 1)), method)
            self.assertEqual(rows[-1]["point"], report["point"], method)
            self.assertEqual(rows[-1]["phase"], "final")
            if method == "powell":
                self.assertEqual(rows[-1]["value"], report["value"])
                self.assertEqual(min(r["value"] for r in rows), report["value"])
                self.assertTrue(all(r["violation"] == "" for r in rows))
            else:
                self.assertEqual(rows[-2]["value"], report["value"])
                self.assertEqual(rows[-1]["value"], report["resultVector"][1])
                self.assertEqual(float(rows[-1]["violation"]),
                                 max(0.0, report["resultVector"][0]))
            if method == "cluster":
                self.assertEqual({r["phase"] for r in rows}, {"sample", "local", "final"})
        # The run with a trace is the run without one.
        plain, _ = self.solve_json(file, "--method", "cluster", "--seed", "4", "--start", "-1.2,1")
        self.assertEqual(plain["point"], report["point"])
        self.assertEqual(plain["evaluations"], report["evaluations"])

    def test_trace_to_standard_output_moves_the_report_to_stderr(self):
        file = self.rosenbrock()
        code, out, err = run("solve", file, "--method", "direct", "--trace", "-", check=0)
        header, rows = read_trace(out)
        self.assertEqual(header[0], "evaluation")
        self.assertRegex(err, r"^Function value = [ 0-9.e+-]{12}\n$")
        self.assertEqual(rows[-1]["phase"], "final")
        # A trace that cannot be written fails after the other outputs are written.
        point = self.path("end.opt")
        code, out, err = run("solve", file, "--method", "direct", "--save-point", point,
                             "--trace", self.path("no/such/folder/t.csv"))
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Cannot write", "t.csv")
        self.assertTrue(os.path.exists(point))
        for args, fragment in ((("--trace", file), "problem file itself"),
                               (("--trace", point, "--save-point", point), "same file")):
            code, _, err = run("solve", file, "--method", "direct", *args)
            self.assertEqual(code, 2, args)
            self.assertOneErrorLine(err, fragment)

    def test_text_output_and_start_point(self):
        file = self.rosenbrock()
        code, out, err = run("solve", file, "--method", "direct", "--start", "-1.2,1", check=0)
        self.assertRegex(out, r"^Function value = [ 0-9.e+-]{12}\n$")
        self.assertEqual(err, "")
        # An objective that fails everywhere ends Powell's method at its first
        # evaluation and leaves the start point; the final evaluation is counted.
        failing = self.failing_problem()
        report, _ = self.solve_json(failing, "--method", "powell", "--start", "-1.25,0.5")
        self.assertEqual(report["point"], [-1.25, 0.5])
        self.assertEqual(report["status"], 2)
        self.assertEqual(report["evaluations"], 2)
        self.assertEqual(report["value"], 0.0)
        # Without --start the run starts at the origin.
        report, _ = self.solve_json(failing, "--method", "powell")
        self.assertEqual(report["point"], [0.0, 0.0])

    def test_numbers_keep_seventeen_digits(self):
        file = self.rosenbrock()
        code, out, _ = run("solve", file, "--method", "powell", "--json", check=0)
        report = json.loads(out)
        code, text, _ = run("eval", file, "--at", ",".join(repr(v) for v in report["point"]),
                            check=0)
        self.assertEqual(text, "Function value = %12.6g\n" % report["value"])
        for v in report["point"] + [report["value"]]:
            self.assertIn("%.17g" % v, out)

    def test_values_that_are_not_finite_stay_valid_json(self):
        file = self.path("inf.kvn")
        run("define", file, "--variables", "2", "--objective", "0=(x0,x1)=exp(1000+x0)", check=0)
        report, _ = self.solve_json(file, "--method", "direct")
        self.assertIsNone(report["value"])
        self.assertEqual(run("solve", file, "--method", "direct", check=0)[1],
                         "Function value =          inf\n")

    def test_settings_are_checked_with_the_dialog_prompts(self):
        file = self.rosenbrock()
        code, out, err = run("solve", file, "--method", "powell", "--set",
                             "ucmMaxIterations=20000")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "Please enter an integer between 0 and 10000.")
        code, out, err = run("solve", file, "--method", "powell", "--set", "powellInitialStep=x")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Please enter a number.")
        code, out, err = run("solve", file, "--method", "powell", "--set", "noSuchField=1")
        self.assertEqual(code, 1)
        self.assertOneErrorLine(err, "noSuchField")

    def test_seed_repeats_a_randomised_run(self):
        file = self.rosenbrock()
        for method in ("powell", "cluster"):
            first, _ = self.solve_json(file, "--method", method, "--seed", "99")
            second, _ = self.solve_json(file, "--method", method, "--seed", "99")
            self.assertEqual(first["point"], second["point"], method)
            self.assertEqual(first["evaluations"], second["evaluations"], method)
        # The seed is what the cluster samples follow: another seed, another run.
        third, _ = self.solve_json(file, "--method", "cluster", "--seed", "100")
        self.assertNotEqual((first["point"], first["evaluations"]),
                            (third["point"], third["evaluations"]))

    def test_refused_runs(self):
        file = self.rosenbrock()
        damaged = self.path("damaged.kvn")
        data = bytearray(read_bytes(file))
        data[16] = 2  # problem type 2
        with open(damaged, "wb") as f:
            f.write(bytes(data))
        cases = [
            ((damaged, "--method", "powell"), "problem type"),
            ((file, "--method", "powell", "--start", "1,2,3"), "2 variables"),
            ((file, "--method", "covering", "--lipschitz", "5=1"), "constants 0 ... 0"),
            ((file, "--method", "covering", "--lipschitz", "0=-1"), "negative"),
            ((self.path("missing.kvn"), "--method", "powell"), "missing.kvn"),
            ((file, "--method", "powell", "--save-point", file), "problem file itself"),
        ]
        before = read_bytes(file)
        for args, fragment in cases:
            code, out, err = run("solve", *args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertOneErrorLine(err, fragment)
        self.assertEqual(read_bytes(file), before)

    def test_lipschitz_auto_lets_the_covering_find_the_global_minimum(self):
        # A cosine bowl whose slopes reach 6.09: with the constant 1.0 the
        # covering discards the box of the global minimum -2 at (2, 2) and
        # ends at a local one.
        file = self.path("bowl.kvn")
        run("define", file, "--variables", "2", "--objective",
            "0=(x0,x1)=0.05*(sqr(x0-2)+sqr(x1-2))-cos(3*(x0-2))-cos(3*(x1-2))", check=0)
        unlimited = ("--method", "covering", "--set", "globalMaxIterations=0")
        default, err = self.solve_json(file, *unlimited)
        self.assertEqual((default["status"], err), (0, ""))
        self.assertGreater(default["value"], -1.9)
        estimated, err = self.solve_json(file, *unlimited, "--lipschitz", "auto")
        self.assertEqual(estimated["status"], 0)
        self.assertAlmostEqual(estimated["value"], -2.0, delta=1e-6)
        self.assertOneErrorLine(err, "--lipschitz auto: 0=",
                                "(twice the largest slope found over the box)")
        constant = float(err.split("0=")[1].split(" ")[0])
        # Twice a slope the samples found: not above twice the largest one.
        self.assertGreater(constant, 2 * 5.5)
        self.assertLess(constant, 2 * 6.1)
        # The estimate's evaluations are counted apart from the run's and
        # traced with their phase; its best point is reported beside the run's.
        self.assertGreater(estimated["estimateEvaluations"], 1000)
        self.assertEqual(default["estimateEvaluations"], 0)
        self.assertEqual(len(estimated["estimatePoint"]), 2)
        self.assertLess(estimated["estimateValue"], 0)
        trace = self.path("estimate.csv")
        traced, _ = self.solve_json(file, *unlimited, "--lipschitz", "auto", "--trace", trace)
        with open(trace) as rows:
            phases = [line.split(",")[-2] for line in rows.read().splitlines()[1:]]
        self.assertEqual(phases.count("estimate"), traced["estimateEvaluations"])
        self.assertEqual(len(phases) - phases.count("estimate"), traced["evaluations"])
        # A constant given as well wins over the estimate, in any order.
        given, _ = self.solve_json(file, *unlimited, "--lipschitz", "0=1", "--lipschitz", "auto")
        self.assertEqual(given["point"], default["point"])
        # A function without slope keeps its constant, and the note says so.
        flat = self.path("flat.kvn")
        run("define", flat, "--variables", "2", "--objective", "0=(x0,x1)=3", check=0)
        _, err = self.solve_json(flat, "--method", "covering", "--lipschitz", "auto")
        self.assertOneErrorLine(err, "--lipschitz auto: 0=1 kept (no slope found)")

    def test_constrained_problem(self):
        file = self.path("c.kvn")
        run("define", file, "--variables", "2", "--objective", "0=(x0,x1)=sqr(x0)+sqr(x1)",
            "--inequality", "0=(x0,x1)=1-x0-x1", "--constraints", "1", "--box", "-5:5", check=0)
        for method in ("penalty", "lagrange", "cluster"):
            report, _ = self.solve_json(file, "--method", method, "--seed", "1")
            x0, x1 = report["point"]
            self.assertAlmostEqual(x0, 0.5, delta=0.05, msg=method)
            self.assertAlmostEqual(x1, 0.5, delta=0.05, msg=method)
            self.assertEqual(len(report["multipliers"]), 1)
            self.assertAlmostEqual(report["resultVector"][0], 1 - x0 - x1, delta=1e-12)

    def test_reversed_bounds_and_failed_end_points_are_told_as_they_happened(self):
        reversed_box = self.rosenbrock("reversed.kvn", "--box", "1=5:-5")
        for method in ("powell", "cg", "direct", "lagrange"):
            report, _ = self.solve_json(reversed_box, "--method", method)
            self.assertEqual(report["status"], 2, method)
            self.assertEqual(report["statusText"],
                             "an upper bound is below its lower bound: nothing was evaluated"
                             if method != "lagrange" else
                             "an upper bound is below its lower bound, or the sizes are out of "
                             "range: nothing was evaluated")
            self.assertEqual(report["point"], [0, 0], method)
        # ln fails at the origin and the box's centre: the covering's end point
        # has no value, and its report says so as the penalty method's does.
        failing = self.path("ln.kvn")
        run("define", failing, "--variables", "2", "--objective",
            "0=(x0,x1)=ln(x0*x0+x1*x1-0.5)", "--box", "-1:1", check=0)
        for method, status, text in (("covering", 8, "a function evaluation failed at the end point"),
                                     ("penalty", 2, "a function evaluation failed")):
            report, _ = self.solve_json(failing, "--method", method)
            self.assertEqual((report["status"], report["statusText"]), (status, text))
            self.assertIn("could not be computed at the end point", report["note"])

    def test_status_texts_are_the_methods_own(self):
        file = self.rosenbrock()
        apart = self.path("apart.kvn")
        run("define", apart, "--variables", "2", "--constraints", "1", "--objective",
            "0=(x0,x1)=x0-2*x1", "--inequality", "0=(x0,x1)=x0+x1-1", "--box", "1:2", check=0)
        cases = [
            ((file, "--method", "direct"),
             0, "normal end: steps below the accuracy or iteration limit reached"),
            # Steps that grow at every reduction end the search instead of running for ever.
            ((file, "--method", "direct", "--set", "dsStepDecrement=1e300"),
             4, "a step grew beyond the largest number (step decrement multiplier far above 1)"),
            # No feasible point in the box, whichever local search the covering uses.
            ((apart, "--method", "covering", "--lipschitz", "0=1.5", "--lipschitz", "1=2.3",
              "--set", "globalLocalMethod=0"),
             4, "the whole box was covered, but no feasible point was found"),
        ]
        for args, status, text in cases:
            report, _ = self.solve_json(*args)
            self.assertEqual((report["status"], report["statusText"]), (status, text), args)


class Library(ToolTest):
    def test_libraries_load_only_when_trusted(self):
        file = self.path("lib.kvn")
        run("define", file, "--library", "0=" + SUMLIB, check=0)
        # The path is kept in the file whether or not it is loaded.
        self.assertIn(SUMLIB.encode(), read_bytes(file))
        code, out, err = run("eval", file, "--at", "1,1,1", "--trust-libraries", check=0)
        self.assertEqual(out, "Function value =            6\n")
        # Untrusted: the run goes on with the slot undefined and one warning.
        code, out, err = run("solve", file, "--method", "direct")
        self.assertEqual((code, out), (0, "Function value =            0\n"))
        warning, reason = err.strip().split("\n")
        self.assertIn(SUMLIB, warning)
        self.assertIn("--trust-libraries", warning)
        self.assertEqual(reason, "karven-cli solve: the final evaluation at the end point failed: "
                                 "objective slot 0 holds a library that is not loaded")
        report, err = self.solve_json(file, "--method", "direct", "--trust-libraries")
        self.assertEqual(err, "")
        # x0 + 2 x1 + 3 x2 is least at the lower corner of the box, -72.
        self.assertAlmostEqual(report["value"], -72.0, delta=1e-6)
        # Changing another option keeps the library slot as it was.
        run("define", file, "--accuracy", "0.001", check=0)
        self.assertIn(SUMLIB.encode(), read_bytes(file))
        self.assertEqual(run("eval", file, "--at", "1,2,3", "--trust-libraries", check=0)[1],
                         "Function value =           14\n")

    def test_relative_library_path_is_made_absolute(self):
        file = self.path("lib.kvn")
        relative = os.path.relpath(SUMLIB, self.dir)
        done = subprocess.run([TOOL, "define", file, "--library", "0=" + relative],
                              capture_output=True, text=True, cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(os.path.realpath(SUMLIB).encode(), read_bytes(file))


class Interrupt(ToolTest):
    def slow_problem(self):
        file = self.path("slow.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + SLOWLIB, check=0)
        return file

    def start_run(self, file, *extra):
        return subprocess.Popen([TOOL, "solve", file, "--method", "direct", "--trust-libraries",
                                 "--set", "ucmMaxIterations=10000", "--set",
                                 "dsInitialStep=0.0001", *extra],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_ctrl_c_stops_the_run_and_prints_the_result(self):
        file = self.slow_problem()
        process = self.start_run(file, "--json")
        time.sleep(0.3)
        self.assertIsNone(process.poll(), "the run ended before it could be stopped")
        started = time.monotonic()
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
        self.assertLess(time.monotonic() - started, 5.0)
        self.assertEqual(process.returncode, 0, err)
        report = json.loads(out)
        self.assertTrue(report["stopped"])
        self.assertEqual(report["status"], 1)
        self.assertGreater(report["evaluations"], 10)
        self.assertIn("stopped", err)

    def test_ctrl_c_ends_a_covering_run_at_the_next_box(self):
        # The whole covering takes over 1200 evaluations of 10 ms each (1000
        # boxes and the local searches from new records); stopped after 0.3 s
        # (at most 30 evaluations) it ends at the next box with the record so far.
        report, err = solve_interrupted(self, self.slow_problem(), "covering", timeout=60)
        self.assertTrue(report["stopped"])
        self.assertEqual(report["status"], 7)
        self.assertEqual(report["statusText"], "stopped by the user")
        self.assertLess(report["evaluations"], 40)
        x0, x1 = report["point"]
        self.assertAlmostEqual(report["value"], (x0 - 1) ** 2 + (x1 - 2) ** 2, places=12)
        self.assertIn("stopped", err)

    def test_progress_line_on_a_terminal_is_cleared_at_the_end(self):
        import pty
        file = self.slow_problem()
        master, slave = pty.openpty()
        process = subprocess.Popen([TOOL, "solve", file, "--method", "direct",
                                    "--trust-libraries", "--set", "ucmMaxIterations=20"],
                                   stdout=subprocess.PIPE, stderr=slave, text=True)
        os.close(slave)
        out, _ = process.communicate(timeout=60)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        self.assertEqual(process.returncode, 0)
        self.assertRegex(out, r"^Function value = ")
        self.assertIn(b"\rFunction value  5.000000  Iterations number     1\x1b[K", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-40:])

    def test_ctrl_c_in_a_sweep_keeps_the_points_made(self):
        file = self.path("slow2.kvn")
        run("define", file, "--variables", "2", "--type", "multi", "--objectives", "2",
            "--library", "0=" + SLOWLIB, "--objective", "1=(x0,x1)=x0", "--active", "0,1",
            check=0)
        out = self.path("sweep.set")
        # 300 points already in the set: the recount after the one run takes
        # seconds, and the Ctrl+C comes during it.
        write_set(out, 2, 0, 0, 2, [[i / 1000, 0.0, 0.0, 0.0] for i in range(300)])
        process = subprocess.Popen([TOOL, "sweep", file, "--method", "direct", "--weights",
                                    "1,0", "--trust-libraries", "--set", "ucmMaxIterations=0",
                                    "--out", out],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = process.stdout.readline()
        self.assertRegex(first, r"^1,0  Function value = ")
        time.sleep(0.2)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, err)
        self.assertIn("stopped", err)
        rows = read_set(out)["rows"]
        self.assertEqual(len(rows), 301)
        # Recounted: f1 = x0 at every point.
        for x0, x1, f0, f1 in rows:
            self.assertAlmostEqual(f1, x0, delta=1e-4)

    def test_ctrl_c_on_a_terminal_is_answered_at_once(self):
        import pty
        file = self.slow_problem()
        master, slave = pty.openpty()
        process = subprocess.Popen([TOOL, "solve", file, "--method", "direct", "--json",
                                    "--trust-libraries", "--set", "ucmMaxIterations=10000",
                                    "--set", "dsInitialStep=0.0001"],
                                   stdout=subprocess.PIPE, stderr=slave, text=True)
        os.close(slave)
        time.sleep(0.3)
        process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=30)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        self.assertEqual(process.returncode, 0)
        self.assertTrue(json.loads(out)["stopped"])
        self.assertIn(b"stopping the run (Ctrl+C again ends the program)", shown)

    def test_second_ctrl_c_ends_the_program(self):
        file = self.slow_problem()
        process = self.start_run(file)
        time.sleep(0.3)
        process.send_signal(signal.SIGINT)
        time.sleep(0.002)  # two signals sent at once may arrive as one
        process.send_signal(signal.SIGINT)
        process.communicate(timeout=30)
        self.assertEqual(process.returncode, -signal.SIGINT)


class Signals(ToolTest):
    """SIGTERM and SIGHUP, as `kill`, `timeout`, a batch scheduler and a closed
    terminal send them, end a command as the first Ctrl+C does."""

    def slow_multi(self):
        file = self.path("slowmulti.kvn")
        run("define", file, "--variables", "2", "--type", "multi", "--objectives", "2",
            "--library", "0=" + SLOWLIB, "--objective", "1=(x0,x1)=x0", "--active", "0,1",
            "--multiplier", "0=1", "--multiplier", "1=0.5", check=0)
        return file

    def assertNoLockFiles(self):
        self.assertEqual([name for name in os.listdir(self.dir) if "karven-lock" in name], [])

    def test_a_sweep_sent_sigterm_or_sighup_keeps_its_runs_in_a_whole_set(self):
        file = self.slow_multi()
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                out = self.path(f"sweep-{sig.name}.set")
                # 41 short runs of about 0.1 s each; the signal comes during the fourth.
                process = subprocess.Popen(
                    [TOOL, "sweep", file, "--method", "direct", "--grid", "40",
                     "--trust-libraries", "--set", "ucmMaxIterations=2", "--seed", "1",
                     "--out", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                printed = [process.stdout.readline() for _ in range(3)]
                process.send_signal(sig)
                rest, err = process.communicate(timeout=60)
                printed += rest.splitlines(keepends=True)
                self.assertEqual(process.returncode, 0, err)
                self.assertIn(f"stopped after {len(printed)} run(s) ({sig.name}); "
                              "their points are saved", err)
                self.assertLess(len(printed), 41)
                for line in printed:
                    self.assertRegex(line, r"^[0-9.]+,[0-9.]+  Function value = ")
                # Every run printed, the stopped one included, is a row of the set,
                # recounted (f1 = x0).
                data = read_set(out)
                self.assertEqual(len(data["rows"]), len(printed))
                for x0, x1, f0, f1 in data["rows"]:
                    self.assertAlmostEqual(f1, x0, delta=1e-4)
                    self.assertAlmostEqual(f0, (x0 - 1) ** 2 + (x1 - 2) ** 2, delta=1e-3)
                self.assertNoLockFiles()

    def test_solve_sent_sigterm_prints_its_result_and_writes_every_output(self):
        file = self.slow_multi()
        outputs = {name: self.path(name) for name in ("s.set", "end.point", "t.csv")}
        process = subprocess.Popen(
            [TOOL, "solve", file, "--method", "direct", "--trust-libraries", "--json",
             "--set", "ucmMaxIterations=10000", "--set", "dsInitialStep=0.0001",
             "--pareto", outputs["s.set"], "--save-point", outputs["end.point"],
             "--trace", outputs["t.csv"]],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(0.4)
        self.assertIsNone(process.poll(), "the run ended before it could be stopped")
        started = time.monotonic()
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=30)
        # Within a few evaluations of 10 ms, the result printed.
        self.assertEqual((process.returncode, json.loads(out)["stopped"]), (0, True), err)
        self.assertLess(time.monotonic() - started, 5.0)
        report = json.loads(out)
        self.assertIn("the run was stopped (SIGTERM)", err)
        rows = read_set(outputs["s.set"])["rows"]
        self.assertEqual(len(rows), 1)
        self.assertAlmostEqual(rows[0][0], report["point"][0], delta=1e-4)
        with open(outputs["t.csv"]) as f:
            self.assertEqual(len(read_trace(f.read())[1]), report["evaluations"])
        with open(outputs["end.point"]) as f:
            self.assertIn(f"{report['point'][0]:.4f}"[:4], f.read())
        self.assertNoLockFiles()

    def test_compare_sent_sigterm_keeps_the_stopped_run_and_the_ones_before(self):
        file = self.slow_multi()
        out = self.path("c.set")
        process = subprocess.Popen(
            [TOOL, "compare", file, "--methods", "direct,direct,covering", "--trust-libraries",
             "--json", "--set", "ucmMaxIterations=2", "--pareto", out],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The first two short runs end within about a second; the third, the
        # covering of the box, takes over ten and is under way at the signal.
        time.sleep(1.5)
        self.assertIsNone(process.poll(), "the comparison ended before it could be stopped")
        process.send_signal(signal.SIGTERM)
        stdout, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, err)
        result = json.loads(stdout)
        self.assertTrue(result["stopped"])
        self.assertIn("(SIGTERM)", err)
        runs = [run for row in result["methods"] for run in row["runs"]]
        self.assertTrue(runs[-1]["stopped"])
        self.assertFalse(any(run["stopped"] for run in runs[:-1]))
        self.assertEqual(len(read_set(out)["rows"]), len(runs))
        self.assertNoLockFiles()

    def test_a_second_signal_ends_the_program_at_once(self):
        file = self.path("slow.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + SLOWLIB, check=0)
        for first, second in ((signal.SIGTERM, signal.SIGTERM), (signal.SIGHUP, signal.SIGTERM),
                              (signal.SIGTERM, signal.SIGINT)):
            with self.subTest(first=first.name, second=second.name):
                process = subprocess.Popen(
                    [TOOL, "solve", file, "--method", "covering", "--trust-libraries"],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                time.sleep(0.3)
                process.send_signal(first)
                time.sleep(0.002)  # two signals sent at once may arrive as one
                process.send_signal(second)
                process.communicate(timeout=30)
                self.assertEqual(process.returncode, -second)

    def test_a_signal_while_waiting_for_a_lock_ends_the_wait(self):
        file = self.slow_multi()
        out = self.path("held.set")
        holder = subprocess.Popen(
            [TOOL, "solve", file, "--method", "direct", "--trust-libraries",
             "--set", "ucmMaxIterations=10000", "--set", "dsInitialStep=0.0001",
             "--pareto", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(0.3)
        waiter = subprocess.Popen(
            [TOOL, "solve", file, "--method", "direct", "--trust-libraries", "--pareto", out],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(0.3)
        self.assertIsNone(waiter.poll())
        waiter.send_signal(signal.SIGTERM)
        out_w, _ = waiter.communicate(timeout=10)
        self.assertEqual(waiter.returncode, -signal.SIGTERM)
        self.assertEqual(out_w, "")
        holder.send_signal(signal.SIGTERM)
        _, err = holder.communicate(timeout=30)
        self.assertEqual(holder.returncode, 0, err)
        self.assertEqual(len(read_set(out)["rows"]), 1)
        self.assertNoLockFiles()


def parse_set(text):
    """A set file's text as read_set gives it."""
    lines = text.split("\n")
    n, a, m, q, count = (int(w) for w in lines[0].split())
    rows = [[float(w) for w in line.split()] for line in lines[2:2 + count]]
    return {"n": n, "a": a, "m": m, "q": q, "header": lines[1].split(), "rows": rows}


class StandardStreams(ToolTest):
    """"-" is standard input where a file is read and standard output where one
    is written; where it cannot be, it is refused, and never becomes a file."""

    def tool(self, *args, stdin=b""):
        """Runs the tool in the test's folder with stdin's bytes; (status, stdout, stderr)."""
        done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, cwd=self.dir,
                              timeout=60)
        return done.returncode, done.stdout, done.stderr.decode()

    def tearDown(self):
        self.assertFalse(os.path.lexists(self.path("-")), "a file named - was made")
        super().tearDown()

    def test_outputs_given_as_dash_go_to_standard_output(self):
        rosenbrock = self.rosenbrock()
        code, out, err = self.tool("solve", rosenbrock, "--method", "direct", "--start", "-1,1",
                                   "--save-point", "-")
        self.assertEqual(code, 0, err)
        self.assertRegex(err, r"^Function value = ")  # the report moves to stderr
        count, *values = out.decode().split()
        self.assertEqual(count, "2")
        self.assertEqual([round(float(v), 3) for v in values], [1.0, 1.0])

        bi = bi_objective(self)
        code, out, err = self.tool("solve", bi, "--method", "direct", "--start", "1", "--json",
                                   "--pareto", "-")
        self.assertEqual(code, 0, err)
        self.assertEqual(json.loads(err.splitlines()[0])["point"], [1.0])
        self.assertEqual(parse_set(out.decode())["rows"], [[1.0, 0.0, 0.0]])

        code, out, err = self.tool("sweep", bi, "--method", "powell", "--grid", "2", "--seed",
                                   "1", "--out", "-")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(err.splitlines()), 3)  # the runs' lines
        swept = out
        rows = parse_set(swept.decode())["rows"]
        self.assertEqual([round(r[0], 3) for r in rows], [0.0, 1.0, 2.0])

        code, out, err = self.tool("compare", bi, "--methods", "direct,powell", "--start", "1",
                                   "--pareto", "-")
        self.assertEqual(code, 0, err)
        self.assertTrue(err.startswith("METHOD"), err)  # the table moves to stderr
        self.assertEqual(len(parse_set(out.decode())["rows"]), 2)

        set_file = self.path("s.set")
        with open(set_file, "wb") as f:
            f.write(swept)
        for args, rows in ((["pareto", set_file, "--out", "-"], 3),
                           (["pareto", "merge", set_file, set_file, "--out", "-"], 6)):
            code, out, err = self.tool(*args)
            self.assertEqual(code, 0, err)
            self.assertEqual(len(parse_set(out.decode())["rows"]), rows)
        self.assertEqual(read_bytes(set_file), swept)

        code, record, err = self.tool("new", "-")
        self.assertEqual(code, 0, err)
        code, out, err = self.tool("show", "-", stdin=record)
        self.assertEqual(code, 0, err)
        self.assertTrue(out.decode().startswith("Single objective problem\n"))

    def test_inputs_given_as_dash_come_from_standard_input(self):
        rosenbrock = self.rosenbrock()
        problem = read_bytes(rosenbrock)
        code, out, err = self.tool("solve", "-", "--method", "direct", "--start", "-1,1",
                                   stdin=problem)
        self.assertEqual(code, 0, err)
        self.assertRegex(out.decode(), r"^Function value = ")
        code, out, err = self.tool("solve", rosenbrock, "--method", "direct", "--json",
                                   "--start-file", "-", stdin=b"2\n-1.2\n1\n")
        self.assertEqual(code, 0, err)
        self.assertLess(json.loads(out)["value"], 1e-6)

        bi = bi_objective(self)
        points = self.path("p.set")
        write_set(points, 1, 0, 0, 2, [[0.0, 0, 0], [1.0, 0, 0], [4.0, 0, 0]])
        # A set from standard input is written back to standard output.
        code, out, err = self.tool("pareto", "-", "--problem", bi, "--recount", "--select",
                                   stdin=read_bytes(points))
        self.assertEqual(code, 0, err)
        self.assertEqual(parse_set(out.decode())["rows"], [[0.0, 0.0, 4.0], [1.0, 1.0, 1.0]])
        code, out, err = self.tool("pareto", "merge", "-", points, "--out", "-",
                                   stdin=read_bytes(points))
        self.assertEqual(code, 0, err)
        self.assertEqual(len(parse_set(out.decode())["rows"]), 6)
        # A damaged stream is named as standard input.
        code, _, err = self.tool("show", "-", stdin=b"garbage")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Unexpected file format.")
        code, _, err = self.tool("pareto", "-", "--print", stdin=b"")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "standard input, line 1")

    def test_dash_is_refused_where_it_cannot_be(self):
        rosenbrock = self.rosenbrock()
        bi = bi_objective(self)
        cases = [
            (["define", "-", "--variables", "2"], "define changes a problem file in place"),
            (["sweep", bi, "--method", "powell", "--grid", "2", "--trace-dir", "-"],
             "--trace-dir -: a folder of files cannot be standard output"),
            (["compare", bi, "--methods", "powell", "--trace-dir", "-"],
             "--trace-dir -: a folder of files cannot be standard output"),
            (["sweep", "-", "--method", "powell", "--grid", "2"],
             "a problem read from standard input needs --out SETFILE"),
            (["solve", "-", "--method", "powell", "--start-file", "-"],
             "FILE - and --start-file - would both read standard input"),
            (["pareto", "-", "--problem", "-", "--recount"],
             "SETFILE - and --problem - would both read standard input"),
            (["pareto", "merge", "-", "-", "--out", "x.set"],
             "SETFILE - and SETFILE - would both read standard input"),
            (["solve", rosenbrock, "--method", "powell", "--save-point", "-", "--trace", "-"],
             "--save-point - and --trace - would both write to standard output"),
            (["solve", bi, "--method", "powell", "--pareto", "-", "--trace", "-"],
             "--pareto - and --trace - would both write to standard output"),
            (["compare", bi, "--methods", "powell", "--json", "--pareto", "-"],
             "--json and --pareto - would both write to standard output"),
            (["compare", bi, "--methods", "powell", "--csv", "-", "--pareto", "-"],
             "--csv - and --pareto - would both write to standard output"),
            (["pareto", "-", "--problem", bi, "--select", "--print"],
             "--print and the set written to standard output"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.tool(*args)
                self.assertEqual((code, out), (1, b""), err)
                self.assertOneErrorLine(err, message)


class PointFiles(ToolTest):
    def test_save_point_then_start_from_it(self):
        file = self.rosenbrock()
        point = self.path("end.opt")
        report, _ = self.solve_json(file, "--method", "powell", "--save-point", point)
        with open(point) as f:
            text = f.read()
        self.assertEqual(text, "  2\n" + "".join("%15.7f   " % v for v in report["point"]))
        # A run that cannot move shows where it started: the saved point.
        again, _ = self.solve_json(self.failing_problem(), "--method", "powell",
                                   "--start-file", point)
        self.assertEqual(again["point"], [round(v, 7) for v in report["point"]])

    def test_short_and_oversized_point_files_start_from_what_they_give(self):
        # The failing objective keeps the run at its start point.
        failing = self.failing_problem()
        point = self.path("p.opt")
        for content, start, warning in (("  1\n0.5", [0.5, 0.0], "1 of the 2 variables"),
                                        ("  3\n0.5 0.25 7", [0.5, 0.25], None),
                                        ("100\n1 2", [0.0, 0.0], "100 values or more")):
            with open(point, "w") as f:
                f.write(content)
            report, err = self.solve_json(failing, "--method", "powell", "--start-file", point)
            self.assertEqual(report["point"], start, content)
            if warning:
                self.assertOneErrorLine(err, "warning", warning)
            else:
                self.assertEqual(err, "")

    def test_bad_point_files_are_refused(self):
        file = self.rosenbrock()
        bad = self.path("bad.opt")
        for content in ("  2\n1.0   ", "  2\n1.0 abc", "", "x"):
            with open(bad, "w") as f:
                f.write(content)
            code, out, err = run("solve", file, "--method", "powell", "--start-file", bad)
            self.assertEqual((code, out), (2, ""), content)
            self.assertOneErrorLine(err)
        code, out, err = run("solve", file, "--method", "powell",
                             "--start-file", self.path("none.opt"))
        self.assertEqual(code, 2)


def bi_objective(test, name="bi.kvn", constraint=False):
    """f0 = x0^2, f1 = (x0 - 2)^2 on [-5, 5]; the front is 0 <= x0 <= 2."""
    file = test.path(name)
    extra = ["--inequality", "0=(x0)=x0-1.5", "--constraints", "1"] if constraint else []
    run("define", file, "--variables", "1", "--type", "multi", "--objectives", "2",
        "--objective", "0=(x0)=sqr(x0)", "--objective", "1=(x0)=sqr(x0-2)", "--active", "0,1",
        "--box", "-5:5", "--accuracy", "1e-6", *extra, check=0)
    return file


class Seeds(ToolTest):
    def cluster_problem(self):
        # A cluster run this short ends where its few samples lead it.
        file = self.rosenbrock()
        return file, ("--method", "cluster", "--set", "clusterSeeds=3", "--set",
                      "clusterUcmIterations=1", "--set", "clusterNlpIterations=1")

    def test_unseeded_runs_started_together_differ_and_repeat_from_their_seed(self):
        file, method = self.cluster_problem()
        processes = [subprocess.Popen([TOOL, "solve", file, *method, "--json"],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                     for _ in range(40)]
        reports = []
        for process in processes:
            out, err = process.communicate(timeout=60)
            self.assertEqual(process.returncode, 0, err)
            reports.append(json.loads(out))
        self.assertEqual(len({report["seed"] for report in reports}), 40)
        self.assertEqual(len({tuple(report["point"]) for report in reports}), 40)
        for report in reports:
            again, _ = self.solve_json(file, *method, "--seed", str(report["seed"]))
            for key in ("seed", "point", "value", "evaluations", "status", "resultVector"):
                self.assertEqual(again[key], report[key], key)

    def test_sweep_runs_take_seeds_mixed_from_the_base_and_print_them(self):
        file = bi_objective(self, constraint=True)
        common = ("--method", "cluster", "--set", "clusterSeeds=3", "--grid", "2")
        _, out, _ = run("sweep", file, *common, "--seed", "7", "--out", self.path("a.set"),
                        check=0)
        lines = out.strip().split("\n")
        self.assertEqual(len(lines), 3)
        for i, line in enumerate(lines):
            self.assertIn(f"  seed {study_seed(7, i)}  V = ", line)
            self.assertTrue(line.endswith(" feasible") or line.endswith(" infeasible"), line)
        # Unseeded sweeps draw a fresh base seed each.
        seeds = set()
        for name in ("b.set", "c.set"):
            _, out, _ = run("sweep", file, *common, "--out", self.path(name), check=0)
            seeds.add(tuple(line.split("  seed ")[1].split()[0] for line in out.strip().split("\n")))
        self.assertEqual(len(seeds), 2)

    def test_solve_reports_the_verdict_on_the_constraints(self):
        file = self.path("c.kvn")
        # min (x0-2)^2 + (x1-1)^2 with x0 + x1 <= 2 in [-3, 3]^2.
        run("define", file, "--variables", "2", "--objective", "0=(x0,x1)=sqr(x0-2)+sqr(x1-1)",
            "--inequality", "0=(x0,x1)=x0+x1-2", "--constraints", "1", "--box", "-3:3",
            "--accuracy", "1e-3", check=0)
        powell, _ = self.solve_json(file, "--method", "powell", "--seed", "1")
        self.assertAlmostEqual(powell["violation"], 1.0, delta=1e-6)
        self.assertFalse(powell["feasible"])
        cobyla, _ = self.solve_json(file, "--method", "nlopt:LN_COBYLA")
        self.assertLessEqual(cobyla["violation"], 1e-3)
        self.assertTrue(cobyla["feasible"])


class Multicriteria(ToolTest):
    def test_solve_appends_the_end_point_to_the_set_file(self):
        file = bi_objective(self)
        set_file = self.path("front.set")
        for weights, expected in (("0.5", 1.0), ("0.25", 1.5)):
            w0 = float(weights)
            run("define", file, "--multiplier", f"0={w0}", "--multiplier", f"1={1 - w0}",
                check=0)
            report, _ = self.solve_json(file, "--method", "powell", "--pareto", set_file)
            self.assertAlmostEqual(report["point"][0], expected, delta=1e-3)
        s = read_set(set_file)
        self.assertEqual((s["n"], s["a"], s["m"], s["q"]), (1, 0, 0, 2))
        self.assertEqual(s["header"], ["x0", "f0", "f1"])
        self.assertEqual([round(r[0], 2) for r in s["rows"]], [1.0, 1.5])
        # Appended points carry zeros until recounted.
        self.assertEqual([r[1:] for r in s["rows"]], [[0.0, 0.0], [0.0, 0.0]])

    def test_set_of_other_width_is_refused_before_the_run(self):
        file = bi_objective(self)
        wide = self.path("wide.set")
        write_set(wide, 2, 0, 0, 2, [[1.0, 1.0, 0.0, 0.0]])
        before = read_bytes(wide)
        code, out, err = run("solve", file, "--method", "powell", "--pareto", wide)
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "2 variables", "--convert")
        self.assertEqual(read_bytes(wide), before)
        # A sweep recounts the whole set at its end: a set of the problem's
        # variables but three objectives would lose f2, and is refused first.
        three = self.path("three.set")
        write_set(three, 1, 0, 0, 3, [[1.0, 2.0, 3.0, 4.0]])
        before = read_bytes(three)
        for args in (("sweep", file, "--method", "direct", "--grid", "1", "--out", three),
                     ("solve", file, "--method", "direct", "--pareto", three)):
            code, out, err = run(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertOneErrorLine(err, "q = 3", "--convert")
            self.assertEqual(read_bytes(three), before)

    def test_a_full_set_is_refused_before_anything_runs(self):
        file = bi_objective(self)
        full = self.path("full.set")
        write_set(full, 1, 0, 0, 2, [[i / 1000, 0.0, 0.0] for i in range(1000)])
        before = read_bytes(full)
        code, out, err = run("solve", file, "--method", "direct", "--pareto", full)
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "1000", "no room")
        self.assertEqual(read_bytes(full), before)
        # A sweep needs room for every run of its part.
        some = self.path("some.set")
        write_set(some, 1, 0, 0, 2, [[i / 1000, 0.0, 0.0] for i in range(996)])
        before = read_bytes(some)
        code, out, err = run("sweep", file, "--method", "direct", "--grid", "4", "--out", some)
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "no room for 5 more")
        self.assertEqual(read_bytes(some), before)
        run("sweep", file, "--method", "direct", "--grid", "4", "--part", "1/2", "--out", some,
            check=0)
        self.assertEqual(len(read_set(some)["rows"]), 998)

    def test_outputs_never_overwrite_the_problem_file(self):
        file = bi_objective(self)
        set_file = self.path("s.set")
        write_set(set_file, 1, 0, 0, 2, [[0.5, 0.0, 0.0]])
        before = read_bytes(file)
        for args in (("pareto", set_file, "--problem", file, "--recount", "--out", file),
                     ("sweep", file, "--method", "direct", "--grid", "2", "--out", file),
                     ("solve", file, "--method", "direct", "--pareto", file)):
            code, out, err = run(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertOneErrorLine(err, "problem file itself")
        self.assertEqual(read_bytes(file), before)

    def test_single_objective_run_leaves_the_set_file_alone(self):
        file = self.rosenbrock()
        set_file = self.path("none.set")
        code, out, err = run("solve", file, "--method", "direct", "--pareto", set_file, check=0)
        self.assertFalse(os.path.exists(set_file))
        self.assertIn("warning", err)

    def test_select_keeps_the_non_dominated_feasible_points(self):
        file = bi_objective(self, constraint=True)
        set_file = self.path("known.set")
        xs = [-1.0, 0.0, 3.0, 1.0, 7.0, 0.5, 2.0, 1.25]
        write_set(set_file, 1, 0, 0, 2, [[x, 0.0, 0.0] for x in xs])
        code, out, _ = run("pareto", set_file, "--problem", file, "--convert", "--select",
                           "--out", self.path("selected.set"), "--print", check=0)
        s = read_set(self.path("selected.set"))
        # -1 is beaten by 0, 3 and 2 break g0 = x0 - 1.5 <= 0, 7 lies outside the box.
        self.assertEqual([r[0] for r in s["rows"]], [0.0, 1.0, 0.5, 1.25])
        for x, g0, f0, f1 in s["rows"]:
            self.assertAlmostEqual(g0, x - 1.5, delta=1e-4)
            self.assertAlmostEqual(f0, x * x, delta=1e-4)
            self.assertAlmostEqual(f1, (x - 2) ** 2, delta=1e-4)
        with open(self.path("selected.set")) as f:
            self.assertEqual(out, f.read())
        # Without --out the set file itself is rewritten; --print alone writes nothing.
        before = read_bytes(set_file)
        run("pareto", set_file, "--print", check=0)
        self.assertEqual(read_bytes(set_file), before)
        run("pareto", set_file, "--problem", file, "--convert", "--recount", check=0)
        self.assertEqual(read_set(set_file)["rows"][0], [-1.0, -2.5, 1.0, 9.0])

    def test_recount_and_select_refuse_a_set_of_other_sizes_and_name_convert(self):
        # Three variables and three objectives against a problem of one and two
        # (and one constraint): x1, x2 and f2 would go, g0 would be made up.
        file = bi_objective(self, constraint=True)
        three = self.path("three.set")
        write_set(three, 3, 0, 0, 3, [[x, 1.0, 2.0, 0.0, 0.0, 5.0] for x in (0.0, 1.0, 3.0)])
        before = read_bytes(three)
        for action in ("--recount", "--select"):
            code, out, err = run("pareto", three, "--problem", file, action)
            self.assertEqual((code, out), (2, ""), action)
            self.assertOneErrorLine(err, "n = 3, a = 0, m = 0, q = 3", "n = 1, a = 0, m = 1, q = 2",
                                    "--convert")
            self.assertEqual(read_bytes(three), before)
        # A set without points has nothing to lose; --convert first resizes on purpose.
        empty = self.path("empty.set")
        write_set(empty, 3, 0, 0, 3, [])
        run("pareto", empty, "--problem", file, "--recount", check=0)
        self.assertEqual(read_set(empty)["rows"], [])
        run("pareto", three, "--problem", file, "--convert", "--select", "--out",
            self.path("best.set"), check=0)
        self.assertEqual([r[0] for r in read_set(self.path("best.set"))["rows"]], [0.0, 1.0])

    def test_merge_joins_sets_of_equal_sizes_only(self):
        one, two, other = self.path("1.set"), self.path("2.set"), self.path("3.set")
        write_set(one, 1, 0, 0, 2, [[0.5, 0.25, 2.25]])
        write_set(two, 1, 0, 0, 2, [[1.0, 1.0, 1.0], [2.0, 4.0, 0.0]])
        write_set(other, 2, 0, 0, 2, [[1.0, 1.0, 1.0, 1.0]])
        out = self.path("all.set")
        run("pareto", "merge", one, two, "--out", out, check=0)
        self.assertEqual([r[0] for r in read_set(out)["rows"]], [0.5, 1.0, 2.0])
        code, _, err = run("pareto", "merge", one, other, "--out", self.path("bad.set"))
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err)
        self.assertFalse(os.path.exists(self.path("bad.set")))
        code, _, err = run("pareto", "merge", one, "--out")
        self.assertEqual(code, 1)

    def test_bad_set_files_are_refused(self):
        bad = self.path("bad.set")
        with open(bad, "w") as f:
            f.write("       1       0       0       2       3\n        x0        f0        f1\n"
                    "    1.0000    1.0000    1.0000\n")
        code, out, err = run("pareto", bad, "--print")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err)


class Sweep(ToolTest):
    def test_grid_sweep_gives_points_on_the_front(self):
        file = bi_objective(self)
        out = self.path("front.set")
        code, text, _ = run("sweep", file, "--method", "powell", "--grid", "4", "--out", out,
                            "--seed", "5", check=0)
        self.assertEqual(len(text.strip().split("\n")), 5)
        s = read_set(out)
        self.assertEqual(len(s["rows"]), 5)
        # Weights (w, 1 - w) put the minimum of w x^2 + (1 - w)(x - 2)^2 at 2(1 - w).
        xs = sorted(r[0] for r in s["rows"])
        for x, expected in zip(xs, [0.0, 0.5, 1.0, 1.5, 2.0]):
            self.assertAlmostEqual(x, expected, delta=1e-3)
        for x, f0, f1 in s["rows"]:
            # On the front: sqrt(f0) + sqrt(f1) = 2 (recounted values, four decimals).
            self.assertAlmostEqual(math.sqrt(f0) + math.sqrt(f1), 2.0, delta=2e-2)

    def test_trace_folder_holds_one_trace_per_run(self):
        file = bi_objective(self)
        folder = self.path("traces/of/sweep")
        out = self.path("front.set")
        code, text, _ = run("sweep", file, "--method", "direct", "--grid", "10", "--part", "1/3",
                            "--out", out, "--trace-dir", folder, check=0)
        # Runs 1, 4, 7, 10 of the eleven, named by their place in the whole sweep.
        self.assertEqual(sorted(os.listdir(folder)),
                         ["run-01.csv", "run-04.csv", "run-07.csv", "run-10.csv"])
        ends = sorted(r[0] for r in read_set(out)["rows"])
        for name in os.listdir(folder):
            with open(os.path.join(folder, name)) as f:
                header, rows = read_trace(f.read())
            self.assertEqual(header[1:3], ["x0", "value"])
            self.assertEqual(rows[-1]["phase"], "final")
            self.assertTrue(any(abs(rows[-1]["point"][0] - x) < 1e-4 for x in ends), name)
        # A file where the folder should be is refused before any run.
        blocker = self.path("blocker")
        with open(blocker, "w") as f:
            f.write("x")
        code, _, err = run("sweep", file, "--method", "direct", "--grid", "2", "--out", out,
                           "--trace-dir", blocker)
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "not a folder")

    def test_parts_merged_hold_the_points_of_the_whole_sweep(self):
        file = bi_objective(self)
        whole, part0, part1 = self.path("whole.set"), self.path("p0.set"), self.path("p1.set")
        common = ["--method", "powell", "--grid", "5", "--seed", "11"]
        run("sweep", file, *common, "--out", whole, check=0)
        run("sweep", file, *common, "--part", "0/2", "--out", part0, check=0)
        run("sweep", file, *common, "--part", "1/2", "--out", part1, check=0)
        self.assertEqual(len(read_set(part0)["rows"]), 3)
        self.assertEqual(len(read_set(part1)["rows"]), 3)
        merged = self.path("merged.set")
        run("pareto", "merge", part0, part1, "--out", merged, check=0)
        self.assertEqual(sorted(read_set(merged)["rows"]), sorted(read_set(whole)["rows"]))

    def test_explicit_weights_and_refusals(self):
        file = bi_objective(self)
        out = self.path("w.set")
        run("sweep", file, "--method", "direct", "--weights", "1,0;0,1", "--out", out, check=0)
        self.assertEqual(sorted(round(r[0], 2) for r in read_set(out)["rows"]), [0.0, 2.0])
        code, _, err = run("sweep", file, "--method", "direct", "--weights", "1,0,0")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "2 objectives")
        mono = self.rosenbrock()
        code, _, err = run("sweep", mono, "--method", "direct", "--grid", "2")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "multicriteria")
        code, _, err = run("sweep", file, "--method", "direct", "--grid", "2", "--part", "2/2")
        self.assertEqual(code, 1)
        ten = self.path("ten.kvn")
        run("define", ten, "--type", "multi", "--objectives", "10", check=0)
        code, _, err = run("sweep", ten, "--method", "direct", "--grid", "100")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "weight vectors")


def read_jsonl(path):
    with open(path) as f:
        return [json.loads(line) for line in f]


def tri_objective(test, name="tri.kvn"):
    """Three bowls in the plane; a sweep of them spreads over a triangle."""
    file = test.path(name)
    run("define", file, "--variables", "2", "--type", "multi", "--objectives", "3",
        "--objective", "0=(x0,x1)=sqr(x0)+sqr(x1)", "--objective", "1=(x0,x1)=sqr(x0-2)+sqr(x1-1)",
        "--objective", "2=(x0,x1)=sqr(x0+1)+sqr(x1-2)", "--active", "0,1,2", "--box", "-5:5",
        "--accuracy", "1e-6", check=0)
    return file


class Studies(ToolTest):
    """sweep, compare and multistart on several jobs give what they give on one."""

    def outputs(self, command, file, jobs, *args):
        """Runs a study with --jobs jobs; returns every byte it wrote."""
        folder = self.path(f"{command}-{jobs}")
        os.makedirs(folder)
        extra = []
        if command in ("sweep", "compare"):
            extra = ["--trace-dir", os.path.join(folder, "traces")]
        if command == "sweep":
            extra += ["--out", os.path.join(folder, "s.set")]
        code, out, err = run(command, file, *args, *extra, "--jobs", str(jobs), "--jsonl",
                             os.path.join(folder, "runs.jsonl"))
        self.assertEqual(code, 0, err)
        files = {}
        for root, _, names in os.walk(folder):
            for name in names:
                files[os.path.relpath(os.path.join(root, name), folder)] = read_bytes(
                    os.path.join(root, name))
        return out, err, files

    def test_four_jobs_write_what_one_job_writes(self):
        sum_problem = self.path("sum.kvn")
        run("define", sum_problem, "--variables", "2", "--box", "-3:3", "--library",
            "0=" + SUMLIB, check=0)
        cases = [
            ("sweep", tri_objective(self),
             ("--method", "cluster", "--grid", "5", "--seed", "3")),
            ("sweep", tri_objective(self, "tri-lip.kvn"),
             ("--method", "powell", "--grid", "4", "--seed", "4", "--lipschitz", "auto")),
            ("compare", self.rosenbrock(),
             ("--methods", "powell,cluster,direct,nlopt:GN_CRS2_LM,nlopt:LN_COBYLA", "--seeds",
              "4", "--seed", "6", "--json", "--set", "nloptMaxEvaluations=300")),
            ("multistart", self.rosenbrock(),
             ("--method", "powell", "--starts", "12", "--seed", "9")),
            ("multistart", sum_problem,
             ("--method", "direct", "--starts", "9", "--seed", "2", "--trust-libraries",
              "--threads-for-libraries")),
        ]
        for command, file, args in cases:
            with self.subTest(command=command, args=args):
                shutil.rmtree(self.path(f"{command}-1"), ignore_errors=True)
                shutil.rmtree(self.path(f"{command}-4"), ignore_errors=True)
                one = self.outputs(command, file, 1, *args)
                four = self.outputs(command, file, 4, *args)
                if command == "compare":
                    # Every byte but the runs' wall times.
                    one, four = [(re.sub(r'"seconds":[^,}]*', "", out), err, files)
                                 for out, err, files in (one, four)]
                self.assertEqual(one, four)
                lines = one[2]["runs.jsonl"].decode().splitlines()
                self.assertGreater(len(lines), 8)
                self.assertEqual([json.loads(line)["run"] for line in lines],
                                 list(range(len(lines))))

    def test_jobs_refuse_a_library_not_declared_reentrant(self):
        file = self.path("sum.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + SUMLIB, check=0)
        code, _, err = run("multistart", file, "--method", "powell", "--starts", "3",
                           "--trust-libraries", "--jobs", "2")
        self.assertEqual(code, 1)
        self.assertOneErrorLine(err, "--threads-for-libraries")
        code, _, err = run("multistart", file, "--method", "powell", "--starts", "3",
                           "--jobs", "-1")
        self.assertEqual(code, 1)
        self.assertOneErrorLine(err, "--jobs")

    def test_multistart_runs_from_starts_in_the_box_and_names_the_best(self):
        file = self.rosenbrock()
        jsonl = self.path("m.jsonl")
        _, out, _ = run("multistart", file, "--method", "powell", "--starts", "6", "--seed", "5",
                        "--jsonl", jsonl, check=0)
        runs = read_jsonl(jsonl)
        self.assertEqual([r["seed"] for r in runs], [study_seed(5, k) for k in range(6)])
        starts = {tuple(r["start"]) for r in runs}
        self.assertEqual(len(starts), 6)
        best = min(range(6), key=lambda k: runs[k]["value"])
        self.assertRegex(out.splitlines()[-1], rf"^best: run {best}, value ")
        self.assertEqual(len(out.splitlines()), 8)  # the header, six runs, the best

    def test_a_stop_keeps_every_finished_run_of_every_job(self):
        file = self.path("slowmulti.kvn")
        run("define", file, "--variables", "2", "--type", "multi", "--objectives", "2",
            "--library", "0=" + SLOWLIB, "--objective", "1=(x0,x1)=x0", "--active", "0,1",
            check=0)
        out, jsonl = self.path("s.set"), self.path("s.jsonl")
        process = subprocess.Popen(
            [TOOL, "sweep", file, "--method", "direct", "--grid", "40", "--trust-libraries",
             "--threads-for-libraries", "--set", "ucmMaxIterations=2", "--seed", "1",
             "--jobs", "4", "--out", out, "--jsonl", jsonl],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The signal comes once five runs have ended, the others under way.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(jsonl) and read_bytes(jsonl).count(b"\n") >= 5:
                break
            time.sleep(0.01)
        process.send_signal(signal.SIGTERM)
        printed, err = process.communicate(timeout=60)
        printed = printed.splitlines()
        self.assertEqual(process.returncode, 0, err)
        runs = read_jsonl(jsonl)
        self.assertIn(f"stopped after {len(runs)} run(s) (SIGTERM)", err)
        self.assertLess(len(runs), 41)
        # Runs 0 ... k-1 in order: none lost between them, each with its line.
        self.assertEqual([r["run"] for r in runs], list(range(len(runs))))
        self.assertEqual(len(printed), len(runs))
        rows = read_set(out)["rows"]
        self.assertEqual(len(rows), len(printed))
        for row, r in zip(rows, runs):
            self.assertAlmostEqual(row[0], r["point"][0], delta=1e-4)
            self.assertAlmostEqual(row[3], row[0], delta=1e-4)  # recounted: f1 = x0

    def test_jsonl_of_a_study_beyond_the_set_goes_through_pareto_select(self):
        file = bi_objective(self)
        jsonl, full = self.path("big.jsonl"), self.path("big.set")
        # 1201 runs: the set keeps its 1000 points, the lines every run.
        code, _, err = run("sweep", file, "--method", "powell", "--grid", "1200", "--seed", "2",
                           "--jobs", "4", "--jsonl", jsonl, "--out", full)
        self.assertEqual(code, 0, err)
        self.assertEqual(err.count("the set is full"), 1)
        self.assertEqual(len(read_set(full)["rows"]), 1000)
        runs = read_jsonl(jsonl)
        self.assertEqual(len(runs), 1201)
        selected = self.path("selected.set")
        code, _, err = run("pareto", jsonl, "--problem", file, "--select", "--out", selected)
        self.assertEqual(code, 0, err)
        rows = read_set(selected)["rows"]
        # The front is 0 <= x0 <= 2: a point of every run lies on it; the points
        # kept are the first 1000 of those lines.
        self.assertEqual(len(rows), 1000)
        self.assertEqual([round(r[0], 4) for r in rows],
                         [round(r["point"][0], 4) for r in runs[:1000]])
        # A small study: the selection of its lines is the selection of its set.
        small, lines = self.path("small.set"), self.path("small.jsonl")
        run("sweep", file, "--method", "powell", "--grid", "8", "--seed", "2", "--jsonl", lines,
            "--out", small, check=0)
        a, b = self.path("a.set"), self.path("b.set")
        run("pareto", lines, "--problem", file, "--select", "--out", a, check=0)
        run("pareto", small, "--problem", file, "--select", "--out", b, check=0)
        self.assertEqual([r[0] for r in read_set(a)["rows"]], [r[0] for r in read_set(b)["rows"]])


def main():
    global TOOL, SLOWLIB, SUMLIB
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--slowlib", required=True)
    parser.add_argument("--sumlib", required=True)
    options, rest = parser.parse_known_args()
    TOOL, SLOWLIB, SUMLIB = options.tool, options.slowlib, options.sumlib
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

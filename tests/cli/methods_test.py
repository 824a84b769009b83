#!/usr/bin/env python3
"""End-to-end tests of NLopt's algorithms on the command line, of the list of
methods and of the comparison of methods on one problem."""

import argparse
import csv
import json
import os
import sys
import unittest

import cli_test
from cli_test import ToolTest, read_set, run, run_interrupted, solve_interrupted

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
CONSTRAINED = os.path.join(EXAMPLES, "constrained.karven")
TWO_OBJECTIVES = os.path.join(EXAMPLES, "two-objectives.karven")
CIRCLE_VALUE = 1.393465  # the constrained example's minimum, 9 - 2.875 sqrt(7)


class NloptSolve(ToolTest):
    def test_solve_and_sweep_take_nlopt_names(self):
        file = self.rosenbrock()
        for algorithm in ("LN_BOBYQA", "LN_SBPLX", "LD_LBFGS", "GN_DIRECT_L"):
            report, _ = self.solve_json(file, "--method", "nlopt:" + algorithm, "--start", "0,0",
                                        "--set", "nloptMaxEvaluations=20000")
            self.assertEqual(report["method"], "nlopt:" + algorithm)
            self.assertGreater(report["status"], 0, report)
            self.assertIn("_REACHED" if report["status"] > 1 else "SUCCESS", report["statusText"])
            self.assertAlmostEqual(report["point"][0], 1.0, delta=1e-2, msg=algorithm)
            self.assertAlmostEqual(report["point"][1], 1.0, delta=2e-2, msg=algorithm)
            self.assertEqual(report["multipliers"], [])
            self.assertEqual(report["detail"], "")
        _, out, _ = run("solve", CONSTRAINED, "--method", "nlopt:LN_COBYLA", check=0)
        self.assertTrue(out.startswith("Function value = "), out)
        self.assertAlmostEqual(float(out.split("=")[1]), CIRCLE_VALUE, delta=1e-3)
        # A sweep runs the algorithm once per weight vector.
        out_set = self.path("front.set")
        run("sweep", TWO_OBJECTIVES, "--method", "nlopt:LD_SLSQP", "--grid", "2", "--out", out_set,
            check=0)
        rows = read_set(out_set)["rows"]
        self.assertEqual(len(rows), 3)
        # The front of the two bowls is the segment from (0, 0) to (1, 1); the first
        # weight vector is (1, 0).
        for row, expected in zip(rows, (0.0, 0.5, 1.0)):
            self.assertAlmostEqual(row[0], expected, delta=1e-3)
            self.assertAlmostEqual(row[1], expected, delta=1e-3)

    def test_refusals_name_what_is_wrong(self):
        code, out, err = run("solve", CONSTRAINED, "--method", "nlopt:LN_SBPLX")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "LN_SBPLX takes no constraints besides the box",
                                "1 equality and 1 inequality", "LN_COBYLA, LD_SLSQP")
        code, _, err = run("solve", CONSTRAINED, "--method", "nlopt:LN_NOSUCH")
        self.assertEqual(code, 1)
        self.assertOneErrorLine(err, "unknown method 'nlopt:LN_NOSUCH'", "karven-cli methods")
        code, _, err = run("solve", CONSTRAINED, "--method", "nlopt:LN_COBYLA", "--set",
                           "nloptPopulation=-1")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Please enter an integer between 0 and 1000000.")

    def test_settings_of_the_new_group_reach_the_run(self):
        file = self.rosenbrock()
        report, _ = self.solve_json(file, "--method", "nlopt:GN_DIRECT_L", "--set",
                                    "nloptMaxEvaluations=30")
        self.assertEqual(report["status"], 5)
        self.assertLessEqual(report["evaluations"], 30 + 2)
        # --method wins over a --set of the algorithm; the local algorithm by name.
        report, _ = self.solve_json(file, "--method", "nlopt:GN_MLSL_LDS", "--set",
                                    "nloptAlgorithm=LN_SBPLX", "--set",
                                    "nloptLocalAlgorithm=LD_LBFGS", "--set",
                                    "nloptMaxEvaluations=500")
        self.assertEqual(report["method"], "nlopt:GN_MLSL_LDS")
        self.assertAlmostEqual(report["value"], 0.0, delta=1e-6)
        # A looser tolerance on x ends a local run sooner.
        tight, _ = self.solve_json(file, "--method", "nlopt:LN_SBPLX", "--start", "0,0")
        loose, _ = self.solve_json(file, "--method", "nlopt:LN_SBPLX", "--start", "0,0",
                                   "--set", "nloptXTolRel=0.1", "--set", "nloptXTolAbs=0.1")
        self.assertLess(loose["evaluations"], tight["evaluations"])

    def test_seed_repeats_a_randomised_algorithm(self):
        file = self.rosenbrock()
        runs = [self.solve_json(file, "--method", "nlopt:GN_CRS2_LM", "--seed", seed, "--set",
                                "nloptMaxEvaluations=300")[0] for seed in ("4", "4", "5")]
        self.assertEqual(runs[0]["point"], runs[1]["point"])
        self.assertEqual(runs[0]["evaluations"], runs[1]["evaluations"])
        self.assertNotEqual(runs[0]["point"], runs[2]["point"])

    def test_ctrl_c_stops_an_nlopt_run(self):
        file = self.path("slow.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + cli_test.SLOWLIB, check=0)
        report, _ = solve_interrupted(self, file, "nlopt:GN_DIRECT_L")
        self.assertTrue(report["stopped"])
        self.assertEqual(report["status"], -5)
        self.assertIn("FORCED_STOP", report["statusText"])
        self.assertEqual(report["detail"], "the stop was requested")


class PagmoSolve(ToolTest):
    def concave_front(self):
        """f0 = x0, f1 = g (1 - (x0/g)^2), g = 1 + 9 x1 over [0, 1]^2: the front
        f1 = 1 - f0^2 at x1 = 0 is not convex."""
        file = self.path("front.kvn")
        run("define", file, "--type", "multi", "--variables", "2", "--objectives", "2",
            "--objective", "0=(x0,x1)=x0",
            "--objective", "1=(x0,x1)=(1+9*x1)*(1-sqr(x0/(1+9*x1)))", "--active", "0,1",
            "--box", "0:1", "--multiplier", "0=1", "--multiplier", "1=1", "--accuracy", "1e-4",
            check=0)
        return file

    def test_nsga2s_front_lands_whole_in_the_set_file(self):
        file, target = self.concave_front(), self.path("front.set")
        report, _ = self.solve_json(file, "--method", "pagmo:nsga2", "--seed", "3", "--set",
                                    "pagmoPopulation=40", "--set", "pagmoGenerations=150",
                                    "--pareto", target)
        front = report["front"]
        self.assertGreaterEqual(front["size"], 20)
        self.assertEqual(front["added"], front["size"])
        self.assertEqual(report["generations"], 150)
        self.assertEqual(report["evaluations"], 40 * 151 + 2)
        self.assertIn("NSGA-II", report["detail"])
        kept = read_set(target)
        self.assertEqual((kept["n"], kept["m"], kept["q"]), (2, 0, 2))
        self.assertEqual(len(kept["rows"]), front["size"])
        for x0, x1, f0, f1 in kept["rows"]:
            self.assertAlmostEqual(f0, x0, places=4)
            self.assertAlmostEqual(f1, 1 - f0 * f0, delta=2e-2)
        spread = [row[2] for row in kept["rows"]]
        self.assertLess(min(spread), 0.1)
        self.assertGreater(max(spread), 0.9)
        # The hypervolume of the true front up to (1.1, 1.1) is 1.21 - 2/3.
        self.assertEqual(len(front["reference"]), 2)
        self.assertGreater(front["hypervolume"], 0.5)
        self.assertLess(front["hypervolume"], 1.21 - 2 / 3)

    def test_solve_sweep_and_compare_take_pagmo_names_and_the_seed_repeats(self):
        file = self.rosenbrock()
        runs = [self.solve_json(file, "--method", "pagmo:de", "--seed", seed, "--set",
                                "pagmoGenerations=30")[0] for seed in ("4", "4", "5")]
        self.assertEqual(runs[0]["method"], "pagmo:de")
        self.assertEqual(runs[0]["point"], runs[1]["point"])
        self.assertEqual(runs[0]["evaluations"], 20 * 31 + 2)
        self.assertNotEqual(runs[0]["point"], runs[2]["point"])
        self.assertNotIn("front", runs[0])
        code, out, err = run("compare", file, "--methods", "pagmo:cmaes,pagmo:gaco", "--seed", "1",
                             "--set", "pagmoGenerations=20")
        self.assertEqual(code, 0, err)
        self.assertIn("pagmo:cmaes", out)
        self.assertIn("pagmo:gaco", out)
        code, out, err = run("sweep", self.concave_front(), "--method", "pagmo:pso",
                             "--weights", "1,0;0,1", "--seed", "2", "--set",
                             "pagmoGenerations=20")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(out.strip().split("\n")), 2)

    def test_refusals_name_what_is_wrong(self):
        code, out, err = run("solve", self.rosenbrock(), "--method", "pagmo:moead")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "moead optimises several objectives: it needs a "
                                     "multicriteria problem with at least 2 objectives")
        code, out, err = run("solve", self.concave_front(), "--method", "pagmo:nsga2",
                             "--set", "pagmoPopulation=30")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "nsga2 needs a population of at least 8, a multiple of 4; "
                                     "the settings give 30.")

    def test_ctrl_c_stops_a_population_run(self):
        file = self.path("slow.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + cli_test.SLOWLIB,
            "--box", "-5:5", check=0)
        report, _ = solve_interrupted(self, file, "pagmo:de")
        self.assertTrue(report["stopped"])
        self.assertEqual(report["status"], 2)
        self.assertEqual(report["statusText"], "stopped by the user")


class Methods(ToolTest):
    def test_every_method_with_its_kind_and_constraints(self):
        _, out, _ = run("methods", check=0)
        lines = out.rstrip("\n").split("\n")
        self.assertEqual(lines[0].split()[:3], ["METHOD", "KIND", "CONSTRAINTS"])
        names = [line.split()[0] for line in lines[1:]]
        self.assertEqual(names[:7], list(cli_test.ALL_METHODS))
        self.assertEqual(len(names), 7 + 15 + 14)
        rows = {line.split()[0]: line for line in lines[1:]}
        # The columns line up under the header.
        kind, constraints = lines[0].index("KIND"), lines[0].index("CONSTRAINTS")
        for name, kind_text, constraints_text in (
                ("powell", "local", "box only"), ("cg", "with gradients", "box only"),
                ("covering", "global", "inequalities and equalities"),
                ("nlopt:LD_MMA", "with gradients", "inequalities"),
                ("nlopt:LN_SBPLX", "local", "box only"),
                ("nlopt:GN_ISRES", "global", "inequalities and equalities"),
                ("pagmo:de", "population", "box only"),
                ("pagmo:gaco", "population", "inequalities and equalities"),
                ("pagmo:nsga2", "several objectives", "box only")):
            self.assertEqual(rows[name][kind:].split("  ")[0], kind_text, name)
            self.assertTrue(rows[name][constraints:].startswith(constraints_text), name)
        # Every name listed is one solve takes.
        file = self.rosenbrock()
        for name in names:
            # The algorithms of several objectives take a multicriteria problem.
            several = rows[name][kind:].startswith("several objectives")
            code, _, err = run("solve", TWO_OBJECTIVES if several else file, "--method", name,
                               "--set", "nloptMaxEvaluations=50", "--set",
                               "globalMaxIterations=20", "--set", "pagmoGenerations=5")
            self.assertEqual(code, 0, name + ": " + err)

    def test_json_and_papers(self):
        _, out, _ = run("methods", "--json", check=0)
        methods = json.loads(out)
        self.assertEqual(len(methods), 36)
        cobyla = next(m for m in methods if m["method"] == "nlopt:LN_COBYLA")
        self.assertEqual((cobyla["kind"], cobyla["inequalities"], cobyla["equalities"]),
                         ("local", True, True))
        self.assertIn("Powell", cobyla["paper"])
        self.assertTrue(all(m["paper"] and m["description"] for m in methods))
        _, out, _ = run("methods", "--papers", check=0)
        lines = out.split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("nlopt:GN_CRS2_LM "))
        self.assertTrue(lines[at + 1].startswith("    P. Kaelo and M. M. Ali"))


class Compare(ToolTest):
    METHODS = "powell,penalty,nlopt:LN_COBYLA,nlopt:LN_SBPLX,nlopt:GN_ISRES,cluster"

    def compare_json(self, *args):
        _, out, err = run("compare", *args, "--json", check=0)
        return json.loads(out), err

    def test_json_keeps_file_names_that_are_not_utf8_valid_and_recoverable(self):
        # Latin-1 bytes, a lone continuation byte, a cut sequence, an overlong
        # form and a surrogate encoded: none of them UTF-8; next to valid
        # two-, three- and four-byte characters, which stay as they are.
        name = b"p\xe9-\x80-\xe2\x82-\xc0\xaf-\xed\xa0\x80-\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80.kvn"
        file = os.path.join(self.dir, os.fsdecode(name))
        with open(CONSTRAINED, "rb") as source, open(file, "wb") as target:
            target.write(source.read())
        # The output is decoded as strict UTF-8 (a raw byte fails here) and
        # parsed; the name comes back byte for byte.
        _, out, _ = run("compare", file, "--methods", "direct", "--json", check=0)
        result = json.loads(out)
        self.assertEqual(os.fsencode(result["problem"]), os.fsencode(file))
        self.assertIn("\u00e9\u20ac\U0001f600", result["problem"])

    def test_text_table_one_row_per_method_and_the_refusal_below(self):
        _, out, _ = run("compare", CONSTRAINED, "--methods", self.METHODS, "--seed", "1",
                        check=0)
        lines = out.rstrip("\n").split("\n")
        self.assertEqual(lines[0].split(),
                         ["METHOD", "STATUS", "VALUE", "V", "FEASIBLE", "EVALUATIONS", "SECONDS",
                          "RUNS", "SPREAD"])
        rows = {line.split()[0]: line for line in lines[1:7]}
        self.assertEqual(sorted(rows), sorted(self.METHODS.split(",")))
        value = lines[0].index("VALUE")
        feasible = lines[0].index("FEASIBLE")
        cobyla = rows["nlopt:LN_COBYLA"]
        self.assertTrue(cobyla[lines[0].index("STATUS"):].startswith("XTOL_REACHED"))
        self.assertAlmostEqual(float(cobyla[value:].split()[0]), CIRCLE_VALUE, delta=1e-3)
        self.assertIn("refused (below)", rows["nlopt:LN_SBPLX"])
        self.assertEqual(lines[7][:len("nlopt:LN_SBPLX refused: LN_SBPLX takes no constraints")],
                         "nlopt:LN_SBPLX refused: LN_SBPLX takes no constraints")
        # Powell's method ignores the constraints: its end point violates them,
        # and its value below the minimum does not rank it first.
        violation = float(rows["powell"][lines[0].index(" V ") + 1:].split()[0])
        self.assertGreater(violation, 0.1)
        self.assertEqual(rows["powell"][feasible:].split()[0], "no")
        self.assertLess(float(rows["powell"][value:].split()[0]), CIRCLE_VALUE)
        self.assertEqual(lines[8], "powell takes the box only: it ran without seeing the "
                                   "constraints")
        # Ranked: the feasible rows by value, then the infeasible ones by V, the
        # refused one last.
        verdicts = [line[feasible:].split()[0] for line in lines[1:7]]
        ranked = [verdict for verdict in verdicts if verdict != "-"]
        self.assertEqual(ranked, sorted(ranked, key=lambda verdict: verdict != "yes"))
        self.assertEqual(lines[6].split()[0], "nlopt:LN_SBPLX")
        feasible_values = [float(line[value:].split()[0]) for line, verdict
                           in zip(lines[1:7], verdicts) if verdict == "yes"]
        self.assertEqual(feasible_values, sorted(feasible_values))

    def test_json_holds_every_run_and_randomised_methods_run_once_per_seed(self):
        report, _ = self.compare_json(CONSTRAINED, "--methods", self.METHODS, "--seeds", "3",
                                      "--seed", "10", "--start", "0.5,0.5")
        self.assertEqual(report["start"], [0.5, 0.5])
        self.assertEqual(report["seeds"], 3)
        self.assertFalse(report["stopped"])
        rows = {row["method"]: row for row in report["methods"]}
        self.assertEqual(list(rows), self.METHODS.split(","))
        # Run k of a randomised method takes the seed S(10, k), the same for
        # every method, unrelated to its neighbours.
        seeds = [cli_test.study_seed(10, k) for k in range(3)]
        self.assertEqual(len(set(seeds)), 3)
        for name in ("powell", "nlopt:GN_ISRES", "cluster"):
            self.assertTrue(rows[name]["randomised"], name)
            self.assertEqual([run["seed"] for run in rows[name]["runs"]], seeds)
        for name in ("penalty", "nlopt:LN_COBYLA"):
            self.assertFalse(rows[name]["randomised"], name)
            self.assertEqual(len(rows[name]["runs"]), 1)
        self.assertEqual(rows["nlopt:LN_SBPLX"]["runs"], [])
        self.assertIn("LN_SBPLX takes no constraints", rows["nlopt:LN_SBPLX"]["refused"])
        isres = rows["nlopt:GN_ISRES"]
        values = sorted(run["value"] for run in isres["runs"])
        self.assertEqual(isres["summary"]["value"], values[1])
        self.assertEqual((isres["summary"]["valueMin"], isres["summary"]["valueMax"]),
                         (values[0], values[2]))
        for run_ in rows["nlopt:LN_COBYLA"]["runs"]:
            self.assertLess(run_["violation"], 1e-3)
            self.assertTrue(run_["feasible"])
        # The rows in the order they ran, each with its rank: the feasible
        # ones before Powell's method, which takes the box only.
        powell = rows["powell"]
        self.assertTrue(powell["boxOnly"])
        self.assertFalse(powell["summary"]["feasible"])
        self.assertEqual(powell["summary"]["feasibleRuns"], 0)
        self.assertEqual([run_["feasible"] for run_ in powell["runs"]], [False] * 3)
        self.assertIsNone(rows["nlopt:LN_SBPLX"]["rank"])
        ranks = {name: row["rank"] for name, row in rows.items() if row["rank"]}
        self.assertEqual(sorted(ranks.values()), [1, 2, 3, 4, 5])
        for name, row in rows.items():
            if row["rank"] and row["summary"]["feasible"]:
                self.assertLess(row["rank"], ranks["powell"], name)
                self.assertFalse(row["boxOnly"], name)
        # A run of the comparison is the run solve makes from the same start.
        alone, _ = self.solve_json(CONSTRAINED, "--method", "penalty", "--start", "0.5,0.5")
        self.assertEqual(rows["penalty"]["runs"][0]["point"], alone["point"])
        self.assertEqual(rows["penalty"]["runs"][0]["evaluations"], alone["evaluations"])
        # Any run of a randomised method repeats alone from the seed beside it.
        cluster = rows["cluster"]["runs"][2]
        alone, _ = self.solve_json(CONSTRAINED, "--method", "cluster", "--start", "0.5,0.5",
                                   "--seed", str(cluster["seed"]))
        self.assertEqual((alone["point"], alone["evaluations"], alone["seed"]),
                         (cluster["point"], cluster["evaluations"], cluster["seed"]))

    def test_csv_file_holds_the_table(self):
        table = self.path("table.csv")
        _, out, _ = run("compare", CONSTRAINED, "--methods", self.METHODS, "--seed", "3",
                        "--seeds", "2", "--csv", table, check=0)
        self.assertTrue(out.startswith("METHOD"))
        with open(table, newline="") as f:
            rows = list(csv.DictReader(f))
        report, _ = self.compare_json(CONSTRAINED, "--methods", self.METHODS, "--seed", "3",
                                      "--seeds", "2")
        # The CSV lists the rows by the rank the JSON gives them, refused last.
        by_rank = sorted(report["methods"], key=lambda entry: entry["rank"] or len(rows))
        self.assertEqual([row["method"] for row in rows], [entry["method"] for entry in by_rank])
        for row, entry in zip(rows, by_rank):
            self.assertEqual(row["boxOnly"], "true" if entry["method"] == "powell" else "false")
            if entry["refused"]:
                self.assertEqual(row["statusText"], "refused: " + entry["refused"])
                self.assertEqual(row["runs"], "0")
                continue
            summary = entry["summary"]
            self.assertEqual(float(row["value"]), summary["value"], row["method"])
            self.assertEqual(int(row["evaluations"]), summary["evaluations"])
            self.assertEqual(int(row["runs"]), len(entry["runs"]))
            self.assertEqual(row["statusText"], summary["statusText"])
            self.assertEqual(row["feasible"], "true" if summary["feasible"] else "false")
        # '-' writes the CSV to standard output instead of the table.
        _, out, _ = run("compare", CONSTRAINED, "--methods", "nlopt:LD_SLSQP", "--csv", "-",
                        check=0)
        self.assertTrue(out.startswith("method,status,statusText,value"))

    def test_pareto_set_only_with_pareto(self):
        report, _ = self.compare_json(TWO_OBJECTIVES, "--methods", "direct,nlopt:LN_BOBYQA")
        self.assertEqual(len(report["methods"]), 2)
        setfile = self.path("points.set")
        run("compare", TWO_OBJECTIVES, "--methods", "direct,nlopt:LN_BOBYQA,nlopt:GN_ESCH",
            "--seeds", "2", "--seed", "1", "--pareto", setfile, check=0)
        points = read_set(setfile)["rows"]
        self.assertEqual(len(points), 1 + 1 + 2)
        for point in points:  # each at the weights' compromise (0.5, 0.5)
            self.assertAlmostEqual(point[0], 0.5, delta=0.05)
            self.assertAlmostEqual(point[1], 0.5, delta=0.05)

    def test_trace_dir_holds_one_trace_per_run(self):
        folder = self.path("traces")
        report, _ = self.compare_json(CONSTRAINED, "--methods", self.METHODS, "--seeds", "2",
                                      "--seed", "5", "--trace-dir", folder)
        expected = set()
        for r, row in enumerate(report["methods"], 1):
            for k, run_ in enumerate(row["runs"], 1):
                name = f"{r}-{row['method'].replace(':', '-')}-{k}.csv"
                expected.add(name)
                with open(os.path.join(folder, name)) as f:
                    lines = f.read().strip().split("\n")
                self.assertEqual(lines[0], "evaluation,x0,x1,value,violation,auxiliary,phase,status")
                self.assertEqual(len(lines) - 1, run_["evaluations"], name)
                self.assertTrue(lines[-1].split(",")[-2] == "final", name)
        # Nothing else: the refused LN_SBPLX made no run and has no trace.
        self.assertEqual(set(os.listdir(folder)), expected)
        # A folder that is a file is refused before anything runs.
        code, out, err = run("compare", CONSTRAINED, "--methods", "powell", "--trace-dir",
                             CONSTRAINED)
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "it is not a folder")

    def test_ctrl_c_ends_the_comparison_with_the_rows_so_far(self):
        file = self.path("slow.kvn")
        run("define", file, "--variables", "2", "--library", "0=" + cli_test.SLOWLIB, check=0)
        out, err = run_interrupted(self, "compare", file, "--methods",
                                   "nlopt:GN_DIRECT_L,direct,powell", "--trust-libraries",
                                   "--json")
        report = json.loads(out)
        self.assertTrue(report["stopped"])
        self.assertEqual([row["method"] for row in report["methods"]], ["nlopt:GN_DIRECT_L"])
        self.assertTrue(report["methods"][0]["runs"][0]["stopped"])
        self.assertIn("stopped after nlopt:GN_DIRECT_L", err)

    def test_malformed_comparisons_exit_1(self):
        for args, fragment in (
                (("--methods", "powell,nope"), "unknown method 'nope'"),
                (("--methods", "powell,"), "an empty method name"),
                ((), "--methods is required"),
                (("--methods", "powell", "--method", "cg"), "unknown option '--method'"),
                (("--methods", "powell", "--seeds", "0"), "--seeds"),
                (("--methods", "powell", "--json", "--csv", "-"), "standard output")):
            code, out, err = run("compare", CONSTRAINED, *args)
            self.assertEqual((code, out), (1, ""), args)
            self.assertOneErrorLine(err, fragment)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--slowlib", required=True)
    parser.add_argument("--sumlib", required=True)
    options, rest = parser.parse_known_args()
    cli_test.TOOL, cli_test.SLOWLIB, cli_test.SUMLIB = options.tool, options.slowlib, options.sumlib
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

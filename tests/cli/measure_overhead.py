#!/usr/bin/env python3
"""Whole-process time of a run made by karven-cli against the same run made by
the core alone (karven_cli_corerun), alternating the two, best and median of
several rounds each, and their ratio.

  measure_overhead.py KARVEN-CLI CORERUN [ROUNDS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command):
    started = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    return time.perf_counter() - started, done.stdout


def main():
    cli, corerun = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    with tempfile.TemporaryDirectory() as directory:
        problem = os.path.join(directory, "rosen4.kvn")
        # Four-variable extended Rosenbrock: a cheap text function, a long run.
        text = "(x0,x1,x2,x3)=" + "+".join(
            f"100*sqr(x{i + 1}-sqr(x{i}))+sqr(1-x{i})" for i in range(0, 3, 2))
        subprocess.run([cli, "define", problem, "--variables", "4", "--objective", "0=" + text,
                        "--box", "-5:5", "--accuracy", "1e-300"], check=True)
        # Penalty method over conjugate gradients: about two million evaluations.
        settings = ["nlpUnconstrainedMethod=0", "nlpMaxIterations=1000", "ucmMaxIterations=10000"]
        method, seed = "penalty", "1"
        cli_command = [cli, "solve", problem, "--method", method, "--seed", seed]
        for s in settings:
            cli_command += ["--set", s]
        core_command = [corerun, problem, method, seed, *settings]
        cli_times, core_times = [], []
        for _ in range(rounds):
            t, cli_out = timed(cli_command)
            cli_times.append(t)
            t, core_out = timed(core_command)
            core_times.append(t)
            if cli_out != core_out:
                raise SystemExit(f"the runs differ: {cli_out!r} vs {core_out!r}")
        print(f"run: {method} on 4-variable Rosenbrock, {cli_out.strip()}")
        print(f"karven-cli  best {min(cli_times):.4f} s  median {statistics.median(cli_times):.4f} s")
        print(f"core alone  best {min(core_times):.4f} s  median {statistics.median(core_times):.4f} s")
        print(f"ratio (best) {min(cli_times) / min(core_times):.3f}  "
              f"(median) {statistics.median(cli_times) / statistics.median(core_times):.3f}")


if __name__ == "__main__":
    main()

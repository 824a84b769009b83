#!/usr/bin/env python3
"""The Slurm recipe of tools/slurm on a private one-node Slurm cluster.

The test starts its own munged (its own key, socket, pid and seed files),
slurmctld and slurmd (their own ports, state, spool, logs and pid files), all
in one temporary folder and named by SLURM_CONF: the machine's own Slurm and
munge (/etc/slurm, /etc/munge) are never read or touched. It submits a sweep
of three parts with tools/slurm/submit-sweep.sh, sends part 1 SIGTERM while it
runs as a time limit does (scancel --full --signal=TERM), and checks, once the
merge job has run, that the parts 0 and 2 hold the whole sweep's runs, that
part 1 holds every run it finished, and that the merged set holds them all.
Every wait has a timeout; the cluster is shut down (scontrol shutdown, then
the daemons' own processes ended) and the folder removed, also on failure.

    slurm_test.py --tool KARVEN-CLI --slowlib LIBSLOWFUNC --recipe tools/slurm
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = SLOWLIB = RECIPE = None
PARTS = 3
CPUS_PER_TASK = 2  # each part makes two runs at once (--jobs 2)
# A sweep of 91 runs of about 0.1 s each: a part of about 1.5 s on two CPUs.
SWEEP = ["--method", "direct", "--grid", "90", "--trust-libraries", "--threads-for-libraries",
         "--set", "ucmMaxIterations=2", "--seed", "5"]
SKIP = 77  # ctest's SKIP_RETURN_CODE


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Cluster:
    """munged, slurmctld and slurmd of one node, everything in folder."""

    def __init__(self, folder):
        self.folder = folder
        self.daemons = []
        self.conf = os.path.join(folder, "slurm.conf")
        self.socket = os.path.join(folder, "munge.socket")
        # Only this cluster's settings reach the commands, wherever the test runs.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("SLURM_")}
        self.env["SLURM_CONF"] = self.conf
        self.env["KARVEN_CLI"] = TOOL
        self.env["KARVEN_SBATCH_OPTIONS"] = f"--cpus-per-task={CPUS_PER_TASK}"

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self):
        key = self.path("munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        self.launch(["munged", "--foreground", "--force", f"--key-file={key}",
                     f"--socket={self.socket}", f"--pid-file={self.path('munged.pid')}",
                     f"--log-file={self.path('munged.log')}",
                     f"--seed-file={self.path('munged.seed')}"], "munged.out")
        wait_for("munged's socket", lambda: os.path.exists(self.socket), 10)
        for name in ("state", "spool"):
            os.mkdir(self.path(name))
        cpus = PARTS * CPUS_PER_TASK
        with open(self.conf, "w") as f:
            f.write(f"""ClusterName=karventest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort={free_port()}
SlurmdPort={free_port()}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={self.socket}
StateSaveLocation={self.path('state')}
SlurmdSpoolDir={self.path('spool')}
SlurmctldPidFile={self.path('slurmctld.pid')}
SlurmdPidFile={self.path('slurmd.pid')}
SlurmctldLogFile={self.path('slurmctld.log')}
SlurmdLogFile={self.path('slurmd.log')}
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
KillWait=10
NodeName=karven0 NodeHostname={socket.gethostname()} NodeAddr=127.0.0.1 CPUs={cpus} State=UNKNOWN
PartitionName=karven Nodes=karven0 Default=YES MaxTime=INFINITE State=UP
""")
        self.launch(["slurmctld", "-D", "-i", "-f", self.conf], "slurmctld.out")
        self.launch(["slurmd", "-D", "-N", "karven0", "-f", self.conf], "slurmd.out")
        wait_for("the node to be idle",
                 lambda: self.command("sinfo", "-h", "-o", "%T", check=False).strip() == "idle",
                 60)

    def launch(self, argv, output):
        with open(self.path(output), "w") as out:
            self.daemons.append(subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT,
                                                 env=self.env, start_new_session=True))

    def command(self, *argv, check=True, timeout=30):
        done = subprocess.run(argv, capture_output=True, text=True, env=self.env,
                              timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(argv)}: exit {done.returncode}\n{done.stderr}")
        return done.stdout

    def stop(self, jobs):
        """Cancels the jobs, shuts the cluster down, and ends what is left
        of the daemons this test started."""
        try:
            if jobs:
                self.command("scancel", *jobs, check=False, timeout=10)
            self.command("scontrol", "shutdown", check=False, timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            pass
        # slurmd and slurmctld end by the shutdown, munged by SIGTERM; a daemon
        # that does not is ended, its own process group with it.
        for daemon in reversed(self.daemons):
            if daemon is self.daemons[0]:
                daemon.terminate()
            for sent in (None, signal.SIGTERM, signal.SIGKILL):
                if sent is not None:
                    try:
                        os.killpg(daemon.pid, sent)
                    except ProcessLookupError:
                        pass
                try:
                    daemon.wait(timeout=15 if sent is None else 5)
                    break
                except subprocess.TimeoutExpired:
                    continue

    def logs(self):
        return "\n".join(f"--- {name}\n{read(self.path(name))[-3000:]}"
                         for name in ("munged.log", "slurmctld.log", "slurmd.log", "slurmd.out"))


def set_rows(path):
    """The value lines of a set file (its points, four decimals as written)."""
    lines = read(path).splitlines()
    return lines[2:]


class SlurmRecipe(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="karven-slurm-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.cluster = Cluster(self.folder)
        self.jobs = []
        self.addCleanup(lambda: self.cluster.stop(self.jobs))
        try:
            self.cluster.start()
        except AssertionError as error:
            raise AssertionError(f"{error}\n{self.cluster.logs()}") from None

    def problem(self):
        file = os.path.join(self.folder, "slowmulti.kvn")
        subprocess.run([TOOL, "define", file, "--variables", "2", "--type", "multi",
                        "--objectives", "2", "--library", "0=" + SLOWLIB, "--objective",
                        "1=(x0,x1)=x0", "--active", "0,1"], check=True, timeout=30,
                       capture_output=True)
        return file

    def job_state(self, job):
        return self.cluster.command("squeue", "-h", "-j", job, "-o", "%T", check=False).strip()

    def test_a_part_stopped_by_sigterm_keeps_its_runs_and_the_merge_holds_every_run(self):
        file = self.problem()
        out = os.path.join(self.folder, "runs")
        submitted = self.cluster.command(os.path.join(RECIPE, "submit-sweep.sh"), str(PARTS),
                                         out, file, *SWEEP).split()
        self.assertEqual(len(submitted), 2, submitted)
        self.jobs = submitted
        array, merge = submitted
        try:
            # Part 1 is sent SIGTERM once it has printed three runs.
            part1 = os.path.join(out, "part-1.out")
            wait_for("three runs of part 1", lambda: len(read(part1).splitlines()) >= 3, 60)
            self.cluster.command("scancel", "--full", "--signal=TERM", f"{array}_1")
            wait_for("the merge job to end", lambda: self.job_state(merge) == "" and
                     self.job_state(array) == "", 120)
        except AssertionError as error:
            raise AssertionError(f"{error}\n{self.cluster.logs()}") from None

        whole = os.path.join(self.folder, "whole.set")
        subprocess.run([TOOL, "sweep", file, *SWEEP, "--out", whole], check=True, timeout=120,
                       capture_output=True)
        runs = set_rows(whole)
        self.assertEqual(len(runs), 91)
        parts = [set_rows(os.path.join(out, f"part-{k}.set")) for k in range(PARTS)]
        for k in (0, 2):
            self.assertEqual(parts[k], runs[k::PARTS], f"part {k}")
        # Part 1 ended early and saved every run it made: each printed run is a
        # point of its set; the runs before the last two are the whole sweep's
        # (the last two may be the runs under way on its two jobs, which the
        # signal stopped).
        log = read(os.path.join(out, "part-1.out"))
        printed = [line for line in log.splitlines() if "  Function value = " in line]
        self.assertIn(f" --jobs {CPUS_PER_TASK} --part 1/{PARTS} ", log)
        self.assertRegex(log, rf"stopped after {len(printed)} run\(s\) \(SIGTERM\); their "
                         r"points are saved")
        self.assertLess(len(printed), len(runs[1::PARTS]))
        self.assertEqual(len(parts[1]), len(printed))
        finished = len(printed) - CPUS_PER_TASK
        self.assertEqual(parts[1][:finished], runs[1::PARTS][:finished])
        merged = set_rows(os.path.join(out, "sweep.set"))
        self.assertEqual(merged, parts[0] + parts[1] + parts[2], read(os.path.join(out,
                                                                                   "merge.out")))


def main():
    global TOOL, SLOWLIB, RECIPE
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--slowlib", required=True)
    parser.add_argument("--recipe", required=True)
    args, rest = parser.parse_known_args()
    TOOL, SLOWLIB = os.path.abspath(args.tool), os.path.abspath(args.slowlib)
    RECIPE = os.path.abspath(args.recipe)
    missing = [name for name in ("munged", "slurmctld", "slurmd", "sbatch", "scontrol")
               if shutil.which(name) is None and not os.path.exists(f"/usr/sbin/{name}")]
    if missing:
        print(f"not installed: {', '.join(missing)} (tools/packages.txt)", file=sys.stderr)
        return 1
    if os.geteuid() != 0:
        # slurmd starts the jobs' processes as their user: it runs as root.
        print("skipped: a private Slurm cluster's slurmd runs as root", file=sys.stderr)
        return SKIP
    os.environ["PATH"] += os.pathsep + "/usr/sbin"
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

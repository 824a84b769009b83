#!/usr/bin/env python3
"""karven-cli on hostile files: special files and links as targets, read-only
targets, FIFOs as inputs, damaged set files and commands that change one file
at the same time. Everything happens in a temporary folder; device nodes are
made there with mknod only when the suite runs as root."""

import os
import stat
import subprocess
import sys
import threading
import unittest

import cli_test
from cli_test import ROSENBROCK, ToolTest, bi_objective, read_bytes, read_set, run, write_set

NOBODY = 65534
ROOT = os.geteuid() == 0
PROBLEM_SIZE = 23960


def make_device(path, major, minor):
    """A character device node in the test's folder; False when not root or refused."""
    if not ROOT:
        return False
    try:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(major, minor))
    except OSError:
        return False
    return True


def feed_fifo(path, data):
    """Writes data into the FIFO at path once a reader opens it, from a thread."""
    def write():
        with open(path, "wb") as f:
            f.write(data)
    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def drain_fifo(path, into):
    """Reads the FIFO at path to its end from a thread; the bytes go into the list into."""
    def read():
        with open(path, "rb") as f:
            into.append(f.read())
    thread = threading.Thread(target=read, daemon=True)
    thread.start()
    return thread


def run_as_user(*args):
    """Runs the tool as nobody when the suite runs as root (so that permissions
    count), else as the user running it."""
    extra = {"user": NOBODY, "group": NOBODY} if ROOT else {}
    done = subprocess.run([cli_test.TOOL, *args], capture_output=True, text=True, timeout=60,
                          **extra)
    return done.returncode, done.stdout, done.stderr


class SpecialTargets(ToolTest):
    def test_dev_null_and_fifos_are_written_in_place(self):
        file = self.rosenbrock()
        # As root a null device of the test's own stands for /dev/null, which a
        # faulty save would replace; others cannot replace /dev/null.
        null = self.path("null") if make_device(self.path("null"), 1, 3) else "/dev/null"
        for args in (("new", null, "--force"),
                     ("solve", file, "--method", "direct", "--save-point", null)):
            run(*args, check=0)
            self.assertTrue(stat.S_ISCHR(os.stat(null).st_mode), args)

        fifo = self.path("out.fifo")
        os.mkfifo(fifo)
        received = []
        reader = drain_fifo(fifo, received)
        run("solve", file, "--method", "direct", "--start", "1,1", "--save-point", fifo, check=0)
        reader.join(10)
        self.assertEqual(received, [b"  2\n      1.0000000         1.0000000   "])
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))

    def test_define_on_a_fifo_reads_it_once_and_writes_into_it(self):
        fifo = self.path("problem.fifo")
        os.mkfifo(fifo)
        original = read_bytes(self.rosenbrock())
        received = []

        def feed_then_drain():
            with open(fifo, "wb") as f:
                f.write(original)
            with open(fifo, "rb") as f:
                received.append(f.read())
        helper = threading.Thread(target=feed_then_drain, daemon=True)
        helper.start()
        run("define", fifo, "--accuracy", "0.5", check=0, timeout=20)
        helper.join(10)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        self.assertEqual(len(received[0]), PROBLEM_SIZE)
        changed = self.path("changed.kvn")
        with open(changed, "wb") as f:
            f.write(received[0])
        self.assertEqual(run("show", changed, check=0)[1].split("\n")[-2], "         0.5")

    def test_a_full_device_ends_with_the_reason_and_stays_a_device(self):
        node = self.path("full")
        if not make_device(node, 1, 7):
            self.skipTest("device nodes need root")
        file = bi_objective(self)
        set_file = self.path("s.set")
        write_set(set_file, 1, 0, 0, 2, [[0.5, 0.0, 0.0]])
        cases = [
            (("new", node, "--force"), "Failed to save document. No space left on device."),
            (("solve", file, "--method", "direct", "--save-point", node),
             "No space left on device."),
            (("pareto", set_file, "--out", node), "No space left on device."),
        ]
        for args, says in cases:
            code, _, err = run(*args)
            self.assertEqual(code, 2, args)
            self.assertOneErrorLine(err, node, says)
            self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode), args)

    def test_sockets_directories_and_broken_links_are_refused(self):
        import socket
        sock_path = self.path("sock")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(sock_path)
        os.symlink(self.path("gone.kvn"), self.path("dangling.kvn"))
        os.symlink(self.path("loop-b"), self.path("loop-a"))
        os.symlink(self.path("loop-a"), self.path("loop-b"))
        os.mkdir(self.path("folder"))
        before = sorted(os.listdir(self.dir))
        cases = [
            (sock_path, "It is a socket, not a file."),
            (self.path("dangling.kvn"), "is a symbolic link to"),
            (self.path("loop-a"), "loop of links"),
            (self.path("folder"), "It is a directory."),
        ]
        for target, says in cases:
            for args in (("new", target, "--force"),
                         ("solve", self.rosenbrock(), "--method", "direct",
                          "--save-point", target)):
                code, _, err = run(*args)
                self.assertEqual(code, 2, args)
                self.assertOneErrorLine(err, says)
        server.close()
        # Nothing replaced, nothing created where a link points.
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(before + ["r.kvn"]))
        self.assertTrue(os.path.islink(self.path("dangling.kvn")))
        self.assertTrue(stat.S_ISSOCK(os.lstat(sock_path).st_mode))


class ReplacedFiles(ToolTest):
    def test_hard_links_are_kept_by_refusing_the_save(self):
        file = self.rosenbrock()
        os.link(file, self.path("other-name.kvn"))
        before = read_bytes(file)
        code, out, err = run("define", file, "--accuracy", "0.5")
        self.assertEqual((code, out), (2, ""))
        self.assertOneErrorLine(err, "Failed to save document. It has 2 hard links")
        self.assertEqual(read_bytes(self.path("other-name.kvn")), before)
        self.assertEqual(os.stat(file).st_nlink, 2)

    def test_read_only_files_and_folders_are_not_replaced(self):
        os.chmod(self.dir, 0o777)
        file = self.rosenbrock()
        os.chmod(file, 0o444)
        before = read_bytes(file)
        code, _, err = run_as_user("define", file, "--accuracy", "0.5")
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "Failed to save document. It cannot be written: "
                                     "Permission denied.")
        self.assertEqual(read_bytes(file), before)

        folder = self.path("locked")
        os.mkdir(folder)
        inside = os.path.join(folder, "p.kvn")
        run("new", inside, check=0)
        os.chmod(inside, 0o666)
        os.chmod(folder, 0o555)
        before = read_bytes(inside)
        code, _, err = run_as_user("define", inside, "--accuracy", "0.5")
        os.chmod(folder, 0o755)
        self.assertEqual(code, 2)
        self.assertOneErrorLine(err, "A file cannot be created in its folder", "Permission denied")
        self.assertEqual(read_bytes(inside), before)

    def test_saving_keeps_owner_mode_and_links_to_the_file(self):
        file = self.rosenbrock()
        os.chmod(file, 0o640)
        if ROOT:
            os.chown(file, NOBODY, NOBODY)
        os.symlink(file, self.path("link.kvn"))
        run("define", self.path("link.kvn"), "--accuracy", "0.5", check=0)
        self.assertTrue(os.path.islink(self.path("link.kvn")))
        info = os.stat(file)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o640)
        if ROOT:
            self.assertEqual((info.st_uid, info.st_gid), (NOBODY, NOBODY))
        self.assertIn("         0.5", run("show", file, check=0)[1])

    def test_a_killed_save_leaves_a_named_temporary_that_the_next_save_removes(self):
        file = self.rosenbrock()
        stale = self.path(".r.kvn.karven-save-Ab12Cd")
        with open(stale, "wb") as f:
            f.write(b"half a problem")
        run("define", file, "--accuracy", "0.5", check=0)
        self.assertFalse(os.path.exists(stale))
        self.assertEqual(sorted(os.listdir(self.dir)), ["r.kvn"])


class FifoInputs(ToolTest):
    """Each input is opened once: a FIFO given as a file does not hang the tool."""

    def test_problem_set_and_point_files_through_fifos(self):
        file = bi_objective(self)
        data = read_bytes(file)
        set_file = self.path("s.set")
        write_set(set_file, 1, 0, 0, 2, [[0.5, 0.0, 0.0]])
        point = self.path("p.opt")
        with open(point, "w") as f:
            f.write("  1\n      1.5000000   ")
        cases = [
            (("show", "FIFO"), data, "Multi objective problem\n"),
            (("eval", "FIFO", "--at", "3"), data, "Function value =            9\n"),
            (("solve", "FIFO", "--method", "direct", "--start", "1"), data, "Function value"),
            (("pareto", "FIFO", "--print"), read_bytes(set_file), "    0.5000    0.0000"),
            (("solve", file, "--method", "direct", "--start-file", "FIFO", "--json"),
             read_bytes(point), '"point":[1.5]'),
        ]
        fifo = self.path("in.fifo")
        for args, fed, says in cases:
            os.mkfifo(fifo)
            feeder = feed_fifo(fifo, fed)
            code, out, err = run(*[fifo if a == "FIFO" else a for a in args], timeout=20)
            feeder.join(5)
            os.unlink(fifo)
            self.assertEqual(code, 0, (args, err))
            self.assertIn(says, out, args)


class SetFiles(ToolTest):
    def test_rows_beyond_the_count_are_refused_and_the_file_kept(self):
        file = bi_objective(self)
        set_file = self.path("long.set")
        write_set(set_file, 1, 0, 0, 2, [[0.5, 0.0, 0.0], [1.0, 0.0, 0.0], [1.5, 0.0, 0.0]])
        text = open(set_file).read().replace("       3\n", "       2\n", 1)
        with open(set_file, "w") as f:
            f.write(text + "\n  \n")
        before = read_bytes(set_file)
        for args in (("pareto", set_file, "--problem", file, "--recount"),
                     ("solve", file, "--method", "direct", "--pareto", set_file),
                     ("sweep", file, "--method", "direct", "--grid", "1", "--out", set_file)):
            code, out, err = run(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertOneErrorLine(err, "line 5", "comes after the 2 points")
            self.assertEqual(read_bytes(set_file), before, args)

    def test_touching_cells_of_the_plain_layout_load(self):
        plain = self.path("plain.set")
        with open(plain, "w") as f:
            f.write("       2       0       0       1       1\n"
                    "        x0        x1        f0\n"
                    "    0.0000-1234.5678-9999.0000\n")
        code, out, _ = run("pareto", plain, "--print", check=0)
        self.assertEqual(out.split("\n")[2], "    0.0000 -1234.5678 -9999.0000")
        # Files the tool writes keep their bytes through a rewrite.
        written = self.path("written.set")
        run("pareto", plain, "--out", written, check=0)
        before = read_bytes(written)
        run("pareto", written, "--out", written, check=0)
        self.assertEqual(read_bytes(written), before)


class Concurrency(ToolTest):
    def test_fifty_concurrent_define_pairs_keep_every_change(self):
        files = [self.path(f"p{k}.kvn") for k in range(50)]
        for file in files:
            run("new", file, check=0)
        processes = []
        for k, file in enumerate(files):
            for variable in (0, 1):
                processes.append(subprocess.Popen(
                    [cli_test.TOOL, "define", file, "--box", f"{variable}={-k - 1}:{variable + 1}"],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE))
        for process in processes:
            process.communicate(timeout=60)
            self.assertEqual(process.returncode, 0)
        lost = []
        for k, file in enumerate(files):
            lines = run("show", file, check=0)[1].split("\n")
            box = [line.split() for line in lines[4:6]]
            if box != [[str(-k - 1), "1"], [str(-k - 1), "2"]]:
                lost.append((k, box))
        self.assertEqual(lost, [])
        # The lock files go with their locks.
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(os.path.basename(f) for f in files))

    def test_concurrent_runs_into_one_set_keep_every_point(self):
        file = bi_objective(self)
        set_file = self.path("shared.set")
        starts = [str(x / 10) for x in range(20)]
        processes = [subprocess.Popen(
            [cli_test.TOOL, "solve", file, "--method", "direct", "--start", start,
             "--pareto", set_file], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for start in starts]
        for process in processes:
            process.communicate(timeout=60)
            self.assertEqual(process.returncode, 0)
        # Both multipliers are 0: every run stays at its start.
        self.assertEqual(sorted(f"{r[0]:g}" for r in read_set(set_file)["rows"]),
                         sorted(f"{float(s):g}" for s in starts))


def main():
    cli_test.main()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""What `cmake --install` and `cpack -G DEB` lay down: the programs, their man
pages, the bash completion of karven-cli, the launcher, the file kinds and the
AppStream metainfo, each checked by the desktop's own tools.

install_test.py --build BUILDDIR [--cmake CMAKE] [--cpack CPACK] GROUP
"""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.tmp.name, "usr")
        run(ARGS.cmake, "--install", ARGS.build, "--prefix", cls.prefix)
        cls.share = os.path.join(cls.prefix, "share")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, *parts):
        path = os.path.join(self.share, *parts)
        self.assertTrue(os.path.isfile(path), path + " is not installed")
        return path

    def test_launcher_and_metainfo_pass_the_validators(self):
        launcher = self.path("applications", "karven.desktop")
        run("desktop-file-validate", launcher)
        with open(launcher, encoding="utf-8") as text:
            self.assertIn("MimeType=application/x-karven-problem;application/x-karven-set;",
                          text.read().splitlines())
        run("appstreamcli", "validate", "--no-net",
            self.path("metainfo", "org.example.karven.metainfo.xml"))
        for picture in ("landscape.png", "convergence.png", "front.png"):
            self.path("karven", "screenshots", picture)

    def test_file_kinds_are_known_by_name(self):
        mime = os.path.join(self.tmp.name, "mime")
        os.makedirs(os.path.join(mime, "packages"))
        with open(self.path("mime", "packages", "karven.xml"), "rb") as source, open(
                os.path.join(mime, "packages", "karven.xml"), "wb") as copy:
            copy.write(source.read())
        run("update-mime-database", mime)
        with open(os.path.join(mime, "globs2"), encoding="utf-8") as text:
            globs = {line.split(":")[2]: line.split(":")[1]
                     for line in text.read().splitlines() if not line.startswith("#")}
        self.assertEqual(globs.get("*.karven"), "application/x-karven-problem")
        self.assertEqual(globs.get("*.set"), "application/x-karven-set")

    def test_man_pages_come_from_the_help(self):
        # The tool's page holds every command's own help in its COMMANDS section.
        for program, words in (("karven-cli", (".SH NAME\nkarven-cli \\- ", ".SH COMMANDS",
                                                ".SS \"karven-cli sweep\"", "--weights",
                                                "Exit status")),
                               ("karven", (".SH NAME\nkarven \\- ", "\\-\\-export\\-landscape"))):
            with open(self.path("man", "man1", program + ".1"), encoding="utf-8") as page:
                text = page.read()
            self.assertIn(".TH " + program.upper() + ' "1"', text)
            for word in words:
                self.assertIn(word, text, program)

    def complete(self, *words):
        """COMPREPLY of the installed completion for the words typed so far."""
        script = self.path("bash-completion", "completions", "karven-cli")
        # The two helpers of bash-completion the script uses, reduced to what
        # the test needs: the words as typed, no file names.
        stubs = ('_init_completion() { words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; '
                 'cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; }\n'
                 '_filedir() { COMPREPLY=(FILES); }\ncompopt() { :; }\n')
        quoted = " ".join("'" + word + "'" for word in words)
        body = (f"{stubs}source '{script}'\nCOMP_WORDS=(karven-cli {quoted})\n"
                f"COMP_CWORD={len(words)}\n_karven_cli\nprintf '%s\\n' \"${{COMPREPLY[@]}}\"\n")
        return run("bash", "--norc", "-c", body).stdout.split()

    def test_completion_offers_the_tools_commands_and_options(self):
        cases = [
            (("so",), ["solve"]),
            (("",), None),
            (("solve", "--m"), ["--method=", "--max-evaluations=", "--max-seconds="]),
            (("solve", "--js"), ["--json"]),
            (("pareto", "--pr"), ["--problem=", "--print"]),
            (("pareto", "merge", "--"), ["--out=", "--help"]),
            (("methods", "--p"), ["--papers"]),
            (("solve", "--start-file=ex"), ["FILES"]),
            (("solve", "x.karven"), ["FILES"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                reply = self.complete(*words)
                if expected is None:
                    commands = run(os.path.join(self.prefix, "bin", "karven-cli"),
                                   "--command-table").stdout.split()
                    self.assertEqual(sorted(reply), sorted(commands + ["--help", "--version"]))
                else:
                    self.assertEqual(sorted(reply), sorted(expected))


class Package(unittest.TestCase):
    def test_debian_package_lists_the_programs_and_desktop_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            run(ARGS.cpack, "-G", "DEB", "-B", tmp, "--config",
                os.path.join(ARGS.build, "CPackConfig.cmake"))
            debs = [name for name in os.listdir(tmp) if name.endswith(".deb")]
            self.assertEqual(len(debs), 1, debs)
            listing = run("dpkg-deb", "-c", os.path.join(tmp, debs[0])).stdout
            fields = run("dpkg-deb", "-f", os.path.join(tmp, debs[0]), "Package",
                         "Depends").stdout
        self.assertIn("Package: karven\n", fields)
        # The libraries the programs link are the package's dependencies.
        depends = fields.split("Depends:", 1)[-1]
        for library in ("libqt6widgets6", "libnlopt", "coinor-libipopt"):
            self.assertIn(library, depends)
        paths = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
        for path in ("/usr/bin/karven", "/usr/bin/karven-cli",
                     "/usr/share/applications/karven.desktop",
                     "/usr/share/mime/packages/karven.xml",
                     "/usr/share/metainfo/org.example.karven.metainfo.xml",
                     "/usr/share/man/man1/karven.1", "/usr/share/man/man1/karven-cli.1",
                     "/usr/share/bash-completion/completions/karven-cli",
                     "/usr/share/icons/hicolor/scalable/apps/karven.svg"):
            self.assertIn(path, paths)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()

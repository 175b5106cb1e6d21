#!/usr/bin/env python3
"""report_skips.py on results files as ctest writes them: the skipped tests
named with their reasons, and in the mode of CI (--fail) a skip, or results
that cannot be read, failing the run.

    report_skips_test.py    (unittest)
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report_skips.py")

# ctest --output-junit, cut down: a script that exited with its skip code,
# a GoogleTest case that called GTEST_SKIP, and a test that ran.
SKIPPED = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="3" failures="0" disabled="0" skipped="2">
  <testcase name="export_browser" classname="export_browser" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>chromium is missing: apt-get install chromium
</system-out>
  </testcase>
  <testcase name="OsFailureTest.InjectedSystemFailuresOfTheInputs" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>Running main() from ./googletest/src/gtest_main.cc
Note: Google Test filter = OsFailureTest.InjectedSystemFailuresOfTheInputs
[ RUN      ] OsFailureTest.InjectedSystemFailuresOfTheInputs
os_failure_test.cc:447: Skipped
strace is not available here

[  SKIPPED ] OsFailureTest.InjectedSystemFailuresOfTheInputs (0 ms)
</system-out>
  </testcase>
  <testcase name="RunControlTest.NoArgument" classname="RunControlTest.NoArgument" status="run">
    <system-out>[       OK ] RunControlTest.NoArgument (0 ms)</system-out>
  </testcase>
</testsuite>
"""
RAN = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="1" failures="0" disabled="0" skipped="0">
  <testcase name="handbook_commands" classname="handbook_commands" status="run">
    <system-out>doc/anleitung.md: 12 blocks, 15 commands, 0 faults</system-out>
  </testcase>
</testsuite>
"""
NAMED = ("make test: export_browser did not run: chromium is missing: apt-get install chromium\n"
         "make test: OsFailureTest.InjectedSystemFailuresOfTheInputs did not run: "
         "strace is not available here\n"
         "make test: 2 test(s) skipped, for the reasons above\n")


class ReportSkips(unittest.TestCase):
    def run_script(self, content, *options):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ctest-results.xml")
            if content is not None:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(content)
            return subprocess.run([sys.executable, SCRIPT, *options, path],
                                  capture_output=True, text=True, timeout=60)

    def test_skips_named_and_failing_only_in_the_mode_of_ci(self):
        refusal = ("make test: no test may be skipped here (Q7R_NO_SKIPS): "
                   "install what the reasons name\n")
        cases = [
            # results, options, exit status, standard output
            (SKIPPED, [], 0, NAMED),
            (SKIPPED, ["--fail"], 1, NAMED + refusal),
            (RAN, [], 0, ""),
            (RAN, ["--fail"], 0, ""),
        ]
        for content, options, status, output in cases:
            with self.subTest(content=content[-60:], options=options):
                run = self.run_script(content, *options)
                self.assertEqual(run.stdout, output)
                self.assertEqual(run.returncode, status)

    def test_results_that_cannot_be_read(self):
        for content in (None, "<testsuite><testcase", ""):
            with self.subTest(content=content):
                self.assertEqual(self.run_script(content).returncode, 0)
                run = self.run_script(content, "--fail")
                self.assertEqual(run.returncode, 1)
                self.assertIn("skipped tests cannot be named", run.stdout)


if __name__ == "__main__":
    unittest.main()

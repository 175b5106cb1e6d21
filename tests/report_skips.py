#!/usr/bin/env python3
"""Names the tests that a ctest run skipped, with the reason each printed,
so that "100% tests passed" never hides a check that did not run.

    report_skips.py [--fail] JUNIT_XML    (the file of ctest --output-junit)

Prints nothing when every test ran; otherwise one line per skipped test with
its reason (mostly a tool to install). Without --fail it exits 0: a skip is
allowed on a machine without the tool. With --fail, the mode of CI (make
test with Q7R_NO_SKIPS=1), a skipped test fails the run with status 1, and
so does a results file that is missing or cannot be read, since then no one
can tell whether a test was skipped.
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason_of(out):
    """What a skipped test said: GoogleTest's message after its "Skipped"
    line, or a script's first line."""
    lines = [line.strip() for line in out.splitlines()]
    for at, line in enumerate(lines):
        if line.endswith(": Skipped"):
            return next((text for text in lines[at + 1:] if text), "")
    noise = ("Running main()", "Note: Google Test filter", "[")
    return next((line for line in lines if line and not line.startswith(noise)), "")


def main(path, fail):
    try:
        cases = list(ElementTree.parse(path).getroot().iter("testcase"))
    except (OSError, ElementTree.ParseError) as error:
        if fail:
            print(f"make test: the results of ctest cannot be read ({error}), "
                  "so skipped tests cannot be named")
            return 1
        return 0
    skipped = []
    for case in cases:
        if case.get("status") != "notrun":
            continue
        skipped.append((case.get("name"), reason_of(case.findtext("system-out") or "")))
    for name, reason in skipped:
        print(f"make test: {name} did not run: {reason or 'skipped'}")
    if skipped:
        print(f"make test: {len(skipped)} test(s) skipped, for the reasons above")
        if fail:
            print("make test: no test may be skipped here (Q7R_NO_SKIPS): "
                  "install what the reasons name")
            return 1
    return 0


if __name__ == "__main__":
    arguments = sys.argv[1:]
    fail = arguments[:1] == ["--fail"]
    if fail:
        arguments = arguments[1:]
    sys.exit(main(arguments[0], fail) if len(arguments) == 1 else __doc__)

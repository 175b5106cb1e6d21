#!/usr/bin/env python3
"""Names the tests that a ctest run skipped, with the reason each printed,
so that "100% tests passed" never hides a check that did not run.

    report_skips.py JUNIT_XML    (the file of ctest --output-junit)

Prints nothing when every test ran; otherwise one line per skipped test with
its reason (mostly a tool to install). Always exits 0: a skip is allowed on
a machine without the tool, and .ci/run makes the tests that it needs refuse
to skip.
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


def main(path):
    try:
        cases = ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError):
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
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]) if len(sys.argv) == 2 else __doc__)

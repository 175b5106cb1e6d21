#!/usr/bin/env python3
"""The cost of the software extended type: the x87 build against the soft one.

Both are Release builds of the same sources, one computing the extended
format with the x87 unit and one in software (-DQ7R_SOFT_EXTENDED=ON). This
driver measures, alternating between the two in one session:

  (a) whole runs, q7r g 3 on a fresh copy of the benchmark's competition of
      99 participants, standard input /dev/null and standard output a pipe:
      median wall and processor times; the reports and the console text of
      the two builds must be the same bytes (the date line aside);
  (b) bench/extended_bench.cc: the number work of such a run without any
      file, and the extended arithmetic alone: median time per round; both
      builds must give the same checksum.

The figures are printed and, with --results, written to a Markdown file;
nothing is asserted about time.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402  (the competition of the main benchmark)

CLOCK = re.compile(rb"\d+\.\s*\d+\.\d{4}\s+\d+:\s*\d+:\s*\d+ Uhr")


def timed_run(program, cwd):
    """Wall time and processor time (user + system) in ms of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(program, cwd=cwd, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    console = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1e3
    if status != 0:
        sys.exit(f"{program[0]} ended with wait status {status}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3, console


def outputs(folder, console):
    files = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".out") or name in ("Ergebnis.txt", "TN_Liste.txt"):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = CLOCK.sub(b"<clock>", f.read())
    files["console"] = CLOCK.sub(b"<clock>", console)
    return files


def whole_runs(builds, template, scratch, pairs):
    samples = {name: [] for name in builds}
    reference = None
    for i in range(pairs):
        order = list(builds.items())
        if i % 2:
            order.reverse()
        for name, build in order:
            folder = os.path.join(scratch, name)
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(template, folder)
            wall, cpu, console = timed_run([os.path.join(build, "q7r"), "g", "3"], folder)
            samples[name].append((wall, cpu))
            got = outputs(folder, console)
            if len(got) != run_bench.PARTICIPANTS + 3:
                sys.exit(f"the {name} build did not write every report")
            if reference is None:
                reference = got
            elif got != reference:
                differing = [n for n in got if got[n] != reference.get(n)]
                sys.exit(f"the {name} build wrote other bytes: {', '.join(differing[:5])}")
    return samples


def number_work(builds, repeats, rounds):
    samples = {name: [] for name in builds}
    checksums = set()
    for i in range(repeats):
        order = list(builds.items())
        if i % 2:
            order.reverse()
        for name, build in order:
            program = os.path.join(build, "bench", "q7r_extended_bench")
            done = subprocess.run([program, str(rounds)], check=True, capture_output=True,
                                  text=True)
            fields = dict(item.split("=") for item in done.stdout.split())
            samples[name].append((int(fields["numbers_ns"]) / 1e6,
                                  int(fields["arithmetic_ns"]) / 1e6))
            checksums.add(fields["checksum"])
    if len(checksums) != 1:
        sys.exit(f"the builds' number work differs: checksums {sorted(checksums)}")
    return samples, checksums.pop()


def processor():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def median(samples, index):
    return statistics.median(sample[index] for sample in samples)


def report(figures):
    lines = [
        "# The cost of the software extended type",
        "",
        "Written by `make bench-extended` (bench/extended_cost.py): the figures of its last run.",
        "",
        f"- Machine: {figures['cpu']}, {os.cpu_count()} cores; date {figures['date']}.",
        "- x87: Release build with the x87 unit; soft: the same with -DQ7R_SOFT_EXTENDED=ON.",
        f"- (a) `q7r g 3` on the benchmark's competition of {run_bench.PARTICIPANTS} "
        f"participants, {figures['pairs']} alternating pairs; every report and the console "
        "text the same bytes in both builds.",
        f"- (b) bench/extended_bench.cc, {figures['repeats']} alternating runs of "
        f"{figures['rounds']} rounds (the arithmetic 10 times as many); one round is the "
        f"number work of the whole competition; checksum {figures['checksum']} in both builds.",
        "",
        "| figure | x87 | soft | soft / x87 |",
        "|---|---|---|---|",
    ]
    for label, key, unit in figures["rows"]:
        x87, soft = figures["x87"][key], figures["soft"][key]
        lines.append(f"| {label} | {x87:.3f} {unit} | {soft:.3f} {unit} | {soft / x87:.2f} |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--x87", default="build-release", help="Release build with the x87 unit")
    parser.add_argument("--soft", default="build-release-soft", help="Release build, soft type")
    parser.add_argument("--pairs", type=int, default=60)
    parser.add_argument("--repeats", type=int, default=11)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--results", help="Markdown file for the figures")
    args = parser.parse_args()
    builds = {"x87": os.path.abspath(args.x87), "soft": os.path.abspath(args.soft)}
    for build in builds.values():
        for program in ("q7r", "bench/q7r_extended_bench"):
            if not os.access(os.path.join(build, program), os.X_OK):
                sys.exit(f"{build}/{program} is missing: build with -DQ7R_BENCH=ON first")

    scratch = tempfile.mkdtemp(prefix="q7r-extended-")
    try:
        template = os.path.join(scratch, "competition")
        run_bench.make_competition(template)
        print(f"(a) {args.pairs} alternating pairs of whole runs ...", flush=True)
        runs = whole_runs(builds, template, scratch, args.pairs)
        print(f"(b) {args.repeats} alternating runs of the number work ...", flush=True)
        work, checksum = number_work(builds, args.repeats, args.rounds)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    figures = {"cpu": processor(), "date": time.strftime("%Y-%m-%d %H:%M"),
               "pairs": args.pairs, "repeats": args.repeats, "rounds": args.rounds,
               "checksum": checksum,
               "rows": [("(a) median wall time of a run", "wall", "ms"),
                        ("(a) median processor time of a run", "cpu", "ms"),
                        ("(b) number work of a run, median", "numbers", "ms"),
                        ("(b) extended arithmetic of a run, median", "arithmetic", "ms")]}
    for name in builds:
        figures[name] = {"wall": median(runs[name], 0), "cpu": median(runs[name], 1),
                         "numbers": median(work[name], 0), "arithmetic": median(work[name], 1)}
    text = report(figures)
    print()
    print(text)
    if args.results:
        with open(args.results, "w") as out:
            out.write(text)
        print(f"Written to {args.results}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How close a run of q7r comes to the I/O floor.

A run does little arithmetic: its cost is opening, reading and writing files
and the console. This driver makes a competition of 99 participants, then
measures, alternating in one session:

  (a) q7r g 3 on a fresh copy of the competition folder, standard input
      /dev/null and standard output a pipe;
  (b) the floor, q7r_floor: only the file and console work that such a run
      needs, with the byte counts of the real run's outputs;

and reports median wall times, peak resident sizes and system call counts.
Three more figures: q7r with a terminal on its standard streams, the
processor time q7r spends while it waits two seconds for a key on a
terminal, and the rate at which it reads a very long participant file.

The figures are printed and written to a Markdown file; nothing is asserted
about time. The benchmark does stop if a run does not produce what the
competition should give (99 score sheets and both lists), since its
figures would then mean nothing.
"""

import argparse
import os
import platform
import pty
import random
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PARTICIPANTS = 99
CRLF = b"\r\n"
NOTES_HEADING = "## Notes"

# ---------------------------------------------------------------------------
# The competition

FIRST_NAMES = [
    "Jürgen", "Klaus", "Hans-Peter", "Günter", "Wolfgang", "Stefan", "Michael",
    "Andreas", "Thomas", "Bernd", "Uwe", "Rüdiger", "Sören", "Markus", "Jörg",
    "Dieter", "Helmut", "Frank", "Matthias", "Sabine", "Petra", "Karin",
    "Björn", "Tobias", "Florian", "Lukas", "Jan", "Horst", "Manfred", "Ralf",
]
SURNAMES = [
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
    "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter",
    "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",
    "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Krause",
    "Meier", "Lehmann", "Köhler", "Maier", "Weiß", "Jäger", "Groß", "Böhm",
]
CLUBS = [
    "MFC Adlerhorst", "LSV Sonnenberg", "MSG Rheinauen", "FMC Gießen",
    "MFV Höhenflug", "Modellflug Süd", "MFG Oberstdorf", "FSV Lüneburg",
    "MFC Würzburg", "SFG Nordheide", "MBC Tübingen", "MFV Königsbrück",
]
MODELS = [
    "Piper J-3 Cub", "Fieseler Storch", "Bücker Jungmann", "Klemm 35",
    "Cessna 182", "Zlin 526", "Extra 300", "Spitfire Mk IX",
    "Focke-Wulf 44", "Jodel D.112", "Pilatus PC-6", "Grunau Baby",
    "Auster J/1", "Tiger Moth", "Bücker Bestmann", "Messerschmitt 108",
]
BUILD_ITEMS = [
    "Seitenansicht", "Draufsicht", "Vorderansicht", "Farbgebung",
    "Kennzeichen", "Oberflächengüte", "Detaillierung", "Bauausführung",
]
FLIGHT_ITEMS = [
    "Start", "Steigflug", "Horizontale Acht", "Looping", "Rolle", "Turn",
    "Immelmann", "Rückenflug", "Kubanische Acht", "Sonderfigur", "Landeanflug",
    "Landung", "Vorbildtreue",
]


def cp437(text):
    return text.encode("cp437")


def mark(rng, base):
    """A judge's mark in halves from 0 to 10, near the model's level."""
    value = min(10.0, max(0.0, base + rng.choice([-1.5, -1, -0.5, 0, 0, 0.5, 1])))
    return f"{value:g}"


def participant_file(rng, number, start_number):
    name = f"{rng.choice(FIRST_NAMES)} {rng.choice(SURNAMES)}"
    lines = [
        f"Name: {name}",
        f"Verein: {rng.choice(CLUBS)}",
        f"Start-Nr: {start_number}",
        f"Modell: {rng.choice(MODELS)}",
        f"Kanal: {rng.randint(35, 90)}",
        f"Geräusch: {rng.randint(76, 88)}",
        "1. Baubewertung          Punktrichter 1    2    3",
        "-" * 49,
    ]
    level = rng.choice([5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5])
    for label in BUILD_ITEMS:
        marks = "".join(f"{mark(rng, level):<5}" for _ in range(3)).rstrip()
        lines.append(f"{label + ':':<38}{marks}")
    lines.append("")
    lines.append("2. Flugbewertung")
    lines.append(" " * 18 + "1. Durchgang   2. Durchgang   3. Durchgang")
    lines.append("-" * 61)
    for label in FLIGHT_ITEMS:
        rounds = []
        for _ in range(3):
            rounds.append(" ".join(f"{mark(rng, level):>4}" for _ in range(3)))
        lines.append(f"{label + ':':<18}" + "  ".join(rounds))
    return CRLF.join(cp437(line) for line in lines) + CRLF


def make_competition(folder):
    rng = random.Random(20260912)
    os.makedirs(folder)
    start_numbers = list(range(1, PARTICIPANTS + 1))
    rng.shuffle(start_numbers)
    for n in range(1, PARTICIPANTS + 1):
        with open(os.path.join(folder, f"TEILN_{n:02d}.dat"), "wb") as out:
            out.write(participant_file(rng, n, start_numbers[n - 1]))
    koeff = [
        "Koeffizienten Baubewertung (Punkte 1 bis 8)",
        "  13  12  10   8  10   9  10  10",
        "Koeffizienten Flugbewertung (Figuren 1 bis 13)",
        "  10   7   9   8   8   9   7",
        "   7   9   9   7   8  11",
        "Faktor Baubewertung",
        "  1.5",
        "Faktor Flugbewertung",
        "  1.0",
    ]
    info = [
        "Deutsche Meisterschaft Semi-Scale 2026",
        "Modellflugplatz Sonnenberg, 12. und 13. September",
        "Datum: ",
    ]
    with open(os.path.join(folder, "koeff.dat"), "wb") as out:
        out.write(CRLF.join(cp437(line) for line in koeff) + CRLF)
    with open(os.path.join(folder, "q7r_info.txt"), "wb") as out:
        out.write(CRLF.join(cp437(line) for line in info) + CRLF)


# ---------------------------------------------------------------------------
# Running one measured process


class Launcher:
    def __init__(self, launch, scratch):
        self.launch = launch
        self.report = os.path.join(scratch, "launch-report.txt")

    def command(self, program, terminal, limit):
        options = (["-t"] if terminal else []) + ["-l", str(limit)]
        return [self.launch] + options + [self.report] + program

    def figures(self):
        with open(self.report) as report:
            fields = dict(item.split("=") for item in report.read().split())
        os.remove(self.report)
        return {key: int(value) for key, value in fields.items()}

    def run_piped(self, program, cwd, limit=60):
        """Standard input /dev/null, standard output and error a pipe. A run
        still going after limit seconds is ended by SIGALRM."""
        done = subprocess.run(self.command(program, False, limit), cwd=cwd,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, check=True)
        figures = self.figures()
        figures["console"] = done.stdout
        return figures

    def run_terminal(self, program, cwd, key_after=None, wait_for=None, limit=60):
        """All three standard streams on a pseudo-terminal. With key_after,
        a key is typed that many seconds after wait_for appears on it (or,
        should it never appear, ten seconds after the start)."""
        master, slave = pty.openpty()
        child = subprocess.Popen(self.command(program, True, limit), cwd=cwd,
                                 stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        shown = b""
        seen = False
        key_due = time.monotonic() + 10.0 if key_after is not None else None
        key_sent_at = None
        while True:
            timeout = None
            if key_due is not None and key_sent_at is None:
                timeout = max(0.0, key_due - time.monotonic())
            ready, _, _ = select.select([master], [], [], timeout)
            if not ready:
                os.write(master, b"x")
                key_sent_at = time.monotonic()
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:  # every holder of the terminal has closed it
                break
            if not chunk:
                break
            shown += chunk
            if key_after is not None and not seen and wait_for in shown:
                seen = True
                key_due = time.monotonic() + key_after
        os.close(master)
        child.wait()
        figures = self.figures()
        figures["console"] = shown
        figures["key_sent"] = key_sent_at is not None
        figures["seen"] = seen
        return figures


def fresh_copy(template, scratch, tag):
    folder = os.path.join(scratch, tag)
    if os.path.exists(folder):
        shutil.rmtree(folder)
    shutil.copytree(template, folder)
    return folder


def count_syscalls(program, cwd, scratch, stdin=subprocess.DEVNULL, terminal=False):
    """System calls of the program and its threads, by name, with strace."""
    log = os.path.join(scratch, "strace.txt")
    command = ["strace", "-f", "-c", "-o", log] + program
    if terminal:
        master, slave = pty.openpty()
        child = subprocess.Popen(command, cwd=cwd, stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        while True:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:
                break
        os.close(master)
        child.wait()
    else:
        subprocess.run(command, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, check=True)
    calls = {}
    total = None
    with open(log) as text:
        for line in text:
            parts = line.split()
            if len(parts) >= 5 and parts[-1] == "total":
                total = int(parts[3])
            elif len(parts) >= 5 and re.fullmatch(r"[\d.]+", parts[0]) and parts[-1] != "syscall":
                calls[parts[-1]] = int(parts[3])
    os.remove(log)
    if total is None:
        total = sum(calls.values())
    return total, calls


def have_strace():
    if shutil.which("strace"):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print("strace is missing; installing it with apt-get ...", flush=True)
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["apt-get", "update", "-qq"], **quiet)
        subprocess.run(["apt-get", "install", "-y", "-qq", "strace"], **quiet,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    return shutil.which("strace") is not None


# ---------------------------------------------------------------------------
# Checks that a run did what the competition asks


def check_full_run(folder, console):
    sheets = [f"TEILN_{n:02d}.out" for n in range(1, PARTICIPANTS + 1)]
    missing = [name for name in sheets + ["Ergebnis.txt", "TN_Liste.txt"]
               if not os.path.isfile(os.path.join(folder, name))]
    text = console.decode("utf-8", "replace")
    rows = [line for line in text.split("\n") if line.startswith("TEILN_")]
    if missing or len(rows) != PARTICIPANTS or "fehlerhaft" in text:
        sys.exit(f"q7r did not evaluate the competition: missing {missing[:5]}, "
                 f"{len(rows)} participant lines, console:\n{text[-2000:]}")


def output_sizes(folder):
    sheets = [os.path.getsize(os.path.join(folder, f"TEILN_{n:02d}.out"))
              for n in range(1, PARTICIPANTS + 1)]
    return (sheets, os.path.getsize(os.path.join(folder, "Ergebnis.txt")),
            os.path.getsize(os.path.join(folder, "TN_Liste.txt")))


def console_lines(console):
    """Byte counts of the console lines, each with its line end."""
    lengths = [len(line) + 1 for line in console.split(b"\n")[:-1]]
    if console and not console.endswith(b"\n"):
        lengths.append(len(console.split(b"\n")[-1]))
    return lengths


# ---------------------------------------------------------------------------
# The measurements


def median_ms(samples, key="wall_ns"):
    return statistics.median(sample[key] for sample in samples) / 1e6


def measure_pairs(launcher, q7r, floor, template, scratch, pairs):
    runs, floors = [], []
    for i in range(pairs):
        order = [("q7r", q7r, runs), ("floor", floor, floors)]
        if i % 2:
            order.reverse()
        for tag, program, samples in order:
            folder = fresh_copy(template, scratch, tag)
            samples.append(launcher.run_piped(program, folder))
    return runs, floors


def measure_terminal(launcher, q7r, template, scratch, count):
    runs, terminal = [], []
    for i in range(count):
        order = [("pipe", runs), ("tty", terminal)]
        if i % 2:
            order.reverse()
        for tag, samples in order:
            folder = fresh_copy(template, scratch, tag)
            if tag == "pipe":
                samples.append(launcher.run_piped(q7r, folder))
            else:
                sample = launcher.run_terminal(q7r, folder)
                check_full_run(folder, sample["console"].replace(b"\r\n", b"\n"))
                samples.append(sample)
    return runs, terminal


def ended_normally(sample):
    return sample["status"] & 0x7F == 0


def measure_key_wait(launcher, q7r_path, template, scratch, seconds):
    """Returns the figures of the run and what went other than planned."""
    folder = os.path.join(scratch, "wait")
    os.makedirs(folder)
    for name in ("koeff.dat", "q7r_info.txt"):
        shutil.copy(os.path.join(template, name), folder)
    with open(os.path.join(template, "TEILN_01.dat"), "rb") as source:
        lines = source.read().split(CRLF)
    separator = next(i for i, line in enumerate(lines) if line.startswith(b"-"))
    # The file ends after its fourth build line: the label search of the
    # fifth meets the end of the file and waits for a key.
    with open(os.path.join(folder, "TEILN_01.dat"), "wb") as out:
        out.write(CRLF.join(lines[:separator + 5]) + CRLF)
    limit = int(seconds) + 20
    sample = launcher.run_terminal([q7r_path, "g", "3"], folder, key_after=seconds,
                                   wait_for=b"TEILN_01.dat", limit=limit)
    shutil.rmtree(folder)
    text = sample["console"].decode("utf-8", "replace")
    notes = []
    if not sample["seen"]:
        notes.append("the file name was not on the terminal while q7r waited")
    if not ended_normally(sample):
        notes.append(f"q7r did not end after the key press and was stopped after {limit} s")
    elif "fehlerhaft" not in text:
        notes.append("the console does not show the file as faulty")
    elif sample["wall_ns"] < seconds * 1e9:
        notes.append("q7r ended before the key press: it did not wait")
    return sample, notes


def make_long_file(template, folder, size):
    os.makedirs(folder)
    shutil.copy(os.path.join(template, "koeff.dat"), folder)
    head = [
        "Name: Langer Pilot", "Verein: MFC Adlerhorst", "Start-Nr: 1",
        "Modell: Fieseler Storch", "Kanal: 42", "Geräusch: 80",
    ]
    # Heading lines only, none beginning with "-": the separator search
    # reads the whole file line by line and meets its end.
    line = cp437("Bemerkung: Wiederholung wegen Seitenwind, Wertung laut Protokoll") + CRLF
    block = line * (1024 * 1024 // len(line))
    path = os.path.join(folder, "TEILN_01.dat")
    with open(path, "wb") as out:
        out.write(CRLF.join(cp437(text) for text in head) + CRLF)
        written = out.tell()
        while written + len(block) <= size:
            out.write(block)
            written += len(block)
        rest = (size - written) // len(line)
        out.write(line * rest)
        out.flush()
        os.fsync(out.fileno())
    return path


def measure_long_read(launcher, q7r_path, floor_path, template, scratch, size, repeats):
    folder = os.path.join(scratch, "long")
    path = make_long_file(template, folder, size)
    actual = os.path.getsize(path)
    # Once untimed, so that the file is read from the page cache every time.
    launcher.run_piped([floor_path, "--read", path], folder)
    q7r_runs, floor_runs = [], []
    for _ in range(repeats):
        for name in ("Ergebnis.txt", "TN_Liste.txt"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
        sample = launcher.run_piped([q7r_path, "g", "3"], folder, limit=300)
        text = sample["console"].decode("utf-8", "replace")
        if "TEILN_01.dat" + "Dateien fehlerhaft" not in text:
            sys.exit(f"the long file was not read to its end as planned; console:\n{text}")
        q7r_runs.append(sample)
        floor_runs.append(launcher.run_piped([floor_path, "--read", path], folder))
    shutil.rmtree(folder)
    return actual, q7r_runs, floor_runs


# ---------------------------------------------------------------------------
# The machine and the report


def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return {
        "cpu": cpu,
        "cores": os.cpu_count(),
        "kernel": f"{platform.system()} {platform.release()}",
        "python": platform.python_version(),
        "load": "{:.2f} {:.2f} {:.2f}".format(*os.getloadavg()),
    }


def ratio(a, b):
    return a / b if b else float("nan")


def verdict(value, limit, below=True):
    met = value <= limit if below else value >= limit
    return "met" if met else "missed"


def build_report(figures):
    f = figures
    m = f["machine"]
    lines = [
        "# Benchmark results",
        "",
        "Written by `make bench` (bench/run_bench.py): the figures of its last run.",
        "",
        "## Machine",
        "",
        f"- CPU: {m['cpu']}",
        f"- Cores: {m['cores']}",
        f"- Kernel: {m['kernel']}",
        f"- Python (driver): {m['python']}",
        f"- Load average (1, 5, 15 min) at the start: {m['load']}",
        f"- Date: {f['date']}",
        "",
        "## Workload",
        "",
        f"- {PARTICIPANTS} participant files of {f['dat_bytes_min']} to {f['dat_bytes_max']} "
        "bytes (CP437, CR LF), koeff.dat, q7r_info.txt.",
        f"- Outputs of `q7r g 3`: {PARTICIPANTS} score sheets of {f['sheet_min']} to "
        f"{f['sheet_max']} bytes, Ergebnis.txt {f['results_bytes']} bytes, TN_Liste.txt "
        f"{f['start_bytes']} bytes, {f['console_bytes']} console bytes in "
        f"{f['console_lines']} lines.",
        "- (a) q7r: Release build, `q7r g 3` in a fresh copy of the folder, standard input "
        "/dev/null, standard output a pipe.",
        "- (b) floor: bench/floor.cc, the same opens, one read per input file, the same "
        "creates, one write per output file and one per console line, and the clock; "
        "nothing else.",
        "- Each process is started and measured by bench/launch.cc (fork, exec, wait4).",
        "",
        "## Figures",
        "",
        "| figure | q7r | floor | ratio | target | |",
        "|---|---|---|---|---|---|",
        f"| median wall time, {f['pairs']} alternating pairs | {f['wall_q7r']:.2f} ms | "
        f"{f['wall_floor']:.2f} ms | {f['wall_ratio']:.2f} | <= 1.25 (aim 1.1) | "
        f"{verdict(f['wall_ratio'], 1.25)} |",
        f"| median processor time, user + system | {f['cpu_q7r']:.2f} ms | "
        f"{f['cpu_floor']:.2f} ms | {ratio(f['cpu_q7r'], f['cpu_floor']):.2f} | | |",
        f"| mean user time / mean system time | {f['user_q7r']:.2f} / {f['sys_q7r_ms']:.2f} ms | "
        f"{f['user_floor']:.2f} / {f['sys_floor_ms']:.2f} ms | | | |",
        f"| peak resident size (median) | {f['rss_q7r']} KiB | {f['rss_floor']} KiB | "
        f"{f['rss_ratio']:.2f} | <= 1.2 | {verdict(f['rss_ratio'], 1.2)} |",
    ]
    if f.get("sys_q7r") is not None:
        lines.append(f"| system calls | {f['sys_q7r']} | {f['sys_floor']} | "
                     f"{f['sys_ratio']:.2f} | <= 1.3 | {verdict(f['sys_ratio'], 1.3)} |")
    else:
        lines.append("| system calls | strace missing | | | <= 1.3 | not measured |")
    lines += [
        "",
        "Spread of the wall times (ms): q7r {:.2f} to {:.2f}, floor {:.2f} to {:.2f}.".format(
            f["wall_q7r_min"], f["wall_q7r_max"], f["wall_floor_min"], f["wall_floor_max"]),
        "",
    ]
    if "tty_ratio" in f:
        lines += [
            "| figure | value | target | |",
            "|---|---|---|---|",
            f"| terminal run to pipe run, medians of {f['tty_count']} alternating pairs | "
            f"{f['wall_tty']:.2f} ms / {f['wall_pipe']:.2f} ms = {f['tty_ratio']:.2f} | "
            f"<= 1.2 | {verdict(f['tty_ratio'], 1.2)} |",
            f"| processor time (user + system) of a run that waits {f['wait_seconds']:g} s "
            f"for a key on a terminal | {f['wait_cpu_ms']:.1f} ms ({f['wait_user_ms']:.1f} "
            f"user, {f['wait_sys_ms']:.1f} system; wall {f['wait_wall_s']:.2f} s) | "
            f"< 20 ms | {'missed' if f['wait_notes'] else verdict(f['wait_cpu_ms'], 20.0)} |",
            f"| reading a participant file of {f['long_mb']:.0f} MB without a separator "
            f"line, median of {f['long_repeats']} | {f['long_rate']:.0f} MB/s "
            f"({f['long_s']:.2f} s; bare 64 KiB reads of the same file: "
            f"{f['long_floor_rate']:.0f} MB/s) | >= 200 MB/s | "
            f"{verdict(f['long_rate'], 200.0, below=False)} |",
            "",
        ]
        lines += [f"Key-press wait: {note}." for note in f["wait_notes"]]
        lines += [""] if f["wait_notes"] else []
    if f.get("calls_q7r"):
        lines += ["## System calls by name", "",
                  "| call | q7r | floor | q7r on a terminal |", "|---|---|---|---|"]
        names = sorted(set(f["calls_q7r"]) | set(f["calls_floor"]) | set(f["calls_tty"]),
                       key=lambda name: (-f["calls_q7r"].get(name, 0), name))
        for name in names:
            lines.append(f"| {name} | {f['calls_q7r'].get(name, 0)} | "
                         f"{f['calls_floor'].get(name, 0)} | {f['calls_tty'].get(name, 0)} |")
        lines += [f"| total | {f['sys_q7r']} | {f['sys_floor']} | {f['sys_tty']} |", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="Release build folder")
    parser.add_argument("--pairs", type=int, default=100)
    parser.add_argument("--terminal-runs", type=int, default=40)
    parser.add_argument("--wait-seconds", type=float, default=2.0)
    parser.add_argument("--long-mb", type=int, default=500)
    parser.add_argument("--long-repeats", type=int, default=3)
    parser.add_argument("--results", help="Markdown file for the figures")
    parser.add_argument("--pairs-only", action="store_true",
                        help="only the pairs of q7r and the floor, and the system calls")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    q7r_path = os.path.join(build, "q7r")
    floor_path = os.path.join(build, "bench", "q7r_floor")
    launch_path = os.path.join(build, "bench", "q7r_launch")
    for path in (q7r_path, floor_path, launch_path):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build with -DQ7R_BENCH=ON first")

    scratch = tempfile.mkdtemp(prefix="q7r-bench-")
    try:
        figures = run_all(args, scratch, q7r_path, floor_path, launch_path)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    report = build_report(figures)
    print()
    print(report)
    if args.results:
        notes = kept_notes(args.results)
        with open(args.results, "w") as out:
            out.write(report + notes)
        print(f"Written to {args.results}")


def kept_notes(path):
    """The hand-written section of an earlier results file, from its
    "## Notes" heading on, which a new run keeps."""
    try:
        with open(path) as old:
            text = old.read()
    except OSError:
        return ""
    at = text.find(NOTES_HEADING)
    return "\n" + text[at:] if at >= 0 else ""


def run_all(args, scratch, q7r_path, floor_path, launch_path):
    started = machine()
    launcher = Launcher(launch_path, scratch)
    template = os.path.join(scratch, "competition")
    make_competition(template)
    dat_sizes = [os.path.getsize(os.path.join(template, f"TEILN_{n:02d}.dat"))
                 for n in range(1, PARTICIPANTS + 1)]
    q7r = [q7r_path, "g", "3"]

    # One run to learn what the floor has to write.
    folder = fresh_copy(template, scratch, "q7r")
    first = launcher.run_piped(q7r, folder)
    check_full_run(folder, first["console"])
    sheets, results, start = output_sizes(folder)
    lines = console_lines(first["console"])
    floor = [floor_path, ",".join(map(str, lines)), ",".join(map(str, sheets)),
             str(results), str(start)]
    folder = fresh_copy(template, scratch, "floor")
    launcher.run_piped(floor, folder)
    if output_sizes(folder) != (sheets, results, start):
        sys.exit("the floor did not write the sizes of the real run")

    print(f"(a)/(b): {args.pairs} alternating pairs ...", flush=True)
    runs, floors = measure_pairs(launcher, q7r, floor, template, scratch, args.pairs)
    for sample in runs + floors:
        if sample["status"] != 0:
            sys.exit(f"a measured run ended with wait status {sample['status']}")

    figures = {
        "machine": started,
        "date": time.strftime("%Y-%m-%d %H:%M"),
        "dat_bytes_min": min(dat_sizes), "dat_bytes_max": max(dat_sizes),
        "sheet_min": min(sheets), "sheet_max": max(sheets),
        "results_bytes": results, "start_bytes": start,
        "console_bytes": len(first["console"]), "console_lines": len(lines),
        "pairs": args.pairs,
        "wall_q7r": median_ms(runs), "wall_floor": median_ms(floors),
        "wall_q7r_min": min(s["wall_ns"] for s in runs) / 1e6,
        "wall_q7r_max": max(s["wall_ns"] for s in runs) / 1e6,
        "wall_floor_min": min(s["wall_ns"] for s in floors) / 1e6,
        "wall_floor_max": max(s["wall_ns"] for s in floors) / 1e6,
        "cpu_q7r": statistics.median(s["user_us"] + s["sys_us"] for s in runs) / 1e3,
        # The kernel splits a process's time into user and system time by
        # sampling at its clock tick, so only the means over many runs mean
        # something for a run this short.
        "user_q7r": statistics.mean(s["user_us"] for s in runs) / 1e3,
        "sys_q7r_ms": statistics.mean(s["sys_us"] for s in runs) / 1e3,
        "user_floor": statistics.mean(s["user_us"] for s in floors) / 1e3,
        "sys_floor_ms": statistics.mean(s["sys_us"] for s in floors) / 1e3,
        "cpu_floor": statistics.median(s["user_us"] + s["sys_us"] for s in floors) / 1e3,
        "rss_q7r": int(statistics.median(s["maxrss_kb"] for s in runs)),
        "rss_floor": int(statistics.median(s["maxrss_kb"] for s in floors)),
    }
    figures["wall_ratio"] = ratio(figures["wall_q7r"], figures["wall_floor"])
    figures["rss_ratio"] = ratio(figures["rss_q7r"], figures["rss_floor"])

    if have_strace():
        print("system calls ...", flush=True)
        sys_q7r, calls_q7r = count_syscalls(q7r, fresh_copy(template, scratch, "q7r"), scratch)
        sys_floor, calls_floor = count_syscalls(floor, fresh_copy(template, scratch, "floor"),
                                                scratch)
        sys_tty, calls_tty = count_syscalls(q7r, fresh_copy(template, scratch, "tty"), scratch,
                                            terminal=True)
        figures.update(sys_q7r=sys_q7r, sys_floor=sys_floor, sys_ratio=ratio(sys_q7r, sys_floor),
                       calls_q7r=calls_q7r, calls_floor=calls_floor, sys_tty=sys_tty,
                       calls_tty=calls_tty)
    else:
        print("strace is not available: system calls not counted", flush=True)

    if args.pairs_only:
        return figures
    print(f"terminal: {args.terminal_runs} alternating pairs ...", flush=True)
    pipe_runs, tty_runs = measure_terminal(launcher, q7r, template, scratch, args.terminal_runs)
    figures.update(tty_count=args.terminal_runs, wall_pipe=median_ms(pipe_runs),
                   wall_tty=median_ms(tty_runs))
    figures["tty_ratio"] = ratio(figures["wall_tty"], figures["wall_pipe"])

    print(f"key-press wait of {args.wait_seconds:g} s on a terminal ...", flush=True)
    wait, notes = measure_key_wait(launcher, q7r_path, template, scratch, args.wait_seconds)
    for note in notes:
        print(f"key-press wait: {note}", flush=True)
    figures.update(wait_seconds=args.wait_seconds, wait_notes=notes, wait_user_ms=wait["user_us"] / 1e3,
                   wait_sys_ms=wait["sys_us"] / 1e3,
                   wait_cpu_ms=(wait["user_us"] + wait["sys_us"]) / 1e3,
                   wait_wall_s=wait["wall_ns"] / 1e9)

    print(f"reading a {args.long_mb} MB participant file ...", flush=True)
    size, long_runs, long_floor = measure_long_read(
        launcher, q7r_path, floor_path, template, scratch, args.long_mb * 1000 * 1000, args.long_repeats)
    long_s = statistics.median(s["wall_ns"] for s in long_runs) / 1e9
    floor_s = statistics.median(s["wall_ns"] for s in long_floor) / 1e9
    figures.update(long_mb=size / 1e6, long_repeats=args.long_repeats, long_s=long_s,
                   long_rate=size / 1e6 / long_s, long_floor_rate=size / 1e6 / floor_s)
    return figures


if __name__ == "__main__":
    main()

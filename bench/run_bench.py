#!/usr/bin/env python3
"""How close a run of q7r comes to the I/O floor.

A run does little arithmetic: its cost is opening, reading and writing files
and the console. This driver makes a competition of 99 participants in a
scratch folder (on tmpfs by default, where the file system's own cost of
re-creating 101 files does not hide the program's), then measures,
interleaved in one session:

  (a) q7r g 3 on a fresh copy of the competition folder, standard input
      /dev/null and standard output a pipe;
  (b) the tight floor, q7r_tight_floor: a static C program that does only
      the file and console work such a run needs, with the byte counts of
      the real run's outputs, reading its plan with one read;
  (c) the older floor, q7r_floor: the same work from a C++ program that
      takes its plan from its arguments;

and reports median wall times, peak resident sizes and system call counts,
the ratios against the tight floor. Then: instructions per participant
(callgrind), q7r with a terminal on its standard streams, the processor
time q7r spends while it waits two seconds for a key on a terminal, and
the rate at which it reads hostile participant files (no colon, no
separator line, a label that never ends) against cat and bare 64 KiB reads.

The figures are printed and written to a Markdown file; nothing is asserted
about time. The benchmark does stop if a run does not produce what the
competition should give (99 score sheets and both lists), since its
figures would then mean nothing.
"""

import argparse
import glob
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

# The targets, each checked by this benchmark only, in the folder that
# holds the previous run's reports (what a scorer runs all day).
WALL_LIMIT, WALL_AIM = 1.5, 1.25
RSS_LIMIT = 2.2
SYSCALL_LIMIT = 1.2
# The side-by-side rounds go on in batches until the 95 % confidence
# interval of the median wall time ratio is this narrow, within a cap.
RATIO_WIDTH = 0.05
BATCH_ROUNDS = 20
# Above this 1-minute load per core the machine is too busy for the
# figures to hold: other jobs take the cores the runs wait for.
BUSY_LOAD_PER_CORE = 0.25
HOSTILE_RATE = 1000.0  # MB/s
# Half of the instructions per participant measured before this work
# (about 146 K).
INSTRUCTIONS_LIMIT = 73000


def median_ms(samples, key="wall_ns"):
    return statistics.median(sample[key] for sample in samples) / 1e6


def measure_interleaved(launcher, programs, template, scratch, rounds, start=0):
    """Runs each program once per round, the order turning round by round,
    each in a fresh copy; gives the samples by tag."""
    samples = {tag: [] for tag, _ in programs}
    for i in range(start, start + rounds):
        shift = i % len(programs)
        order = programs[shift:] + programs[:shift]
        if i % 2:
            order.reverse()
        for tag, program in order:
            folder = fresh_copy(template, scratch, tag)
            samples[tag].append(launcher.run_piped(program, folder))
    return samples


def median_interval(values):
    """The median and its distribution-free 95 % confidence interval: the
    order statistics whose ranks the binomial distribution of the count
    below the median puts 1.96 standard deviations either side of n / 2."""
    ordered = sorted(values)
    n = len(ordered)
    half_width = 0.98 * n ** 0.5
    low = max(0, int(n / 2 - half_width))
    high = min(n - 1, int(n / 2 + half_width + 0.5))
    return statistics.median(ordered), ordered[low], ordered[high]


def measure_until_steady(launcher, programs, template, scratch, min_rounds, max_rounds):
    """Interleaved rounds in batches until the confidence interval of the
    median ratio of the first program to the second is narrower than
    RATIO_WIDTH, at least min_rounds and at most max_rounds of them."""
    samples = {tag: [] for tag, _ in programs}
    done = 0
    while done < max_rounds:
        batch = min(BATCH_ROUNDS, max_rounds - done)
        for tag, runs in measure_interleaved(launcher, programs, template, scratch,
                                             batch, start=done).items():
            samples[tag].extend(runs)
        done += batch
        first, second = programs[0][0], programs[1][0]
        _, low, high = median_interval(
            a["wall_ns"] / b["wall_ns"] for a, b in zip(samples[first], samples[second]))
        print(f"  {done} rounds: median ratio within {low:.3f} to {high:.3f}", flush=True)
        if done >= min_rounds and high - low <= RATIO_WIDTH:
            break
    return samples


def summary(samples):
    return {
        "wall": median_ms(samples),
        "wall_min": min(s["wall_ns"] for s in samples) / 1e6,
        "wall_max": max(s["wall_ns"] for s in samples) / 1e6,
        "cpu": statistics.median(s["user_us"] + s["sys_us"] for s in samples) / 1e3,
        # The kernel splits a process's time into user and system time by
        # sampling at its clock tick, so only the means over many runs mean
        # something for a run this short.
        "user": statistics.mean(s["user_us"] for s in samples) / 1e3,
        "sys": statistics.mean(s["sys_us"] for s in samples) / 1e3,
        "rss": int(statistics.median(s["maxrss_kb"] for s in samples)),
    }


def pair_ratio(samples, reference):
    """The median of the ratios of the runs made side by side."""
    return statistics.median(a["wall_ns"] / b["wall_ns"] for a, b in zip(samples, reference))


def count_instructions(program, cwd, scratch):
    """Instructions the program executes, from callgrind; None without
    valgrind."""
    if not shutil.which("valgrind"):
        return None
    out = os.path.join(scratch, "callgrind.out")
    done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + program,
                          cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    for path in glob.glob(out + "*"):
        os.remove(path)
    found = re.search(r"Collected : (\d+)", done.stderr.decode())
    return int(found.group(1)) if found else None


def one_participant(template, scratch):
    folder = os.path.join(scratch, "one")
    os.makedirs(folder)
    for name in ("koeff.dat", "q7r_info.txt", "TEILN_01.dat"):
        shutil.copy(os.path.join(template, name), folder)
    return folder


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


# ---------------------------------------------------------------------------
# Hostile participant files: each makes one search of the reader run over the
# whole file.

HEAD = ["Name: Langer Pilot", "Verein: MFC Adlerhorst", "Start-Nr: 1",
        "Modell: Fieseler Storch", "Kanal: 42", "Ger\u00e4usch: 80"]
SEPARATOR = ["1. Baubewertung          Punktrichter 1    2    3", "-" * 49]

HOSTILE = [
    # (tag, what the reader does, the lines before the filler, the filler)
    ("no colon", "the name's colon search reaches the end", [],
     "Bemerkung ohne Doppelpunkt, Wiederholung wegen Seitenwind laut Protokoll"),
    ("no separator", "the separator search reads every line to the end", HEAD,
     "Bemerkung: Wiederholung wegen Seitenwind, Wertung laut Protokoll"),
    ("endless label", "the first build label never meets its colon", HEAD + SEPARATOR,
     "Seitenansicht Draufsicht Vorderansicht Farbgebung Kennzeichen Detaillierung"),
]


def make_hostile_file(template, folder, head, filler, size):
    os.makedirs(folder)
    shutil.copy(os.path.join(template, "koeff.dat"), folder)
    line = cp437(filler) + CRLF
    block = line * (1024 * 1024 // len(line))
    path = os.path.join(folder, "TEILN_01.dat")
    with open(path, "wb") as out:
        out.write(b"".join(cp437(text) + CRLF for text in head))
        written = out.tell()
        while written + len(block) <= size:
            out.write(block)
            written += len(block)
        out.write(line * ((size - written) // len(line)))
    return path


def measure_hostile(launcher, q7r_path, floor_path, template, scratch, size, repeats):
    """For each hostile file: q7r's rate, cat's and bare 64 KiB reads' on the
    same file, and q7r's peak resident size on it and on a tenth of it."""
    results = []
    for tag, what, head, filler in HOSTILE:
        rows = {}
        for label, bytes_ in (("small", size // 10), ("full", size)):
            folder = os.path.join(scratch, "hostile")
            path = make_hostile_file(template, folder, head, filler, bytes_)
            actual = os.path.getsize(path)
            cat = ["/bin/sh", "-c", 'exec cat "$1" > /dev/null', "sh", path]
            launcher.run_piped(cat, folder)  # into the page cache
            q7r_runs, cat_runs, read_runs = [], [], []
            for _ in range(repeats if label == "full" else 1):
                for name in ("Ergebnis.txt", "TN_Liste.txt"):
                    if os.path.exists(os.path.join(folder, name)):
                        os.remove(os.path.join(folder, name))
                sample = launcher.run_piped([q7r_path, "g", "3"], folder, limit=300)
                text = sample["console"].decode("utf-8", "replace")
                if "TEILN_01.dat" + "Dateien fehlerhaft" not in text:
                    sys.exit(f"the {tag} file was not read as planned; console:\n{text}")
                q7r_runs.append(sample)
                cat_runs.append(launcher.run_piped(cat, folder))
                read_runs.append(launcher.run_piped([floor_path, "--read", path], folder))
            rows[label] = {
                "mb": actual / 1e6,
                "q7r_s": statistics.median(s["wall_ns"] for s in q7r_runs) / 1e9,
                "cat_s": statistics.median(s["wall_ns"] for s in cat_runs) / 1e9,
                "read_s": statistics.median(s["wall_ns"] for s in read_runs) / 1e9,
                "rss": max(s["maxrss_kb"] for s in q7r_runs),
            }
            shutil.rmtree(folder)
        full = rows["full"]
        results.append({
            "tag": tag, "what": what, "mb": full["mb"], "repeats": repeats,
            "rate": full["mb"] / full["q7r_s"], "cat_rate": full["mb"] / full["cat_s"],
            "read_rate": full["mb"] / full["read_s"], "to_cat": full["q7r_s"] / full["cat_s"],
            "rss": full["rss"], "rss_small": rows["small"]["rss"],
            "small_mb": rows["small"]["mb"],
        })
    return results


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
        "load_values": os.getloadavg(),
    }


def ratio(a, b):
    return a / b if b else float("nan")


def verdict(value, limit, below=True):
    met = value <= limit if below else value >= limit
    return "met" if met else "missed"


def busy_note(figures):
    """Whether the machine was too busy for the figures to hold, in words."""
    cores = figures["machine"]["cores"] or 1
    limit = cores * BUSY_LOAD_PER_CORE
    loads = [figures["machine"]["load_values"][0], figures["load_end"][0]]
    if max(loads) <= limit:
        return (f"The machine was quiet: the 1-minute load stayed at or below {limit:.2f} "
                f"(a quarter of the {cores} cores) before and after.")
    return (f"**The machine was too busy for these figures to hold**: the 1-minute load was "
            f"{loads[0]:.2f} before and {loads[1]:.2f} after, above {limit:.2f} (a quarter of "
            f"the {cores} cores). Other jobs shared the cores; absolute times are inflated and "
            "the ratios understate fixed costs. Run `make bench` again on a quiet machine.")


def folder_table(r):
    """The figures of one folder against the floors."""
    q, t, o = r["q7r"], r["tight"], r["old"]
    targets = r["kind"] == "re-run"

    def target(limit, value, aim=None):
        if not targets:
            return "| | |"
        text = f"<= {limit}" + (f" (aim {aim})" if aim else "")
        return f"| {text} | {verdict(value, limit)} |"

    lines = [
        f"### {r['kind'].capitalize()} folder: {r['rounds']} interleaved rounds",
        "",
        "| figure | q7r | tight floor | ratio | target | | old floor | ratio |",
        "|---|---|---|---|---|---|---|---|",
        f"| wall time: median of the {r['rounds']} side-by-side ratios (95 % interval) | | | "
        f"{r['wall_pair_ratio']:.2f} ({r['wall_pair_low']:.2f} to {r['wall_pair_high']:.2f}) "
        f"{target(WALL_LIMIT, r['wall_pair_ratio'], WALL_AIM)} | {r['wall_pair_ratio_old']:.2f} |",
        f"| median wall time | {q['wall']:.2f} ms | {t['wall']:.2f} ms | {r['wall_ratio']:.2f} | "
        f"| | {o['wall']:.2f} ms | {r['wall_ratio_old']:.2f} |",
        f"| median processor time, user + system | {q['cpu']:.2f} ms | {t['cpu']:.2f} ms | "
        f"{ratio(q['cpu'], t['cpu']):.2f} | | | {o['cpu']:.2f} ms | "
        f"{ratio(q['cpu'], o['cpu']):.2f} |",
        f"| mean user / system time | {q['user']:.2f} / {q['sys']:.2f} ms | "
        f"{t['user']:.2f} / {t['sys']:.2f} ms | | | | {o['user']:.2f} / {o['sys']:.2f} ms | |",
        f"| peak resident size (median) | {q['rss']} KiB | {t['rss']} KiB | "
        f"{r['rss_ratio']:.2f} {target(RSS_LIMIT, r['rss_ratio'])} {o['rss']} KiB | "
        f"{ratio(q['rss'], o['rss']):.2f} |",
    ]
    if r.get("sys_q7r") is not None:
        lines.append(f"| system calls | {r['sys_q7r']} | {r['sys_tight']} | "
                     f"{r['sys_ratio']:.2f} {target(SYSCALL_LIMIT, r['sys_ratio'])} "
                     f"{r['sys_old']} | {ratio(r['sys_q7r'], r['sys_old']):.2f} |")
    else:
        lines.append(f"| system calls | strace missing | | | <= {SYSCALL_LIMIT} | "
                     "not measured | | |")
    if r.get("baseline"):
        b = r["baseline"]
        pair, low, high = r["baseline_pair"]
        to_tight = r["baseline_tight"][0]
        lines += [
            "",
            f"Against the baseline build of q7r in the same rounds: wall time {pair:.2f} of the "
            f"baseline's (95 % interval {low:.2f} to {high:.2f}); the baseline's median wall "
            f"time {b['wall']:.2f} ms, {to_tight:.2f} times the tight floor; its peak resident "
            f"size {b['rss']} KiB"
            + (f"; its system calls {r['baseline_sys']}" if r.get("baseline_sys") else "") + ".",
        ]
    lines += [
        "",
        "Spread of the wall times (ms): "
        f"q7r {q['wall_min']:.2f} to {q['wall_max']:.2f}, tight floor {t['wall_min']:.2f} "
        f"to {t['wall_max']:.2f}, old floor {o['wall_min']:.2f} to {o['wall_max']:.2f}.",
        "",
    ]
    return lines


def build_report(figures):
    f = figures
    m = f["machine"]
    end = "{:.2f} {:.2f} {:.2f}".format(*f["load_end"])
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
        f"- Load average (1, 5, 15 min) before: {m['load']}; after: {end}",
        f"- Scratch folder: {f['storage']}",
        f"- Date: {f['date']}",
        "",
        busy_note(f),
        "",
        "## Workload",
        "",
        f"- {PARTICIPANTS} participant files of {f['dat_bytes_min']} to {f['dat_bytes_max']} "
        "bytes (CP437, CR LF), koeff.dat, q7r_info.txt.",
        f"- Outputs of `q7r g 3`: {PARTICIPANTS} score sheets of {f['sheet_min']} to "
        f"{f['sheet_max']} bytes, Ergebnis.txt {f['results_bytes']} bytes, TN_Liste.txt "
        f"{f['start_bytes']} bytes, {f['console_bytes']} console bytes in "
        f"{f['console_lines']} lines.",
        "- Two folders: the re-run folder holds every report of an earlier run (what a scorer "
        "has all day: correct a file, run again), the fresh folder only the inputs. Every "
        "measured run gets its own copy of the folder. The targets are those of the re-run "
        "folder.",
        "- (a) q7r: Release build, `q7r g 3`, standard input /dev/null, standard output a pipe.",
        "- (b) tight floor: bench/tight_floor.c, a static C program: one read of its plan, "
        "the same opens, one read per input file with a 64 KiB buffer, the same creates "
        "(O_TRUNC over an existing report), one write per output file and one per console "
        "line, and the clock; nothing else.",
        "- (c) old floor: bench/floor.cc, the same work from a C++ program that takes its "
        "plan from its arguments.",
    ]
    if f.get("baseline"):
        lines.append(f"- (d) baseline: `{f['baseline']}`, another build of q7r, in the same rounds.")
    lines += [
        "- Each process is started and measured by bench/launch.cc (fork, exec, wait4); "
        "they run interleaved, the order turning each round, in batches of "
        f"{BATCH_ROUNDS} rounds until the 95 % interval of the median ratio of (a) to (b) is "
        f"at most {RATIO_WIDTH} wide (at least {f['min_rounds']}, at most {f['max_rounds']} "
        "rounds).",
        "",
        "## Figures",
        "",
    ]
    for r in f["folders"]:
        lines += folder_table(r)
    if f.get("instr_q7r") is not None:
        per, per_rerun = f["instr_per_participant"], f["instr_per_participant_rerun"]
        lines += [
            "| instructions (callgrind) | re-run folder | fresh folder | target | |",
            "|---|---|---|---|---|",
            f"| q7r, {PARTICIPANTS} participants | {f['instr_rerun']:,} | {f['instr_q7r']:,} "
            "| | |",
            f"| q7r, 1 participant | {f['instr_one_rerun']:,} | {f['instr_one']:,} | | |",
            f"| per participant, (99 - 1 participant) / 98 | {per_rerun:,.0f} | {per:,.0f} | "
            f"<= {INSTRUCTIONS_LIMIT:,} | {verdict(per_rerun, INSTRUCTIONS_LIMIT)} |",
            f"| per participant, whole run / 99 | {f['instr_rerun'] / PARTICIPANTS:,.0f} | "
            f"{f['instr_q7r'] / PARTICIPANTS:,.0f} | | |",
            f"| tight floor, {PARTICIPANTS} participants | | {f['instr_tight']:,} | | |",
            "",
        ]
    else:
        lines += ["Instructions: valgrind is missing, not counted.", ""]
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
            "",
        ]
        lines += [f"Key-press wait: {note}." for note in f["wait_notes"]]
        lines += [""] if f["wait_notes"] else []
    if f.get("hostile"):
        h0 = f["hostile"][0]
        lines += [
            "## Hostile participant files",
            "",
            f"Files of {h0['mb']:.0f} MB, median of {h0['repeats']} runs each; peak resident "
            f"size also on a file of {h0['small_mb']:.0f} MB, to show that memory stays "
            "constant in the file size.",
            "",
            "| file | what the reader does | q7r | cat | bare 64 KiB reads | q7r / cat, time "
            "| peak RSS full / tenth | target | |",
            "|---|---|---|---|---|---|---|---|---|",
        ]
        for h in f["hostile"]:
            constant = h["rss"] <= h["rss_small"] + 256
            met = h["rate"] >= HOSTILE_RATE and constant
            lines.append(
                f"| {h['tag']} | {h['what']} | {h['rate']:.0f} MB/s | {h['cat_rate']:.0f} MB/s | "
                f"{h['read_rate']:.0f} MB/s | {h['to_cat']:.2f} | {h['rss']} / {h['rss_small']} "
                f"KiB | >= {HOSTILE_RATE:.0f} MB/s, constant memory (aim: within 3 times cat) | "
                f"{'met' if met else 'missed'} |")
        lines.append("")
    if f.get("desk"):
        import desk_bench
        lines += desk_bench.report_lines(f["desk"])
    for r in f["folders"]:
        if not r.get("calls_q7r"):
            continue
        lines += [f"## System calls by name, {r['kind']} folder", "",
                  "| call | q7r | tight floor | old floor |"
                  + (" q7r on a terminal |" if r["kind"] == "fresh" else ""),
                  "|---|---|---|---|" + ("---|" if r["kind"] == "fresh" else "")]
        tables = [r["calls_q7r"], r["calls_tight"], r["calls_old"]]
        totals = [r["sys_q7r"], r["sys_tight"], r["sys_old"]]
        if r["kind"] == "fresh":
            tables.append(f["calls_tty"])
            totals.append(f["sys_tty"])
        names = sorted(set().union(*tables), key=lambda name: (-r["calls_q7r"].get(name, 0), name))
        for name in names:
            lines.append("| " + name + " | " + " | ".join(str(table.get(name, 0)) for table in tables)
                         + " |")
        lines += ["| total | " + " | ".join(map(str, totals)) + " |", ""]
    return "\n".join(lines)


def default_scratch():
    """tmpfs where the machine has it at /dev/shm."""
    try:
        with open("/proc/mounts") as mounts:
            for line in mounts:
                parts = line.split()
                if len(parts) > 2 and parts[1] == "/dev/shm" and parts[2] == "tmpfs":
                    return "/dev/shm"
    except OSError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="Release build folder")
    parser.add_argument("--min-rounds", type=int, default=40,
                        help="interleaved rounds of q7r and the two floors at least, per folder")
    parser.add_argument("--max-rounds", type=int, default=300,
                        help="the cap on those rounds while the ratio's interval is still wide")
    parser.add_argument("--terminal-runs", type=int, default=40)
    parser.add_argument("--wait-seconds", type=float, default=2.0)
    parser.add_argument("--hostile-mb", type=int, default=200)
    parser.add_argument("--hostile-repeats", type=int, default=3)
    parser.add_argument("--disk", action="store_true",
                        help="scratch folder in the temporary folder rather than on tmpfs")
    parser.add_argument("--results", help="Markdown file for the figures")
    parser.add_argument("--baseline", metavar="Q7R",
                        help="another build of q7r (an earlier commit) run in the same rounds")
    parser.add_argument("--no-desk", action="store_true",
                        help="leave out the desk (q7r-web), which is measured when it is built")
    parser.add_argument("--pairs-only", action="store_true",
                        help="only q7r and the floors, the system calls and the instructions")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    paths = {name: os.path.join(build, *parts) for name, parts in {
        "q7r": ["q7r"], "old": ["bench", "q7r_floor"], "tight": ["bench", "q7r_tight_floor"],
        "launch": ["bench", "q7r_launch"]}.items()}
    for path in paths.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build with -DQ7R_BENCH=ON first")

    base = None if args.disk else default_scratch()
    scratch = tempfile.mkdtemp(prefix="q7r-bench-", dir=base)
    storage = f"{'tmpfs' if base else 'the temporary folder'} ({os.path.dirname(scratch)})"
    try:
        figures = run_all(args, scratch, paths)
        figures["storage"] = storage
        figures["load_end"] = os.getloadavg()
        figures["min_rounds"], figures["max_rounds"] = args.min_rounds, args.max_rounds
        figures["baseline"] = args.baseline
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


def run_all(args, scratch, paths):
    started = machine()
    launcher = Launcher(paths["launch"], scratch)
    template = os.path.join(scratch, "competition")
    make_competition(template)
    dat_sizes = [os.path.getsize(os.path.join(template, f"TEILN_{n:02d}.dat"))
                 for n in range(1, PARTICIPANTS + 1)]
    q7r = [paths["q7r"], "g", "3"]

    strace = have_strace()

    # One run to learn what the floors have to write.
    folder = fresh_copy(template, scratch, "q7r")
    first = launcher.run_piped(q7r, folder)
    check_full_run(folder, first["console"])
    sheets, results, start = output_sizes(folder)
    folder_of_first_run = os.path.join(scratch, "first-run")
    shutil.move(folder, folder_of_first_run)
    lines = console_lines(first["console"])
    plan_lines = [",".join(map(str, lines)), ",".join(map(str, sheets)), str(results), str(start)]
    plan = os.path.join(scratch, "plan.txt")
    with open(plan, "w") as out:
        out.write("\n".join(plan_lines) + "\n")
    old = [paths["old"]] + plan_lines
    tight = [paths["tight"], plan]
    for program in (old, tight):
        folder = fresh_copy(template, scratch, "floor")
        launcher.run_piped(program, folder)
        if output_sizes(folder) != (sheets, results, start):
            sys.exit(f"{program[0]} did not write the sizes of the real run")

    # The re-run folder: what a scorer has after the first run, the
    # inputs with every report of that run beside them.
    rerun = os.path.join(scratch, "rerun-template")
    shutil.copytree(folder_of_first_run, rerun)
    figures = {
        "machine": started,
        "date": time.strftime("%Y-%m-%d %H:%M"),
        "dat_bytes_min": min(dat_sizes), "dat_bytes_max": max(dat_sizes),
        "sheet_min": min(sheets), "sheet_max": max(sheets),
        "results_bytes": results, "start_bytes": start,
        "console_bytes": len(first["console"]), "console_lines": len(lines),
        "folders": [],
    }
    programs = [("q7r", q7r), ("tight", tight), ("old", old)]
    if args.baseline:
        # Another build of q7r (an earlier commit), in the same rounds.
        programs.append(("baseline", [os.path.abspath(args.baseline), "g", "3"]))
    for kind, base in (("re-run", rerun), ("fresh", template)):
        print(f"{kind} folder: interleaved rounds of (a)/(b)/(c) ...", flush=True)
        samples = measure_until_steady(launcher, programs, base, scratch, args.min_rounds,
                                       args.max_rounds)
        for runs in samples.values():
            for sample in runs:
                if sample["status"] != 0:
                    sys.exit(f"a measured run ended with wait status {sample['status']}")
        pair, low, high = median_interval(
            a["wall_ns"] / b["wall_ns"] for a, b in zip(samples["q7r"], samples["tight"]))
        result = {
            "kind": kind,
            "rounds": len(samples["q7r"]),
            "q7r": summary(samples["q7r"]), "tight": summary(samples["tight"]),
            "old": summary(samples["old"]),
            "wall_pair_ratio": pair, "wall_pair_low": low, "wall_pair_high": high,
            "wall_pair_ratio_old": pair_ratio(samples["q7r"], samples["old"]),
        }
        result["wall_ratio"] = ratio(result["q7r"]["wall"], result["tight"]["wall"])
        result["wall_ratio_old"] = ratio(result["q7r"]["wall"], result["old"]["wall"])
        result["rss_ratio"] = ratio(result["q7r"]["rss"], result["tight"]["rss"])
        if args.baseline:
            base_runs = samples["baseline"]
            result["baseline"] = summary(base_runs)
            result["baseline_pair"] = median_interval(
                a["wall_ns"] / b["wall_ns"] for a, b in zip(samples["q7r"], base_runs))
            result["baseline_tight"] = median_interval(
                a["wall_ns"] / b["wall_ns"] for a, b in zip(base_runs, samples["tight"]))
            if strace:
                result["baseline_sys"] = count_syscalls(
                    programs[-1][1], fresh_copy(base, scratch, "baseline"), scratch)[0]
        if strace:
            counted = {}
            for tag, program in programs[:3]:
                counted[tag] = count_syscalls(program, fresh_copy(base, scratch, tag), scratch)
            result.update(sys_q7r=counted["q7r"][0], calls_q7r=counted["q7r"][1],
                          sys_tight=counted["tight"][0], calls_tight=counted["tight"][1],
                          sys_old=counted["old"][0], calls_old=counted["old"][1],
                          sys_ratio=ratio(counted["q7r"][0], counted["tight"][0]))
        figures["folders"].append(result)
    if strace:
        figures["sys_tty"], figures["calls_tty"] = count_syscalls(
            q7r, fresh_copy(template, scratch, "tty"), scratch, terminal=True)
    else:
        print("strace is not available: system calls not counted", flush=True)

    print("instructions (callgrind) ...", flush=True)
    whole = count_instructions(q7r, fresh_copy(template, scratch, "q7r"), scratch)
    if whole is not None:
        one_folder = one_participant(template, scratch)
        one = count_instructions(q7r, fresh_copy(one_folder, scratch, "one-fresh"), scratch)
        floor_count = count_instructions(tight, fresh_copy(template, scratch, "tight"), scratch)
        # The same in folders that hold the reports of an earlier run.
        whole_rerun = count_instructions(q7r, fresh_copy(rerun, scratch, "q7r"), scratch)
        one_rerun_folder = fresh_copy(one_folder, scratch, "one-rerun")
        launcher.run_piped(q7r, one_rerun_folder)
        one_rerun = count_instructions(q7r, one_rerun_folder, scratch)
        figures.update(instr_q7r=whole, instr_one=one, instr_tight=floor_count,
                       instr_per_participant=(whole - one) / (PARTICIPANTS - 1),
                       instr_rerun=whole_rerun, instr_one_rerun=one_rerun,
                       instr_per_participant_rerun=(whole_rerun - one_rerun) / (PARTICIPANTS - 1))

    web = os.path.join(args.build, "q7r-web")
    if not args.no_desk and os.access(web, os.X_OK):
        import desk_bench  # the desk's own figures, beside this file
        print("the desk (q7r-web): start-ups and marks ...", flush=True)
        figures["desk"] = desk_bench.measure(os.path.abspath(web), template, scratch)
    elif not args.no_desk:
        print("q7r-web is not built: the desk is not measured", flush=True)

    if args.pairs_only:
        return figures
    print(f"terminal: {args.terminal_runs} alternating pairs ...", flush=True)
    pipe_runs, tty_runs = measure_terminal(launcher, q7r, template, scratch, args.terminal_runs)
    figures.update(tty_count=args.terminal_runs, wall_pipe=median_ms(pipe_runs),
                   wall_tty=median_ms(tty_runs))
    figures["tty_ratio"] = ratio(figures["wall_tty"], figures["wall_pipe"])

    print(f"key-press wait of {args.wait_seconds:g} s on a terminal ...", flush=True)
    wait, notes = measure_key_wait(launcher, paths["q7r"], template, scratch, args.wait_seconds)
    for note in notes:
        print(f"key-press wait: {note}", flush=True)
    figures.update(wait_seconds=args.wait_seconds, wait_notes=notes,
                   wait_user_ms=wait["user_us"] / 1e3, wait_sys_ms=wait["sys_us"] / 1e3,
                   wait_cpu_ms=(wait["user_us"] + wait["sys_us"]) / 1e3,
                   wait_wall_s=wait["wall_ns"] / 1e9)

    print(f"hostile participant files of {args.hostile_mb} MB ...", flush=True)
    figures["hostile"] = measure_hostile(launcher, paths["q7r"], paths["old"], template, scratch,
                                         args.hostile_mb * 1000 * 1000, args.hostile_repeats)
    return figures


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How fast the desk (q7r-web) answers on a competition of 99 participants.

Measures, on the competition of bench/run_bench.py:

  - start-up: from starting `q7r-web --no-browser --port P FOLDER` until a
    connection to the port is accepted (median of repeated starts, each on
    a fresh copy of the folder);
  - a mark typed: one mark sent through the same HTTP interface the page
    uses (POST /api/mark with the page's token and Origin), saved into the
    participant's file, the competition evaluated again and the answer
    read whole; the median and the 90th percentile over many marks on one
    kept-alive connection, as the page's requests are;
  - the resident size of the desk after those marks, and its peak.

Run by `make bench` (bench/run_bench.py) when q7r-web is built; alone:

  python3 bench/desk_bench.py --web build-release/q7r-web
"""

import argparse
import http.client
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402  (the competition of the main benchmark)

START_LIMIT_MS = 100.0
MARK_LIMIT_MS = 50.0
RSS_LIMIT_KIB = 10 * 1024


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def post_mark(connection, port, token, mark):
    """The page's request for one mark: the JSON body, the token header and
    the desk's own Origin. Gives the HTTP status and the decoded answer.
    (The one place to adapt when the interface's request details change.)"""
    body = json.dumps(mark).encode("utf-8")
    connection.request("POST", "/api/mark", body=body, headers={
        "Content-Type": "application/json", "X-Q7R-Token": token,
        "Origin": f"http://127.0.0.1:{port}"})
    response = connection.getresponse()
    return response.status, json.loads(response.read())


def page_token(connection):
    connection.request("GET", "/")
    page = connection.getresponse().read().decode("utf-8")
    found = re.search(r'name="q7r-token" content="([0-9a-f]{32})"', page)
    if not found:
        sys.exit("desk bench: the page carries no token")
    return found.group(1)


def status_kib(pid):
    """The sizes of /proc/PID/status in KiB, by name (VmRSS, RssAnon, ...)."""
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if value.strip().endswith("kB"):
                figures[name] = int(value.split()[0])
    return figures


def memory_kib(pid):
    figures = status_kib(pid)
    return figures.get("VmRSS", 0), figures.get("VmHWM", 0)


class Desk:
    """q7r-web on a folder, started and timed until its port accepts."""

    def __init__(self, web, folder):
        self.port = free_port()
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        started = time.perf_counter()
        self.process = subprocess.Popen([web, "--no-browser", "--port", str(self.port), folder],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        env=env)
        deadline = started + 10.0
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    break
            except OSError:
                if self.process.poll() is not None or time.perf_counter() > deadline:
                    errors = self.process.stderr.read().decode("utf-8", "replace")
                    self.stop()
                    sys.exit(f"desk bench: q7r-web did not start: {errors}")
                time.sleep(0.0005)
        self.start_ms = (time.perf_counter() - started) * 1000

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def mark_for(i):
    """The i-th mark typed: every participant, build item and judge in turn,
    each value different from the one before it in that place."""
    return {"pilot": 1 + i % run_bench.PARTICIPANTS, "table": "build",
            "item": 1 + (i // run_bench.PARTICIPANTS) % 8, "judge": 1 + i % 3,
            "value": ["7", "7,5", "8", "6,5"][(i // 7) % 4]}


def measure(web, template, scratch, starts=21, marks=200):
    """The desk's figures as a dictionary."""
    start_ms = []
    for n in range(starts):
        folder = os.path.join(scratch, f"desk-{n}")
        shutil.copytree(template, folder)
        desk = Desk(web, folder)
        start_ms.append(desk.start_ms)
        desk.stop()
        shutil.rmtree(folder)

    folder = os.path.join(scratch, "desk-marks")
    shutil.copytree(template, folder)
    desk = Desk(web, folder)
    try:
        connection = http.client.HTTPConnection("127.0.0.1", desk.port, timeout=30)
        token = page_token(connection)
        rss_before, _ = memory_kib(desk.process.pid)
        mark_ms = []
        for i in range(marks):
            mark = mark_for(i)
            began = time.perf_counter()
            try:
                status, answer = post_mark(connection, desk.port, token, mark)
            except (http.client.HTTPException, OSError):
                # The desk closed the kept-alive connection: a new one, as a
                # browser opens it, and the mark again.
                connection.close()
                connection = http.client.HTTPConnection("127.0.0.1", desk.port, timeout=30)
                began = time.perf_counter()
                status, answer = post_mark(connection, desk.port, token, mark)
            mark_ms.append((time.perf_counter() - began) * 1000)
            if status != 200 or not answer.get("ok", False):
                sys.exit(f"desk bench: mark {mark} refused: {status} {answer}")
        connection.close()
        rss, peak = memory_kib(desk.process.pid)
        # The resident size split: the programs' and libraries' pages, and
        # the heap and stacks.
        split = status_kib(desk.process.pid)
    finally:
        desk.stop()
    mark_ms.sort()
    return {
        "starts": starts, "start_ms": statistics.median(start_ms),
        "start_min": min(start_ms), "start_max": max(start_ms),
        "marks": marks, "mark_ms": statistics.median(mark_ms),
        "mark_p90": mark_ms[int(0.9 * (len(mark_ms) - 1))], "mark_max": mark_ms[-1],
        "rss_kib": rss, "peak_kib": peak, "rss_before_kib": rss_before,
        "rss_file_kib": split.get("RssFile", 0), "rss_anon_kib": split.get("RssAnon", 0),
    }


def report_lines(d):
    def verdict(value, limit):
        return "met" if value <= limit else "missed"

    return [
        "## The desk (q7r-web) on 99 participants",
        "",
        f"Start-up: {d['starts']} starts, each on a fresh copy of the folder, from the start "
        "of the process until its port accepts a connection. A mark: POST /api/mark as the "
        "page sends it (token, Origin), the participant file saved, the competition "
        f"evaluated again and the answer read whole; {d['marks']} marks on one kept-alive "
        "connection, every participant in turn.",
        "",
        "| figure | value | target | |",
        "|---|---|---|---|",
        f"| start-up to listening, median ({d['start_min']:.1f} to {d['start_max']:.1f} ms) | "
        f"{d['start_ms']:.1f} ms | <= {START_LIMIT_MS:.0f} ms | "
        f"{verdict(d['start_ms'], START_LIMIT_MS)} |",
        f"| a mark typed to its answer, median (90th percentile {d['mark_p90']:.1f} ms, "
        f"slowest {d['mark_max']:.1f} ms) | {d['mark_ms']:.1f} ms | <= {MARK_LIMIT_MS:.0f} ms | "
        f"{verdict(d['mark_ms'], MARK_LIMIT_MS)} |",
        f"| resident size after the marks (peak {d['peak_kib']} KiB; {d['rss_before_kib']} KiB "
        f"before them, with the page served; after them {d['rss_file_kib']} KiB of the "
        f"program's and libraries' files, {d['rss_anon_kib']} KiB heap and stacks) | "
        f"{d['rss_kib']} KiB | "
        f"< {RSS_LIMIT_KIB} KiB (10 MiB) | {verdict(d['rss_kib'], RSS_LIMIT_KIB)} |",
        "",
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", default="build-release/q7r-web")
    parser.add_argument("--starts", type=int, default=21)
    parser.add_argument("--marks", type=int, default=200)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="q7r-desk-bench-", dir=run_bench.default_scratch())
    try:
        template = os.path.join(scratch, "competition")
        run_bench.make_competition(template)
        figures = measure(os.path.abspath(args.web), template, scratch, args.starts, args.marks)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n".join(report_lines(figures)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The HTML site's figures on a model, against the plain report of every use case: wall time,
CPU time (the layout processes included) and peak memory of each, the lowest of several runs, on
every usable core and on two; then how fast the site's index opens and filters in headless
Chromium, where it can be had. Prints figures only; it sets no limit.

site_bench.py --cli build/ucparticipants-cli [--runs 3] [--work DIR] MODEL
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_once(command, cores):
    """Wall seconds, CPU seconds and peak resident megabytes of one run of command."""
    if cores:
        command = ["taskset", "-c", cores] + command
    start = time.monotonic()
    with open(os.devnull, "wb") as devnull:
        process = subprocess.Popen(command, stdout=devnull, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (" ".join(command), errors))
    # wait4 counts the process and every child it waited for: the layout processes too.
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def lowest(runs, command, cores, before=None):
    figures = []
    for _ in range(runs):
        if before:
            before()
        figures.append(run_once(command, cores))
    return tuple(min(figure[i] for figure in figures) for i in range(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default="")
    parser.add_argument("model")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="site-bench-")
    os.makedirs(work, exist_ok=True)
    site = os.path.join(work, "site")

    def fresh():
        # A new directory each run: replacing an old site would time its removal as well.
        shutil.rmtree(site, ignore_errors=True)

    cores = len(os.sched_getaffinity(0))
    report = [args.cli, "report", "--all", args.model]
    html = [args.cli, "html", args.model, "--output", site]
    print("model %s, the lowest of %d runs" % (args.model, args.runs))
    for label, taskset in (("%d cores" % cores, ""), ("2 cores", "0,1")):
        r = lowest(args.runs, report, taskset)
        h = lowest(args.runs, html, taskset, fresh)
        print("%-9s report --all: wall %.2f s, CPU %.2f s, peak %.0f MB" % ((label,) + r))
        print("%-9s html:         wall %.2f s, CPU %.2f s, peak %.0f MB, %.1fx the report's wall"
              % ((label,) + h + (h[0] / r[0],)))
    total = 0
    files = 0
    for directory, _, names in os.walk(site):
        for name in names:
            total += os.path.getsize(os.path.join(directory, name))
            files += 1
    index = os.path.getsize(os.path.join(site, "index.html"))
    print("site: %d files, %.1f MB; index.html %.0f kB" % (files, total / 1e6, index / 1e3))
    # Debian's python3, which has the python3-selenium that setup.sh installs.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    browser = subprocess.run(
        [python, os.path.join(HERE, "..", "tests", "diagram", "site_browser_test.py"),
         "--measure", site], capture_output=True, text=True)
    sys.stdout.write(browser.stdout)
    if browser.returncode != 0:
        sys.stdout.write(browser.stderr)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

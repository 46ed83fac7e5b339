#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the figures of one run of bench/run as Markdown: docs/figures.md.

    bench/figures.py WORK_DIR OUT_FILE

WORK_DIR is bench/run's directory of reports (kept in BUILD_DIR/bench-reports):
summary.json (the summary's rows), wayland_idle.txt, web_idle.txt, web_start.txt and
windows_idle.txt (what the scripts printed), marks (when each stage began, seconds
since the epoch), load (the load average before and after) and commit (the commit
measured). The file says when and on what machine the figures were
taken; each figure that has a target says whether it was met. Lines of a script's
output that are not figures (a stage that was skipped, say) are shown as they are.
"""

import datetime
import json
import os
import platform
import re
import subprocess
import sys
import textwrap

WIDTH = 88  # of the prose lines
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# The headless benchmarks come first among the summary's rows.
HEADLESS = ("DrawCell", "RedrawAllCells", "ResultTableText", "HeadlessGame")
# The targets of the window under X hold on Wayland too.
WAYLAND_IDLE_TARGETS = {"title waiting for a key": 0.01, "result screen waiting for a key": 0.01,
                        "game left alone (delay 60)": 0.1}
WAYLAND_WAKEUPS_TARGET = 5
PEAK_MEMORY_TARGET_MIB = 12
# The browser edition: a game left alone costs all of Chromium at most this much of a
# core, and waiting for a key no more than the blank page does (its most over the runs).
BROWSER_GAME_TARGET = 2.2
# The stages of bench/run, as its marks name them.
STAGES = {"build": "building", "headless": "the headless benchmarks", "X": "the window under X",
         "Wayland": "on Wayland", "browser": "the browser edition", "Windows": "the Windows edition"}
WEB_IDLE_LINE = re.compile(r"^(.{22}) (.{36}) +([0-9.]+)( %| a second) \(([0-9.]+) \.\. ([0-9.]+); (\d+) runs\)$")
WEB_START_LINE = re.compile(r"^  (.+?) +([0-9.]+) ms \(([0-9.]+) \.\. ([0-9.]+)\)$")
WINDOWS_LINE = re.compile(r"^(.+?) +([0-9.]+) % of a core, ([0-9.]+) wake-ups a second \(Wine\)$")
WAYLAND_CPU_LINE = re.compile(r"^CPU, (.+?): (.+?) % \(scheduler ns\), (.+?) % \(clock ticks\); "
                              r"wake-ups a second: (.+)$")


def lines(path):
    try:
        with open(path) as f:
            return [line.rstrip("\n") for line in f if line.strip()]
    except OSError:
        return []


def spread(text):
    """bench/run's "least .. most" as a range."""
    return text.replace(" .. ", " – ")


def most(text):
    """The larger end of "least .. most", or the one value."""
    return float(text.split(" .. ")[-1].split()[0])


def met(ok):
    return "yes" if ok else "**no**"


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return out


def as_is(text_lines):
    return ["    " + line for line in text_lines]


def then(out, more):
    """more after out, with one blank line between."""
    if out and out[-1] != "":
        out.append("")
    out += more


def command_output(arguments):
    try:
        done = subprocess.run(arguments, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    return done.stdout.strip() if done.returncode == 0 else ""


def machine(work):
    cpu, hypervisor = "unknown", False
    for line in lines("/proc/cpuinfo"):
        if line.startswith("model name") and cpu == "unknown":
            cpu = line.split(":", 1)[1].strip()
        if line.startswith("flags") and " hypervisor" in line:
            hypervisor = True
    memory = next((int(line.split()[1]) for line in lines("/proc/meminfo") if line.startswith("MemTotal:")), 0)
    load = lines(os.path.join(work, "load"))
    chromium = next((line.split(";")[0].split(":", 1)[1].strip()
                     for line in lines(os.path.join(work, "web_idle.txt")) if line.startswith("Chromium:")), "")
    debian = lines("/etc/debian_version")
    rows = [
        ("Processor", '%s, %d cores%s' % (cpu, len(os.sched_getaffinity(0)),
                                          ", under a hypervisor" if hypervisor else "")),
        ("Memory", "%.0f GiB" % (memory / 1024 / 1024)),
        ("System", "Debian %s, %s %s" % (debian[0] if debian else "?", platform.system(), platform.release())),
        ("Load average (1, 5, 15 min) before and after", " / ".join(load) or "not taken"),
        ("SDL", command_output(["pkg-config", "--modversion", "sdl2"]) or "unknown"),
        ("Chromium", chromium or "not run"),
        ("Wine", command_output(["/usr/lib/wine/wine64", "--version"]) or "not run"),
    ]
    return table(("Machine", ""), rows)


def prose(text):
    return textwrap.wrap(text, width=WIDTH, break_long_words=False, break_on_hyphens=False)


def minutes(seconds):
    return "under a minute" if seconds < 30 else "%d min" % round(seconds / 60)


def durations(work):
    """How long the run took, and each stage, in whole minutes."""
    marks = [line.split() for line in lines(os.path.join(work, "marks"))]
    stages = ["%s %s" % (STAGES.get(name, name), minutes(int(end) - int(start)))
             for (name, start), (_, end) in zip(marks, marks[1:])]
    total = minutes(int(marks[-1][1]) - int(marks[0][1])) if len(marks) > 1 else "no time"
    return total, ", ".join(stages)


def window_section(summary):
    rows = [row for row in summary["rows"] if row[0] not in HEADLESS]
    out = ["## The window under X", "",
           "`bench/run`, the program `quadron_measured` under a private Xvfb; ranges are the",
           "least and the most over %d whole sessions." % summary["runs"], ""]
    out += table(("Figure", "Target", "Measured", "Met"),
                 [(name, target.replace("<=", "≤"), spread(value),
                   "" if not verdict else met(verdict == "met")) for name, value, target, verdict in rows])
    return out


def wayland_section(work):
    text = lines(os.path.join(work, "wayland_idle.txt"))
    sessions = next((line.split(": ", 1)[1] for line in text if line.startswith("Sessions: ")), "")
    out = ["## The window on Wayland", ""] + prose(
        "`bench/wayland_idle.sh`, the same program on a headless sway of its own (sessions: %s); the "
        "targets are those under X." % (sessions.rstrip(".") or "none")) + [""]
    rows, other = [], []
    for line in text:
        if line.startswith("Sessions: "):
            continue
        cpu = WAYLAND_CPU_LINE.match(line)
        if cpu:
            label, by_ns, by_ticks, wakeups = cpu.groups()
            target = WAYLAND_IDLE_TARGETS.get(label)
            rows.append(("CPU, %s (scheduler ns)" % label, "≤ %g %% of a core" % target if target else "",
                         spread(by_ns) + " %", met(most(by_ns) <= target) if target else ""))
            rows.append(("CPU, %s (clock ticks)" % label, "", spread(by_ticks) + " %", ""))
            game = label.startswith("game")
            rows.append(("Wake-ups a second, %s" % label, "≤ %d" % WAYLAND_WAKEUPS_TARGET if game else "",
                         spread(wakeups), met(most(wakeups) <= WAYLAND_WAKEUPS_TARGET) if game else ""))
        elif line.startswith("Frames shown per gravity step: "):
            value = line.split(": ", 1)[1]
            rows.append(("Frames shown per gravity step", "1", spread(value), met(most(value) <= 1)))
        elif line.startswith("Peak resident memory, a session: "):
            value = line.split(": ", 1)[1]
            rows.append(("Peak resident memory, a session", "≤ %d MiB" % PEAK_MEMORY_TARGET_MIB, spread(value),
                         met(most(value) <= PEAK_MEMORY_TARGET_MIB)))
        elif line.startswith("Threads of the program: "):
            name, value = line.split(": ", 1)
            rows.append((name, "", spread(value), ""))
        else:
            other.append(line)
    if rows:
        out += table(("Figure", "Target", "Measured", "Met"), rows)
    if other:
        then(out, as_is(other))
    return out


def headless_section(summary):
    rows = [(name, spread(value)) for name, value, _, _ in summary["rows"] if name in HEADLESS]
    return ["## Headless benchmarks", "",
            "`bench/drawing_bench.cpp` (Google Benchmark), CPU time, the median of 5 repetitions and",
            "its standard deviation.", ""] + table(("Benchmark", "Measured"), rows)


def browser_section(work):
    text = lines(os.path.join(work, "web_idle.txt"))
    states, figures, values, other = [], [], {}, []
    for line in text:
        found = WEB_IDLE_LINE.match(line)
        if not found:
            if not line.startswith("Chromium:"):
                other.append(line)
            continue
        state, figure, median, unit, least, largest, _ = (part.strip() for part in found.groups())
        if unit == "a second":
            figure += " a second"
        if state not in states:
            states.append(state)
        if figure not in figures:
            figures.append(figure)
        values[state, figure] = (float(median), float(least), float(largest), unit)
    out = ["## The browser edition", "",
           "`bench/web_idle.py`, % of a core or so many a second over 10 s of wall time each: the",
           "median of the runs, and the least and the most.", ""]
    if values:
        def cell(state, figure):
            if (state, figure) not in values:
                return ""
            median, least, largest, unit = values[state, figure]
            return "%.3f%s (%.3f – %.3f)" % (median, " %" if unit == "%" else "", least, largest)
        out += table(["Figure"] + states, [[figure] + [cell(state, figure) for state in states] for figure in figures])
        everything = "all of Chromium (schedstat)"
        verdicts = []
        if ("game left alone", everything) in values:
            verdicts.append("a game left alone costs all of Chromium at most %g %% of a core: %s" % (
                BROWSER_GAME_TARGET, met(values["game left alone", everything][0] <= BROWSER_GAME_TARGET)))
        if ("blank page", everything) in values:
            floor = values["blank page", everything][2]
            for state in ("title", "result screen"):
                if (state, everything) in values:
                    verdicts.append("the %s costs all of Chromium no more than the blank page at its most: %s" % (
                        state, met(values[state, everything][0] <= floor)))
        if verdicts:
            out += [""] + prose("Targets: " + "; ".join(verdicts) + ".")
    if other:
        then(out, as_is(other))
    start = lines(os.path.join(work, "web_start.txt"))
    out += ["", "## The browser edition's start", "",
            "`bench/web_start.py`, milliseconds from the start of the navigation, a fresh profile",
            "each time: the median, and the least and the most.", ""]
    rows, other = [], []
    for line in start:
        found = WEB_START_LINE.match(line)
        if found:
            name, median, least, largest = found.groups()
            rows.append((name, "%s ms" % median, "%s – %s ms" % (least, largest)))
        elif not line.startswith("From navigation"):
            other.append(line)
    if rows:
        out += table(("Moment", "Median", "Least – most"), rows)
    if other:
        then(out, as_is(other))
    return out


def windows_section(work):
    out = ["## The Windows edition under Wine", "",
           "`bench/windows_idle.sh`, the program's process, Wine's threads among them: Wine's",
           "figures, not a real Windows's.", ""]
    rows, other = [], []
    for line in lines(os.path.join(work, "windows_idle.txt")):
        found = WINDOWS_LINE.match(line)
        if found:
            state, cpu, wakeups = found.groups()
            rows.append((state, "%s %%" % cpu, wakeups))
        else:
            other.append(line)
    if rows:
        out += table(("State", "CPU, % of a core", "Wake-ups a second"), rows)
    if other:
        then(out, as_is(other))
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    work, path = argv[1], argv[2]
    with open(os.path.join(work, "summary.json")) as f:
        summary = json.load(f)
    commit = " ".join(lines(os.path.join(work, "commit"))) or "unknown"
    marks = lines(os.path.join(work, "marks"))
    ended = int(marks[-1].split()[1]) if marks else int(datetime.datetime.now().timestamp())
    when = datetime.datetime.fromtimestamp(ended, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    total, stages = durations(work)
    out = ["# Figures", "",
           "<!-- Written by make bench (bench/run, bench/figures.py): not to be edited by hand. -->",
           ""] + prose(
        "Taken by `make bench`, which ended on %s, of commit %s, in %s (%s). Not a test: "
        "the figures depend on the machine and on what else runs on it. How they are taken "
        "and what they mean: [performance.md](performance.md); the browser edition's: "
        "[browser.md](browser.md#what-the-page-costs-while-it-waits-and-how-soon-it-starts)."
        % (when, commit, total, stages)) + [""]
    out += machine(work)
    for section in (window_section(summary), wayland_section(work), headless_section(summary),
                    browser_section(work), windows_section(work)):
        out += [""] + section
    directory = os.path.dirname(os.path.abspath(path))
    os.makedirs(directory, exist_ok=True)
    with open(path + ".new", "w") as f:
        f.write("\n".join(out) + "\n")
    os.replace(path + ".new", path)
    print("bench/run: the figures are in %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

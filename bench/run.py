#!/usr/bin/env python3
"""Runs the workloads in Zorvic, Python, Lua (and C++ for the complex one) side by side.

First every program runs once: the outputs of all languages of a workload must be
the same, and its peak memory is taken with /usr/bin/time -f %M. Then the timed runs
go round-robin over workloads and languages, so that a drift of the machine's speed
touches every column alike. The table gives the median wall time per workload, the
ratios of Zorvic's time to the others', and the peak memory. With --callgrind the
instruction counts (Ir) of one run under valgrind's callgrind follow, a figure that
does not drift.

Locations (all overridable):
  ZORVIC_BENCH_BUILD_DIR  build directory (default: build-bench in the repository)
  ZORVIC_BENCH_PYTHON     Python 3 interpreter (default: /usr/bin/python3, else python3)
  ZORVIC_BENCH_LUA        Lua 5.4 interpreter (default: lua5.4)
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean
import gen_big  # noqa: E402

# In table order. "generated" ones come from gen_big.py.
WORKLOADS = [
    ("count_loop", False),
    ("function_call", False),
    ("complex_funcs", False),
    ("procedure_call", False),
    ("element_loop", False),
    ("goto_short", False),
    ("goto_big", True),
    ("load_big", True),
    ("empty", False),
]
NATIVE = {"complex_funcs": "complex_loop"}  # workload -> C++ program in build/bench
LOOPS = ["count_loop", "function_call", "complex_funcs", "procedure_call", "element_loop",
         "goto_short",
         "goto_big"]
CONSOLE_TRAILER = "\nThe program has ended"


def find_python():
    env = os.environ.get("ZORVIC_BENCH_PYTHON")
    if env:
        return env
    # The system's CPython, not a development build that may sit first on PATH.
    if os.path.exists("/usr/bin/python3"):
        return "/usr/bin/python3"
    return shutil.which("python3") or sys.executable


def command_output(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(os.environ.get("ZORVIC_BENCH_BUILD_DIR",
                                                    os.path.join(REPO, "build-bench")))
        self.console = os.path.join(self.build, "console", "ConsoleZorvic")
        self.python = find_python()
        self.lua = os.environ.get("ZORVIC_BENCH_LUA", "lua5.4")
        self.generated = os.path.join(self.build, "bench", "generated")
        self.env = dict(os.environ, PYTHONHASHSEED="0", NO_COLOR="1", LC_ALL="C")
        self.time_tool = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None

        selected = set(args.only.split(",")) if args.only else None
        self.workloads = [w for w, _ in WORKLOADS if selected is None or w in selected]
        if selected and selected - set(self.workloads):
            sys.exit("unknown workload(s): " + ", ".join(sorted(selected - set(self.workloads))))
        generated = {w for w, g in WORKLOADS if g}
        gen_big.generate(self.generated)
        self.programs = {}  # (workload, language) -> command
        for w in self.workloads:
            where = self.generated if w in generated else os.path.join(HERE, "workloads")
            self.programs[(w, "zorvic")] = [self.console, "--no-wait",
                                            os.path.join(where, w + ".zv")]
            self.programs[(w, "python")] = [self.python, os.path.join(where, w + ".py")]
            self.programs[(w, "lua")] = [self.lua, os.path.join(where, w + ".lua")]
            if w in NATIVE:
                self.programs[(w, "c++")] = [os.path.join(self.build, "bench", NATIVE[w])]
        for cmd in self.programs.values():
            if not shutil.which(cmd[0]):
                sys.exit(f"missing program: {cmd[0]} (build first, or see bench/run.sh)")
        # The harness's own cost of starting a process, which every figure includes.
        self.programs[("(process start)", "true")] = [shutil.which("true") or "/bin/true"]
        self.memory = {}
        self.samples = {key: [] for key in self.programs}
        self.instructions = {}

    # One run: wall time, output, exit status. No wrapper process, so the figure
    # holds only the program's own start-up.
    def run_once(self, cmd):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    env=self.env)
            _, status, _ = os.wait4(proc.pid, 0)
            elapsed = time.perf_counter() - start
            proc.returncode = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            return elapsed, out.read().decode(errors="replace"), \
                err.read().decode(errors="replace"), proc.returncode

    def peak_memory_kib(self, cmd):
        if self.time_tool is None:
            return None
        with tempfile.NamedTemporaryFile(mode="r") as report:
            subprocess.run([self.time_tool, "-f", "%M", "-o", report.name] + cmd,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=self.env, check=False)
            text = report.read().strip().splitlines()
            return int(text[-1]) if text and text[-1].isdigit() else None

    def verify(self):
        """Every language of a workload must print the same text; also a warm-up."""
        ok = True
        for w in self.workloads:
            outputs = {}
            for (wl, lang), cmd in self.programs.items():
                if wl != w:
                    continue
                _, out, err, rc = self.run_once(cmd)
                if lang == "zorvic":
                    if out.endswith(CONSOLE_TRAILER):
                        out = out[: -len(CONSOLE_TRAILER)]
                    else:
                        err += "(no end-of-run line: the run failed)"
                if rc != 0 or err:
                    print(f"{w} [{lang}]: exit status {rc}\n{err}", file=sys.stderr)
                    ok = False
                outputs[lang] = out
                self.memory[(w, lang)] = self.peak_memory_kib(cmd)
            reference = outputs.get("zorvic")
            for lang, out in outputs.items():
                if out != reference:
                    print(f"{w}: {lang} printed {out!r}, zorvic printed {reference!r}",
                          file=sys.stderr)
                    ok = False
            shown = (reference or "").strip().replace("\n", " | ")
            print(f"  {w:15} same output in {len(outputs)} languages: {shown[:60]}"
                  if ok else f"  {w:15} OUTPUTS DIFFER", file=sys.stderr)
        if not ok:
            sys.exit("outputs differ or a program failed: no timing")

    def time_all(self):
        keys = list(self.programs)
        for r in range(self.args.repeats):
            # Round-robin, starting one place further each round.
            shift = r % len(keys)
            for key in keys[shift:] + keys[:shift]:
                elapsed, _, _, rc = self.run_once(self.programs[key])
                if rc != 0:
                    sys.exit(f"{key} failed during timing (exit status {rc})")
                self.samples[key].append(elapsed)
            print(f"  round {r + 1}/{self.args.repeats} done", file=sys.stderr)

    JUMP_WORKLOADS = ("goto_big", "load_big", "goto_short", "empty")

    def time_jumps(self):
        """The jump figure subtracts times of four programs, so their drift between runs
        weighs heavily: it gets rounds of its own, the four Zorvic programs back to
        back (starting one place further each round)."""
        self.jump_rounds = []
        if not set(self.JUMP_WORKLOADS) <= set(self.workloads):
            return
        keys = [(w, "zorvic") for w in self.JUMP_WORKLOADS]
        for r in range(self.args.jump_repeats):
            times = {}
            shift = r % len(keys)
            for key in keys[shift:] + keys[:shift]:
                times[key], _, _, rc = self.run_once(self.programs[key])
                if rc != 0:
                    sys.exit(f"{key} failed during timing (exit status {rc})")
            self.jump_rounds.append([times[k] for k in keys])
        print(f"  {self.args.jump_repeats} rounds of the jump programs done", file=sys.stderr)

    def count_instructions(self, cmd):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "callgrind.out")
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
                           + cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=self.env, check=False)
            if os.path.exists(out):
                with open(out, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        if line.startswith(("summary:", "totals:")):
                            return int(line.split()[1])
        return None

    def callgrind(self):
        # Instruction counts do not depend on the machine's load, so the runs may
        # overlap (after the timing, never during it).
        keys = [k for k in self.programs if k[1] != "true" and (
            not self.args.callgrind_langs or k[1] in self.args.callgrind_langs)]
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            futures = {pool.submit(self.count_instructions, self.programs[k]): k for k in keys}
            for future in concurrent.futures.as_completed(futures):
                key = futures[future]
                self.instructions[key] = future.result()
                print(f"  callgrind {key[0]} [{key[1]}]: {self.instructions[key]}",
                      file=sys.stderr)

    def median_ms(self, w, lang):
        s = self.samples.get((w, lang))
        return statistics.median(s) * 1000 if s else None


def fmt_ms(v):
    if v is None:
        return "-"
    return f"{v:.1f}" if v < 100 else f"{v:.0f}"


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    r = a / b
    return f"{r:.2f}" if r < 10 else f"{r:.0f}" if r < 1000 else f"{r:.3g}"


def fmt_mib(kib):
    return "-" if kib is None else f"{kib / 1024:.1f}"


def fmt_ir(v):
    if v is None:
        return "-"
    for div, unit in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if v >= div:
            return f"{v / div:.3g}{unit}"
    return str(v)


def table(headers, rows, markdown):
    if markdown:
        lines = ["| " + " | ".join(headers) + " |",
                 "|" + "|".join("---" if i == 0 else "---:" for i in range(len(headers))) + "|"]
        lines += ["| " + " | ".join(row) + " |" for row in rows]
        return "\n".join(lines)
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(headers)]
    def line(cells):
        return "  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i])
                         for i, c in enumerate(cells))
    return "\n".join([line(headers), line(["-" * w for w in widths])] + [line(r) for r in rows])


def ratio(a, b):
    return a / b if a is not None and b else None


# Time ratios are paired by round: the median of the ratio within each round, so that
# the machine's drift between rounds cancels out.
def paired(b, figure, *keys):
    rounds = [b.samples.get(k, []) for k in keys]
    values = [figure(*(r[n] for r in rounds)) for n in range(min(map(len, rounds)))]
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def report(b, markdown):
    out = []
    ms = b.median_ms

    def time_ratio(w, other):
        return paired(b, ratio, (w, "zorvic"), (w, other))

    def fmt_time_ratio(w, other):
        r = time_ratio(w, other)
        return "-" if r is None else fmt_ratio(r, 1)
    headers = ["workload", "zorvic ms", "python ms", "lua ms", "c++ ms", "zv/py", "zv/lua",
               "zv/c++", "zv MiB", "py MiB", "lua MiB"]
    rows = []
    for w in b.workloads:
        z, p, l, c = ms(w, "zorvic"), ms(w, "python"), ms(w, "lua"), ms(w, "c++")
        rows.append([w, fmt_ms(z), fmt_ms(p), fmt_ms(l), fmt_ms(c), fmt_time_ratio(w, "python"),
                     fmt_time_ratio(w, "lua"), fmt_time_ratio(w, "c++"),
                     fmt_mib(b.memory.get((w, "zorvic"))),
                     fmt_mib(b.memory.get((w, "python"))), fmt_mib(b.memory.get((w, "lua")))])
    if b.args.no_timing:
        out.append("No timed runs; peak memory (max RSS) from /usr/bin/time -f %M.")
    else:
        out.append(f"Median wall time of {b.args.repeats} interleaved runs; a ratio is the "
                   "median over the rounds of Zorvic's time over the other's in the same "
                   "round; peak memory (max RSS) from /usr/bin/time -f %M.")
    spawn = ms("(process start)", "true")
    if spawn is not None:
        out.append(f"Every time includes starting the process: {spawn:.2f} ms for /bin/true "
                   "in this harness.")
    out.append("")
    out.append(table(headers, rows, markdown))

    # The goals of the fast interpreter, read off the same figures.
    checks = []

    def check(name, value, goal, met, shown=None):
        if value is not None:
            checks.append([name, shown or fmt_ratio(value, 1), goal, "yes" if met(value) else "no"])

    for w in LOOPS:
        if w in b.workloads:
            check(f"{w}: time / Python", time_ratio(w, "python"), "<= 0.5", lambda r: r <= 0.5)
    if "complex_funcs" in b.workloads:
        check("complex_funcs: time / C++", time_ratio("complex_funcs", "c++"), "<= 2",
              lambda r: r <= 2)

    # What the loop adds to a program of the same length without it.
    def jump(big, loaded, short, empty):
        return ratio(big - loaded, short - empty)

    jump_keys = [(w, "zorvic") for w in b.JUMP_WORKLOADS]
    if set(b.JUMP_WORKLOADS) <= set(b.workloads):
        figures = [jump(*times) for times in getattr(b, "jump_rounds", [])]
        figures = [f for f in figures if f is not None]
        check("jump in 20,000 lines / in short (time)",
              statistics.median(figures) if figures else None, "<= 1.1", lambda r: r <= 1.1)
        ir = [b.instructions.get(k) for k in jump_keys]
        check("jump in 20,000 lines / in short (Ir)",
              None if None in ir else jump(*ir), "<= 1.1",
              lambda r: r <= 1.1)
    if "load_big" in b.workloads:
        check("load_big: time / Lua", time_ratio("load_big", "lua"), "<= 1", lambda r: r <= 1)
        m = b.memory.get(("load_big", "zorvic"))
        check("load_big: peak MiB", m, "< 10", lambda v: v < 10 * 1024, fmt_mib(m))
    if "empty" in b.workloads:
        z = ms("empty", "zorvic")
        check("empty: ms", z, "<= 3", lambda v: v <= 3, None if z is None else f"{z:.2f}")
        if z is not None and spawn is not None:
            check("empty: ms, less /bin/true's start", z - spawn, "<= 3", lambda v: v <= 3,
                  f"{z - spawn:.2f}")
        m = b.memory.get(("empty", "zorvic"))
        check("empty: peak MiB", m, "<= 4", lambda v: v <= 4 * 1024, fmt_mib(m))
    if checks:
        out.append("")
        out.append("Goals:")
        out.append("")
        out.append(table(["figure", "value", "goal", "met"], checks, markdown))

    if b.instructions:
        langs = ["zorvic", "python", "lua", "c++"]
        rows = []
        for w in b.workloads:
            ir = {lang: b.instructions.get((w, lang)) for lang in langs}
            rows.append([w] + [fmt_ir(ir[lang]) for lang in langs] +
                        [fmt_ratio(ir["zorvic"], ir["python"]),
                         fmt_ratio(ir["zorvic"], ir["lua"]), fmt_ratio(ir["zorvic"], ir["c++"])])
        out.append("")
        out.append("Instructions executed (callgrind Ir, one run each):")
        out.append("")
        out.append(table(["workload", "zorvic Ir", "python Ir", "lua Ir", "c++ Ir", "zv/py",
                          "zv/lua", "zv/c++"], rows, markdown))
    return "\n".join(out)


def machine(b):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    py = command_output([b.python, "-c", "import platform; print(platform.python_version())"])
    lua = " ".join(command_output([b.lua, "-v"]).split()[:2])
    commit = command_output(["git", "-C", REPO, "rev-parse", "--short", "HEAD"])
    if command_output(["git", "-C", REPO, "status", "--porcelain", "--", "engine", "console"]):
        commit += " with local changes to engine/ or console/"
    return (f"{datetime.date.today().isoformat()}, {cpu} ({os.cpu_count()} CPUs), "
            f"Linux {platform.release()}; CPython {py}, {lua}; zorvic commit {commit}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("-n", "--repeats", type=int, default=5,
                        help="timed runs per program (default 5)")
    parser.add_argument("--jump-repeats", type=int, default=21,
                        help="rounds of the four programs of the jump figure (default 21)")
    parser.add_argument("--only", help="comma-separated workloads to run")
    parser.add_argument("--callgrind", action="store_true",
                        help="also count instructions with valgrind's callgrind (slow)")
    parser.add_argument("--callgrind-langs", type=lambda s: s.split(","),
                        help="languages to count, e.g. zorvic (default: all)")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1,
                        help="callgrind runs at a time (default: one per CPU)")
    parser.add_argument("--no-timing", action="store_true",
                        help="only verify outputs (and count instructions)")
    parser.add_argument("--markdown", action="store_true", help="print Markdown tables")
    parser.add_argument("--json", help="write every sample to this file")
    parser.add_argument("--micro", action="store_true",
                        help="then run the engine's micro-benchmarks (zorvic_micro)")
    args = parser.parse_args()

    b = Bench(args)
    # Taken once: others may commit while a long run goes on.
    about = machine(b)
    print(about, file=sys.stderr)
    print("Checking outputs:", file=sys.stderr)
    b.verify()
    if not args.no_timing:
        print("Timing:", file=sys.stderr)
        b.time_all()
        b.time_jumps()
    if args.callgrind:
        print("Counting instructions:", file=sys.stderr)
        b.callgrind()
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"machine": about,
                       "samples_s": {f"{w}/{l}": s for (w, l), s in b.samples.items()},
                       "jump_rounds_s": getattr(b, "jump_rounds", []),
                       "peak_kib": {f"{w}/{l}": m for (w, l), m in b.memory.items()},
                       "ir": {f"{w}/{l}": v for (w, l), v in b.instructions.items()}},
                      f, indent=1)
    print()
    print(about)
    print()
    print(report(b, args.markdown))
    if args.micro:
        micro = os.path.join(b.build, "bench", "zorvic_micro")
        if not os.path.exists(micro):
            sys.exit("zorvic_micro is not built (Google Benchmark missing, or bench/ not "
                     "part of the CMake build)")
        print()
        sys.stdout.flush()
        subprocess.run([micro], check=False)


if __name__ == "__main__":
    main()

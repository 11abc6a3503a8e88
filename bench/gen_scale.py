#!/usr/bin/env python3
"""Writes the scale workloads, large generated programs whose cost should grow no
faster than their size, in Zorvic and Lua (Python too where it copes) into a directory.

lines_1m:  1,000,000 lines, each run once: x = x + K*2 + sin(K/7) for K = 0, 1, ...
y_100mb:   17,500,000 lines of y = 1 (100 MB of text)
terms_2m:  one line x = 1+1+...+1 of 2,000,000 terms
groups_200k: one line of 200,000 bracketed groups, (a*b+1)+(v[k])+..., whose
           instructions the lowering combines pair by pair
loop_200k: 200,000 lines of lines_1m's kind in a loop run twice, so that every line
           keeps what its second run made of it (in Lua, 200 functions of 1,000 lines
           each, since one loop body may not be that long)
defs_8k:   8,000 function definitions fK(x) = x+K in a row, then a call of f7
defs_32k:  the same with 32,000 definitions

Each program ends by printing one line, the same in every language. Python has only
the definitions: CPython 3.11 needs 1.5 GB to compile a tenth of the million lines and
2.5 GB for a tenth of the 17.5 million, and its compiler gives up with a RecursionError
on an expression of 20,000 terms already.

A file is written only when missing or out of date (its first line records the
generator and the size), since the largest takes a while; it is written under a
temporary name and renamed, so an interrupted run leaves no truncated program behind.
A size factor below 1 (ZORVIC_BENCH_SCALE=0.1, or --scale-factor) shrinks every
count, for trying the harness; such files go to a directory of their own.

Usage: gen_scale.py OUTDIR [FACTOR]
"""

import hashlib
import os
import sys

# Full-size counts: lines, lines, terms, groups, lines, definitions, definitions.
SIZES = {
    "lines_1m": 1_000_000,
    "y_100mb": 17_500_000,
    "terms_2m": 2_000_000,
    "groups_200k": 200_000,
    "loop_200k": 200_000,
    "defs_8k": 8_000,
    "defs_32k": 32_000,
}
WORKLOADS = list(SIZES)
# Languages of each workload (see above for Python's absence).
LANGUAGES = {w: ("zv", "lua") for w in WORKLOADS}
LANGUAGES["defs_8k"] = LANGUAGES["defs_32k"] = ("zv", "lua", "py")
# The Lua programs that LuaJIT runs as well: lines_1m's main function holds more than the
# 65,536 constants LuaJIT allows in one function (it stops at a tenth of the size already).
LUAJIT = [w for w in WORKLOADS if w != "lines_1m"]
COMMENT = {"zv": "//", "py": "#", "lua": "--"}
CHUNK = 100_000  # lines per write, so that no program is held whole in memory
LUA_BLOCK = 1_000  # loop_200k's lines per Lua function


def count(workload, factor):
    # At least 8 definitions, so that f7 exists at any factor.
    return max(8 if workload.startswith("defs") else 1, round(SIZES[workload] * factor))


def show(lang, text):
    """The print statement of one %g value and a line break."""
    return {"zv": f'print {text} "\\n"',
            "lua": f'print(string.format("%g", {text}))',
            "py": f'print("%g" % ({text}))'}[lang]


def lines(workload, lang, n):
    """The program's lines after the header, as an iterator of text blocks."""
    if workload == "lines_1m":
        sin = {"zv": "sin", "lua": "math.sin"}[lang]
        yield "x = 0\n"
        for start in range(0, n, CHUNK):
            yield "".join(f"x = x + {k}*2 + {sin}({k}/7)\n"
                          for k in range(start, min(n, start + CHUNK)))
        yield show(lang, "x") + "\n"
    elif workload == "y_100mb":
        block = "y = 1\n" * CHUNK
        for start in range(0, n, CHUNK):
            yield block if start + CHUNK <= n else "y = 1\n" * (n - start)
        yield show(lang, "y") + "\n"
    elif workload == "terms_2m":
        yield "x = 1" + "+1" * (n - 1) + "\n"
        yield show(lang, "x") + "\n"
    elif workload == "groups_200k":
        yield {"zv": "a = 2\nb = 3\nk = 0\nv[0] = 1\n",
               "lua": "a, b, k, v = 2, 3, 0, {[0] = 1}\n"}[lang]
        groups = ["(a*b+1)", "(v[k])"]
        yield "x = " + "+".join(groups[g % 2] for g in range(n)) + "\n"
        yield show(lang, "x") + "\n"
    elif workload == "loop_200k":
        sin = {"zv": "sin", "lua": "math.sin"}[lang]
        line = "x = x + {k}*2 + " + sin + "({k}/7)\n"
        if lang == "zv":
            yield "x = 0\nround = 0\nrepeat\n"
            for start in range(0, n, CHUNK):
                yield "".join(line.format(k=k) for k in range(start, min(n, start + CHUNK)))
            yield "round += 1\nuntil round == 2\n"
        else:
            yield "x = 0\nlocal b = {}\n"
            blocks = range(0, n, LUA_BLOCK)
            for start in blocks:
                yield (f"b[{start // LUA_BLOCK + 1}] = function()\n"
                       + "".join(line.format(k=k) for k in range(start, min(n, start + LUA_BLOCK)))
                       + "end\n")
            yield "for round = 1, 2 do\n  for k = 1, #b do b[k]() end\nend\n"
        yield show(lang, "x") + "\n"
    else:
        define = {"zv": 'function "f{k}" x+{k}\n',
                  "lua": "function f{k}(x) return x+{k} end\n",
                  "py": "def f{k}(x): return x+{k}\n"}[lang]
        for start in range(0, n, CHUNK):
            yield "".join(define.format(k=k) for k in range(start, min(n, start + CHUNK)))
        yield show(lang, "f7(1)") + "\n"


def header(workload, lang, n, factor):
    with open(os.path.abspath(__file__), "rb") as f:
        version = hashlib.sha256(f.read()).hexdigest()[:12]
    size = f"{n:,} at factor {factor:g}"
    return f"{COMMENT[lang]} {workload}, {size} (generated by gen_scale.py {version})\n"


def directory(outdir, factor):
    return outdir if factor == 1 else os.path.join(outdir, f"scale-x{factor:g}")


def path(outdir, workload, lang, factor=1.0):
    return os.path.join(directory(outdir, factor), f"{workload}.{lang}")


def up_to_date(file, first_line):
    try:
        with open(file, encoding="utf-8") as f:
            return f.readline() == first_line
    except OSError:
        return False


def generate(outdir, workloads=WORKLOADS, factor=1.0, log=None):
    """Writes what is missing or stale; returns {(workload, language): path}."""
    os.makedirs(directory(outdir, factor), exist_ok=True)
    written = {}
    for w in workloads:
        n = count(w, factor)
        for lang in LANGUAGES[w]:
            file = path(outdir, w, lang, factor)
            first = header(w, lang, n, factor)
            if not up_to_date(file, first):
                if log:
                    log(f"  writing {file}")
                part = file + ".part"
                with open(part, "w", encoding="utf-8") as f:
                    f.write(first)
                    for block in lines(w, lang, n):
                        f.write(block)
                os.replace(part, file)
            written[(w, lang)] = file
    return written


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1])
    scale = float(sys.argv[2]) if len(sys.argv) == 3 else 1.0
    for p in generate(sys.argv[1], factor=scale).values():
        print(p)

#!/usr/bin/env python3
"""Checks the TextMate grammar data/zorvic.tmLanguage.json: it is valid JSON, its
keywords are the fourteen the editor colours, and it colours sample lines as the
editor does (keywords, directives, comments, strings, numbers, everything else plain).

The lines are scanned the way a TextMate engine scans them: at each position the
pattern whose match starts first wins, the earlier pattern on a tie, and text that
no pattern matches keeps the default colour. The grammar's expressions use only what
Oniguruma and Python's re read alike.

Usage: check_grammar.py GRAMMAR
"""

import json
import re
import sys

KEYWORDS = {
    "begin", "call", "end", "function", "goto", "if", "input", "label", "operator",
    "print", "procedure", "repeat", "return", "until",
}

# The scope a style's text must carry; None is the default colour.
SCOPE_STYLES = [
    ("keyword.control.", "keyword"),
    ("meta.preprocessor.", "directive"),
    ("comment.line.", "comment"),
    ("string.quoted.", "string"),
    ("constant.numeric.", "number"),
]

# Each line with its runs as the editor colours it: (style, text), neighbouring runs
# of one style merged, None for the default colour.
CASES = [
    ('print "x = " x', [("keyword", "print"), (None, " "), ("string", '"x = "'),
                        (None, " x")]),
    ("exit", [(None, "exit")]),
    ("PRINT 1", [(None, "PRINT "), ("number", "1")]),
    ('%include "lib.zv"', [("directive", '%include "lib.zv"')]),
    ('  \t%include "lib.zv"', [("directive", '  \t%include "lib.zv"')]),
    ("x = 1 % 1", [(None, "x = "), ("number", "1"), (None, " % "), ("number", "1")]),
    ("// a comment with print and 42", [("comment", "// a comment with print and 42")]),
    ('a = "s // no comment" // comment "q"',
     [(None, "a = "), ("string", '"s // no comment"'), (None, " "),
      ("comment", '// comment "q"')]),
    ("x = 3 // print", [(None, "x = "), ("number", "3"), (None, " "),
                        ("comment", "// print")]),
    ('print "open', [("keyword", "print"), (None, " "), ("string", '"open')]),
    ('call"p"', [("keyword", "call"), ("string", '"p"')]),
    ("if x1 == 2.5e3", [("keyword", "if"), (None, " x1 == "), ("number", "2.5e3")]),
    ("until(k>.5)", [("keyword", "until"), (None, "(k>"), ("number", ".5"), (None, ")")]),
    ("1.2.3 1. 2e 7E-2", [("number", "1.2.3"), (None, " "),
                          ("number", "1."), (None, " "), ("number", "2"), (None, "e "),
                          ("number", "7E-2")]),
    # Only a blank, an operator character or a quote ends a word: a tab does not.
    ("print\tx", [(None, "print\tx")]),
    ("\tprint x", [(None, "\t"), ("keyword", "print"), (None, " x")]),
    ("printx = endx", [(None, "printx = endx")]),
    ("x.print", [(None, "x.print")]),
    ("1print", [("number", "1"), ("keyword", "print")]),
    ("k2 = x3", [(None, "k2 = x3")]),
    ("goto(-1)", [("keyword", "goto"), (None, "(-"), ("number", "1"), (None, ")")]),
    ('function "f" "t" t^2', [("keyword", "function"), (None, " "), ("string", '"f"'),
                              (None, " "), ("string", '"t"'), (None, " t^"),
                              ("number", "2")]),
    ('operator 9 "<>" o1+o2', [("keyword", "operator"), (None, " "), ("number", "9"),
                               (None, " "), ("string", '"<>"'), (None, " o1+o2")]),
] + [(word, [("keyword", word)]) for word in sorted(KEYWORDS)]


def style_of(scope):
    if scope is None:
        return None
    for prefix, style in SCOPE_STYLES:
        if scope.startswith(prefix):
            return style
    raise AssertionError("unexpected scope " + scope)


def top_patterns(grammar):
    patterns = []
    for pattern in grammar["patterns"]:
        if "include" in pattern:
            pattern = grammar["repository"][pattern["include"].lstrip("#")]
        patterns.append((re.compile(pattern["match"]), style_of(pattern.get("name"))))
    return patterns


def colour(patterns, line):
    text = line + "\n"  # a TextMate engine sees each line with its line feed
    runs = []

    def add(style, piece):
        piece = piece.rstrip("\n")
        if not piece:
            return
        if runs and runs[-1][0] == style:
            runs[-1] = (style, runs[-1][1] + piece)
        else:
            runs.append((style, piece))

    position = 0
    while position < len(text):
        best = None
        for expression, style in patterns:
            match = expression.search(text, position)
            if match and match.end() > match.start():
                if best is None or match.start() < best[0].start():
                    best = (match, style)
        if best is None:
            add(None, text[position:])
            break
        match, style = best
        add(None, text[position:match.start()])
        add(style, match.group(0))
        position = match.end()
    return runs


def keyword_list(grammar):
    match = grammar["repository"]["keyword"]["match"]
    group = re.match(r"\(\?:([a-z|]+)\)", match)
    if not group:
        raise AssertionError("keyword pattern does not start with a list of words")
    return group.group(1).split("|")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        grammar = json.load(f)
    failures = []
    if grammar.get("scopeName") != "source.zorvic":
        failures.append("scopeName is %r" % grammar.get("scopeName"))
    if "zv" not in grammar.get("fileTypes", []):
        failures.append("fileTypes lacks zv")
    words = keyword_list(grammar)
    if sorted(words) != sorted(KEYWORDS) or len(words) != len(set(words)):
        failures.append("keywords %s, expected %s" % (sorted(words), sorted(KEYWORDS)))
    patterns = top_patterns(grammar)
    for line, expected in CASES:
        got = colour(patterns, line)
        if got != expected:
            failures.append("%r\n  expected %s\n  got      %s" % (line, expected, got))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("grammar checked on %d lines" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Tokenises a Q7 sample with the editor grammars and checks each token's kind.

The TextMate grammar is applied by a small engine of its own (leftmost match,
the end pattern of an open region first, as editors apply it), so the
grammar must stay in the regex subset that Python and Oniguruma share. The
Vim syntax file is applied by Vim itself, run headless, when it is there.

check_grammars.py REPO_ROOT
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
GRAMMAR = os.path.join(ROOT, "editors/textmate/q7.tmLanguage.json")
VIM_SYNTAX = os.path.join(ROOT, "editors/vim/syntax/q7.vim")
SAMPLE = os.path.join(ROOT, "tests/editors/sample.q7")
KEYWORD_LIST = os.path.join(ROOT, "src/scanner/keyword_list.h")

# (line, text as written, TextMate scope, Vim group) for tokens of the sample.
EXPECTED = [
    (1, "{$U+}", "meta.preprocessor.q7", "q7Directive"),
    (1, "{ sample: every kind of token }", "comment.block.q7", "q7Comment"),
    (2, "MODULE", "keyword.control.q7", "q7Keyword"),
    (2, "sample", "variable.other.q7", ""),
    (3, "USE", "keyword.control.q7", "q7Keyword"),
    (3, ";", "punctuation.separator.q7", "q7Delimiter"),
    (4, "0x1F", "constant.numeric.q7", "q7Number"),
    (4, "0b101", "constant.numeric.q7", "q7Number"),
    (4, "0o17", "constant.numeric.q7", "q7Number"),
    (4, "<", "keyword.operator.q7", "q7Operator"),
    (6, "'it", "string.quoted.single.q7", "q7String"),
    (6, "''", "constant.character.escape.q7", "q7Quote"),
    (6, "s'", "string.quoted.single.q7", "q7String"),
    (6, "70000", "constant.numeric.q7", "q7Number"),
    (7, "THEN", "keyword.control.q7", "q7Keyword"),
    (7, "FI", "keyword.control.q7", "q7Keyword"),
    (8, "while_var", "variable.other.q7", ""),
    (8, ":=", "keyword.operator.q7", "q7Operator"),
    (8, "0h2A", "constant.numeric.q7", "q7Number"),
    (10, "END", "keyword.control.q7", "q7Keyword"),
]

# Constructs that one of the engines lacks or reads differently.
UNSHARED = [r"(?<", r"(?P", r"(?>", r"\G", r"\h", r"\p{", r"\z", r"++", r"*+", r"?+"]

failures = []


def fail(message):
    failures.append(message)


def outside_classes(pattern):
    """The pattern without its bracket expressions, where any character is literal."""
    return re.sub(r"\[(?:\\.|[^\]\\])*\]", "", pattern)


def compiled(pattern, where):
    for construct in UNSHARED:
        if construct in outside_classes(pattern):
            fail(f"{where}: {construct} is not shared by both regex engines")
    try:
        return re.compile(pattern)
    except re.error as error:
        fail(f"{where}: {error}")
        return re.compile(r"(?!)")


class Rule:
    def __init__(self, rule, repository, where):
        if "include" in rule:
            rule = repository[rule["include"].lstrip("#")]
            where = rule.get("name", where)
        self.name = rule.get("name", "")
        self.match = compiled(rule["match"], where) if "match" in rule else None
        self.begin = compiled(rule["begin"], where) if "begin" in rule else None
        self.end = compiled(rule["end"], where) if "end" in rule else None
        self.patterns = [Rule(r, repository, where) for r in rule.get("patterns", [])]

    def start(self):
        return self.match or self.begin


def tokenize_textmate(grammar, lines):
    """[(line, text, scope)]: runs of adjacent characters of one scope."""
    repository = grammar["repository"]
    top = [Rule(r, repository, "patterns") for r in grammar["patterns"]]
    spans = []  # (line, start, end, scope)
    stack = []  # open regions
    for number, line in enumerate(lines, 1):
        pos = 0
        while pos <= len(line):
            rules = stack[-1].patterns if stack else top
            best = None
            if stack:
                m = stack[-1].end.search(line, pos)
                if m:
                    best = (m.start(), 0, m, None)
            for order, rule in enumerate(rules, 1):
                m = rule.start().search(line, pos)
                if m and (best is None or (m.start(), order) < best[:2]):
                    best = (m.start(), order, m, rule)
            if best is None:
                if stack:
                    spans.append((number, pos, len(line), stack[-1].name))
                break
            _, _, m, rule = best
            if stack and m.start() > pos:
                spans.append((number, pos, m.start(), stack[-1].name))
            if rule is None:
                spans.append((number, m.start(), m.end(), stack.pop().name))
            else:
                spans.append((number, m.start(), m.end(), rule.name))
                if rule.begin:
                    stack.append(rule)
            pos = m.end() if m.end() > pos else pos + 1
    tokens = []
    for number, start, end, scope in spans:
        if start == end:
            continue
        last = tokens[-1] if tokens else None
        if last and last[0] == number and last[2] == start and last[3] == scope:
            tokens[-1] = (number, last[1], end, scope)
        else:
            tokens.append((number, start, end, scope))
    return [(n, lines[n - 1][a:b], scope) for n, a, b, scope in tokens]


def check_textmate():
    grammar = json.load(open(GRAMMAR))
    lines = open(SAMPLE).read().splitlines()
    tokens = tokenize_textmate(grammar, lines)
    for number, text, scope, _ in EXPECTED:
        found = [s for n, t, s in tokens if n == number and t == text]
        if not found:
            fail(f"TextMate: line {number}: no token {text!r}; got "
                 f"{[(t, s) for n, t, s in tokens if n == number]}")
        elif found[0] != scope:
            fail(f"TextMate: line {number}: {text!r} is {found[0]}, expected {scope}")
    alternation = re.search(r"\(\?:([A-Za-z|]+)\)", grammar["repository"]["keyword"]["match"]).group(1)
    return set(alternation.split("|"))


def vim_groups(lines):
    """The syntax group at each (line, column) of the sample, from Vim."""
    out = tempfile.NamedTemporaryFile(suffix=".txt", delete=False)
    out.close()
    script = (
        f"set nocompatible | syntax on | source {VIM_SYNTAX} | "
        f"let r = [] | for l in range(1, line('$')) | let s = '' | "
        f"for c in range(1, col([l, '$']) - 1) | let s .= synIDattr(synID(l, c, 1), 'name') . ' ' | endfor | "
        f"call add(r, s) | endfor | call writefile(r, '{out.name}') | qa!"
    )
    subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-Es", "-c", script, SAMPLE],
                   check=False, timeout=60, stdin=subprocess.DEVNULL)
    rows = [row.split(" ")[:-1] for row in open(out.name).read().splitlines()]
    os.unlink(out.name)
    return rows


def check_vim(lines):
    rows = vim_groups(lines)
    if len(rows) != len(lines):
        fail(f"Vim: {len(rows)} lines of groups for {len(lines)} lines")
        return
    for number, text, _, group in EXPECTED:
        column = lines[number - 1].find(text)
        groups = set(rows[number - 1][column:column + len(text)])
        if groups != {group}:
            fail(f"Vim: line {number}: {text!r} is {sorted(groups)}, expected {group or 'no group'}")


def vim_keywords():
    words = set()
    for line in open(VIM_SYNTAX):
        if line.startswith("syn keyword q7Keyword"):
            words.update(line.split()[3:])
    return words


def compiler_keywords():
    spellings = re.findall(r'X\(\d+, "([^"]+)", "([^"]+)"', open(KEYWORD_LIST).read())
    return {word for pair in spellings for word in pair}


def main():
    keywords = compiler_keywords()
    if len(keywords) < 2:
        fail("no keywords found in the compiler's keyword list")
    textmate = check_textmate()
    for name, words in (("TextMate", textmate), ("Vim", vim_keywords())):
        if words != keywords:
            fail(f"{name} keywords differ from the compiler's: missing {sorted(keywords - words)}, "
                 f"extra {sorted(words - keywords)}")
    if shutil.which("vim"):
        check_vim(open(SAMPLE).read().splitlines())
    else:
        print("vim not found: the Vim syntax file was checked for its keywords only")
    for message in failures:
        print("FAIL", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

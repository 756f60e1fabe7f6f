#!/usr/bin/env python3
"""Mutation runs: which planted faults do the tests let through?

Given source files or folders of src/, the tool collects the sites where
the code computes (comparisons, arithmetic, constants, conditions, array
indices and byte offsets, calls of two arguments, plain statements), picks
some at random and applies one standard change at a time:

  rel      a relational operator moved by one (< to <=, >= to >, == to !=)
  arith    an arithmetic or logical operator swapped (+ -, * /, & |, && ||,
           << >>, += -=)
  const    an integer constant one up or one down (offsets and indices too)
  swap     the two arguments of a call, or the operands of - / < ..., swapped
  negate   the condition of an if or while negated
  delete   a statement (assignment, increment or call) removed

Each mutant is built incrementally in a scratch tree (a copy of the
checkout with a build folder of its own; the compiler cache is shared, so
only the mutated file's batch compiles), the tests that cover the file run,
and the mutant is counted

  killed     a test failed (or ran past the time limit: "timeout")
  survived   every test passed: printed with its diff
  stillborn  the mutant did not compile; skipped

The tests of a file src/<area>/.../Name.cpp are the CTest suites defined
by the test files of tests/ that name `Name` (in their text or file name;
all of tests/<area>/ when none does, or with --area), unless --tests
(GoogleTest suite names or patterns) or --ctest (a CTest regular
expression) name others, or --all runs the whole plain suite (every test
but the display tests). The tests that fail unmutated are left out.

Usage:
  tools/mutate/mutate.py [options] PATH...
      --count N       mutants in all (default 20), spread over PATHs' sites
      --seed S        the random choice (default 1); a seed repeats a run
      --kinds K,...   only these kinds of change
      --tests S,...   GoogleTest suites (fnmatch patterns) to run
      --ctest REGEX   CTest tests to run
      --all           the whole plain suite
      --area          every suite of tests/<area>/ for src/<area>/
      --scratch DIR   the scratch tree (default /tmp/pv-mutate-$USER)
      --jobs N        compile and test jobs (default 4)
      --timeout SEC   each test's time limit (default three times what it
                      took unmutated, at least 30 s)
      --list          print the sites and the tests chosen, run nothing
      --lines A-B     only sites on these lines (one PATH)

A developers' tool, not a CI step. Only Debian's python3, cmake, ninja,
ctest and the project's compilers are used.
"""

import argparse
import difflib
import filecmp
import fnmatch
import os
import random
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# --------------------------------------------------------------------------
# Reading the sources: comments, literals' insides and preprocessor lines
# are blanked (same length), so that the patterns below see code only.


def mask_source(text):
    out = list(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in ' \t':
            i += 1
            continue
        if line_start and c == '#':
            # A preprocessor line, with its continuations.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out[i] = ' '
                    i += 2
                    continue
                out[i] = ' '
                i += 1
            continue
        line_start = False
        if c == '\n':
            line_start = True
            i += 1
        elif text.startswith('//', i):
            while i < n and text[i] != '\n':
                out[i] = ' '
                i += 1
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if text[k] != '\n':
                    out[k] = ' '
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if not m:
                i += 1
                continue
            close = ')' + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            for k in range(i + 2, end - 1):
                if text[k] != '\n':
                    out[k] = ' '
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A string or character literal (a digit separator 1'000 is not).
            k = i + 1
            while k < n and text[k] != c and text[k] != '\n':
                if text[k] == '\\':
                    out[k] = ' '
                    k += 1
                out[k] = ' '
                k += 1
            i = k + 1
        else:
            i += 1
    return ''.join(out)


# --------------------------------------------------------------------------
# The sites.

class Site:
    __slots__ = ('path', 'line', 'start', 'end', 'new', 'kind', 'what')

    def __init__(self, path, line, start, end, new, kind, what):
        self.path, self.line, self.start, self.end = path, line, start, end
        self.new, self.kind, self.what = new, kind, what


REL = {'<': '<=', '<=': '<', '>': '>=', '>=': '>', '==': '!=', '!=': '=='}
ARITH = {'+': '-', '-': '+', '*': '/', '/': '*', '%': '*', '&': '|', '|': '&', '^': '&',
         '&&': '||', '||': '&&', '<<': '>>', '>>': '<<',
         '+=': '-=', '-=': '+=', '*=': '/=', '/=': '*=', '|=': '&=', '&=': '|=',
         '<<=': '>>=', '>>=': '<<='}
KEYWORD_LINE = re.compile(r'^\s*(return|break|continue|case|default|goto|typedef|using|static|const|'
                          r'constexpr|extern|auto|struct|class|enum|union|namespace|template|'
                          r'public|private|protected|friend|virtual|inline|throw|co_return|else|do)\b')
DECL_LHS = re.compile(r'^\s*(?:[\w:]+(?:\s*<[^=;]*>)?[\s\*&]+)+[\*&]*\w+\s*(\[[^\]]*\])*\s*$')
OPERAND = r'[A-Za-z_][\w\.]*(?:\[[^\[\]]+\])?|\d+'
SWAP_BIN = re.compile(r'(?<![\w\.\]\)])(' + OPERAND + r')\s(-|/|<|>|<=|>=|<<|>>)\s(' + OPERAND + r')(?![\w\.\[\(])')
CALL2 = re.compile(r'\b([A-Za-z_]\w*)\s*\(\s*([^(),;{}]+?)\s*,\s*([^(),;{}]+?)\s*\)')
NOT_CALLS = {'if', 'while', 'for', 'switch', 'return', 'sizeof', 'static_cast', 'reinterpret_cast',
             'const_cast', 'dynamic_cast', 'decltype', 'alignof', 'catch'}
INT_LIT = re.compile(r'(?<![\w\.\'])(0[xX][0-9a-fA-F]+|\d+)([uUlLzZ]*)(?![\w\.\'])')


def line_sites(path, lineno, offset, code, raw):
    """The sites of one masked line `code` (whose original text is `raw`)."""
    sites = []
    stripped = code.strip()
    if not stripped or stripped.startswith(('static_assert', 'template', 'using ', 'namespace',
                                            'extern "', 'typedef')):
        return sites

    def add(s, e, new, kind, what):
        sites.append(Site(path, lineno, offset + s, offset + e, new, kind, what))

    for m in re.finditer(r'(?<=\s)(<=|>=|==|!=|<|>)(?=\s)', code):
        op = m.group(1)
        add(m.start(1), m.end(1), REL[op], 'rel', f'{op} -> {REL[op]}')
    for m in re.finditer(r'(?<=\s)(<<=|>>=|\+=|-=|\*=|/=|\|=|&=|&&|\|\||<<|>>|[+\-*/%&|^])(?=\s)', code):
        op = m.group(1)
        # A pointer or reference declaration (Type * name) or a unary use is left alone.
        before = code[:m.start(1)].rstrip()
        if op in ('*', '&', '&&') and re.search(r'(^|[\(,;{])\s*(const\s+)?[\w:]+(<[^>]*>)?$', before):
            continue
        if not before or before[-1] in '(,=[{?:':
            continue
        add(m.start(1), m.end(1), ARITH[op], 'arith', f'{op} -> {ARITH[op]}')
    for m in INT_LIT.finditer(code):
        text = m.group(1)
        value = int(text, 16) if text[:2] in ('0x', '0X') else int(text, 8) if len(text) > 1 and text[0] == '0' else int(text)
        # Array sizes in declarations and bit-field widths are constants too;
        # the compiler turns the impossible ones into stillborn mutants.
        for new in (value + 1, value - 1):
            if new < 0:
                continue
            new_text = (hex(new) if text[:2] in ('0x', '0X') else str(new))
            add(m.start(1), m.end(1), new_text, 'const', f'{text} -> {new_text}')
    for m in SWAP_BIN.finditer(code):
        a, op, b = m.group(1), m.group(2), m.group(3)
        if a == b:
            continue
        add(m.start(), m.end(), f'{raw[m.start(3):m.end(3)]} {op} {raw[m.start(1):m.end(1)]}', 'swap',
            f'{a} {op} {b} -> {b} {op} {a}')
    for m in CALL2.finditer(code):
        if m.group(1) in NOT_CALLS:
            continue
        a, b = m.group(2), m.group(3)
        if a.strip() == b.strip():
            continue
        s = m.start(2)
        e = m.end(3)
        ra, rb = raw[m.start(2):m.end(2)], raw[m.start(3):m.end(3)]
        sep = raw[m.end(2):m.start(3)]
        add(s, e, rb + sep + ra, 'swap', f'{m.group(1)}({a.strip()}, {b.strip()}) -> ({b.strip()}, {a.strip()})')
    for m in re.finditer(r'\b(if|while)\s*\(', code):
        depth, k = 1, m.end()
        while k < len(code) and depth:
            if code[k] == '(':
                depth += 1
            elif code[k] == ')':
                depth -= 1
            k += 1
        if depth:
            continue
        inner = raw[m.end():k - 1]
        if inner.strip().startswith(('auto ', 'const ', 'constexpr')) or ';' in code[m.end():k - 1]:
            continue
        add(m.end(), k - 1, f'!({inner})', 'negate', f'{m.group(1)} ({inner.strip()}) negated')
    if stripped.endswith(';') and not KEYWORD_LINE.match(code) and stripped.count(';') == 1 \
            and not stripped.startswith(('{', '}', ')', '(')):
        body = stripped[:-1]
        assign = re.search(r'(?<![=!<>+\-*/%&|^])(=|\+=|-=|\*=|/=|%=|&=|\|=|\^=|<<=|>>=)(?!=)', body)
        is_statement = False
        if assign:
            lhs = body[:assign.start()]
            is_statement = not DECL_LHS.match(lhs) or assign.group(1) != '='
        elif re.match(r'^(\+\+|--)?[\w\.\->\[\]\*]+(\+\+|--)$', body) or re.match(r'^(\+\+|--)[\w\.\->\[\]]+$', body):
            is_statement = True
        elif re.match(r'^[\w:\.\->\[\]]+\s*\(.*\)$', body):
            is_statement = True
        if is_statement:
            lead = len(code) - len(code.lstrip())
            end = code.rstrip().__len__()
            add(lead, end, ';', 'delete', f'statement removed: {raw.strip()}')
    return sites


def file_sites(path, lines_range=None):
    with open(path, encoding='utf-8', errors='surrogateescape') as f:
        text = f.read()
    masked = mask_source(text)
    sites = []
    offset = 0
    raw_lines = text.split('\n')
    for lineno, code in enumerate(masked.split('\n'), 1):
        raw = raw_lines[lineno - 1]
        if lines_range is None or lines_range[0] <= lineno <= lines_range[1]:
            sites.extend(line_sites(path, lineno, offset, code, raw))
        offset += len(code) + 1
    return text, sites


def source_files(paths):
    files = []
    for p in paths:
        p = os.path.abspath(p)
        if os.path.isdir(p):
            for dirpath, _, names in os.walk(p):
                for name in sorted(names):
                    if name.endswith(('.cpp', '.cc', '.c', '.h', '.hpp')):
                        files.append(os.path.join(dirpath, name))
        elif os.path.isfile(p):
            files.append(p)
        else:
            sys.exit(f'mutate: no such file or folder: {p}')
    return sorted(set(files))


# --------------------------------------------------------------------------
# The tests that cover a file.

TEST_DEF = re.compile(r'^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,', re.M)
INSTANTIATE = re.compile(r'INSTANTIATE_(?:TYPED_)?TEST_SUITE_P\s*\(\s*(\w+)\s*,\s*(\w+)')


def suites_of_area(area, stem=None):
    """The suites of tests/<area>/ (all of tests/ with area None); with
    `stem`, those of the test files that name it (a file's routines, its
    header, its format)."""
    suites = set()
    folder = os.path.join(ROOT, 'tests', area) if area else os.path.join(ROOT, 'tests')
    for dirpath, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(('.cpp', '.h')):
                continue
            with open(os.path.join(dirpath, name), encoding='utf-8', errors='replace') as f:
                text = f.read()
            # bmp_relatives_test.cpp names BmpRelatives.
            if stem and stem.lower() not in text.lower() and stem.lower() not in name.replace('_', '').lower():
                continue
            suites.update(TEST_DEF.findall(text))
            for prefix, suite in INSTANTIATE.findall(text):
                suites.add(f'{prefix}/{suite}')
    return suites


def ctest_names(build):
    out = subprocess.run(['ctest', '--test-dir', build, '-N', '-LE', 'display'],
                         capture_output=True, text=True).stdout
    return re.findall(r'Test\s+#\d+: (\S+)', out)


def choose_tests(args, files, names):
    if args.all:
        return names
    if args.ctest:
        rx = re.compile(args.ctest)
        return [n for n in names if rx.search(n)]
    if args.tests:
        patterns = args.tests.split(',')
    else:
        patterns = set()
        for f in files:
            rel = os.path.relpath(f, ROOT).split(os.sep)
            if len(rel) > 2 and rel[0] == 'src':
                stem = None if args.area else os.path.splitext(rel[-1])[0]
                # The test files anywhere that name the file (a codec is
                # often tested through its format's reader).
                found = suites_of_area(None, stem) if stem else suites_of_area(rel[1])
                if not found and stem:
                    print(f'mutate: no test of tests/{rel[1]}/ names {stem}: all of them run')
                    found = suites_of_area(rel[1])
                patterns |= found
        patterns = sorted(patterns)
    chosen = []
    for n in names:
        parts = n.split('+')
        if any(fnmatch.fnmatchcase(p, pat) or fnmatch.fnmatchcase(p.split('/')[-1], pat)
               for p in parts for pat in patterns):
            chosen.append(n)
    return chosen


# --------------------------------------------------------------------------
# The scratch tree.

def sync_tree(scratch_src):
    listed = subprocess.run(['git', '-C', ROOT, 'ls-files', '-z', '-c', '-o', '--exclude-standard'],
                            capture_output=True, check=True).stdout.split(b'\0')
    wanted = set()
    for rel in listed:
        if not rel:
            continue
        rel = os.fsdecode(rel)
        src = os.path.join(ROOT, rel)
        if not os.path.isfile(src) or os.path.islink(src) and not os.path.exists(src):
            continue
        wanted.add(rel)
        dst = os.path.join(scratch_src, rel)
        # Compared by content: a run stopped half-way leaves a mutant whose
        # restored copy must be newer than the objects built from it, so a
        # changed file is written anew (its time now), never copied with
        # its old time.
        try:
            if os.path.getsize(src) == os.path.getsize(dst) and filecmp.cmp(src, dst, shallow=False):
                continue
        except FileNotFoundError:
            pass
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)
        shutil.copymode(src, dst)
    for dirpath, _, names in os.walk(scratch_src):
        for name in names:
            rel = os.path.relpath(os.path.join(dirpath, name), scratch_src)
            if rel not in wanted:
                os.remove(os.path.join(dirpath, name))


def configure(scratch_src, build):
    if os.path.exists(os.path.join(build, 'build.ninja')):
        return
    env = dict(os.environ, CC='clang', CXX='clang++')
    subprocess.run(['cmake', '-S', scratch_src, '-B', build, '-G', 'Ninja',
                    '-DCMAKE_BUILD_TYPE=RelWithDebInfo'], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def build_tree(build, jobs, timeout):
    try:
        r = subprocess.run(['cmake', '--build', build, '-j', str(jobs)], capture_output=True,
                           text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return False, 'build timed out'
    return r.returncode == 0, r.stdout[-4000:] + r.stderr[-2000:]


def test_times(build):
    """The seconds each CTest test took on average (CTest's cost data)."""
    times = {}
    try:
        with open(os.path.join(build, 'Testing', 'Temporary', 'CTestCostData.txt')) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    times[parts[0]] = float(parts[2])
    except OSError:
        pass
    return times


def run_tests(build, tests, jobs, timeout, stop_early=True):
    """Returns ('pass' | 'fail' | 'timeout', the failing tests). `timeout`
    bounds each CTest test; None: three times what it took unmutated, at
    least 30 s."""
    rx = '^(' + '|'.join(re.escape(t) for t in tests) + ')$'
    if timeout is None:
        times = test_times(build)
        timeout = max([30] + [int(3 * times.get(t, 100)) for t in tests])
    cmd = ['ctest', '--test-dir', build, '-R', rx, '-j', str(jobs), '--timeout', str(timeout)]
    if stop_early:
        cmd.append('--stop-on-failure')
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         start_new_session=True)
    try:
        out, _ = p.communicate(timeout=timeout * len(tests) + 60)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, 9)
        p.communicate()
        return 'timeout', []
    except BaseException:
        os.killpg(p.pid, 9)
        raise
    failed = re.findall(r'^\s*\d+ - (\S+) \((\w+)\)', out, re.M)
    if p.returncode == 0:
        return 'pass', []
    if any(kind == 'Timeout' for _, kind in failed):
        return 'timeout', [n for n, _ in failed]
    return 'fail', [n for n, _ in failed]


# --------------------------------------------------------------------------

def diff_of(rel, old, new):
    d = difflib.unified_diff(old.split('\n'), new.split('\n'), f'a/{rel}', f'b/{rel}', lineterm='', n=2)
    return '\n'.join(d)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('paths', nargs='+')
    ap.add_argument('--count', type=int, default=20)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--kinds', default='rel,arith,const,swap,negate,delete')
    ap.add_argument('--tests')
    ap.add_argument('--ctest')
    ap.add_argument('--all', action='store_true')
    ap.add_argument('--area', action='store_true')
    ap.add_argument('--scratch', default=f'/tmp/pv-mutate-{os.environ.get("USER", "dev")}')
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--timeout', type=int)
    ap.add_argument('--list', action='store_true')
    ap.add_argument('--lines')
    args = ap.parse_args()

    files = source_files(args.paths)
    kinds = set(args.kinds.split(','))
    lines_range = None
    if args.lines:
        a, _, b = args.lines.partition('-')
        lines_range = (int(a), int(b or a))
    originals, sites = {}, []
    for f in files:
        text, found = file_sites(f, lines_range)
        originals[f] = text
        sites.extend(s for s in found if s.kind in kinds)
    if not sites:
        sys.exit('mutate: no sites found')
    rng = random.Random(args.seed)
    chosen = sorted(rng.sample(sites, min(args.count, len(sites))),
                    key=lambda s: (s.path, s.line, s.start))

    scratch_src = os.path.join(args.scratch, 'tree')
    build = os.path.join(args.scratch, 'build')
    print(f'mutate: {len(sites)} sites in {len(files)} files, {len(chosen)} chosen (seed {args.seed})')
    if args.list:
        for s in chosen:
            print(f'  {os.path.relpath(s.path, ROOT)}:{s.line} {s.kind}: {s.what}')
    os.makedirs(scratch_src, exist_ok=True)
    print(f'mutate: scratch tree {args.scratch}: copying and building')
    sync_tree(scratch_src)
    configure(scratch_src, build)
    ok, log = build_tree(build, args.jobs, 7200)
    if not ok:
        sys.exit('mutate: the unmutated scratch tree does not build:\n' + log)
    names = ctest_names(build)
    # The tests of each file with a chosen site, and all of them once
    # unmutated (those that fail then are left out).
    per_file = {}
    for f in sorted({s.path for s in chosen}):
        per_file[f] = choose_tests(args, [f], names)
        print(f'mutate: {os.path.relpath(f, ROOT)}: {len(per_file[f])} CTest tests: '
              f'{" ".join(per_file[f][:6])}{" ..." if len(per_file[f]) > 6 else ""}')
    union = sorted({t for ts in per_file.values() for t in ts})
    if not union:
        sys.exit('mutate: no tests chosen (see --tests, --ctest, --all)')
    if args.list:
        return
    t0 = time.time()
    status, failed = run_tests(build, union, args.jobs, args.timeout or 3600, stop_early=False)
    if status != 'pass':
        print(f'mutate: unmutated, these fail and are left out: {" ".join(failed) or status}')
        for f in per_file:
            per_file[f] = [t for t in per_file[f] if t not in failed]
    print(f'mutate: the unmutated tests ({len(union)}) take {time.time() - t0:.0f} s')

    counts = {'killed': 0, 'timeout': 0, 'survived': 0, 'stillborn': 0}
    survivors = []
    for i, s in enumerate(chosen, 1):
        rel = os.path.relpath(s.path, ROOT)
        old = originals[s.path]
        new = old[:s.start] + s.new + old[s.end:]
        target = os.path.join(scratch_src, rel)
        t1 = time.time()
        try:
            with open(target, 'w', encoding='utf-8', errors='surrogateescape') as f:
                f.write(new)
            tests = per_file[s.path]
            ok, log = build_tree(build, args.jobs, 1800)
            if not ok:
                result, detail = 'stillborn', ''
            elif not tests:
                result, detail = 'survived', ' (no tests)'
            else:
                status, failed = run_tests(build, tests, args.jobs, args.timeout)
                result = {'pass': 'survived', 'fail': 'killed', 'timeout': 'timeout'}[status]
                detail = ' by ' + ' '.join(failed[:3]) if failed else ''
        finally:
            with open(target, 'w', encoding='utf-8', errors='surrogateescape') as f:
                f.write(old)
        counts[result] += 1
        print(f'[{i}/{len(chosen)}] {result:9} {rel}:{s.line} {s.kind}: {s.what}{detail} '
              f'({time.time() - t1:.0f} s)', flush=True)
        if result == 'survived':
            d = diff_of(rel, old, new)
            survivors.append((s, d))
            print(d, flush=True)
    build_tree(build, args.jobs, 1800)
    print()
    print(f'mutate: {len(chosen)} mutants: {counts["killed"]} killed, {counts["timeout"]} timed out, '
          f'{counts["survived"]} survived, {counts["stillborn"]} stillborn')
    for s, d in survivors:
        print(f'survivor {os.path.relpath(s.path, ROOT)}:{s.line} {s.kind}: {s.what}')
    return 1 if survivors else 0


if __name__ == '__main__':
    sys.exit(main())

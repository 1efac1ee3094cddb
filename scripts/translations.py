#!/usr/bin/env python3
"""Keeps translations/zidurez_es.ts in step with the sources.

  update [pairs.tsv ...]  run lupdate over src/, then fill translations from the given files
                          (lines "source<TAB>spanish" or "context<TAB>source<TAB>spanish");
                          serialised with a lock so several people can run it at once.
  check                   fail when lupdate would change the file, a text has no translation, or
                          a source hands a literal to tr()/translate() through a variable (a
                          helper's parameter, a function's return value, a named constant) without
                          a QT_TRANSLATE_NOOP / QT_TR_NOOP marker: lupdate cannot see such a text.
"""
import fcntl, os, re, shutil, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TS = os.path.join(ROOT, "translations", "zidurez_es.ts")
LUPDATE = shutil.which("lupdate", path="/usr/lib/qt6/bin:/usr/lib/qt6/libexec:" + os.environ.get("PATH", ""))
EMPTY = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="es_ES" sourcelanguage="en">\n</TS>\n'


def lupdate(ts_path):
    if not LUPDATE:
        sys.exit("lupdate not found (install qt6-l10n-tools)")
    subprocess.run([LUPDATE, "-silent", "-locations", "none", "-no-obsolete", "-no-ui-lines",
                    "-extensions", "cpp,h", "-I", os.path.join(ROOT, "src"), os.path.join(ROOT, "src"),
                    "-ts", ts_path],
                   check=True, stdout=subprocess.DEVNULL)


def read_pairs(paths):
    pairs = {}
    for p in paths:
        with open(p, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#"):
                    continue
                cols = line.split("\t")
                if len(cols) == 2:
                    pairs[(None, cols[0])] = cols[1]
                elif len(cols) == 3:
                    pairs[(cols[0], cols[1])] = cols[2]
                else:
                    sys.exit(f"{p}:{n}: expected 2 or 3 tab-separated columns")
    return pairs


def unescape(s):
    return s.replace("\\n", "\n").replace("\\t", "\t")


def fill(ts_path, pairs):
    tree = ET.parse(ts_path)
    for ctx in tree.getroot().iter("context"):
        cname = ctx.findtext("name")
        for msg in ctx.iter("message"):
            src = msg.findtext("source")
            tr = msg.find("translation")
            key = None
            for k in ((cname, src), (None, src)):
                esc = (k[0], src.replace("\n", "\\n").replace("\t", "\\t"))
                if k in pairs:
                    key = k
                    break
                if esc in pairs:
                    key = esc
                    break
            if key is None:
                continue
            tr.text = unescape(pairs[key])
            tr.attrib.pop("type", None)
    ET.indent(tree, space="    ")
    body = ET.tostring(tree.getroot(), encoding="unicode")
    with open(ts_path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n")
    # lupdate again so the text is in lupdate's own canonical form
    lupdate(ts_path)


def problems(ts_path):
    out = []
    tree = ET.parse(ts_path)
    for ctx in tree.getroot().iter("context"):
        cname = ctx.findtext("name")
        for msg in ctx.iter("message"):
            tr = msg.find("translation")
            if tr is None or tr.get("type") in ("unfinished", "vanished", "obsolete") or not (tr.text or "").strip() and not list(tr):
                out.append(f"{cname}: {msg.findtext('source')!r}")
    return out


# ---- texts lupdate cannot see ----------------------------------------------------------------

def mask(src):
    """Comments become spaces and the inside of string and character literals becomes '_', so that
    braces, parentheses and commas can be counted on the result; positions stay the same."""
    out = list(src)
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j): out[k] = " "
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if src[k] != "\n": out[k] = " "
            i = j
        elif c == "R" and src.startswith('R"', i) and (i == 0 or not (src[i-1].isalnum() or src[i-1] == "_") or src[i-1] in "u8LU"):
            m = re.match(r'R"([^(\s]*)\(', src[i:])
            if not m:
                i += 1; continue
            end = src.find(")" + m.group(1) + '"', i + m.end())
            end = n if end < 0 else end
            for k in range(i + m.end(), end): out[k] = "_"
            i = end + len(m.group(1)) + 2
        elif c in "\"'":
            if c == "'" and i > 0 and src[i-1].isalnum():   # digit separator
                i += 1; continue
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            for k in range(i + 1, min(j, n)): out[k] = "_"
            i = j + 1
        else:
            i += 1
    return "".join(out)

NOOP = re.compile(r"\bQT_TR(?:ANSLATE)?(?:_N)?_NOOP[0-9]?\s*\(")
TR_CALL = re.compile(r"(?:(?<![\w.>:])|(?<=::))(tr|translate)\s*\(")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"}


def split_args(masked, open_pos):
    """Top-level argument spans of the call whose '(' is at open_pos."""
    depth, start, spans = 0, open_pos + 1, []
    for i in range(open_pos, len(masked)):
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                spans.append((start, i))
                return spans
        elif c == "," and depth == 1:
            spans.append((start, i))
            start = i + 1
    return spans


def blocks(masked):
    """(open, close, header) of every brace block; header is the text since the previous ; { or }."""
    out, stack, last = [], [], 0
    for i, c in enumerate(masked):
        if c == "{":
            stack.append((i, masked[last:i]))
            last = i + 1
        elif c == "}":
            if stack:
                o, h = stack.pop()
                out.append((o, i, h))
            last = i + 1
        elif c == ";":
            last = i + 1
    return out


def callable_of(header):
    """(name, [parameter names], local) when the block header opens a function or a named lambda;
    `local` when it is a lambda or a function defined without a class qualifier."""
    h = header.rstrip()
    h = re.sub(r"(\s*(const|override|final|noexcept|mutable))+$", "", h)
    h = re.sub(r"\s*->\s*[\w:<>,\s*&]+$", "", h)
    if not h.endswith(")"):
        return None
    depth = 0
    for i in range(len(h) - 1, -1, -1):
        if h[i] == ")": depth += 1
        elif h[i] == "(":
            depth -= 1
            if depth == 0: break
    else:
        return None
    params = []
    for p in split_args(h, i):
        text = re.sub(r"=.*", "", h[p[0]:p[1]], flags=re.S).strip()
        m = re.search(r"(\w+)\s*(\[\s*\])?$", text)
        params.append(m.group(1) if m and text != m.group(1) else "")
    before = h[:i].rstrip()
    if before.endswith("]"):
        m = re.search(r"(\w+)\s*=\s*\[[^\]]*\]$", before)
        return (m.group(1), params, True) if m else None
    m = re.search(r"((?:\w+::)*)(\w+)$", before)
    if not m or m.group(2) in KEYWORDS:
        return None
    return m.group(2), params, not m.group(1)


def literal_outside_noop(orig, masked, start, end):
    """True when [start, end) holds a string literal that no QT_*_NOOP marker wraps."""
    seg = masked[start:end]
    covered = []
    for m in NOOP.finditer(seg):
        spans = split_args(seg, m.end() - 1)
        if spans:
            covered.append((m.start(), spans[-1][1]))
    for m in re.finditer(r'"_*"', seg):
        if any(a <= m.start() <= b for a, b in covered):
            continue
        # Only text a person reads counts: an empty or punctuation-only literal is not translated.
        if re.search(r"[^\W\d_]", orig[start + m.start() + 1:start + m.end() - 1]):
            return True
    return False


def scan_sources(root):
    files = {}
    for base, _, names in os.walk(os.path.join(root, "src")):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    src = f.read()
                m = mask(src)
                files[path] = (src, m, blocks(m))

    def line_of(path, pos):
        return files[path][0].count("\n", 0, pos) + 1

    problems = []
    # (name, file or None) -> parameter indexes that reach a translation call; a lambda or an
    # unqualified function of a .cpp file is looked for in its own file only.
    wrappers = {}
    sources = set()      # functions whose return value is a translation call's source text
    pending = []         # (path, pos, argument expression) of translation calls with indirect text

    for path, (src, masked, blks) in files.items():
        for m in TR_CALL.finditer(masked):
            fn = m.group(1)
            qual = masked[max(0, m.start() - 40):m.start()]
            spans = split_args(masked, m.end() - 1)
            index = 0 if fn == "tr" else 1
            if fn == "translate":
                qualified = re.search(r"(Q(Core|Gui)?Application::|qApp->)$", qual)
                if not qualified and not (spans and masked[spans[0][0]:spans[0][1]].strip().startswith('"')):
                    continue
            if len(spans) <= index:
                continue
            a, b = spans[index]
            expr = masked[a:b].strip()
            if not expr or expr.startswith(('"', "u8\"")) or NOOP.match(expr):
                continue
            pending.append((path, m.start(), expr))

    def enclosing(path, pos):
        for o, c, h in sorted((blk for blk in files[path][2] if blk[0] < pos < blk[1]),
                              key=lambda blk: -blk[0]):
            found = callable_of(h)
            if found:
                yield found

    def note_indirect(path, pos, expr):
        ident = re.fullmatch(r"\w+", expr)
        if ident:
            for name, params, local in enclosing(path, pos):
                if expr in params:
                    idx = params.index(expr)
                    key = (name, path if local and path.endswith(".cpp") else None)
                    if idx not in wrappers.setdefault(key, set()):
                        wrappers[key].add(idx)
                        return True
                    return False
            src, masked, _ = files[path]
            for d in re.finditer(r"\b%s\b\s*(?:\[[^\]]*\]\s*)*(?:=(?!=)|\{)" % re.escape(expr), masked):
                end = masked.find(";", d.end())
                if literal_outside_noop(src, masked, d.end(), end):
                    problems.append(f"{os.path.relpath(path, root)}:{line_of(path, d.start())}: "
                                    f"'{expr}' holds a literal that reaches a translation call "
                                    "without QT_TRANSLATE_NOOP")
            return False
        call = re.search(r"(\w+)\s*\([^()]*\)$", expr)
        if call and call.group(1) not in sources:
            sources.add(call.group(1))
        return False

    for path, pos, expr in pending:
        note_indirect(path, pos, expr)

    # Wrappers of wrappers: a parameter handed on to a wrapper makes its function one too.
    changed = True
    while changed:
        changed = False
        for path, (src, masked, _) in files.items():
            for (name, scope), indexes in list(wrappers.items()):
                if scope not in (None, path):
                    continue
                for m in re.finditer(r"(?<![\w.>:~])%s\s*\(" % re.escape(name), masked):
                    spans = split_args(masked, m.end() - 1)
                    for idx in indexes:
                        if idx < len(spans):
                            expr = masked[spans[idx][0]:spans[idx][1]].strip()
                            if re.fullmatch(r"\w+", expr) and note_indirect(path, m.start(), expr):
                                changed = True

    for path, (src, masked, blks) in files.items():
        for (name, scope), indexes in wrappers.items():
            if scope not in (None, path):
                continue
            for m in re.finditer(r"(?<![\w.>:~])%s\s*\(" % re.escape(name), masked):
                spans = split_args(masked, m.end() - 1)
                for idx in indexes:
                    if idx < len(spans) and literal_outside_noop(src, masked, *spans[idx]):
                        problems.append(f"{os.path.relpath(path, root)}:{line_of(path, m.start())}: "
                                        f"literal handed to {name}() reaches a translation call "
                                        "without QT_TRANSLATE_NOOP")
        for o, c, h in blks:
            found = callable_of(h)
            if not found or found[0] not in sources:
                continue
            for r in re.finditer(r"\breturn\b", masked[o:c]):
                start = o + r.end()
                end = masked.find(";", start)
                if literal_outside_noop(src, masked, start, end):
                    problems.append(f"{os.path.relpath(path, root)}:{line_of(path, start)}: "
                                    f"{found[0]}() returns a literal that reaches a translation "
                                    "call without QT_TRANSLATE_NOOP")
    return sorted(set(problems))


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else "check"
    if not os.path.exists(TS):
        with open(TS, "w", encoding="utf-8") as f:
            f.write(EMPTY)
    if cmd == "update":
        with open(os.path.join(tempfile.gettempdir(), "zidurez-translations.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            lupdate(TS)
            fill(TS, read_pairs(sys.argv[2:]))
        missing = problems(TS)
        if missing:
            print(f"{len(missing)} texts still lack a Spanish translation:")
            print("\n".join("  " + m for m in missing[:200]))
        return 0
    if cmd == "check":
        with tempfile.TemporaryDirectory() as d:
            copy = os.path.join(d, "zidurez_es.ts")
            shutil.copy(TS, copy)
            lupdate(copy)
            with open(TS, encoding="utf-8") as a, open(copy, encoding="utf-8") as b:
                if a.read() != b.read():
                    print("translations/zidurez_es.ts is out of date: run scripts/update-translations")
                    return 1
        hidden = scan_sources(ROOT)
        if hidden:
            print("Texts lupdate cannot see (mark them with QT_TRANSLATE_NOOP or translate them where they are written):")
            print("\n".join("  " + h for h in hidden))
            return 1
        missing = problems(TS)
        if missing:
            print("Texts without a Spanish translation:")
            print("\n".join("  " + m for m in missing))
            return 1
        print("translations: every text has its Spanish translation")
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())

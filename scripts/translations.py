#!/usr/bin/env python3
"""Keeps translations/zidurez_es.ts in step with the sources.

  update [pairs.tsv ...]  run lupdate over src/, then fill translations from the given files
                          (lines "source<TAB>spanish" or "context<TAB>source<TAB>spanish");
                          serialised with a lock so several people can run it at once.
  check                   fail when lupdate would change the file, or a text has no translation.
"""
import fcntl, os, shutil, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TS = os.path.join(ROOT, "translations", "zidurez_es.ts")
LUPDATE = shutil.which("lupdate", path="/usr/lib/qt6/bin:/usr/lib/qt6/libexec:" + os.environ.get("PATH", ""))
EMPTY = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="es_ES" sourcelanguage="en">\n</TS>\n'


def lupdate(ts_path):
    if not LUPDATE:
        sys.exit("lupdate not found (install qt6-l10n-tools)")
    subprocess.run([LUPDATE, "-silent", "-locations", "none", "-no-obsolete", "-no-ui-lines",
                    "-extensions", "cpp,h", os.path.join(ROOT, "src"), "-ts", ts_path],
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

#!/usr/bin/env python3
"""Checks the shipped Syntaxes/ and Themes/ files for the house conventions the loader does not report.

Usage: tools/check_definitions.py [repository root]

Besides what loading would report (keys, values, style names), it checks that each file starts with
one comment line, that sections and settings keys keep the common order, that no word is listed
twice or can never match, that no two languages claim one extension, file name or interpreter,
that embedded languages exist and are of mode code, how long the host's detect string gets, and
that every style of our own schemes keeps a contrast ratio of at least 4.5 against the background.
"""
import os, re, sys, glob

STYLES = ["Text","Keyword","Keyword2","Type","Subtype","Constant","Builtin","Unit","Function",
  "String","Escape","Number","Comment","Operator","Punctuation","Preprocessor","Annotation",
  "Variable","Key","Tag","Attribute","Entity","Section","Heading","Emphasis","Strong","Link",
  "Code","Added","Removed","Changed"]
assert len(STYLES) == 31

def style_from_name(n):
    for i, s in enumerate(STYLES):
        l = s.lower()
        if n == l or n == l + "s": return i
    return {"punct": 14, "inserted": 28, "deleted": 29}.get(n, -1)

KEY_ORDER = """name extensions filenames shebang priority hidden version mode casesensitive
linecomment linecommentatstart blockcomment nestedcomments string char escape quotedoubling
multilinestring verbatimstring stringprefixes regexliterals wordchars wordbounds numberbounds
operators hexprefix numberseparators variableprefix variableenclosed annotation preprocessor
keychars keys functions capitalizedtypes uppercaseconstants unitsneednumber folding linescan
embedtag embedpi embedfence links linkend linkafter
style indentsize indentstyle breakbefore indentbefore breakafter voidelements rawelements""".split()
BOOLS = "casesensitive functions nestedcomments quotedoubling capitalizedtypes uppercaseconstants unitsneednumber regexliterals hidden".split()
BOOLWORDS = {"1","yes","true","on","ja","0","no","false","off"}

def is_space(c): return c in "\t\n\v\f\r \x85\xa0" or c in "\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000"

def read_ini(path):
    data = open(path, "rb").read()
    text = data.decode("utf-8")  # the shipped files are UTF-8
    out, section = [], ""
    for no, raw in enumerate(text.split("\n"), 1):
        line = raw.strip()
        if not line or line[0] in ";\ufeff": continue
        if len(line) >= 2 and line[0] == "[" and line[-1] == "]":
            section = line[1:-1].strip().lower(); out.append((no, "[", section, "")); continue
        key, value = "", line
        eq = line.find("=")
        if eq > 0:
            k = line[:eq].strip()
            if k and re.fullmatch(r"[A-Za-z0-9_.]+", k):
                key, value = k.lower(), line[eq+1:].strip()
        out.append((no, section, key, value))
    return out, text

class Problems:
    def __init__(self): self.items = []
    def __call__(self, path, line, msg): self.items.append(f"{os.path.basename(path)}:{line}: {msg}")

def check_syntax(path, bad, langs):
    entries, text = read_ini(path)
    if not text.startswith(";"): bad(path, 1, "first line is not a comment")
    first_lines = text.split("\n")
    if len(first_lines) > 1 and first_lines[1].startswith(";"): bad(path, 2, "more than one comment line at the top")
    lang = {"name": "", "mode": "code", "cs": True, "wordchars": "", "ext": [], "files": [], "shebang": [],
            "words": {}, "embed": [], "hidden": False, "path": path}
    sections, keyorder = [], []
    for no, sec, key, value in entries:
        if sec == "[":
            sections.append((no, key)); continue
        if sec in ("language", "syntax", "beautify"):
            if not key: bad(path, no, 'line without "="'); continue
            if key not in KEY_ORDER: bad(path, no, f"unknown key {key}"); continue
            keyorder.append((no, key))
            lv = value.lower()
            if key == "name": lang["name"] = value
            elif key == "extensions": lang["ext"] += [w[1:] if w.startswith(".") else w for w in lv.split()]
            elif key == "filenames": lang["files"] = lv.split()
            elif key == "shebang": lang["shebang"] = lv.split()
            elif key == "mode":
                if lv not in ("code","markup","ini","diff","markdown","csv"): bad(path, no, "unknown Mode")
                else: lang["mode"] = lv
            elif key in BOOLS:
                if lv not in BOOLWORDS: bad(path, no, f"{key}: not a boolean word: {value}")
                if key == "casesensitive": lang["cs"] = lv in ("1","yes","true","on","ja")
                if key == "hidden": lang["hidden"] = lv in ("1","yes","true","on","ja")
            elif key == "keys":
                if lv not in ("colon","1","0","none"): bad(path, no, "Keys expects colon or none")
            elif key == "folding":
                if lv not in ("none","braces","indent","headings","sections"): bad(path, no, "Folding expects none, braces, indent, headings or sections")
            elif key == "style":
                if lv not in ("braces","json","xml","lines","none"): bad(path, no, "unknown Style")
            elif key in ("blockcomment", "multilinestring"):
                if len(value.split()) % 2: bad(path, no, "expects pairs of start and end")
            elif key == "indentsize":
                if not value.isdigit() or not 1 <= int(value) <= 16: bad(path, no, "indentsize out of 1..16")
            elif key == "indentstyle":
                if lv not in ("tab","tabs","space","spaces"): bad(path, no, "indentstyle word")
            elif key == "wordchars": lang["wordchars"] = "".join(value.split())
            elif key == "escape":
                if len(value) != 1: bad(path, no, "escape should be one character")
            elif key in ("embedtag", "embedpi"):
                for w in value.split():
                    i = w.find(":")
                    if i <= 0 or i == len(w) - 1: bad(path, no, f"not a name:language pair: {w}")
                    else: lang["embed"].append((no, w[i+1:]))
            elif key == "embedfence": lang["embed"].append((no, value))
        elif sec == "lines":
            if style_from_name(key) < 0: bad(path, no, "unknown style in [Lines]")
        elif style_from_name(sec) >= 0:
            s = style_from_name(sec)
            for w in value.split():
                k = w if lang["cs"] else w.lower()
                if k in lang["words"] and lang["words"][k][0] != s:
                    bad(path, no, f"word {w} also in [{STYLES[lang['words'][k][0]]}] (line {lang['words'][k][1]})")
                elif k in lang["words"]:
                    bad(path, no, f"word {w} twice")
                lang["words"][k] = (s, no)
                if key: bad(path, no, "word line with a key: only the words after '=' count")
        else:
            bad(path, no, f"entry in ignored section [{sec}]")
    # A word can match only when the tokenizer reads it as one word.
    wc = lang["wordchars"]
    def word_start(c): return c.isalpha() or c == "_" or (ord(c) >= 0x80 and not is_space(c)) or (not c.isdigit() and c in wc)
    def word_char(c): return c.isalnum() or c == "_" or (ord(c) >= 0x80 and not is_space(c)) or c in wc
    for w, (s, no) in lang["words"].items():
        if not (word_start(w[0]) and all(word_char(c) for c in w[1:])):
            bad(path, no, f"word {w} can never be matched (not one word for the tokenizer)")
    # Section order: settings first, word lists in Style order, [Lines] last.
    rank = []
    for no, name in sections:
        if name in ("language", "syntax"): r = 0
        elif name == "beautify": r = 1
        elif name == "lines": r = 100
        elif style_from_name(name) >= 0: r = 10 + style_from_name(name)
        else: r = 200
        if rank and r <= rank[-1] and not (r == 0 and rank[-1] == 0): bad(path, no, f"section [{name}] out of order")
        rank.append(r)
    last = -1
    for no, key in keyorder:
        i = KEY_ORDER.index(key)
        if i < last and not (key == KEY_ORDER[last]): bad(path, no, f"key {key} out of the usual order")
        last = max(last, i)
    if not lang["name"]: bad(path, 0, "Name is missing in section [Language]")
    langs.append(lang)

def contrast(a, b):
    def lum(c):
        def ch(v):
            v /= 255
            return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
        r, g, b_ = c
        return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b_)
    la, lb = lum(a), lum(b)
    if la < lb: la, lb = lb, la
    return (la + 0.05) / (lb + 0.05)

def parse_color(t, bg):
    if len(t) <= 3 or t[0] != "#" or not re.fullmatch(r"[0-9A-Fa-f]+", t[1:]): return None
    d = t[1:]
    if len(d) == 3: d = "".join(c * 2 for c in d)
    if len(d) not in (6, 8): return None
    c = [int(d[i:i+2], 16) for i in (0, 2, 4)]
    if len(d) == 8:
        x = int(d[6:8], 16) / 255
        c = [int((c[i] - bg[i]) * x + bg[i]) for i in range(3)]
    return tuple(c)

EDITOR = "background foreground gutter linenumber linenumberactive currentline selection selectioninactive match indentguide selectionforeground alternaterow".split()

def check_theme(path, bad, min_ratio, report):
    entries, text = read_ini(path)
    if not text.startswith(";"): bad(path, 1, "first line is not a comment")
    name, typ, bg = "", "light", None
    editor, styles = {}, {}
    for no, sec, key, value in entries:
        if sec == "[":
            if key not in ("theme", "editor", "syntax"): bad(path, no, f"unknown section {key}")
            continue
        if sec == "theme":
            if key == "name": name = value
            elif key == "type": typ = value.lower()
            else: bad(path, no, f"unknown [Theme] key {key}")
        elif sec == "editor":
            if key not in EDITOR: bad(path, no, f"unknown [Editor] key {key}"); continue
            if key == "background":
                bg = parse_color(value, (0, 0, 0))
                if bg is None: bad(path, no, "invalid color")
            editor[key] = (no, value)
        elif sec == "syntax":
            s = style_from_name(key)
            if s < 0: bad(path, no, f"unknown style {key}"); continue
            words = value.split()
            if not words: bad(path, no, "expects #RRGGBB[AA] [bold] [italic]"); continue
            if any(w.lower() not in ("bold", "italic", "normal") for w in words[1:]): bad(path, no, "bad flag")
            styles[s] = (no, words[0])
    if not name: bad(path, 0, "no Name")
    if bg is None: bad(path, 0, "no Background"); return
    ed = {}
    for k, (no, v) in editor.items():
        c = parse_color(v, bg)
        if c is None: bad(path, no, "invalid color")
        ed[k] = c
    missing = [s for s in range(31) if s not in styles]
    if missing and os.path.basename(path) not in ("Ayu Light.theme", "Ayu Dark.theme"):
        bad(path, 0, "styles not set: " + ", ".join(STYLES[s] for s in missing))
    ratios = []
    for s, (no, v) in sorted(styles.items()):
        c = parse_color(v, bg)
        if c is None: bad(path, no, "invalid color"); continue
        r = contrast(c, bg)
        ratios.append((r, STYLES[s]))
        if max(abs(c[i] - bg[i]) for i in range(3)) <= 13: bad(path, no, f"{STYLES[s]} within 13 of the background")
        if r < min_ratio: bad(path, no, f"{STYLES[s]} contrast {r:.2f} below {min_ratio}")
    if report:
        fg = ed.get("foreground")
        print(f"{os.path.basename(path)}: {name} ({typ}); foreground {contrast(fg, bg):.2f}; lowest styles:",
              ", ".join(f"{n} {r:.2f}" for r, n in sorted(ratios)[:4]))

def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    bad = Problems()
    langs = []
    for p in sorted(glob.glob(os.path.join(root, "Syntaxes", "*.syntax")), key=lambda s: s.lower()):
        check_syntax(p, bad, langs)
    langs_only = [l for l in langs if os.path.basename(l["path"]).lower() not in ("global.syntax", "global.user.syntax")]
    by_name = {}
    for l in langs_only:
        if l["name"].lower() in by_name: bad(l["path"], 0, f"name {l['name']} used twice")
        by_name[l["name"].lower()] = l
    for l in langs_only:
        for no, n in l["embed"]:
            t = by_name.get(n.lower())
            if t is None: bad(l["path"], no, f"embedded language not found: {n}")
            elif t["mode"] != "code": bad(l["path"], no, f"embedded language {n} is not of mode code")
    owner = {}
    for l in langs_only:
        for e in l["ext"]:
            if e in owner: bad(l["path"], 0, f"extension {e} also claimed by {owner[e]}")
            owner[e] = l["name"]
    fowner = {}
    for l in langs_only:
        for f in l["files"]:
            if f in fowner: bad(l["path"], 0, f"file name {f} also claimed by {fowner[f]}")
            fowner[f] = l["name"]
    sowner = {}
    for l in langs_only:
        for s in l["shebang"]:
            if s in sowner: bad(l["path"], 0, f"interpreter {s} also claimed by {sowner[s]}")
            sowner[s] = l["name"]
    for l in langs_only:
        if not l["ext"] and not l["files"] and not l["hidden"]:
            bad(l["path"], 0, "visible language reachable by no extension or file name")
    # Detect string: the main form is used only below 1900 characters.
    visible = sorted([l for l in langs_only if not l["hidden"]], key=lambda l: l["name"].lower())
    seen, items = set(), []
    for l in visible:
        for e in l["ext"]:
            if e in seen: continue
            seen.add(e)
            items.append('EXT="' + e.upper() + '"')
    clause = [f'EXT="{x.upper()}"' for x in ("ts", "mts") if x in seen]
    main_s = 'EXT=""' + "".join("|" + i for i in items) + (("|(MULTIMEDIA & (" + "|".join(clause) + "))") if clause else "")
    print(f"{len(langs_only)} languages ({len(visible)} visible), {len(seen)} extensions; detect string {len(main_s)} characters"
          + (" -> fallback exclusion list" if len(main_s) >= 1900 else " -> extension list"))
    for p in sorted(glob.glob(os.path.join(root, "Themes", "*.theme"))):
        own = os.path.basename(p) not in ("Ayu Light.theme", "Ayu Dark.theme")
        check_theme(p, bad, 4.5 if own else 1.0, True)
    for item in bad.items: print(item)
    print(f"{len(bad.items)} problems")
    return 1 if bad.items else 0

if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The README, the manual page and the AppStream metadata tell the user the same.

documents_agree.py SOURCE-DIR

The keys: the README's "From the keyboard" list is the text the manual
page's KEYS and the metadata's list carry item for item, and the keys they
name are the ones the window's key handling acts on. The environment: the
manual page's ENVIRONMENT names every variable the program's code reads,
and no variable that neither the code nor a library under it reads.
Exits non-zero, saying what differs, when they do not agree.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

# Variables that the libraries under the program read on its behalf.
READ_BY_LIBRARIES = {
    "DISPLAY",  # Xlib, for the X display
    "XDG_RUNTIME_DIR",  # libwayland, for the compositor's socket
}

failures = []


def fail(message):
    failures.append(message)


def words(text):
    return " ".join(text.split())


def readme_keys(readme):
    section = re.search(r"^## From the keyboard\n(.*?)(?=^## )", readme, re.S | re.M)
    if not section:
        fail("README.md has no section '## From the keyboard'")
        return []
    items = re.findall(r"^- (.*?)(?=^- |^\S|\Z)", section.group(1), re.S | re.M)
    return [words(item.replace("**", "")) for item in items]


def man_section(page, name):
    section = re.search(r'^\.SH "?' + name + r'"?\n(.*?)(?=^\.SH |\Z)', page, re.S | re.M)
    if not section:
        fail(f"the manual page has no section {name}")
        return ""
    return section.group(1)


def roff_text(line):
    """The words of one line of the manual page, without its markup."""
    line = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\&", "")
    request = re.match(r"\.(B|I|BR|IR|RB|RI|BI|IB)\s+(.*)", line)
    if request:
        parts = re.findall(r'"([^"]*)"|(\S+)', request.group(2))
        pieces = [quoted or bare for quoted, bare in parts]
        # B and I set all their words in one face; the others alternate faces, without spaces.
        return " ".join(pieces) if len(request.group(1)) == 1 else "".join(pieces)
    return "" if line.startswith(".") else line


def man_keys(page):
    items = re.split(r"^\.IP \\\(bu 2\n", man_section(page, "KEYS"), flags=re.M)[1:]
    return [words(" ".join(roff_text(line) for line in item.splitlines())) for item in items]


def metainfo_keys(metainfo):
    lists = ElementTree.fromstring(metainfo).findall("./description/ul")
    if len(lists) != 1:
        fail(f"the AppStream description has {len(lists)} lists, not the one list of keys")
        return []
    return [words("".join(item.itertext())) for item in lists[0].findall("li")]


def handled_keys(window_source):
    """The keys the window acts on, from its key handling: Shift with Tab walks back."""
    handler = re.search(r"void Window::HandleKey\(.*?\n}\n", window_source, re.S)
    if not handler:
        fail("runtime/window/Window.cpp has no Window::HandleKey")
        return set()
    keys = set(re.findall(r"case Key::(\w+):", handler.group(0)))
    if "Tab" in keys and "input.shift" in handler.group(0):
        keys.add("Shift+Tab")
    return keys


def named_keys(items):
    return set(re.findall(r"\b(Shift\+Tab|Tab|Space|Enter|Escape|Left|Right|Up|Down)\b", " ".join(items)))


def variables_read(source_dir):
    """Every environment variable the program's own code reads by name."""
    names = set()
    for folder in ("app", "runtime", "slider"):
        for path in (source_dir / folder).rglob("*.cpp"):
            text = path.read_text()
            names |= set(re.findall(r'(?:getenv|value)\("([A-Z][A-Z0-9_]*)"\)', text))
            # A table of names read in a loop.
            for table in re.findall(r"kEnvironment\[\]\s*=\s*\{(.*?)\};", text, re.S):
                names |= set(re.findall(r'"([A-Z][A-Z0-9_]*)"', table))
    return names


def man_variables(page):
    section = man_section(page, "ENVIRONMENT")
    names = set()
    for tag in re.findall(r"^\.TP\n(.*)$", section, re.M):
        names |= set(re.findall(r"[A-Z][A-Z0-9_]+", roff_text(tag)))
    return names


def main():
    source_dir = Path(sys.argv[1])
    readme = (source_dir / "README.md").read_text()
    page = (source_dir / "packaging/quindle.1").read_text()
    metainfo = (source_dir / "packaging/org.quindle.Quindle.metainfo.xml").read_text()

    reference = readme_keys(readme)
    if not reference:
        fail("README.md lists no keys")
    for name, items in (("the manual page's KEYS", man_keys(page)),
                        ("the AppStream description's list", metainfo_keys(metainfo))):
        if items != reference:
            fail(f"{name} differs from the README's 'From the keyboard':\n"
                 + "\n".join(f"  README: {a}\n  {'here:':7} {b}" for a, b in zip(reference, items) if a != b)
                 + (f"\n  README has {len(reference)} items, {name} {len(items)}" if len(items) != len(reference) else ""))
    handled = handled_keys((source_dir / "runtime/window/Window.cpp").read_text())
    if named_keys(reference) != handled:
        fail(f"the documents name the keys {sorted(named_keys(reference))}, the window handles {sorted(handled)}")

    code = variables_read(source_dir)
    documented = man_variables(page)
    if code - documented:
        fail(f"the manual page's ENVIRONMENT misses {sorted(code - documented)}, which the program reads")
    if documented - code - READ_BY_LIBRARIES:
        fail(f"the manual page's ENVIRONMENT names {sorted(documented - code - READ_BY_LIBRARIES)}, "
             "which nothing reads")

    for failure in failures:
        print("documents_agree: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

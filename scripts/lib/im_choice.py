#!/usr/bin/env python3
"""Adds an input method to a user's list of input methods, or takes it out, keeping every other
entry as it was. Used by scripts/desktop.sh choose and unchoose.

  im_choice.py gvariant add|remove NAME LIST       LIST as gsettings prints a string array
                                                   ("@as []", "['xkb:us::eng']"); prints the new
                                                   list in the same notation
  im_choice.py fcitx5-items add|remove NAME ITEMS  ITEMS as gdbus prints a (sa(ss)) answer of
                                                   fcitx5's InputMethodGroupInfo; prints the
                                                   layout and the new items as gdbus takes them
  im_choice.py fcitx5-profile add|remove NAME FILE edits fcitx5's profile file in place: an item
                                                   NAME in the first group of GroupOrder (a new
                                                   profile of the US keyboard and NAME when
                                                   there is none), or every item NAME taken out

Exits 0 after a change, 3 when there was nothing to change, 2 on a wrong call or a list it
cannot read.
"""
import ast
import os
import re
import sys
import tempfile

UNCHANGED = 3


def gvariant_strings(text):
    text = text.strip()
    if text.startswith("@as "):
        text = text[4:]
    value = ast.literal_eval(text)
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise ValueError("not a list of strings")
    return value


def gvariant_text(names):
    return "[" + ", ".join(repr(n) for n in names) + "]"


def edit_names(names, action, name, keep_first):
    """The new list, or None when unchanged. An empty list stands for the framework's default
    keyboard, which is kept in front of the new entry as `keep_first`."""
    if action == "add":
        if name in names:
            return None
        return (names or [keep_first]) + [name]
    if name not in names:
        return None
    return [n for n in names if n != name]


def gvariant_command(action, name, listing, keep_first="xkb:us::eng"):
    new = edit_names(gvariant_strings(listing), action, name, keep_first)
    if new is None:
        return UNCHANGED
    print(gvariant_text(new))
    return 0


def fcitx5_items_command(action, name, answer):
    value = ast.literal_eval(answer.strip().rstrip(",").strip())
    if isinstance(value, tuple) and len(value) == 1:
        value = value[0]
    layout, items = value
    names = [item[0] for item in items]
    if action == "add":
        if name in names:
            return UNCHANGED
        items = list(items) + [(name, "")]
    else:
        if name not in names:
            return UNCHANGED
        items = [item for item in items if item[0] != name]
    print(layout)
    print("[" + ", ".join("(%s, %s)" % (repr(n), repr(l)) for n, l in items) + "]")
    return 0


SECTION = re.compile(r"^\[(.*)\]\s*$")
NEW_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[GroupOrder]
0=Default
"""


def read_sections(text):
    """[(name or None, [lines])] in order; lines keep their ends."""
    sections = [(None, [])]
    for line in text.splitlines(keepends=True):
        match = SECTION.match(line)
        if match:
            sections.append((match.group(1), [line]))
        else:
            sections[-1][1].append(line)
    return sections


def value_of(lines, key):
    for line in lines:
        k, sep, v = line.partition("=")
        if sep and k.strip() == key:
            return v.strip()
    return None


def group_items(sections, group):
    prefix = "Groups/%s/Items/" % group
    return [(i, s) for i, s in enumerate(sections)
            if s[0] and s[0].startswith(prefix) and s[0][len(prefix):].isdigit()]


def renumbered(sections, group):
    """The group's item sections numbered 0.. in their order, as fcitx5 reads them."""
    prefix = "Groups/%s/Items/" % group
    number = 0
    out = []
    for name, lines in sections:
        if name and name.startswith(prefix) and name[len(prefix):].isdigit():
            name = prefix + str(number)
            lines = ["[%s]\n" % name] + lines[1:]
            number += 1
        out.append((name, lines))
    return out


def fcitx5_profile_command(action, name, path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        if action == "remove":
            return UNCHANGED
        text = NEW_PROFILE
    sections = read_sections(text)
    groups = [(int(k) if k.isdigit() else 0, v) for s in sections if s[0] == "GroupOrder"
              for k, v in (l.split("=", 1) for l in s[1][1:] if "=" in l)]
    group_names = [s[0][len("Groups/"):] for s in sections
                   if s[0] and re.fullmatch(r"Groups/\d+", s[0])]
    if not group_names:
        sections = read_sections(text.rstrip("\n") + "\n\n" + NEW_PROFILE if text.strip() else NEW_PROFILE)
        group_names = ["0"]
    # The first group of GroupOrder, by its index among the [Groups/N] sections.
    first = group_names[0]
    if groups:
        wanted = sorted(groups)[0][1].strip()
        for g in group_names:
            section = next(s for s in sections if s[0] == "Groups/" + g)
            if value_of(section[1], "Name") == wanted:
                first = g
                break
    changed = False
    if action == "add":
        items = group_items(sections, first)
        if any(value_of(s[1], "Name") == name for _, s in items):
            return UNCHANGED
        last = items[-1][0] if items else next(
            i for i, s in enumerate(sections) if s[0] == "Groups/" + first)
        lines = sections[last][1]
        if lines and not lines[-1].endswith("\n"):
            lines[-1] += "\n"
        if lines and lines[-1].strip():
            lines.append("\n")
        sections.insert(last + 1, ("Groups/%s/Items/%d" % (first, len(items)),
                                   ["[Groups/%s/Items/%d]\n" % (first, len(items)),
                                    "Name=%s\n" % name, "Layout=\n", "\n"]))
        changed = True
    else:
        for g in group_names:
            doomed = {i for i, s in group_items(sections, g) if value_of(s[1], "Name") == name}
            if doomed:
                sections = renumbered([s for i, s in enumerate(sections) if i not in doomed], g)
                changed = True
    if not changed:
        return UNCHANGED
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    # Written whole beside the profile, then renamed over it: never half a profile.
    fd, temporary = tempfile.mkstemp(prefix=".profile.", dir=folder)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("".join("".join(lines) for _, lines in sections))
    os.replace(temporary, path)
    return 0


def main(argv):
    if len(argv) != 5 or argv[2] not in ("add", "remove"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, action, name, argument = argv[1:]
    try:
        if kind == "gvariant":
            return gvariant_command(action, name, argument)
        if kind == "fcitx5-items":
            return fcitx5_items_command(action, name, argument)
        if kind == "fcitx5-profile":
            return fcitx5_profile_command(action, name, argument)
    except (ValueError, SyntaxError, TypeError, StopIteration) as error:
        print("im_choice.py: cannot read the list: %s" % error, file=sys.stderr)
        return 2
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""view_point.py STATE IDENTIFIER: the X pixel (x y) in the middle of the view named IDENTIFIER
(or titled TITLE, for "title=TITLE"), relative to its window, from the window's state file (frames
in points from the bottom left)."""
import math
import plistlib
import sys


def find(view, identifier, x, y):
    frame = view.get("frame", {})
    x += frame.get("x", 0)
    y += frame.get("y", 0)
    if view.get("identifier") == identifier or (
            identifier.startswith("title=") and view.get("title") == identifier[6:]):
        return x + frame.get("width", 0) / 2, y + frame.get("height", 0) / 2
    for sub in view.get("subviews", []):
        found = find(sub, identifier, x, y)
        if found:
            return found
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: view_point.py STATE IDENTIFIER")
    with open(sys.argv[1], "rb") as file:
        state = plistlib.load(file)
    for root in ("toolbar", "views"):
        if root in state:
            found = find(state[root], sys.argv[2], 0, 0)
            if found:
                height = math.ceil(state["frame"]["height"])
                print(int(math.floor(found[0])), int(height - math.floor(found[1])))
                return
    sys.exit("no view %s in %s" % (sys.argv[2], sys.argv[1]))


main()

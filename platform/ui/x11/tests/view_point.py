#!/usr/bin/env python3
"""view_point.py [--rect] STATE IDENTIFIER: the X pixel (x y) in the middle of the view named
IDENTIFIER (or titled TITLE, for "title=TITLE"), relative to its window, from the window's state
file (frames in points from the bottom left); with --rect, the view's top left pixel and its size
(x y width height)."""
import math
import plistlib
import sys


def find(view, identifier, x, y):
    frame = view.get("frame", {})
    x += frame.get("x", 0)
    y += frame.get("y", 0)
    if view.get("identifier") == identifier or (
            identifier.startswith("title=") and view.get("title") == identifier[6:]):
        return x, y, frame.get("width", 0), frame.get("height", 0)
    for sub in view.get("subviews", []):
        found = find(sub, identifier, x, y)
        if found:
            return found
    return None


def main():
    arguments = sys.argv[1:]
    rect = arguments[:1] == ["--rect"]
    if rect:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit("usage: view_point.py [--rect] STATE IDENTIFIER")
    with open(arguments[0], "rb") as file:
        state = plistlib.load(file)
    for root in ("toolbar", "views"):
        if root in state:
            found = find(state[root], arguments[1], 0, 0)
            if found:
                height = math.ceil(state["frame"]["height"])
                x, y, width, tall = found
                if rect:
                    print(int(math.floor(x)), int(height - math.ceil(y + tall)),
                          int(math.ceil(width)), int(math.ceil(tall)))
                else:
                    print(int(math.floor(x + width / 2)), int(height - math.floor(y + tall / 2)))
                return
    sys.exit("no view %s in %s" % (arguments[1], arguments[0]))


main()

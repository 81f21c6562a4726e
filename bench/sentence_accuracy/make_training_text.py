#!/usr/bin/env python3
"""Extracts the training text of the word-weight training (train_word_weights.py).

Narrative, descriptive and dialogue text in modern Simplified Chinese from the translations of
five Debian game-data packages, none of which a development set draws on. Only the game's own
content is read, never a catalogue of a program's interface or a manual:

- cataclysm-dda-data (CC-BY-SA-3.0): the descriptions of items, monsters, places and
  mutations, the characters' dialogue and the game's snippets (notes, diaries, radio messages)
  of its JSON data and its mods, through the translations of its catalogue;
- crawl-common (GPL-2+): the Chinese descriptions and quotations of monsters, items, gods,
  places and spells (dat/descript/zh; not its command list, hints or tutorial);
- widelands-data (GPL-2+): the catalogues of its campaigns' and maps' scenarios (story and
  dialogue; not its tutorials), of its maps' descriptions and of its tribes (the buildings' and
  wares' lore and purpose; their names are too short to be kept);
- warzone2100-data (GPL-2+): the campaigns' briefings, messages and scripted dialogue of its
  base data, through the translations of its catalogue;
- freeciv-data (GPL-2+): the nations' legends and the rulesets' help text of units, buildings,
  techs and governments, through the translations of its catalogues.

Runs of 4-30 GB2312 hanzi are cut from each translated string as make_devset.py cuts the manual
pages (markup, placeholders, digits and Latin text end a run); a string with fewer than
MIN_HANZI hanzi (a name, a label) is left out. Runs are deduplicated, any run that a development
set holds is dropped, and the rest is written sorted by a hash of its text, so every run of the
script on the same packages writes the same lines. The packages are read unpacked, not
installed (some would put catalogues under /usr/share/locale):

    mkdir /tmp/games && cd /tmp/games
    for p in cataclysm-dda-data crawl-common widelands-data warzone2100-data freeciv-data; do
        apt-get download $p && dpkg-deb -x ${p}_*.deb $p; done
    python3 make_training_text.py /tmp/games [--origins origins.tsv] > /tmp/training.txt

With --origins, each run's package and file are written beside it (the first source that held
it); the count of runs and hanzi each package gave goes to standard error.
"""
import argparse
import collections
import gettext
import glob
import json
import os
import re
import sys
import zipfile

from make_devset import HERE, digest, hanzi_runs, is_gb2312_hanzi

MIN_HANZI = 6
DEVSETS = ["devset.txt", "devset-prose.txt", "devset-narrative.txt"]

CATACLYSM = "cataclysm-dda-data/usr/share/games/cataclysm-dda"
CATACLYSM_CATALOGUE = "cataclysm-dda-data/usr/share/locale/zh_CN/LC_MESSAGES/cataclysm-dda.mo"
# The JSON fields holding descriptions, dialogue and snippets; every string inside one of them
# (a translation object, a list, a dialogue's alternatives) is looked up in the catalogue.
CATACLYSM_FIELDS = {"description", "dynamic_line", "text", "snippets", "messages"}
CRAWL = "crawl-common/usr/share/crawl/dat/descript/zh"
CRAWL_INTERFACE = {"commands.txt", "hints.txt", "tutorial.txt"}
WIDELANDS = "widelands-data/usr/share/games/widelands/data/locale/zh_CN/LC_MESSAGES"
WIDELANDS_STORY = ("scenario_", "mp_scenario_", "map_", "maps.mo", "tribes.mo", "tribes_encyclopedia.mo")
WIDELANDS_TUTORIAL = "scenario_tutorial"
WARZONE_DATA = "warzone2100-data/usr/share/games/warzone2100/base.wz"
WARZONE_CATALOGUE = "warzone2100-data/usr/share/locale/zh_CN/LC_MESSAGES/warzone2100.mo"
WARZONE_STORY = ("messages/", "script/campaign/")
FREECIV = "freeciv-data/usr/share/games/freeciv"
FREECIV_CATALOGUES = ["freeciv-data/usr/share/locale/zh_CN/LC_MESSAGES/freeciv-nations.mo",
                      "freeciv-data/usr/share/locale/zh_CN/LC_MESSAGES/freeciv-core.mo"]
# _("...") in a ruleset or script; a string may run over lines.
MARKED_STRING = re.compile(r'_\(\s*"((?:[^"\\]|\\.)*)"\s*\)', re.S)
FREECIV_FIELD = re.compile(r'^\s*(legend|helptext)\s*=\s*((?:_\(\s*"(?:[^"\\]|\\.)*"\s*\)\s*,?\s*(?:\\\n)?\s*)+)',
                           re.M | re.S)


def normal(text):
    """A source string as its catalogue's msgid is compared: blanks collapsed."""
    return " ".join(text.split())


def read_catalogue(path):
    """msgid (without context, blanks collapsed) -> its translations."""
    with open(path, "rb") as handle:
        catalogue = gettext.GNUTranslations(handle)._catalog
    translations = collections.defaultdict(list)
    for key, translation in catalogue.items():
        if isinstance(key, tuple):  # a plural form
            key = key[0]
        if isinstance(translation, str) and key:
            translations[normal(key.split("\x04", 1)[-1])].append(translation)
    return translations


def unescape(text):
    return re.sub(r'\\(.)', lambda m: "\n" if m.group(1) == "n" else m.group(1), text.replace("\\\n", ""))


def translated(strings, catalogue):
    for string in strings:
        yield from catalogue.get(normal(string), [])


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)
    elif isinstance(value, dict):
        for item in value.values():
            yield from json_strings(item)


def json_field_strings(value):
    """The strings under the narrative fields of a JSON document."""
    if isinstance(value, dict):
        for key, item in value.items():
            if key in CATACLYSM_FIELDS:
                yield from json_strings(item)
            else:
                yield from json_field_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from json_field_strings(item)


def cataclysm(root):
    catalogue = read_catalogue(os.path.join(root, CATACLYSM_CATALOGUE))
    data = os.path.join(root, CATACLYSM)
    for folder in ("json", "mods"):
        for path in sorted(glob.glob(os.path.join(data, folder, "**", "*.json"), recursive=True)):
            try:
                with open(path, encoding="utf-8") as handle:
                    document = json.load(handle)
            except (OSError, ValueError) as error:
                print(f"make_training_text: {path} skipped: {error}", file=sys.stderr)
                continue
            for text in translated(json_field_strings(document), catalogue):
                yield os.path.relpath(path, data), text


def crawl(root):
    folder = os.path.join(root, CRAWL)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".txt") and name not in CRAWL_INTERFACE:
            with open(os.path.join(folder, name), encoding="utf-8") as handle:
                text = handle.read()
            for entry in text.split("%%%%"):
                body = entry.strip().split("\n", 1)[-1]  # the first line is the entry's key
                # A line break of the source inside a sentence joins it, as in make_devset.py.
                yield name, re.sub(r"([\u4e00-\u9fa5])\n[ \t]*([\u4e00-\u9fa5])", r"\1\2", body)


def widelands(root):
    folder = os.path.join(root, WIDELANDS)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".mo") and name.startswith(WIDELANDS_STORY) and not name.startswith(WIDELANDS_TUTORIAL):
            for texts in read_catalogue(os.path.join(folder, name)).values():
                for text in texts:
                    yield name, text


def warzone(root):
    catalogue = read_catalogue(os.path.join(root, WARZONE_CATALOGUE))
    with zipfile.ZipFile(os.path.join(root, WARZONE_DATA)) as archive:
        for name in sorted(archive.namelist()):
            if name.startswith(WARZONE_STORY) and name.endswith((".txt", ".js", ".json")):
                source = archive.read(name).decode("utf-8", errors="replace")
                strings = (unescape(s) for s in MARKED_STRING.findall(source))
                for text in translated(strings, catalogue):
                    yield name, text


def freeciv(root):
    catalogues = [read_catalogue(os.path.join(root, path)) for path in FREECIV_CATALOGUES]
    for path in sorted(glob.glob(os.path.join(root, FREECIV, "**", "*.ruleset"), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as handle:
            source = handle.read()
        for field in FREECIV_FIELD.finditer(source):
            # A help text given as several strings is one paragraph each.
            strings = [unescape(s) for s in MARKED_STRING.findall(field.group(2))]
            for catalogue in catalogues:
                for text in translated(strings, catalogue):
                    yield os.path.relpath(path, os.path.join(root, FREECIV)), text


SOURCES = [("cataclysm-dda-data", cataclysm), ("crawl-common", crawl), ("widelands-data", widelands),
           ("warzone2100-data", warzone), ("freeciv-data", freeciv)]


def development_sentences():
    sentences = set()
    for name in DEVSETS:
        with open(os.path.join(HERE, name), encoding="utf-8") as handle:
            sentences.update(handle.read().split("\n"))
    return sentences


def collect(root, sources, held):
    """Each run of the sources' texts -> the package and file it first came from; and per package,
    the runs and hanzi it gave. A run that `held` (the development sets) holds is left out."""
    origin, counts = {}, {}
    for package, source in sources:
        runs = hanzi = 0
        for place, text in source(root):
            if sum(map(is_gb2312_hanzi, text)) < MIN_HANZI:
                continue
            for run in hanzi_runs(text):
                if run not in origin and run not in held:
                    origin[run] = f"{package}:{place}"
                    runs += 1
                    hanzi += len(run)
        counts[package] = (runs, hanzi)
    return origin, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("packages", help="the folder holding each package unpacked in a folder of its name")
    parser.add_argument("--origins", help="writes each run with its package and file, tab-separated")
    arguments = parser.parse_args()
    for package, _ in SOURCES:
        if not os.path.isdir(os.path.join(arguments.packages, package)):
            sys.exit(f"make_training_text: {package} is not unpacked in {arguments.packages}")
    origin, counts = collect(arguments.packages, SOURCES, development_sentences())
    for package, (runs, hanzi) in counts.items():
        print(f"make_training_text: {package}: {runs} runs, {hanzi} hanzi", file=sys.stderr)
    ordered = sorted(origin, key=digest)
    for run in ordered:
        sys.stdout.write(run + "\n")
    if arguments.origins:
        with open(arguments.origins, "w", encoding="utf-8") as handle:
            for run in ordered:
                handle.write(f"{run}\t{origin[run]}\n")


if __name__ == "__main__":
    main()

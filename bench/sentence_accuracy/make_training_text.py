#!/usr/bin/env python3
"""Extracts the training text of the word-weight training (train_word_weights.py).

General Simplified Chinese text from Debian packages that none of the development sets draws on:

- the Simplified Chinese message catalogues under /usr/share/locale (the programs' translations;
  the iso-codes catalogues are lists of names, not text, and are left out);
- the Chinese documentation texlive-lang-chinese ships (TeX guides, FAQs, manuals) and
  the one modern expository text of its dummy-text package zhlipsum (aspirin); not the story
  the narrative set is taken from, not the classical texts nor the random-character one.

Runs of 4-30 GB2312 hanzi are cut as make_devset.py cuts the manual pages, deduplicated, and any
run that a development set holds is dropped; the rest is written sorted by a hash of its text, so
every run of the script on the same packages writes the same lines:

    apt-get install --no-install-recommends texlive-lang-chinese
    python3 make_training_text.py > /tmp/training.txt
"""
import gettext
import gzip
import os
import re
import subprocess
import sys

from make_devset import HERE, NARRATIVE, digest, hanzi_runs

LOCALE_FOLDER = "/usr/share/locale/zh_CN/LC_MESSAGES"
TEX_PACKAGE = "texlive-lang-chinese"
DOC_SUFFIXES = (".tex", ".tex.gz", ".md", ".txt")
EXPOSITORY_TEXTS = ["aspirin"]
DEVSETS = ["devset.txt", "devset-prose.txt", "devset-narrative.txt"]


def catalogue_texts():
    for name in sorted(os.listdir(LOCALE_FOLDER)):
        if not name.endswith(".mo") or name.startswith("iso_"):
            continue
        try:
            with open(os.path.join(LOCALE_FOLDER, name), "rb") as handle:
                catalogue = gettext.GNUTranslations(handle)
        except (OSError, ValueError) as error:  # not a catalogue, or not UTF-8
            print(f"make_training_text: {name} skipped: {error}", file=sys.stderr)
            continue
        for translation in catalogue._catalog.values():
            if isinstance(translation, str):
                yield translation


def package_documents():
    listing = subprocess.run(["dpkg", "-L", TEX_PACKAGE], capture_output=True, text=True, check=True).stdout
    for path in sorted(listing.split("\n")):
        if "/doc/" in path and path.endswith(DOC_SUFFIXES) and os.path.isfile(path):
            yield path


def document_text(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    if path.endswith(".gz"):
        raw = gzip.decompress(raw)
    text = raw.decode("utf-8", errors="replace")
    # A line break of the source inside a sentence joins it, as in make_devset.py.
    return re.sub(r"([\u4e00-\u9fa5])\n[ \t]*([\u4e00-\u9fa5])", r"\1\2", text)


def expository_texts():
    with open(NARRATIVE, encoding="utf-8") as handle:
        text = handle.read()
    for name in EXPOSITORY_TEXTS:
        start = text.index(f"+newzhlipsum < {name} >")
        end = text.find("+newzhlipsum <", start + 1)
        yield text[start:end if end >= 0 else len(text)]


def development_sentences():
    sentences = set()
    for name in DEVSETS:
        with open(os.path.join(HERE, name), encoding="utf-8") as handle:
            sentences.update(handle.read().split("\n"))
    return sentences


def main():
    sentences = set()
    for text in catalogue_texts():
        sentences.update(hanzi_runs(text))
    for path in package_documents():
        sentences.update(hanzi_runs(document_text(path)))
    for text in expository_texts():
        sentences.update(hanzi_runs(text))
    for sentence in sorted(sentences - development_sentences(), key=digest):
        sys.stdout.write(sentence + "\n")


if __name__ == "__main__":
    main()

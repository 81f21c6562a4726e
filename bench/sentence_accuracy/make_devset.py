#!/usr/bin/env python3
"""Extracts the sentence development set from two Debian packages of Simplified Chinese text.

From the manual pages (manpages-zh, GFDL-1.2+; the three pages the package lists under other
licences are skipped): runs of 4-30 GB2312 hanzi between anything else (punctuation, digits,
Latin, markup); a run that only the source's line wrapping splits is one run.

From the Debian Reference (debian-reference-zh-cn, GPL-2+): runs of 4-30 characters that are
GB2312 hanzi, ASCII digits or the marks of MARKS, at least 4 of them hanzi, either holding a
digit or a mark between two characters. A number set off from the hanzi by a blank, as the
source writes it, joins them; marks at the ends of a run that end nothing (a leading mark, a
trailing opening bracket) are cut off.

The second set, prose (--prose): Chinese fortunes (fortunes-zh, GPL-3+), only the entries its
attribution line gives to a modern writer or community text of PROSE_SOURCES (essays, novels,
popular history, the Debian code of conduct and social contract; not the classical poems and
sayings, nor the Debian Reference the first set already draws on): runs of 4-30 GB2312 hanzi as
for the manual pages.

The third set, narrative (--narrative): Lu Xun's story "New Year's Sacrifice" (1924, in the public
domain), narrative prose with dialogue, as the Chinese dummy-text package zhlipsum ships it
(texlive-lang-chinese; the package is LPPL, the story's text public domain): runs of 4-30 GB2312
hanzi as for the manual pages, none that the first two sets hold.

Runs are deduplicated and each kind's fixed sample is chosen by a hash of the text, so every run
of the script picks the same sentences. The set holds the hanzi runs first, then the runs with
digits, then those with marks:

    apt-get install manpages-zh debian-reference-zh-cn fortunes-zh
    python3 make_devset.py > devset.txt
    python3 make_devset.py --marked >> devset.txt
    python3 make_devset.py --prose > devset-prose.txt
    apt-get install --no-install-recommends texlive-lang-chinese
    python3 make_devset.py --narrative > devset-narrative.txt
"""
import gzip
import hashlib
import os
import re
import sys

MAN_ROOT = "/usr/share/man/zh_CN"
REFERENCE = "/usr/share/debian-reference/debian-reference.zh-cn.txt.gz"
SAMPLE_SIZE = int(os.environ.get("DEVSET_SIZE", "400"))
DIGIT_SAMPLE_SIZE = int(os.environ.get("DEVSET_DIGIT_SIZE", "150"))
MARK_SAMPLE_SIZE = int(os.environ.get("DEVSET_MARK_SIZE", "100"))
FORTUNES = "/usr/share/games/fortunes/chinese.u8"
PROSE_SOURCES = ["钱钟书", "鲁迅", "老舍", "巴金", "冰心", "朱自清", "赫拉利", "吴军", "斯托曼", "行为准则",
                 "社会契约", "tuna-collection", "显卡吧", "钢之炼金术师"]
PROSE_SAMPLE_SIZE = int(os.environ.get("DEVSET_PROSE_SIZE", "600"))
NARRATIVE = "/usr/share/texlive/texmf-dist/tex/latex/zhlipsum/zhlipsum-utf8.def"
NARRATIVE_TEXT = "zhufu"  # the story's name among the package's texts
NARRATIVE_SAMPLE_SIZE = int(os.environ.get("DEVSET_NARRATIVE_SIZE", "600"))
HERE = os.path.dirname(os.path.abspath(__file__))
MARKS = "，。：；？！、（）"
SHORTEST_HANZI = 4
OTHER_LICENCES = {"man1/kill.1.gz", "man6/intro.6.gz", "man7/epoll.7.gz"}
SHORTEST, LONGEST = 4, 30


def is_gb2312_hanzi(char):
    try:
        encoded = char.encode("gb2312")
    except UnicodeEncodeError:
        return False
    # Rows 16-87 of GB2312 hold the hanzi (lead bytes 0xB0-0xF7).
    return len(encoded) == 2 and 0xB0 <= encoded[0] <= 0xF7


def manual_pages():
    for section in sorted(os.listdir(MAN_ROOT)):
        folder = os.path.join(MAN_ROOT, section)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".gz") and f"{section}/{name}" not in OTHER_LICENCES:
                yield os.path.join(folder, name)


def plain_text(raw):
    try:
        source = raw.decode("utf-8")
    except UnicodeDecodeError:
        source = raw.decode("gb18030", errors="replace")
    lines = []
    for line in source.split("\n"):
        if line.startswith('.\\"') or line.startswith("'\\\""):
            continue  # comments
        line = re.sub(r"^[.'][A-Za-z]+\s*", "", line)  # requests and macros
        line = re.sub(r"\\f[A-Z0-9]|\\f\(..|\\\(..|\\.", " ", line)  # font changes, escapes
        lines.append(line)
    text = "\n".join(lines)
    # The source wraps long sentences: a line break between two hanzi joins them.
    return re.sub(r"([\u4e00-\u9fa5])\n([\u4e00-\u9fa5])", r"\1\2", text)


def runs(text, belongs=is_gb2312_hanzi):
    """The runs of characters that `belongs` takes, empty ones too."""
    run = []
    for char in text + "\n":
        if belongs(char):
            run.append(char)
            continue
        yield "".join(run)
        run = []


def hanzi_runs(text):
    return (run for run in runs(text) if SHORTEST <= len(run) <= LONGEST)


def is_marked_text(char):
    return is_gb2312_hanzi(char) or "0" <= char <= "9" or char in MARKS


def reference_text(text):
    cjk = "[\u4e00-\u9fa5" + MARKS + "]"
    text = re.sub(f"(?<={cjk})\n\\s*(?={cjk})", "", text)  # line wrapping
    return re.sub(f"(?<={cjk}) ?([0-9]+) ?(?={cjk})", r"\1", text)


def marked_runs(text):
    for run in runs(text, is_marked_text):
        sentence = run.lstrip(MARKS).rstrip("（")
        hanzi = sum(is_gb2312_hanzi(c) for c in sentence)
        if SHORTEST <= len(sentence) <= LONGEST and hanzi >= SHORTEST_HANZI and hanzi < len(sentence):
            yield sentence


def digest(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


def manual_page_sentences():
    sentences = set()
    for page in manual_pages():
        with open(page, "rb") as handle:
            sentences.update(hanzi_runs(plain_text(gzip.decompress(handle.read()))))
    return sorted(sentences, key=digest)[:SAMPLE_SIZE]


def reference_sentences():
    with gzip.open(REFERENCE, "rt", encoding="utf-8") as handle:
        marked = set(marked_runs(reference_text(handle.read())))
    with_digits = [s for s in marked if re.search("[0-9]", s)]
    with_marks = [s for s in marked if not re.search("[0-9]", s) and re.search(f"[{MARKS}].", s)]
    return (sorted(with_digits, key=digest)[:DIGIT_SAMPLE_SIZE] +
            sorted(with_marks, key=digest)[:MARK_SAMPLE_SIZE])


def prose_sentences():
    with open(FORTUNES, encoding="utf-8") as handle:
        text = re.sub(r"\x1b\[[0-9;]*m", "", handle.read())  # terminal colours
    sentences = set()
    for entry in text.split("\n%\n"):
        body, _, attribution = entry.strip().rpartition("\n")
        if "--" not in attribution or not any(source in attribution for source in PROSE_SOURCES):
            continue
        # Line wrapping inside a paragraph, never across a blank line.
        body = re.sub(r"([\u4e00-\u9fa5])\n[ \t]*([\u4e00-\u9fa5])", r"\1\2", body)
        sentences.update(hanzi_runs(body))
    return sorted(sentences, key=digest)[:PROSE_SAMPLE_SIZE]


def committed_sentences():
    sentences = set()
    for name in ("devset.txt", "devset-prose.txt"):
        with open(os.path.join(HERE, name), encoding="utf-8") as handle:
            sentences.update(handle.read().split("\n"))
    return sentences


def narrative_sentences():
    with open(NARRATIVE, encoding="utf-8") as handle:
        text = handle.read()
    # Each of the package's texts opens with "+newzhlipsum < name >"; its paragraphs follow.
    start = text.index(f"+newzhlipsum < {NARRATIVE_TEXT} >")
    end = text.find("+newzhlipsum <", start + 1)
    story = text[start:end if end >= 0 else len(text)]
    sentences = set(hanzi_runs(story)) - committed_sentences()
    return sorted(sentences, key=digest)[:NARRATIVE_SAMPLE_SIZE]


def main():
    kinds = {"--marked": reference_sentences, "--prose": prose_sentences, "--narrative": narrative_sentences}
    sentences = kinds[sys.argv[1]]() if sys.argv[1:] else manual_page_sentences()
    for sentence in sentences:
        sys.stdout.write(sentence + "\n")


if __name__ == "__main__":
    main()

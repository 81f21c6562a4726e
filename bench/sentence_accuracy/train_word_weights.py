#!/usr/bin/env python3
"""Trains the steps of the sentence service's word weights (tools/kep-tavgen/data/word_adjustments.tsv).

An averaged perceptron over the fixed decoder, in passes: each pass the generator writes the word
libraries with the current steps into the build's staged root, the service converts every sentence
of the training text (make_training_text.py) through sentence_accuracy, and where its output
differs from the sentence, the library words of the sentence that cover a wrong character are
moved up and those of the output that cover one are moved down. The service cannot take new
weights between two sentences, so a pass sums its evidence: a word moves by one step per pass, up
or down as most of its evidence says, and only when at least MIN_EVIDENCE sentences more say so
than say the opposite (one sentence is not enough to move a word every sentence uses). The table
written is the mean of the steps after each pass, so a word pulled back and forth settles between.

    python3 train_word_weights.py train --build BUILD --text training.txt [--passes 6] [--step 6]
        [--min-evidence 2] [--limit 48] [--general jieba/dict.txt [--margin M] [--floor F]] [--jobs 3]
        > steps.tsv
    python3 train_word_weights.py halves --build BUILD [--table steps.tsv]   # each set's halves
    python3 train_word_weights.py halves --build BUILD --converter libime   # a peer's, to compare

BUILD is a build folder whose `stage` and `sentence_accuracy` targets are built (a Release build:
a pass converts the whole text). The staged word libraries are left with the last pass's steps:
build the `stage` target again afterwards.
"""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LONGEST_WORD = 7
# The development sets and the line that starts each one's second half.
DEVSETS = [("devset.txt", 316), ("devset-prose.txt", 301), ("devset-narrative.txt", 301)]


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as handle:
        for line in handle:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    sys.exit(f"train_word_weights: {name} is not in {build}/CMakeCache.txt")


def generate(build, table, scratch, word_list=None):
    """Writes the staged word libraries with the steps of `table` (a file)."""
    command = [os.path.join(build, "bin", "kep-tavgen"), "--tables", os.path.join(scratch, "tables.cpp"),
               "--pydan", os.path.join(cache_value(build, "KEP_SENTENCE_RESOURCES"), "pydan.tab"),
               "--tav", cache_value(build, "KEP_TAV_ROOT"), "--adjustments", table]
    if word_list:
        command += ["--word-list", word_list]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def convert(build, text_file, outputs, jobs=1, converter="service"):
    """The output of `converter` (the service) for each sentence of `text_file`: (sentence, output) pairs.

    With several jobs, the text is cut into that many parts, each converted by its own run of the
    tool (its own service) at once; the pairs come back in the text's order."""
    with open(text_file, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    size = -(-len(lines) // max(1, jobs))
    parts = [lines[start:start + size] for start in range(0, len(lines), size)] or [[]]
    runs = []
    for number, part in enumerate(parts):
        part_text, part_outputs = f"{outputs}.{number}.txt", f"{outputs}.{number}"
        with open(part_text, "w", encoding="utf-8") as handle:
            handle.write("".join(line + "\n" for line in part))
        runs.append((part_outputs, subprocess.Popen(
            [os.path.join(build, "bin", "sentence_accuracy"), "--only", converter, "--outputs", part_outputs,
             part_text], stdout=sys.stderr)))
    pairs = []
    for part_outputs, run in runs:
        if run.wait() != 0:
            sys.exit(f"train_word_weights: sentence_accuracy failed ({run.returncode})")
        with open(part_outputs, encoding="utf-8") as handle:
            for line in handle:
                fields = line.rstrip("\n").split("\t")
                pairs.append((fields[0], fields[1] if len(fields) > 1 else ""))
    return pairs


def read_words(word_list):
    with open(word_list, encoding="utf-8") as handle:
        return {line.split("\t", 1)[0] for line in handle if line.strip()}


def covering_spans(text, wrong):
    """The spans of 2..7 characters of `text` that cover one of the positions in `wrong`."""
    for start in range(len(text)):
        for end in range(start + 2, min(len(text), start + LONGEST_WORD) + 1):
            if any(start <= at < end for at in wrong):
                yield start, end


def evidence(pairs, words, general, margin=1.0, floor=0):
    """Per word, the sentences that want it heavier minus those that want it lighter.

    Each span over a wrong character holds the sentence's word and the output's in its place: the
    first is moved up, the second down, where the library holds it. With `general` (word
    frequencies counted over general text), only where general text agrees (general_agrees): the
    training text is technical, and where its preference goes against general text's (它们 over
    他们) following it costs other kinds of text.
    """
    votes = collections.Counter()
    wrong_sentences = 0
    for sentence, output in pairs:
        if output == sentence or len(output) != len(sentence):
            continue
        wrong_sentences += 1
        wrong = [at for at in range(len(sentence)) if sentence[at] != output[at]]
        up, down = set(), set()
        for start, end in covering_spans(sentence, wrong):
            wanted, produced = sentence[start:end], output[start:end]
            if general is not None and not general_agrees(general, wanted, produced, margin, floor):
                continue
            if wanted in words:
                up.add(wanted)
            if produced in words:
                down.add(produced)
        for word in up:
            votes[word] += 1
        for word in down:
            votes[word] -= 1
    return votes, wrong_sentences


def general_agrees(general, wanted, produced, margin, floor):
    """Whether general text counts `wanted` at least `margin` times as often as `produced`. Above a
    margin of 1, a word it lacks counts as `floor` for the one displaced (general text's list is
    far from whole, so a missing word is not known to be rare) and as 0 for the one moved up."""
    count, rival = general.get(wanted, 0), general.get(produced, 0)
    if margin > 1.0:
        rival = max(rival, floor)
    return count >= margin * rival


def read_general_counts(path):
    """Word frequencies from jieba's dictionary ("word frequency tag" lines)."""
    counts = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            fields = line.split()
            if len(fields) >= 2 and fields[1].isdigit():
                counts[fields[0]] = int(fields[1])
    return counts


def write_table(steps, handle):
    handle.write("# Trained steps of the main library's word weights (word_adjustments.h), written by\n"
                 "# bench/sentence_accuracy/train_word_weights.py; do not edit by hand.\n")
    for word in sorted(steps):
        if steps[word] != 0:
            handle.write(f"{word}\t{steps[word]}\n")


def train(arguments):
    steps = collections.Counter()
    totals = collections.Counter()
    general = read_general_counts(arguments.general) if arguments.general else None
    with tempfile.TemporaryDirectory() as scratch:
        table = os.path.join(scratch, "steps.tsv")
        word_list = os.path.join(scratch, "words.tsv")
        for number in range(1, arguments.passes + 1):
            with open(table, "w", encoding="utf-8") as handle:
                write_table(steps, handle)
            generate(arguments.build, table, scratch, word_list if number == 1 else None)
            if number == 1:
                words = read_words(word_list)
            pairs = convert(arguments.build, arguments.text, os.path.join(scratch, "outputs.tsv"), arguments.jobs)
            votes, wrong = evidence(pairs, words, general, arguments.margin, arguments.floor)
            exact = sum(sentence == output for sentence, output in pairs)
            moved = 0
            for word, vote in votes.items():
                if abs(vote) < arguments.min_evidence:
                    continue
                step = steps[word] + (arguments.step if vote > 0 else -arguments.step)
                if abs(step) <= arguments.limit:
                    steps[word] = step
                    moved += 1
            for word, step in steps.items():
                totals[word] += step
            print(f"pass {number}: {exact} of {len(pairs)} sentences exact ({wrong} wrong of the same length), "
                  f"{moved} words moved, {sum(1 for s in steps.values() if s)} off their weight", file=sys.stderr)
    mean = {word: round(total / arguments.passes) for word, total in totals.items()}
    write_table(mean, sys.stdout)


def halves(arguments):
    """Characters in place and exact sentences on each half of each development set."""
    with tempfile.TemporaryDirectory() as scratch:
        if arguments.table:
            generate(arguments.build, arguments.table, scratch)
        paths = [os.path.join(HERE, name) for name, _ in DEVSETS]
        with concurrent.futures.ThreadPoolExecutor(len(DEVSETS)) as pool:  # the sets at once
            outputs = list(pool.map(lambda path: convert(arguments.build, path, os.path.join(
                scratch, os.path.basename(path) + ".tsv"), converter=arguments.converter), paths))
        for (name, second_half), path, pairs in zip(DEVSETS, paths, outputs):
            with open(path, encoding="utf-8") as handle:
                line_of = {line.rstrip("\n"): number for number, line in enumerate(handle, 1)}
            figures = [[0, 0, 0], [0, 0, 0]]  # characters, in place, exact
            for sentence, output in pairs:
                half = figures[line_of[sentence] >= second_half]
                half[0] += len(sentence)
                half[1] += sum(a == b for a, b in zip(sentence, output))
                half[2] += sentence == output
            print(name + ": " + ", ".join(f"{100.0 * in_place / characters:.2f}% ({exact})"
                                          for characters, in_place, exact in figures))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    trainer = commands.add_parser("train")
    trainer.add_argument("--build", required=True)
    trainer.add_argument("--text", required=True)
    trainer.add_argument("--passes", type=int, default=6)
    trainer.add_argument("--step", type=int, default=6)
    trainer.add_argument("--min-evidence", type=int, default=2)
    trainer.add_argument("--limit", type=int, default=48)
    trainer.add_argument("--jobs", type=int, default=1, help="runs of the tool converting parts of the text at once")
    trainer.add_argument("--general", help="jieba's dict.txt: moves only as general text's counts allow")
    trainer.add_argument("--margin", type=float, default=1.0,
                         help="how many times as often general text must count the word moved up")
    trainer.add_argument("--floor", type=int, default=0,
                         help="with a margin above 1: the count of a displaced word general text lacks")
    measure = commands.add_parser("halves")
    measure.add_argument("--build", required=True)
    measure.add_argument("--table", help="writes the staged word libraries with this table's steps first")
    measure.add_argument("--converter", default="service", help="another converter of sentence_accuracy (a peer)")
    arguments = parser.parse_args()
    (train if arguments.command == "train" else halves)(arguments)


if __name__ == "__main__":
    main()

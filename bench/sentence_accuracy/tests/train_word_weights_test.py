#!/usr/bin/env python3
"""The training's evidence: which words a wrong sentence moves up and down, and the general-text filter."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import train_word_weights as training  # noqa: E402


class EvidenceTest(unittest.TestCase):
    WORDS = {"指定", "制定", "计划", "他们", "它们", "我们", "对他们", "对它们"}

    def test_moves_the_words_over_wrong_characters_only(self):
        votes, wrong = training.evidence([("我们制定计划", "我们指定计划")], self.WORDS, None)
        self.assertEqual(wrong, 1)
        self.assertEqual(votes, {"制定": 1, "指定": -1})

    def test_right_and_misaligned_outputs_give_no_evidence(self):
        votes, wrong = training.evidence([("我们制定计划", "我们制定计划"), ("我们制定计划", "我们制定")],
                                         self.WORDS, None)
        self.assertEqual((votes, wrong), ({}, 0))

    def test_a_word_counts_once_a_sentence_and_opposing_sentences_cancel(self):
        pairs = [("制定制定", "指定指定"), ("指定", "制定")]
        votes, _ = training.evidence(pairs, self.WORDS, None)
        self.assertEqual(votes, {"制定": 0, "指定": 0})

    def test_general_counts_keep_the_word_general_text_prefers(self):
        general = {"他们": 93969, "它们": 12359, "制定": 13662, "指定": 1699}
        votes, _ = training.evidence([("对它们说", "对他们说"), ("制定", "指定")], self.WORDS, general)
        # 它们 over 他们 goes against general text; the longer 对它们 neither word of which
        # general text counts is moved as the training text asks.
        self.assertEqual(votes, {"对它们": 1, "对他们": -1, "制定": 1, "指定": -1})

    def test_general_agreement_by_margin_and_floor(self):
        general = {"使用": 24035, "二级": 1863, "耳机": 270, "核桃": 850, "不加": 3}
        cases = [
            # wanted, produced, margin, floor, agrees
            ("二级", "耳机", 1.0, 0, True),
            ("耳机", "二级", 1.0, 0, False),
            ("二级", "耳机", 2.0, 0, True),
            ("核桃", "和讨", 2.0, 100, True),  # a word general text lacks counts as the floor
            ("核桃", "和讨", 2.0, 1000, False),
            ("不加", "不佳", 2.0, 0, True),
            ("不加", "不佳", 2.0, 100, False),
            ("和讨", "核桃", 2.0, 0, False),  # nor is a word it lacks moved up over one it counts
            ("和讨", "不佳", 1.0, 0, True),   # equal, both uncounted: as the training text asks
        ]
        for wanted, produced, margin, floor, agrees in cases:
            with self.subTest(wanted=wanted, produced=produced, margin=margin, floor=floor):
                self.assertEqual(training.general_agrees(general, wanted, produced, margin, floor), agrees)


if __name__ == "__main__":
    unittest.main()

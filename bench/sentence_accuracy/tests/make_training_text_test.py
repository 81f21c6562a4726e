#!/usr/bin/env python3
"""The training text's extraction: which strings of the game data are read, and which runs are kept."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import make_training_text as extraction  # noqa: E402


class ExtractionTest(unittest.TestCase):
    def test_json_strings_under_the_narrative_fields_only(self):
        document = [
            {"type": "GENERIC", "id": "note", "name": {"str": "scrap of paper"},
             "description": {"str": "A torn page."}},
            {"type": "talk_topic", "dynamic_line": {"u_is_wearing": "badge", "yes": "Hello, officer.",
                                                    "no": ["Hi.", "Who are you?"]},
             "responses": [{"text": "Bye.", "topic": "TALK_DONE"}]},
            {"type": "snippet", "category": "diary", "text": [{"id": "d1", "text": "Day one."}]},
        ]
        strings = set(extraction.json_field_strings(document))
        # Ids, conditions and topics are taken too; the catalogue holds no translation for them.
        self.assertTrue({"A torn page.", "Hello, officer.", "Hi.", "Who are you?", "Bye.", "Day one."} <= strings)
        self.assertNotIn("scrap of paper", strings)
        self.assertNotIn("GENERIC", strings)

    def test_a_ruleset_field_over_several_lines_is_one_msgid(self):
        source = ('[nation_x]\nname=_("X")\nlegend=_("The oldest\\\n people, with \\"records\\"\\\n of old.")\n'
                  'helptext = _("First."), _("Second.")\n')
        fields = {match.group(1): [extraction.normal(extraction.unescape(s))
                                   for s in extraction.MARKED_STRING.findall(match.group(2))]
                  for match in extraction.FREECIV_FIELD.finditer(source)}
        self.assertEqual(fields, {"legend": ['The oldest people, with "records" of old.'],
                                  "helptext": ["First.", "Second."]})

    def test_crawl_entries_without_their_keys_nor_the_interface_files(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, extraction.CRAWL)
            os.makedirs(folder)
            with open(os.path.join(folder, "monsters.txt"), "w", encoding="utf-8") as handle:
                handle.write("%%%%\nAizul\n\n他曾经是一个传奇宝库的\n守护之蛇。\n%%%%\n")
            with open(os.path.join(folder, "commands.txt"), "w", encoding="utf-8") as handle:
                handle.write("%%%%\nkeys\n\n按下这个键来打开你的背包。\n%%%%\n")
            texts = [(place, text.strip()) for place, text in extraction.crawl(root) if text.strip()]
        self.assertEqual(texts, [("monsters.txt", "他曾经是一个传奇宝库的守护之蛇。")])

    def test_runs_kept_once_with_their_first_origin_and_not_from_a_development_set(self):
        texts = {"a": [("one.json", "我们明天一起去看看那座山，好不好？"), ("two.json", "短名字")],
                 "b": [("three.txt", "我们明天一起去看看那座山。你说呢？他终于点了点头。")]}
        sources = [(package, lambda root, package=package: texts[package]) for package in texts]
        origin, counts = extraction.collect("/nowhere", sources, held={"他终于点了点头"})
        self.assertEqual(origin, {"我们明天一起去看看那座山": "a:one.json"})
        self.assertEqual(counts, {"a": (1, 12), "b": (0, 0)})


if __name__ == "__main__":
    unittest.main()

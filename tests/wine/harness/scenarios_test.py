"""Tests of the scenarios table and the machine's items, without Wine: every
scenario has a name of its own and a description, what a scenario expects
to remain is an item it makes, and every label and description line of an
item comes from the one function for it.

  python3 -B tests/wine/harness/scenarios_test.py
"""

import ast
import dataclasses
import os
import stat
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from machine import (Item, Scenario, description_lines, description_text, end_state_line, host_path,  # noqa: E402
                     items_present, label, registry_text, write_files)
import scenarios  # noqa: E402

DIALOG_SIZE = (300, 120)
KEY = "HKLM\\SOFTWARE\\x"


def every_scenario():
    made = [scenarios.scenario(name, DIALOG_SIZE) for name in scenarios.NAMES]
    return made + [scenarios.planted_difference_scenario()] + [scenarios.screenshot_scenario(dpi) for dpi in (96, 144)]


class Items(unittest.TestCase):
    ROWS = [
        {"name": "directory", "item": Item.dir("C:\\a b"), "label": "dir C:\\a b", "lines": ["dir C:\\a b"]},
        {"name": "read-only directory", "item": Item.dir("C:\\a", read_only=True), "label": "dir C:\\a",
         "lines": ["dir C:\\a", "read-only C:\\a"]},
        {"name": "file", "item": Item.file("C:\\a\\f.txt"), "label": "file C:\\a\\f.txt",
         "lines": ["file C:\\a\\f.txt"]},
        {"name": "read-only file", "item": Item.file("C:\\a\\f.txt", read_only=True), "label": "file C:\\a\\f.txt",
         "lines": ["read-only C:\\a\\f.txt"]},
        {"name": "key", "item": Item.key(KEY), "label": "key " + KEY, "lines": ["key " + KEY]},
        {"name": "string value", "item": Item.value(KEY, "Name", "a|b"), "label": "value %s|Name" % KEY,
         "lines": ["value %s|Name|a|b" % KEY]},
        {"name": "empty string value, default name", "item": Item.value(KEY, "", ""), "label": "value %s|" % KEY,
         "lines": ["value %s||" % KEY]},
        {"name": "dword value", "item": Item.value(KEY, "N", 0xAB), "label": "value %s|N" % KEY,
         "lines": ["value-dword %s|N|000000ab" % KEY]},
    ]

    def test_each_kind_is_labelled_and_described_as_the_scenarios_program_reads_it(self):
        for row in self.ROWS:
            with self.subTest(row["name"]):
                self.assertEqual(label(row["item"]), row["label"])
                self.assertEqual(description_lines(row["item"]), row["lines"])

    def test_an_item_of_no_kind_or_with_fields_of_another_kind_is_refused(self):
        rows = [
            {"name": "no such kind", "make": lambda: Item("link", "C:\\a")},
            {"name": "a value without data", "make": lambda: Item("value", KEY, "N")},
            {"name": "a file with a name", "make": lambda: Item("file", "C:\\a", "N", "d")},
            {"name": "a read-only key", "make": lambda: Item("key", KEY, read_only=True)},
        ]
        for row in rows:
            with self.subTest(row["name"]):
                self.assertRaises(ValueError, row["make"])

    def test_a_scenario_made_is_not_changed(self):
        scenario = Scenario("s", items=[Item.file("C:\\f")], links=[["C:\\l", "C:\\t"]])
        self.assertEqual(scenario.items, (Item.file("C:\\f"),))
        self.assertEqual(scenario.links, (("C:\\l", "C:\\t"),))
        with self.assertRaises(dataclasses.FrozenInstanceError):
            scenario.tail = "C:\\other"

    def test_a_hosted_machine_written_from_items_reads_back_as_those_items(self):
        items = [Item.dir("C:\\a"), Item.file("C:\\a\\f", read_only=True), Item.key(KEY), Item.value(KEY, "N", 1),
                 Item.value(KEY + "\\Sub", "S", "x")]
        with tempfile.TemporaryDirectory() as folder:
            write_files(folder, items)
            with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
                out.write(registry_text(items))
            self.assertEqual(items_present(folder, items), items)
            self.assertFalse(os.stat(host_path(folder, "C:\\a\\f")).st_mode & (stat.S_IWUSR | stat.S_IWGRP))
            # Keys and values match in any case, by the root's short or full name.
            other_case = [Item.key("hklm\\software\\X"), Item.value("HKEY_LOCAL_MACHINE\\SOFTWARE\\x", "n", 0)]
            self.assertEqual(items_present(folder, other_case), other_case)
            os.remove(host_path(folder, "C:\\a\\f"))
            with open(os.path.join(folder, "registry.reg"), "w", newline="") as out:
                out.write(registry_text(items[:3] + items[4:]))
            self.assertEqual(items_present(folder, items), [items[0], items[2], items[4]])

    def test_the_end_state_names_kept_items_by_their_labels(self):
        items = [Item.dir("C:\\a"), Item.file("C:\\a\\f", read_only=True), Item.value(KEY, "N", 1)]
        rows = [
            {"name": "kept as made", "kept": [Item.file("C:\\a\\f", read_only=True), Item.dir("C:\\a")],
             "present": items[:2], "passed": True},
            {"name": "a value removed", "kept": [], "present": items[2:], "passed": False,
             "detail": "still there: value %s|N" % KEY},
            {"name": "a kept item removed", "kept": [Item.dir("C:\\a")], "present": [], "passed": False,
             "detail": "removed: dir C:\\a"},
            {"name": "kept but never made", "kept": [Item.file("C:\\b")], "present": [], "passed": False,
             "detail": "expected item never prepared: file C:\\b"},
        ]
        for row in rows:
            with self.subTest(row["name"]):
                passed, _, detail = end_state_line(items, row["kept"], row["present"])
                self.assertEqual(passed, row["passed"])
                self.assertEqual(detail, row.get("detail", ""))


class ScenarioTable(unittest.TestCase):
    def test_names_in_the_table_are_unique_and_in_its_order(self):
        names = [record.name for record in scenarios.SCENARIOS]
        self.assertEqual(len(names), len(set(name.lower() for name in names)))
        self.assertEqual(names, scenarios.NAMES)
        self.assertEqual(sorted(scenarios.RECORDS), sorted(names))
        self.assertNotIn(scenarios.PLANTED_DIFFERENCE.name, names)
        self.assertNotIn(scenarios.SCREENSHOT.name, names)

    def test_names_are_plain_and_name_their_scenario(self):
        for name in scenarios.NAMES:
            with self.subTest(name):
                self.assertRegex(name, r"^[a-z0-9]+(-[a-z0-9]+)*$")
                self.assertEqual(scenarios.scenario(name, DIALOG_SIZE).name, name)

    def test_every_scenario_has_a_description(self):
        for scenario in every_scenario():
            with self.subTest(scenario.name):
                self.assertTrue(scenario.what.strip())
                self.assertNotIn("\n", scenario.what)
                self.assertIn(scenario.what, description_text(scenario))

    def test_every_scenario_settles_only_fields_a_scenario_has(self):
        fields = set(field.name for field in dataclasses.fields(Scenario))
        made_by_the_record = {"name", "what", "exe", "install", "tail", "cwd", "profile", "items", "kept", "links"}
        for record in scenarios.SCENARIOS + [scenarios.PLANTED_DIFFERENCE, scenarios.SCREENSHOT]:
            with self.subTest(record.name):
                self.assertEqual(set(record.settings) - (fields - made_by_the_record), set())
                self.assertIn(record.start, ("elsewhere", "install"))

    def test_what_stays_is_an_item_the_scenario_makes_or_a_decoy_it_declares(self):
        for record in scenarios.SCENARIOS + [scenarios.PLANTED_DIFFERENCE, scenarios.SCREENSHOT]:
            scenario = scenarios.build(record, DIALOG_SIZE)
            with self.subTest(record.name):
                labels = [label(item) for item in scenario.items]
                self.assertEqual(len(labels), len(set(labels)), "an item made twice")
                self.assertEqual([kept for kept in scenario.kept if kept not in scenario.items], [])
                self.assertEqual(len(scenario.kept), len(set(scenario.kept)), "an item kept twice")
                decoys = scenario.items[len(scenario.items) - len(record.decoys):]
                self.assertEqual([item for item in decoys if item not in scenario.kept], [])
                self.assertNotIn("{", description_text(scenario), "a template left unfilled")

    def test_a_long_install_directory_has_the_length_asked_for(self):
        places = scenarios.Places(root="C:\\r", install="C:\\r\\Apps\\Marlith", elsewhere="", profile="", desktop="",
                                  dialog=DIALOG_SIZE)
        for length in (248, 259, 400):
            with self.subTest(length):
                folder = places.long_dir(length)
                self.assertEqual(len(folder), length)
                self.assertTrue(all(0 < len(name) <= 100 for name in folder.split("\\")[1:]), folder)
        self.assertEqual(len(scenarios.scenario("long-paths", DIALOG_SIZE).tail), 248)

    def test_every_read_only_path_and_link_names_a_place_of_the_scenario(self):
        for record in scenarios.SCENARIOS:
            scenario = scenarios.build(record, DIALOG_SIZE)
            with self.subTest(record.name):
                read_only = [item.path for item in scenario.items if item.read_only]
                self.assertEqual(len(read_only), len(record.read_only))
                for path, target in scenario.links:
                    self.assertTrue(path.startswith(scenarios.SCENARIOS_ROOT + "\\" + record.name + "\\"), path)
                    self.assertTrue(target.startswith(scenarios.SCENARIOS_ROOT + "\\" + record.name + "\\Out\\"))

    def test_each_kept_line_is_the_label_of_its_item(self):
        for scenario in every_scenario():
            with self.subTest(scenario.name):
                kept = [line for line in description_text(scenario).splitlines() if line.startswith("kept ")]
                self.assertEqual(kept, ["kept " + label(item) for item in scenario.kept])

    def test_no_label_is_written_by_hand(self):
        # Labels come from label() alone: no text in the scenarios' source
        # starts as a label or a description line does.
        with open(scenarios.__file__) as source:
            tree = ast.parse(source.read())
        written = [node.value for node in ast.walk(tree) if isinstance(node, ast.Constant)
                   and isinstance(node.value, str)
                   and node.value.startswith(("dir ", "file ", "key ", "value ", "kept ", "read-only "))]
        self.assertEqual(written, [])


if __name__ == "__main__":
    unittest.main()

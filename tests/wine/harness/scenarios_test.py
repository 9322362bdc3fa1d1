"""Tests of the scenarios table, without Wine: every scenario has a
description, the names are unique, and what a scenario expects to remain is
named as label() names its items.

  python3 -B tests/wine/harness/scenarios_test.py
"""

import ast
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from machine import description_text, label  # noqa: E402
import scenarios  # noqa: E402

DIALOG_SIZE = (300, 120)


def every_scenario():
    made = [scenarios.scenario(name, DIALOG_SIZE) for name in scenarios.NAMES]
    return made + [scenarios.planted_difference_scenario()] + [scenarios.screenshot_scenario(dpi) for dpi in (96, 144)]


class ScenarioTable(unittest.TestCase):
    def test_names_in_the_table_are_written_once(self):
        # A name written twice in the table's text silently replaces the first scenario.
        with open(scenarios.__file__) as source:
            tree = ast.parse(source.read())
        table = next(node.value for node in tree.body if isinstance(node, ast.Assign)
                     and any(getattr(target, "id", None) == "WHAT" for target in node.targets))
        names = [key.value for key in table.keys]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual(names, scenarios.NAMES)

    def test_names_differ_in_more_than_case_and_name_their_scenario(self):
        names = [scenario.name for scenario in every_scenario()]
        self.assertEqual(len(set(name.lower() for name in names)), len(set(names)))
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

    def test_what_stays_is_named_by_the_one_label_function(self):
        for scenario in every_scenario():
            with self.subTest(scenario.name):
                labels = [label(item) for item in scenario.items]
                self.assertEqual(len(labels), len(set(labels)), "an item made twice")
                self.assertEqual([kept for kept in scenario.kept if kept not in labels], [])
                self.assertEqual(len(scenario.kept), len(set(scenario.kept)), "an item kept twice")


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The generator of the built-in EPSG tables refuses broken data files, and writes nothing then."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_epsg_tables as gen  # noqa: E402

DATA = os.path.join(HERE, "..", "epsg", "db", "seed")


class BrokenInput(unittest.TestCase):
    def setUp(self):
        self.tmp = None
        self.fresh()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def fresh(self):
        """A new copy of the project's data files."""
        if self.tmp:
            shutil.rmtree(self.tmp)
        self.tmp = tempfile.mkdtemp()
        self.data = os.path.join(self.tmp, "seed")
        shutil.copytree(DATA, self.data)

    def edit(self, name, change):
        path = os.path.join(self.data, name)
        with open(path, encoding="utf-8", newline="") as f:
            lines = f.read().split("\n")
        lines = change(lines)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(lines))

    def rows(self, lines):
        """Indexes of the data rows (after comments and the header)."""
        first = next(i for i, line in enumerate(lines) if not line.startswith("#")) + 1
        return [i for i in range(first, len(lines)) if lines[i]]

    def set_field(self, name, row, column, value):
        def change(lines):
            index = self.rows(lines)[row]
            fields = lines[index].split("\t")
            fields[column] = value
            lines[index] = "\t".join(fields)
            return lines
        self.edit(name, change)

    def expect_refused(self, fragment):
        with self.assertRaises(gen.DataError) as caught:
            gen.load(self.data)
        self.assertIn(fragment, str(caught.exception))
        out = os.path.join(self.tmp, "out")
        with contextlib.redirect_stderr(io.StringIO()) as err:
            self.assertEqual(gen.main(["make_epsg_tables.py", self.data, out]), 1)
        self.assertIn(fragment, err.getvalue())
        self.assertFalse(os.path.exists(out), "nothing is written for a refused input")

    def test_the_project_data_passes(self):
        tables = gen.load(self.data)
        files = gen.sources(tables)
        self.assertEqual(len(files), 9)
        self.assertEqual(files, gen.sources(gen.load(self.data)), "the output depends on the input alone")

    def test_codes_once_and_ascending(self):
        def swap(lines):
            a, b = self.rows(lines)[3:5]
            lines[a], lines[b] = lines[b], lines[a]
            return lines
        for name in ("units_of_measure.tsv", "coordinate_axes.tsv", "operation_methods.tsv"):
            with self.subTest(name):
                self.fresh()
                self.edit(name, swap)
                self.expect_refused("codes once and ascending")
        self.fresh()
        self.edit("coordinate_axis_names.tsv", lambda lines: lines[:-1] + [lines[self.rows(lines)[-1]]] + [""])
        self.expect_refused("codes once and ascending")

    def test_revision_groups_cover_each_code_once(self):
        self.edit("units_of_measure.revisions.tsv", lambda lines: lines[:-1] + ["2020-01-01\t\t9001", ""])
        self.expect_refused("already in the group")
        self.fresh()
        self.edit("coordinate_systems.revisions.tsv", lambda lines: [l for l in lines if not l.endswith("\t6507")])
        self.expect_refused("no revision group for codes [6507]")
        self.fresh()
        self.edit("operation_parameters.revisions.tsv", lambda lines: lines[:-1] + ["2020-01-01\t\t9999", ""])
        self.expect_refused("code 9999 is not a row")

    def test_sort_orders_run_from_one_per_method(self):
        self.set_field("parameter_usages.tsv", 1, 2, "3")
        self.expect_refused("sort orders 1..n per method")

    def test_usages_name_seeded_methods_and_parameters(self):
        self.set_field("parameter_usages.tsv", 0, 0, "1030")
        self.expect_refused("usage method 1030 is not seeded")
        self.fresh()
        self.set_field("parameter_usages.tsv", 0, 1, "8603")
        self.expect_refused("usage parameter 8603 is not seeded")

    def test_axes_refer_to_seeded_units_and_names(self):
        self.set_field("coordinate_axes.tsv", 0, 5, "9999")
        self.expect_refused("axis unit 9999 is not seeded")
        self.fresh()
        self.set_field("coordinate_axes.tsv", 0, 2, "9999")
        self.expect_refused("axis name 9999 is not seeded")
        self.fresh()
        self.set_field("coordinate_axes.tsv", 0, 6, "2")
        self.expect_refused("are not 1..n")

    def test_field_forms(self):
        cases = [
            ("coordinate_axis_names.tsv", 0, 6, "2016-02-30", "no calendar date"),
            ("operation_methods.tsv", 0, 9, "2009.83", "not a list of yyyy.nnn"),
            ("units_of_measure.tsv", 0, 4, "1", "not a real"),
            ("units_of_measure.tsv", 0, 3, "4242", "target unit 4242 is not seeded"),
            ("coordinate_systems.tsv", 0, 3, "4", "out of range"),
            ("operation_parameters.tsv", 0, 2, "bad\\q", "unknown escape"),
        ]
        for name, row, column, value, fragment in cases:
            with self.subTest(name=name, value=value):
                self.fresh()
                self.set_field(name, row, column, value)
                self.expect_refused(fragment)

    def test_header_and_field_count(self):
        self.edit("coordinate_systems.tsv", lambda lines: [l.replace("coord_sys_type", "type") for l in lines])
        self.expect_refused("header")
        self.fresh()
        self.edit("parameter_usages.tsv", lambda lines: lines[:-1] + ["9807\t8801", ""])
        self.expect_refused("2 fields, 4 expected")

    def test_release_list_rises(self):
        self.set_field("dataset_versions.tsv", 24, 0, "9.8.10")
        self.expect_refused("does not follow")
        self.fresh()
        self.set_field("dataset_versions.tsv", 24, 1, "2020-04-01")
        self.expect_refused("does not follow")

    def test_value_baseline_pairs(self):
        pair = ["epsg_datum\torigin_description\t9301\t0\t0\t12.003\ta",
                "epsg_datum\torigin_description\t9301\t0\t0\t12.007\tb"]
        self.edit("value_baselines.tsv", lambda lines: lines[:-1] + pair + [""])
        gen.load(self.data)
        self.edit("value_baselines.tsv", lambda lines: lines[:-1] + [pair[0].replace("12.003", "11.031"), pair[1], ""])
        self.expect_refused("does not follow")
        self.fresh()
        self.edit("value_baselines.tsv", lambda lines: lines[:-1] + [pair[0], ""])
        self.expect_refused("not pairs")


if __name__ == "__main__":
    unittest.main()

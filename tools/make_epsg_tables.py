#!/usr/bin/env python3
"""Generates the C++ sources of the built-in EPSG tables from their data files.

usage: make_epsg_tables.py DATA_DIR OUT_DIR
       make_epsg_tables.py --check DATA_DIR

DATA_DIR holds the UTF-8 tab-separated data files (epsg/db/seed). Each file starts with optional
"#" comment lines, then a header line with the column names, then one row per line; text fields
escape backslash, tab, line feed and carriage return as \\\\, \\t, \\n and \\r. The rows are checked
before anything is written, and nothing is written when a check fails. Every output is a constant array of plain rows with
std::string_view texts, in its own translation unit.
"""
import datetime
import os
import re
import sys


class DataError(Exception):
    """A data file that the generator refuses, with the file and line it names."""


DATE_RE = re.compile(r"^\d{4}-\d{2}-\d{2}$")
CHANGE_ID_RE = re.compile(r"^(\d{4}\.\d{3})( \d{4}\.\d{3})*$")
REAL_RE = re.compile(r"^-?\d+(\.\d+)?([eE][+-]?\d+)?$")
VERSION_RE = re.compile(r"^\d+(\.\d+)+$")


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            raise DataError(f"{where}: a backslash ends the field")
        n = text[i + 1]
        mapped = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}.get(n)
        if mapped is None:
            raise DataError(f"{where}: unknown escape \\{n}")
        out.append(mapped)
        i += 2
    return "".join(out)


class Table:
    """The rows of one data file, each a dict of column name to text, with its line number."""

    def __init__(self, path, columns):
        self.path = path
        self.name = os.path.basename(path)
        try:
            with open(path, encoding="utf-8", newline="") as f:
                lines = f.read().split("\n")
        except UnicodeDecodeError as e:
            raise DataError(f"{path}: not UTF-8 ({e})")
        except OSError as e:
            raise DataError(f"{path}: cannot be read ({e.strerror})")
        if lines and lines[-1] == "":
            lines.pop()
        number = 0
        while number < len(lines) and lines[number].startswith("#"):
            number += 1
        if number >= len(lines):
            raise DataError(f"{path}: no header line")
        header = lines[number].split("\t")
        if header != columns:
            raise DataError(f"{path}:{number + 1}: header {header} is not {columns}")
        self.rows = []
        for index in range(number + 1, len(lines)):
            line = lines[index]
            where = f"{path}:{index + 1}"
            if "\r" in line:
                raise DataError(f"{where}: carriage return in the line")
            fields = line.split("\t")
            if len(fields) != len(columns):
                raise DataError(f"{where}: {len(fields)} fields, {len(columns)} expected")
            row = {c: unescape(v, where) for c, v in zip(columns, fields)}
            row["_where"] = where
            self.rows.append(row)


def as_int(row, column, low=None, high=None):
    text = row[column]
    if not re.fullmatch(r"-?\d+", text):
        raise DataError(f"{row['_where']}: {column} '{text}' is not an integer")
    value = int(text)
    if (low is not None and value < low) or (high is not None and value > high):
        raise DataError(f"{row['_where']}: {column} {value} out of range")
    return value


def check_date(row, column):
    text = row[column]
    if not DATE_RE.match(text):
        raise DataError(f"{row['_where']}: {column} '{text}' is not YYYY-MM-DD")
    try:
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise DataError(f"{row['_where']}: {column} '{text}' is no calendar date")


def check_change_id(row):
    text = row["change_id"]
    if text and not CHANGE_ID_RE.match(text):
        raise DataError(f"{row['_where']}: change_id '{text}' is not a list of yyyy.nnn")


def check_real(row, column):
    text = row[column]
    if not REAL_RE.match(text) or ("." not in text and "e" not in text.lower()):
        raise DataError(f"{row['_where']}: {column} '{text}' is not a real with a point or exponent")
    return text


def check_codes_ascending(table, column):
    codes = []
    for row in table.rows:
        code = as_int(row, column, 1)
        if codes and code <= codes[-1]:
            raise DataError(f"{row['_where']}: {column} {code} is not above {codes[-1]}: codes once and ascending")
        codes.append(code)
    return codes


def check_texts(table, columns, required=()):
    for row in table.rows:
        for column in columns:
            if "\r" in row[column]:
                raise DataError(f"{row['_where']}: carriage return in {column}")
        for column in required:
            if not row[column]:
                raise DataError(f"{row['_where']}: {column} is empty")


def expand_codes(text, where):
    codes = []
    for part in text.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            raise DataError(f"{where}: '{part}' is not a code or a range of codes")
        low = int(m.group(1))
        high = int(m.group(2) or low)
        if high < low:
            raise DataError(f"{where}: range {part} runs backwards")
        codes.extend(range(low, high + 1))
    return codes


def apply_revisions(table, column, revisions):
    """Gives each row the revision date and change id of its group; every code in exactly one group."""
    by_code = {as_int(row, column, 1): row for row in table.rows}
    seen = {}
    for group in revisions.rows:
        check_date(group, "revision_date")
        check_change_id(group)
        for code in expand_codes(group["codes"], group["_where"]):
            if code in seen:
                raise DataError(f"{group['_where']}: code {code} already in the group of {seen[code]}")
            if code not in by_code:
                raise DataError(f"{group['_where']}: code {code} is not a row of {table.name}")
            seen[code] = group["_where"]
            by_code[code]["revision_date"] = group["revision_date"]
            by_code[code]["change_id"] = group["change_id"]
    missing = sorted(set(by_code) - set(seen))
    if missing:
        raise DataError(f"{revisions.path}: no revision group for codes {missing}")


META = ["data_source", "revision_date", "change_id", "deprecated"]


def check_meta(table):
    for row in table.rows:
        check_date(row, "revision_date")
        check_change_id(row)
        as_int(row, "deprecated", 0, 1)
        if not row["data_source"]:
            raise DataError(f"{row['_where']}: data_source is empty")


def load(data_dir):
    p = lambda name: os.path.join(data_dir, name)
    t = {}
    t["axes"] = Table(p("coordinate_axes.tsv"), ["coord_axis_code", "coord_sys_code", "coord_axis_name_code",
                                                 "coord_axis_orientation", "coord_axis_abbreviation", "uom_code",
                                                 "coord_axis_order"])
    t["names"] = Table(p("coordinate_axis_names.tsv"), ["coord_axis_name_code", "coord_axis_name", "description",
                                                        "remarks", "information_source"] + META)
    t["methods"] = Table(p("operation_methods.tsv"), ["coord_op_method_code", "coord_op_method_name", "reverse_op",
                                                      "formula", "example", "remarks", "information_source"] + META)
    t["params"] = Table(p("operation_parameters.tsv"), ["parameter_code", "parameter_name", "description",
                                                        "information_source", "data_source", "deprecated"])
    t["cs"] = Table(p("coordinate_systems.tsv"), ["coord_sys_code", "coord_sys_name", "coord_sys_type", "dimension",
                                                  "remarks", "information_source", "data_source", "deprecated"])
    t["units"] = Table(p("units_of_measure.tsv"), ["uom_code", "unit_of_meas_name", "unit_of_meas_type",
                                                   "target_uom_code", "factor_b", "factor_c", "remarks",
                                                   "information_source", "data_source", "deprecated"])
    revisions = ["revision_date", "change_id", "codes"]
    for key, name, column in (("params", "operation_parameters", "parameter_code"),
                              ("cs", "coordinate_systems", "coord_sys_code"),
                              ("units", "units_of_measure", "uom_code")):
        apply_revisions(t[key], column, Table(p(name + ".revisions.tsv"), revisions))
    t["usages"] = Table(p("parameter_usages.tsv"), ["coord_op_method_code", "parameter_code", "sort_order",
                                                    "param_sign_reversal"])
    t["versions"] = Table(p("dataset_versions.tsv"), ["version_number", "version_date"])
    t["baselines"] = Table(p("value_baselines.tsv"), ["table_name", "field_name", "object_code", "method_code",
                                                      "parameter_code", "version_number", "value"])
    check(t)
    return t


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def check(t):
    names = set(check_codes_ascending(t["names"], "coord_axis_name_code"))
    check_texts(t["names"], ["coord_axis_name", "description", "remarks", "information_source"], ["coord_axis_name"])
    check_meta(t["names"])

    methods = set(check_codes_ascending(t["methods"], "coord_op_method_code"))
    check_texts(t["methods"], ["coord_op_method_name", "formula", "example", "remarks", "information_source"],
                ["coord_op_method_name"])
    check_meta(t["methods"])
    for row in t["methods"].rows:
        as_int(row, "reverse_op", 0, 1)

    params = set(check_codes_ascending(t["params"], "parameter_code"))
    check_texts(t["params"], ["parameter_name", "description", "information_source"], ["parameter_name"])
    check_meta(t["params"])

    cs_dimension = {}
    for code, row in zip(check_codes_ascending(t["cs"], "coord_sys_code"), t["cs"].rows):
        cs_dimension[code] = as_int(row, "dimension", 1, 3)
    check_texts(t["cs"], ["coord_sys_name", "coord_sys_type", "remarks", "information_source"],
                ["coord_sys_name", "coord_sys_type"])
    check_meta(t["cs"])

    units = set(check_codes_ascending(t["units"], "uom_code"))
    check_texts(t["units"], ["unit_of_meas_name", "unit_of_meas_type", "remarks", "information_source"],
                ["unit_of_meas_name"])
    check_meta(t["units"])
    for row in t["units"].rows:
        check_real(row, "factor_b")
        check_real(row, "factor_c")
        if as_int(row, "target_uom_code", 1) not in units:
            raise DataError(f"{row['_where']}: target unit {row['target_uom_code']} is not seeded")

    check_codes_ascending(t["axes"], "coord_axis_code")
    check_texts(t["axes"], ["coord_axis_orientation", "coord_axis_abbreviation"],
                ["coord_axis_orientation", "coord_axis_abbreviation"])
    orders = {}
    keys = set()
    for row in t["axes"].rows:
        cs = as_int(row, "coord_sys_code", 1)
        name = as_int(row, "coord_axis_name_code", 1)
        unit = as_int(row, "uom_code", 0)
        if name not in names:
            raise DataError(f"{row['_where']}: axis name {name} is not seeded")
        if unit != 0 and unit not in units:
            raise DataError(f"{row['_where']}: axis unit {unit} is not seeded")
        if (cs, name) in keys:
            raise DataError(f"{row['_where']}: coordinate system {cs} has axis name {name} twice")
        keys.add((cs, name))
        orders.setdefault(cs, []).append((as_int(row, "coord_axis_order", 1, 3), row["_where"]))
    for cs, entries in orders.items():
        found = sorted(order for order, _ in entries)
        if found != list(range(1, len(found) + 1)):
            raise DataError(f"{entries[0][1]}: axis orders {found} of coordinate system {cs} are not 1..n")
        if cs in cs_dimension and cs_dimension[cs] != len(found):
            raise DataError(f"{entries[0][1]}: coordinate system {cs} of dimension {cs_dimension[cs]} "
                            f"has {len(found)} axes")

    previous_method = None
    sort_orders = {}
    for row in t["usages"].rows:
        method = as_int(row, "coord_op_method_code", 1)
        param = as_int(row, "parameter_code", 1)
        order = as_int(row, "sort_order", 1)
        if method not in methods:
            raise DataError(f"{row['_where']}: usage method {method} is not seeded")
        if param not in params:
            raise DataError(f"{row['_where']}: usage parameter {param} is not seeded")
        if row["param_sign_reversal"] not in ("Yes", "No"):
            raise DataError(f"{row['_where']}: param_sign_reversal '{row['param_sign_reversal']}' is not Yes or No")
        if previous_method is not None and method < previous_method:
            raise DataError(f"{row['_where']}: method {method} after method {previous_method}")
        if method != previous_method and method in sort_orders:
            raise DataError(f"{row['_where']}: the rows of method {method} do not stand together")
        entries = sort_orders.setdefault(method, [])
        if order != len(entries) + 1:
            raise DataError(f"{row['_where']}: sort order {order} of method {method}, {len(entries) + 1} expected: "
                            f"sort orders 1..n per method")
        if param in entries:
            raise DataError(f"{row['_where']}: parameter {param} twice in method {method}")
        entries.append(param)
        previous_method = method
    used = {p for entries in sort_orders.values() for p in entries}
    if params - used:
        raise DataError(f"{t['params'].path}: parameters {sorted(params - used)} are used by no seeded method")

    previous = None
    for row in t["versions"].rows:
        version = row["version_number"]
        if not VERSION_RE.match(version):
            raise DataError(f"{row['_where']}: version '{version}' is not dot-separated numbers")
        date = check_date(row, "version_date")
        if previous and (version_key(version) <= version_key(previous[0]) or date <= previous[1]):
            raise DataError(f"{row['_where']}: {version} {date} does not follow {previous[0]} {previous[1]}")
        previous = (version, date)
    if not t["versions"].rows:
        raise DataError(f"{t['versions'].path}: no release")

    index = {row["version_number"]: i for i, row in enumerate(t["versions"].rows)}
    rows = t["baselines"].rows
    if len(rows) % 2:
        raise DataError(f"{t['baselines'].path}: {len(rows)} rows, not pairs")
    for row in rows:
        as_int(row, "object_code")
        as_int(row, "method_code", 0)
        as_int(row, "parameter_code", 0)
        if row["version_number"] not in index:
            raise DataError(f"{row['_where']}: version {row['version_number']} is not a listed release")
        if not row["table_name"] or not row["field_name"]:
            raise DataError(f"{row['_where']}: table or field name empty")
    key = lambda r: (r["table_name"], r["field_name"], r["object_code"], r["method_code"], r["parameter_code"])
    for earlier, later in zip(rows[0::2], rows[1::2]):
        if key(earlier) != key(later):
            raise DataError(f"{later['_where']}: the pair's keys differ")
        if index[later["version_number"]] != index[earlier["version_number"]] + 1:
            raise DataError(f"{later['_where']}: {later['version_number']} does not follow "
                            f"{earlier['version_number']} directly")


# --- C++ output ------------------------------------------------------------------------------------

def literal(text):
    """A C++ string literal of the UTF-8 text, split after line feeds; bytes beyond ASCII as octal."""
    pieces = []
    current = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch == "\\":
            current.append("\\\\")
        elif ch == '"':
            current.append('\\"')
        elif ch == "\n":
            current.append("\\n")
            pieces.append("".join(current))
            current = []
        elif ch == "\t":
            current.append("\\t")
        elif 0x20 <= byte < 0x7F:
            current.append(ch)
        else:
            current.append("\\%03o" % byte)
    if current or not pieces:
        pieces.append("".join(current))
    return "\n        ".join('"' + piece + '"' for piece in pieces)


HEADER = """// Generated by tools/make_epsg_tables.py from epsg/db/seed/{source}. Do not edit.
{note}#include "{include}"

namespace Domain::EPSG {{

namespace {{

"""

ATTRIBUTION = ("// Rows of the EPSG Geodetic Parameter Dataset (IOGP); open texts from dataset version 10.019,\n"
               "// used under the EPSG terms of use, https://epsg.org/terms-of-use.html.\n")


def render(source, include, struct, array, accessor, rows, fields, attributed=True):
    out = [HEADER.format(source=source, include=include, note=ATTRIBUTION if attributed else "")]
    if rows:
        out.append(f"constexpr {struct} k{array}[] = {{\n")
        for row in rows:
            values = []
            for name, kind in fields:
                value = row[name]
                if kind == "meta":
                    values.append("{%s, %s, %s, %d}" % (literal(row["data_source"]), literal(row["revision_date"]),
                                                       literal(row["change_id"]), int(row["deprecated"])))
                elif kind == "int":
                    values.append(str(int(value)))
                elif kind == "real":
                    values.append(value)
                else:
                    values.append(literal(value))
            out.append("    {" + ", ".join(values) + "},\n")
        out.append("};\n\n")
    out.append("}  // namespace\n\n")
    if rows:
        out.append(f"std::span<const {struct}> {accessor}() {{ return k{array}; }}\n\n")
    else:
        out.append(f"std::span<const {struct}> {accessor}() {{ return {{}}; }}\n\n")
    out.append("}  // namespace Domain::EPSG\n")
    return "".join(out)


def sources(t):
    S = "epsg/db/EPSGSeedTables.h"
    i, s, r = "int", "text", "real"
    meta = [("data_source", "meta")]
    days = datetime.date(1899, 12, 30)
    versions = [dict(version_number=row["version_number"],
                     version_date="%d.0" % (datetime.date.fromisoformat(row["version_date"]) - days).days)
                for row in t["versions"].rows]
    files = {
        "EPSGSeedAxes.cpp": render(
            "coordinate_axes.tsv", S, "CoordAxisSeed", "Axes", "SeedCoordinateAxes", t["axes"].rows,
            [("coord_axis_code", i), ("coord_sys_code", i), ("coord_axis_name_code", i),
             ("coord_axis_orientation", s), ("coord_axis_abbreviation", s), ("uom_code", i), ("coord_axis_order", i)]),
        "EPSGSeedAxisNames.cpp": render(
            "coordinate_axis_names.tsv", S, "CoordAxisNameSeed", "AxisNames", "SeedCoordinateAxisNames",
            t["names"].rows, [("coord_axis_name_code", i), ("coord_axis_name", s), ("description", s),
                              ("remarks", s), ("information_source", s)] + meta),
        "EPSGSeedMethods.cpp": render(
            "operation_methods.tsv", S, "CoordOpMethodSeed", "Methods", "SeedOperationMethods", t["methods"].rows,
            [("coord_op_method_code", i), ("coord_op_method_name", s), ("reverse_op", i), ("formula", s),
             ("example", s), ("remarks", s), ("information_source", s)] + meta),
        "EPSGSeedParameters.cpp": render(
            "operation_parameters.tsv", S, "CoordOpParmSeed", "Parameters", "SeedOperationParameters",
            t["params"].rows, [("parameter_code", i), ("parameter_name", s), ("description", s),
                               ("information_source", s)] + meta),
        "EPSGSeedCoordinateSystems.cpp": render(
            "coordinate_systems.tsv", S, "CoordSysSeed", "CoordinateSystems", "SeedCoordinateSystems",
            t["cs"].rows, [("coord_sys_code", i), ("coord_sys_name", s), ("coord_sys_type", s), ("dimension", i),
                           ("remarks", s), ("information_source", s)] + meta),
        "EPSGSeedUnits.cpp": render(
            "units_of_measure.tsv", S, "UOMSeed", "Units", "SeedUnitsOfMeasure", t["units"].rows,
            [("uom_code", i), ("unit_of_meas_name", s), ("unit_of_meas_type", s), ("target_uom_code", i),
             ("factor_b", r), ("factor_c", r), ("remarks", s), ("information_source", s)] + meta),
        "EPSGSeedUsages.cpp": render(
            "parameter_usages.tsv", S, "ParamUsageSeed", "Usages", "SeedParameterUsages", t["usages"].rows,
            [("coord_op_method_code", i), ("parameter_code", i), ("sort_order", i), ("param_sign_reversal", s)],
            attributed=False),
        "EPSGVersionsTable.cpp": render(
            "dataset_versions.tsv", "epsg/db/EPSGVersions.h", "EPSGVersion", "Versions", "EPSGVersions",
            versions, [("version_number", s), ("version_date", r)], attributed=False),
        "EPSGValueBaselinesTable.cpp": render(
            "value_baselines.tsv", "epsg/db/EPSGValueBaselines.h", "ValueBaseline", "Baselines", "ValueBaselines",
            t["baselines"].rows, [("table_name", s), ("field_name", s), ("object_code", i), ("method_code", i),
                                  ("parameter_code", i), ("version_number", s), ("value", s)], attributed=False),
    }
    current = t["versions"].rows[-1]["version_number"]
    files["EPSGVersionsTable.cpp"] = files["EPSGVersionsTable.cpp"].replace(
        "}  // namespace Domain::EPSG\n",
        f"std::string_view CurrentEPSGVersion() {{ return {literal(current)}; }}\n\n}}  // namespace Domain::EPSG\n")
    return files


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        data_dir, out_dir = argv[2], None
    elif len(argv) == 3:
        data_dir, out_dir = argv[1], argv[2]
    else:
        sys.stderr.write(__doc__)
        return 2
    try:
        tables = load(data_dir)
    except DataError as e:
        sys.stderr.write(f"make_epsg_tables: {e}\n")
        return 1
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        for name, text in sources(tables).items():
            write(os.path.join(out_dir, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

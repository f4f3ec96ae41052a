#!/usr/bin/env python3
"""Generates the C++ source of one built-in table from its data file.

usage: make_table.py DATA.tsv OUT.cpp HEADER NAMESPACE ROW_TYPE ARRAY

DATA.tsv is UTF-8 and tab-separated: optional "#" comment lines, a header line of typed column
names ("name:text", "size:int", "bold:bool", "colour:hex", "factor:real"), then one row per line.
Text fields escape backslash, tab and line feed as \\\\, \\t and \\n. The output defines
`const ROW_TYPE ARRAY[]` and `ARRAY_COUNT` in NAMESPACE, the row type being declared in HEADER with
its fields in column order (texts as std::string_view). Every row is checked first: a wrong field
count, a number that does not read or a bool other than 0 or 1 stops the generator and writes nothing.
"""
import os
import re
import sys

TYPES = {"text", "int", "bool", "hex", "real"}
INT_RE = re.compile(r"^-?\d+$")
HEX_RE = re.compile(r"^0x[0-9A-Fa-f]{1,8}$")
REAL_RE = re.compile(r"^-?\d+(\.\d+)?([eE][+-]?\d+)?$")


def fail(where, message):
    sys.exit(f"{where}: {message}")


def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in "\\tn":
                fail(where, "a backslash must be followed by \\, t or n")
            out.append({"\\": "\\", "t": "\t", "n": "\n"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def cpp_text(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return '"' + escaped + '"'


def read_table(path):
    name = os.path.basename(path)
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n").rstrip("\r") for line in f]
    rows, columns = [], None
    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        if line.startswith("#") or (columns is None and not line.strip()):
            continue
        fields = line.split("\t")
        if columns is None:
            columns = []
            for field in fields:
                column, _, kind = field.partition(":")
                if kind not in TYPES:
                    fail(where, f"column '{field}' needs a type of {sorted(TYPES)}")
                columns.append((column, kind))
            continue
        if len(fields) != len(columns):
            fail(where, f"{len(fields)} fields, the header has {len(columns)}")
        row = []
        for (column, kind), field in zip(columns, fields):
            if kind == "text":
                row.append(cpp_text(unescape(field, where)))
            elif kind == "int" and INT_RE.match(field):
                row.append(field)
            elif kind == "bool" and field in ("0", "1"):
                row.append("true" if field == "1" else "false")
            elif kind == "hex" and HEX_RE.match(field):
                row.append(field + "u")
            elif kind == "real" and REAL_RE.match(field):
                row.append(field)
            else:
                fail(where, f"'{field}' is no {kind} for column {column}")
        rows.append(row)
    if columns is None:
        fail(name, "no header line")
    return rows


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    data, out, header, namespace, row_type, array = sys.argv[1:]
    rows = read_table(data)
    body = ",\n".join("    {" + ", ".join(row) + "}" for row in rows)
    source = (f"// Generated from {os.path.basename(data)} by tools/make_table.py: edit the data file.\n"
              f'#include "{header}"\n\n'
              f"namespace {namespace} {{\n\n"
              f"const {row_type} {array}[] = {{\n{body}\n}};\n"
              f"const std::size_t {array}_COUNT = {len(rows)};\n\n"
              f"}}  // namespace {namespace}\n")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    old = open(out, encoding="utf-8").read() if os.path.exists(out) else None
    if old != source:
        with open(out, "w", encoding="utf-8") as f:
            f.write(source)


main()

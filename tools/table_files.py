"""Reading the tab-separated data files of the built-in tables and writing the sources made from them."""
import sys


def read_tsv(path, columns, encoding="utf-8"):
    """The rows of a data file as dictionaries: "#" comment lines first, then the header, which must be
    the given columns, then one row per line. A bad file ends the program naming it."""
    with open(path, encoding=encoding) as f:
        lines = f.read().split("\n")
    while lines and lines[0].startswith("#"):
        lines.pop(0)
    if not lines or lines[0].split("\t") != columns:
        sys.exit(f"{path}: the header must be {' '.join(columns)}")
    rows = []
    for line in lines[1:]:
        if not line:
            continue
        cells = line.split("\t")
        if len(cells) != len(columns):
            sys.exit(f"{path}: {line!r} has {len(cells)} fields, expected {len(columns)}")
        rows.append(dict(zip(columns, cells)))
    return rows


def write_if_changed(path, source, encoding="utf-8"):
    """Writes the source unless the file already holds it, so that nothing is rebuilt for nothing."""
    try:
        with open(path, encoding=encoding) as f:
            if f.read() == source:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding=encoding) as f:
        f.write(source)

#!/usr/bin/env python3
"""Takes the ESRI spellings of the summary's geographic CRSs and datums into the alias data file.

usage: extract-esri-crs-aliases.py PROJ_DB SUMMARY.tsv ALIAS.tsv

Run by hand when the summary changes, not by the build. PROJ_DB is PROJ's database (for example
/usr/share/proj/proj.db); its alias_name rows with source 'ESRI' give the names ESRI writes in
".prj" texts for EPSG geographic CRSs ("GCS_North_American_1983_HARN") and datums
("D_North_American_1983_HARN"). ALIAS.tsv keeps its own rows (those without a source) and gets the
ESRI rows anew: each alias with the summary's name of the CRS it stands for, a datum's alias with
the first summary row on that datum. Left out, so that an alias never leads to another system:
an alias that names several CRSs or datums in use, or that another authority's CRS or datum in use
bears as its own name, and an alias whose text is already a summary name.
"""
import sqlite3
import sys

HEADER = ["alias", "name", "source"]


def read_rows(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    while lines and lines[0].startswith("#"):
        lines.pop(0)
    columns = lines[0].split("\t")
    return columns, [dict(zip(columns, line.split("\t"))) for line in lines[1:] if line]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    proj_db, summary_path, alias_path = sys.argv[1:]
    _, summary = read_rows(summary_path)
    columns, aliases = read_rows(alias_path)
    own = [a for a in aliases if not a.get("source")]
    db = sqlite3.connect(f"file:{proj_db}?mode=ro", uri=True)
    version = dict(db.execute("select key, value from metadata"))

    crs_rows = {int(r["crs_code"]): r for r in summary}
    datum_rows = {}
    for r in summary:
        datum_rows.setdefault(int(r["datum_code"]), r)
    names = {r["crs_name"] for r in summary}
    # Names other authorities' systems bear themselves: an alias equal to one would take them over.
    foreign = {name for (name,) in db.execute(
        "select name from geodetic_crs where auth_name <> 'EPSG' and deprecated = 0 union select name from "
        "geodetic_datum where auth_name <> 'EPSG' and deprecated = 0")}

    rows, dropped = [], []
    for table, targets in (("geodetic_crs", crs_rows), ("geodetic_datum", datum_rows)):
        in_use = {}
        for alias, code in db.execute(
                f"select a.alt_name, a.code from alias_name a join {table} o on o.auth_name = a.auth_name and "
                f"o.code = a.code where a.table_name = '{table}' and a.auth_name = 'EPSG' and a.source = 'ESRI' "
                "and o.deprecated = 0 order by a.alt_name, cast(a.code as integer)"):
            in_use.setdefault(alias, set()).add(int(code))
        for alias in sorted(in_use):
            codes = in_use[alias]
            hits = [c for c in codes if c in targets]
            if not hits or alias == targets[hits[0]]["crs_name"]:
                continue
            if len(codes) > 1 or alias in foreign or alias in names or not alias.isascii():
                dropped.append(alias)
                continue
            rows.append({"alias": alias, "name": targets[hits[0]]["crs_name"], "source": "ESRI"})
    seen = {}
    for row in rows:
        seen.setdefault(row["alias"], set()).add(row["name"])
    rows = [r for r in rows if len(seen[r["alias"]]) == 1]
    rows = list({r["alias"]: r for r in rows}.values())

    comment = [
        "# Alternative spellings of the summary's CRS names. Rows without a source are the program's own.",
        "# Rows with source ESRI are the names ESRI gives the EPSG geographic CRSs and datums in \".prj\" texts,",
        f"# taken by tools/extract-esri-crs-aliases.py from PROJ {version.get('PROJ.VERSION', '?')}'s database "
        f"(alias_name rows with source 'ESRI'; ESRI {version.get('ESRI.VERSION', '?')},",
        f"# EPSG {version.get('EPSG.VERSION', '?')}); a datum's alias stands for the first summary row on the datum.",
    ]
    lines = comment + ["\t".join(HEADER)]
    lines += ["\t".join([a["alias"], a["name"], ""]) for a in own]
    lines += ["\t".join([a["alias"], a["name"], a["source"]]) for a in rows]
    with open(alias_path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(own)} own aliases, {len(rows)} ESRI aliases; left out: {' '.join(dropped) or 'none'}")


main()

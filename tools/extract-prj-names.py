#!/usr/bin/env python3
"""Takes the names that one dialect of ".prj" texts (ESRI's, or GDAL's WKT1) gives the EPSG projection
methods and their parameters into the shapefile reader's name tables.

usage: extract-prj-names.py PROJ_DB METHODS.tsv PARAMETERS.tsv WKT1_ESRI|WKT1_GDAL

Run by hand, not by the build; needs PROJ's projinfo. For each method that EPSG projected CRSs in
PROJ_DB (for example /usr/share/proj/proj.db) use, projinfo writes some of those CRSs both in the
dialect and as PROJJSON: the PROJECTION name is the method's name in the dialect, and each PARAMETER
is the EPSG parameter whose value it carries in every sample (a name whose value fits several
parameters, or none, in some sample is left out; so is a name whose words say nothing when its
value is never more than 0 or 1). The files keep their other rows and get the dialect's rows anew,
with the dialect's source (ESRI or GDAL).
"""
import concurrent.futures
import json
import math
import re
import sqlite3
import subprocess
import sys

SAMPLES = 8
SOURCES = {"WKT1_ESRI": "ESRI", "WKT1_GDAL": "GDAL"}


def projinfo(code, form):
    out = subprocess.run(["projinfo", "-q", "--single-line", "-o", form, f"EPSG:{code}"], capture_output=True,
                         text=True)
    return out.stdout if out.returncode == 0 else ""


def degrees_or_metres(parameter):
    """The value in degrees, metres or unity, or None for another unit."""
    unit = parameter.get("unit", "unity")
    if unit in ("degree", "metre", "unity"):
        return parameter["value"]
    if isinstance(unit, dict) and unit.get("type") == "AngularUnit":
        return parameter["value"] * unit["conversion_factor"] / (math.pi / 180)
    return None


def sample(code, dialect):
    esri, js = projinfo(code, dialect), projinfo(code, "PROJJSON")
    # A method the dialect has no name for is written as a PROJ string.
    if not esri or not js or "EXTENSION[" in esri:
        return None
    crs = json.loads(js)
    if crs.get("coordinate_system", {}).get("axis", [{}])[0].get("unit", "metre") != "metre":
        return None
    method = crs["conversion"]["method"]
    values = {}
    for p in crs["conversion"]["parameters"]:
        v = degrees_or_metres(p)
        if v is None or "id" not in p:
            return None
        values[p["id"]["code"]] = (v, p["name"].lower())
    found = re.search(r'PROJECTION\["([^"]+)"\]', esri)
    if not found:
        return None
    # Angles are written in the geographic system's unit, lengths in the projected system's.
    unit = re.search(r'PRIMEM\[[^]]*\],\s*UNIT\["[^"]*",([-0-9.eE+]+)', esri)
    to_degrees = float(unit.group(1)) / (math.pi / 180) if unit else 1.0
    given = [(name, float(value), float(value) * to_degrees)
             for name, value in re.findall(r'PARAMETER\["([^"]+)",([-0-9.eE+]+)\]', esri)]
    return method["id"]["code"], found.group(1), given, values


# Words of an ESRI parameter name and those the EPSG parameter's name must then hold.
WORDS = [("easting", ("easting",)), ("northing", ("northing",)), ("central meridian", ("longitude",)),
         ("longitude", ("longitude",)), ("standard parallel 2", ("2nd",)), ("standard parallel 1", ("1st", "standard parallel")),
         ("latitude", ("latitude",)), ("scale", ("scale",)), ("azimuth", ("azimuth",)),
         ("rectified", ("rectified",)), ("xy plane rotation", ("rectified",))]


def Known(esri_name):
    words = esri_name.lower().replace("_", " ")
    return any(esri_words in words for esri_words, _ in WORDS)


def Agrees(esri_name, epsg_name):
    words = esri_name.lower().replace("_", " ")
    for esri_words, epsg_words in WORDS:
        if esri_words in words:
            return any(w in epsg_name for w in epsg_words) and not (esri_words == "standard parallel 1" and "2nd" in epsg_name)
    return False


def read_rows(path, source):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    comments = []
    while lines and lines[0].startswith("#"):
        comments.append(lines.pop(0))
    return comments, lines[0], [line for line in lines[1:] if line and not line.endswith("\t" + source)]


def main():
    if len(sys.argv) != 5 or sys.argv[4] not in SOURCES:
        sys.exit(__doc__)
    proj_db, methods_path, parameters_path, dialect = sys.argv[1:]
    source = SOURCES[dialect]
    db = sqlite3.connect(f"file:{proj_db}?mode=ro", uri=True)
    by_method = {}
    for method, code in db.execute(
            "select c.method_code, p.code from projected_crs p join conversion c on c.auth_name = "
            "p.conversion_auth_name and c.code = p.conversion_code where p.auth_name = 'EPSG' and c.method_auth_name "
            "= 'EPSG' and p.deprecated = 0 order by cast(c.method_code as integer), cast(p.code as integer)"):
        by_method.setdefault(int(method), []).append(code)
    codes = []
    for method, crss in by_method.items():
        step = max(1, len(crss) // SAMPLES)
        codes += crss[::step][:SAMPLES]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        samples = [s for s in pool.map(lambda code: sample(code, dialect), codes) if s]

    names = {}       # method -> ESRI method names
    parameters = {}  # (method, ESRI name) -> EPSG parameter codes that fit every sample
    telling = set()
    for method, name, given, values in samples:
        names.setdefault(method, set()).add(name)
        for parameter, value, degrees in given:
            # An azimuth may be written signed (-36.97 for 323.03).
            fits = {code for code, (v, _) in values.items()
                    if min(abs(v - value), abs(v - degrees), abs(abs(v - degrees) - 360)) <= 1e-9 * max(1.0, abs(v))}
            if len(fits) > 1:
                # Equal values (false easting and northing both 0): the name's words decide.
                fits = {code for code in fits if Agrees(parameter, values[code][1])} or fits
            key = (method, parameter)
            parameters[key] = parameters[key] & fits if key in parameters else fits
            # A name whose words say nothing is taken only from a value that can tell (not 0 or 1).
            if Known(parameter) or value not in (0.0, 1.0):
                telling.add(key)
    parameters = {key: codes for key, codes in parameters.items() if key in telling}
    # A name several methods share is taken first for the method most grids use.
    order = sorted(names, key=lambda m: (-len(by_method[m]), m))
    method_rows = [f"{m}\t{n}\t{source}" for m in order for n in sorted(names[m])]
    parameter_rows = [f"{m}\t{n}\t{min(c)}\t{source}" for (m, n), c in sorted(parameters.items()) if len(c) == 1]
    for path, rows in ((methods_path, method_rows), (parameters_path, parameter_rows)):
        comments, header, own = read_rows(path, source)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(comments + [header] + own + rows) + "\n")
    left = [f"{m} {n}" for (m, n), c in sorted(parameters.items()) if len(c) != 1]
    print(f"{len(samples)} samples, {len(method_rows)} method names, {len(parameter_rows)} parameter names; "
          f"left out: {', '.join(left) or 'none'}")


main()

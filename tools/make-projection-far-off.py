#!/usr/bin/env python3
"""Writes tests/fixtures/projections/far/*.csv: real projected CRSs of the methods that are not
conformal or whose inverses are iterated, and a conformal control, projected by PROJ's `proj` over
the whole globe, for the rule that draws a point only where its projection is faithful.

For each point the table holds PROJ's place, the largest and the smallest scale there (Tissot's a
and b, from PROJ's places of points 1e-5 radians north, south, east and west of it, the point moved
that far off a pole as PROJ's own factors do) and whether PROJ's own inverse brings the place back
to the point within a metre. Needs Debian proj-bin; the tables are committed so that the tests do not.

Points: every 10 degrees of latitude from pole to pole and every 20 degrees of longitude (off the
round ones, so that none lies on a projection's cut), and the points each CRS's faults were found at.

Table format: the header lines of tools/make-projection-golden.py (crs, method, ellipsoid, prime
meridian, parameters, oracle), then rows "lat,lon,easting,northing,a,b,back" in degrees and metres;
easting, northing, a and b are empty where PROJ cannot place the point, back is 1 or 0.

Run from the repository root: tools/make-projection-far-off.py
"""
import math
import os
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "projections", "far")

# name, file, method, a, 1/f, EPSG parameters, proj string, extra points (lat, lon)
CRSS = [
    ("Amersfoort / RD New", "sterea-28992", 9809, 6377397.155, 299.1528128,
     {8801: 52.156160555556, 8802: 5.387638888889, 8805: 0.9999079, 8806: 155000, 8807: 463000},
     "+proj=sterea +lat_0=52.156160555556 +lon_0=5.387638888889 +k=0.9999079 +x_0=155000 +y_0=463000 +ellps=bessel",
     # beyond the pole; in the sliver beside the meridian opposite the origin that the forward
     # lays over its other side
     [(60.0, -90.0), (60.0, -174.66), (80.0, -174.6)]),
    ("DHDN / Soldner Berlin", "cass-3068", 9806, 6377397.155, 299.1528128,
     {8801: 52.418648277778, 8802: 13.627203666667, 8806: 40000, 8807: 10000},
     "+proj=cass +lat_0=52.418648277778 +lon_0=13.627203666667 +x_0=40000 +y_0=10000 +ellps=bessel",
     # 3,000 km east; the equator far west, where the meridians are drawn 26 times too long
     [(50.0, 60.0), (0.0, -166.0), (-82.5, 80.0)]),
    ("SIRGAS 2000 / Brazil Polyconic", "poly-5880", 9818, 6378137.0, 298.257222101,
     {8801: 0, 8802: -54, 8806: 5000000, 8807: 10000000},
     "+proj=poly +lat_0=0 +lon_0=-54 +x_0=5000000 +y_0=10000000 +ellps=GRS80",
     # 84 degrees off the meridian; near the pole more than a quarter turn off it
     [(30.0, 30.0), (-89.0, -179.5), (-85.0, 100.0)]),
    ("NZGD49 / New Zealand Map Grid", "nzmg-27200", 9811, 6378388.0, 297.0,
     {8801: -41, 8802: 173, 8806: 2510000, 8807: 6023150},
     "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +ellps=intl",
     [(-37.4, 140.0), (-30.0, 150.0), (-45.0, 150.0)]),
    ("ETRS89-extended / LAEA Europe", "laea-3035", 9820, 6378137.0, 298.257222101,
     {8801: 52, 8802: 10, 8806: 4321000, 8807: 3210000},
     "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80",
     [(-20.0, 10.0), (20.0, 120.0), (0.0, -80.0)]),
    ("NAD83 / Conus Albers", "aea-5070", 9822, 6378137.0, 298.257222101,
     {8821: 23, 8822: -96, 8823: 29.5, 8824: 45.5, 8826: 0, 8827: 0},
     "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80",
     # the far pole; across the cut
     [(-90.0, -96.0), (-10.0, -96.0), (60.0, 84.5)]),
    # The conformal control: its one point scale is the scale in every direction.
    ("RGF93 v1 / Lambert-93", "lcc2-2154", 9802, 6378137.0, 298.257222101,
     {8821: 46.5, 8822: 3, 8823: 49, 8824: 44, 8826: 700000, 8827: 6600000},
     "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80",
     [(-90.0, 3.0), (90.0, 3.0), (10.0, -176.5)]),
]

STEP = 1e-5  # radians


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def numbers(line):
    try:
        x, y = (float(v) for v in line.split()[:2])
        return (x, y) if math.isfinite(x) and math.isfinite(y) else None
    except ValueError:
        return None


def rows_of(a, invf, projstr, pts):
    e2 = (2 - 1 / invf) / invf
    step = math.degrees(STEP)
    text = ""
    for lat, lon in pts:
        at = max(-90 + step, min(90 - step, lat))
        for p in ((lon, lat), (lon, at + step), (lon, at - step), (lon + step, at), (lon - step, at)):
            text += "%.12f %.12f\n" % p
    placed = [numbers(l) for l in run(["proj", "-f", "%.9f"] + projstr.split(), text).splitlines()]
    assert len(placed) == 5 * len(pts)
    rows = []
    for i, (lat, lon) in enumerate(pts):
        c, n, s, e, w = placed[5 * i:5 * i + 5]
        if c is None or None in (n, s, e, w):
            rows.append((lat, lon, None))
            continue
        phi = math.radians(max(-90 + step, min(90 - step, lat)))
        sw = 1 - e2 * math.sin(phi) ** 2
        meridian = 2 * STEP * a * (1 - e2) / sw ** 1.5
        parallel = 2 * STEP * a / math.sqrt(sw) * math.cos(phi)
        nx, ny = (n[0] - s[0]) / meridian, (n[1] - s[1]) / meridian
        ex, ey = (e[0] - w[0]) / parallel, (e[1] - w[1]) / parallel
        squares = nx * nx + ny * ny + ex * ex + ey * ey
        area = abs(nx * ey - ny * ex)
        big = (math.sqrt(squares + 2 * area) + math.sqrt(max(0.0, squares - 2 * area))) / 2
        rows.append((lat, lon, (c[0], c[1], big, area / big)))
    grid = "".join("%.9f %.9f\n" % r[2][:2] for r in rows if r[2])
    back = iter(numbers(l) for l in run(["invproj", "-f", "%.12f"] + projstr.split(), grid).splitlines())
    out = []
    for lat, lon, v in rows:
        if v is None:
            out.append("%r,%r,,,,,0" % (lat, lon))
            continue
        b = next(back)
        ok = 0
        if b is not None:
            dlat = math.radians(b[1] - lat)
            dlon = math.radians(math.remainder(b[0] - lon, 360.0)) * math.cos(math.radians(lat))
            ok = int(math.hypot(dlat, dlon) * a <= 1.0)
        out.append("%r,%r,%.4f,%.4f,%.7f,%.7f,%d" % (lat, lon, v[0], v[1], v[2], v[3], ok))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    version = subprocess.run(["proj"], capture_output=True, text=True).stderr.splitlines()[0]
    grid = [(float(lat), -175.0 + 20 * k) for lat in range(-90, 91, 10) for k in range(18)]
    for name, fname, method, a, invf, params, projstr, extra in CRSS:
        rows = rows_of(a, invf, projstr, grid + extra)
        with open(os.path.join(OUT, fname + ".csv"), "w") as out:
            out.write("# crs: %s\n# method: %d\n# ellipsoid: %r %r\n# primemeridian: 0.0\n" % (name, method, a, invf))
            out.write("# parameters: %s\n" % " ".join("%d=%r" % kv for kv in params.items()))
            out.write("# oracle: PROJ %s (%s)\n" % (projstr, version.strip()))
            out.write("lat,lon,easting,northing,a,b,back\n")
            out.write("".join(r + "\n" for r in rows))
        print(fname, len(rows), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes tests/fixtures/projections/edges/edges.csv: real projected CRSs, one or more per method,
projected by PROJ's cs2cs near the edges of their areas of use and, where an area crosses the
antimeridian, on both sides of it.

usage: tools/make-projection-edges.py REFERENCE.db

REFERENCE.db is the EPSG dataset as ../shared/data/epsg/build-reference-db makes it; it gives each
CRS's area of use, its base geographic CRS (whose axis order and prime meridian cs2cs reads its
input in) and the axes of the projected CRS (cs2cs writes in their order and direction). Needs
Debian proj-bin; the table is committed so that the tests do not.

Rows: "crs,lat,lon,easting,northing": the EPSG code, latitude and longitude in degrees from
Greenwich, then the grid value along the east-west axis and along the north-south axis in the CRS's
unit, each counted the way its axis points (a westing or a southing where the axis points west or
south).
"""
import math
import os
import sqlite3
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "projections", "edges")

# One CRS per method at least; the oblique Mercator grids whose centre line runs due east, the
# antimeridian Albers and Mercator grids and a grid with south and west axes on purpose.
CRSS = [
    27572,  # 9801 NTF (Paris) / Lambert zone II: grads and the Paris meridian
    3851,   # 9802 NZGD2000 / NZCS2000: across the antimeridian
    3832,   # 9804 WGS 84 / PDC Mercator: across the antimeridian
    3994,   # 9805 WGS 84 / Mercator 41: across the antimeridian
    8044,   # 9806 Gusterberg Grid (Ferro): southing and westing
    3460,   # 9807 Fiji 1986 / Fiji Map Grid: across the antimeridian
    2048,   # 9808 Hartebeesthoek94 / Lo19
    28992,  # 9809 Amersfoort / RD New
    5482,   # 9810 RSRGD2000 / RSPS2000: across the antimeridian, near the pole
    27200,  # 9811 NZGD49 / New Zealand Map Grid
    3376,   # 9812 GDM2000 / East Malaysia BRSO
    2056,   # 9815 CH1903+ / LV95: azimuth 90 degrees
    21781,  # 9815 CH1903 / LV03: azimuth 90 degrees
    23700,  # 9815 HD72 / EOV: azimuth 90 degrees, rotated grid
    5880,   # 9818 SIRGAS 2000 / Brazil Polyconic
    3035,   # 9820 ETRS89-extended / LAEA Europe
    3575,   # 9820 WGS 84 / North Pole LAEA Europe: north polar aspect, axes along meridians
    6932,   # 9820 WGS 84 / NSIDC EASE-Grid 2.0 South: south polar aspect
    3338,   # 9822 NAD83 / Alaska Albers: across the antimeridian
    9191,   # 9822 WGS 84 / NIWA Albers: across the antimeridian
    3031,   # 9829 WGS 84 / Antarctic Polar Stereographic
]
# 9830 (polar stereographic variant C) is missing: cs2cs cannot build it from the EPSG code, and the
# table psc-2986 of make-projection-golden.py already spans the whole area of its one grid.

INSET = 0.01  # degrees inside the area's edges


def one(con, sql, *args):
    row = con.execute(sql, args).fetchone()
    if row is None:
        sys.exit("not in the dataset: %s %r" % (sql, args))
    return row


def axes(con, cs):
    return con.execute("select coord_axis_orientation, uom_code, coord_axis_name_code from epsg_coordinateaxis "
                       "where coord_sys_code = ? order by coord_axis_order", (cs,)).fetchall()


def to_degrees(value, uom):
    if uom in (9102, 9122):
        return value
    if uom == 9105:
        return value * 0.9
    if uom == 9110:  # sexagesimal DMS: D.MMSSsss
        sign = -1.0 if value < 0 else 1.0
        v = abs(value)
        d = math.floor(v)
        mm = math.floor(round((v - d) * 100, 8))
        ss = ((v - d) * 100 - mm) * 100
        return sign * (d + mm / 60 + ss / 3600)
    sys.exit("unit %d not handled" % uom)


def points(s, w, n, e):
    lats = [s + INSET, (s + n) / 2, n - INSET]
    east = e + 360 if e < w else e
    lons = [w + INSET + (east - w - 2 * INSET) * i / 4 for i in range(5)]
    if e < w:
        lons += [179.0, 179.99, 180.01, 181.0]
    return [(lat, (lon + 180) % 360 - 180) for lat in lats for lon in lons]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    con = sqlite3.connect(sys.argv[1])
    rows = []
    for code in CRSS:
        base, cs = one(con, "select base_crs_code, coord_sys_code from epsg_coordinatereferencesystem "
                            "where coord_ref_sys_code = ?", code)
        base_cs, datum = one(con, "select coord_sys_code, datum_code from epsg_coordinatereferencesystem "
                                  "where coord_ref_sys_code = ?", base)
        # A datum ensemble (WGS 84) names no prime meridian: Greenwich.
        meridian = con.execute("select p.greenwich_longitude, p.uom_code from epsg_datum d join epsg_primemeridian p "
                               "on p.prime_meridian_code = d.prime_meridian_code where d.datum_code = ?", (datum,)).fetchone()
        pm = to_degrees(*meridian) if meridian else 0.0
        s, w, n, e = one(con, "select x.bbox_south_bound_lat, x.bbox_west_bound_lon, x.bbox_north_bound_lat, "
                              "x.bbox_east_bound_lon from epsg_usage u join epsg_extent x on x.extent_code = u.extent_code "
                              "where u.object_table_name = 'epsg_coordinatereferencesystem' and u.object_code = ? "
                              "order by u.usage_code", code)
        geo_axes = axes(con, base_cs)
        lat_first = geo_axes[0][0].lower() == "north"
        grid_axes = axes(con, cs)
        # Polar grids name their axes' directions by meridians; their names say which is which.
        north_first = grid_axes[0][0].lower() in ("north", "south") or grid_axes[0][2] in (9907, 9909)
        pts = points(s, w, n, e)
        text = ""
        for lat, lon in pts:
            # cs2cs reads degrees whatever the CRS's angle unit, counted from its prime meridian.
            text += "%r %r\n" % ((lat, lon - pm) if lat_first else (lon - pm, lat))
        out = subprocess.run(["cs2cs", "-f", "%.6f", "EPSG:%d" % base, "EPSG:%d" % code], input=text,
                             capture_output=True, text=True, check=True).stdout.splitlines()
        assert len(out) == len(pts)
        for (lat, lon), line in zip(pts, out):
            first, second = (float(v) for v in line.split()[:2])
            easting, northing = (second, first) if north_first else (first, second)
            rows.append((code, lat, lon, easting, northing))
        print(code, len(pts), file=sys.stderr)
    os.makedirs(OUT, exist_ok=True)
    version = subprocess.run(["cs2cs"], capture_output=True, text=True).stderr.splitlines()[0]
    with open(os.path.join(OUT, "edges.csv"), "w") as f:
        f.write("# oracle: PROJ cs2cs (%s) from each CRS's base geographic CRS\n" % version.strip())
        f.write("crs,lat,lon,easting,northing\n")
        for r in rows:
            f.write("%d,%.9f,%.9f,%.6f,%.6f\n" % r)


if __name__ == "__main__":
    main()

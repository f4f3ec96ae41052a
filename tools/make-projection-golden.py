#!/usr/bin/env python3
"""Writes the golden tables of the map projections into tests/fixtures/projections/.

For one real CRS per method, a grid of points across its area of use is projected by the
oracles: GeographicLib's TransverseMercatorProj (exact transverse Mercator) for the transverse
Mercator grids, PROJ's `proj` for the rest (`-f %.6f` for the grid values, `-V` for convergence
and scale). Needs Debian proj-bin and geographiclib-tools; the tables are committed so that the
tests do not.

The geodesic table (geodesic.csv) holds GeodSolve -i results for Vincenty's inverse: rows
"lat1,lon1,lat2,lon2,distance,azimuth1,azimuth2", the azimuths forward at each point in degrees.

Table format of the projections: '#' header lines naming the CRS, method, ellipsoid, prime meridian (degrees east of
Greenwich), parameters (EPSG code=value, angles in degrees, lengths in metres) and which scale the
table holds; then rows "lat,lon,easting,northing,convergence,scale" with Greenwich latitude and
longitude in degrees, the convergence in degrees as the grid bearing of true north (the negative
of the textbook and the oracles' value).

Run from the repository root: tools/make-projection-golden.py
"""
import math
import os
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "projections")

# name, file, method, a, 1/f, prime meridian, EPSG parameters, proj string (None: GeographicLib TM),
# latitude range, longitude range, scale kind: k along the parallel (conformal: the scale), h along the meridian.
CRSS = [
    ("OSGB 1936 / British National Grid", "tm-27700", 9807, 6377563.396, 299.3249646, 0.0,
     {8801: 49, 8802: -2, 8805: 0.9996012717, 8806: 400000, 8807: -100000}, None, (49.8, 60.9), (-8.0, 1.8), "k"),
    ("WGS 84 / UTM zone 32N", "tm-32632", 9807, 6378137.0, 298.257223563, 0.0,
     {8801: 0, 8802: 9, 8805: 0.9996, 8806: 500000, 8807: 0}, None, (0.0, 84.0), (3.0, 15.0), "k"),
    ("Lisbon (Lisbon) / Portuguese National Grid", "tm-20790", 9807, 6378388.0, 297.0, -9.131906111111,
     {8801: 39.666666666667, 8802: 1, 8805: 1, 8806: 200000, 8807: 300000}, None, (36.9, 42.2), (-9.6, -6.1), "k"),
    ("Hartebeesthoek94 / Lo29", "tmso-2048", 9808, 6378137.0, 298.257222101, 0.0,
     {8801: 0, 8802: 29, 8805: 1, 8806: 0, 8807: 0}, "south", (-31.0, -22.0), (28.0, 30.0), "k"),
    ("NTF (Paris) / Lambert zone II", "lcc1-27572", 9801, 6378249.2, 293.466021293627, 2.33722917,
     {8801: 46.8, 8802: 0, 8805: 0.99987742, 8806: 600000, 8807: 2200000},
     "+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0 +k_0=0.99987742 +x_0=600000 +y_0=2200000 +a=6378249.2 +rf=293.466021293627 +pm=2.33722917",
     (42.3, 51.1), (-4.8, 8.3), "k"),
    ("RGF93 v1 / Lambert-93", "lcc2-2154", 9802, 6378137.0, 298.257222101, 0.0,
     {8821: 46.5, 8822: 3, 8823: 49, 8824: 44, 8826: 700000, 8827: 6600000},
     "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80",
     (41.2, 51.1), (-9.9, 10.4), "k"),
    ("WGS 84 / World Mercator", "merca-3395", 9804, 6378137.0, 298.257223563, 0.0,
     {8801: 0, 8802: 0, 8805: 1, 8806: 0, 8807: 0},
     "+proj=merc +lon_0=0 +k=1 +x_0=0 +y_0=0 +ellps=WGS84", (-80.0, 84.0), (-180.0, 180.0), "k"),
    ("Pulkovo 1942 / Caspian Sea Mercator", "mercb-3388", 9805, 6378245.0, 298.3, 0.0,
     {8823: 42, 8802: 51, 8806: 0, 8807: 0},
     "+proj=merc +lat_ts=42 +lon_0=51 +x_0=0 +y_0=0 +ellps=krass", (35.1, 47.1), (46.6, 55.0), "k"),
    ("Palestine 1923 / Palestine Grid", "cass-28191", 9806, 6378300.789, None, 0.0,
     {8801: 31.734096944444, 8802: 35.212080555556, 8806: 170251.555, 8807: 126867.909},
     "+proj=cass +lat_0=31.734096944444 +lon_0=35.212080555556 +x_0=170251.555 +y_0=126867.909 +a=6378300.789 +b=6356566.435",
     (29.2, 33.4), (34.2, 35.7), "k"),
    ("Amersfoort / RD New", "sterea-28992", 9809, 6377397.155, 299.1528128, 0.0,
     {8801: 52.156160555556, 8802: 5.387638888889, 8805: 0.9999079, 8806: 155000, 8807: 463000},
     "+proj=sterea +lat_0=52.156160555556 +lon_0=5.387638888889 +k=0.9999079 +x_0=155000 +y_0=463000 +ellps=bessel",
     (50.7, 53.7), (3.2, 7.3), "k"),
    ("WGS 84 / UPS North (E,N)", "psa-32661", 9810, 6378137.0, 298.257223563, 0.0,
     {8801: 90, 8802: 0, 8805: 0.994, 8806: 2000000, 8807: 2000000},
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84", (60.0, 89.5), (-180.0, 180.0), "k"),
    ("WGS 84 / Australian Antarctic Polar Stereographic", "psb-3032", 9829, 6378137.0, 298.257223563, 0.0,
     {8832: -71, 8833: 70, 8806: 6000000, 8807: 6000000},
     "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +x_0=6000000 +y_0=6000000 +ellps=WGS84", (-89.5, -60.0), (45.0, 160.0), "k"),
    ("Petrels 1972 / Terre Adelie Polar Stereographic", "psc-2986", 9830, 6378388.0, 297.0, 0.0,
     {8832: -67, 8833: 140, 8826: 300000, 8827: 200000}, "psc", (-67.5, -65.5), (138.0, 142.0), "k"),
    ("NZGD49 / New Zealand Map Grid", "nzmg-27200", 9811, 6378388.0, 297.0, 0.0,
     {8801: -41, 8802: 173, 8806: 2510000, 8807: 6023150},
     "+proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +ellps=intl", (-47.6, -34.1), (166.4, 178.6), "k"),
    ("GDM2000 / East Malaysia BRSO", "homa-3376", 9812, 6378137.0, 298.257222101, 0.0,
     {8811: 4, 8812: 115, 8813: 53.315820472222, 8814: 53.130102361111, 8815: 0.99984, 8806: 0, 8807: 0},
     "+proj=omerc +no_uoff +lat_0=4 +lonc=115 +alpha=53.315820472222 +gamma=53.130102361111 +k=0.99984 +x_0=0 +y_0=0 +ellps=GRS80",
     (0.85, 7.7), (109.5, 119.3), "k"),
    ("Timbalai 1948 / RSO Borneo (m)", "homb-29873", 9815, 6377298.556, 300.8017, 0.0,
     {8811: 4, 8812: 115, 8813: 53.315820472222, 8814: 53.130102361111, 8815: 0.99984, 8816: 590476.87, 8817: 442857.65},
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.315820472222 +gamma=53.130102361111 +k=0.99984 +x_0=590476.87 +y_0=442857.65 +a=6377298.556 +rf=300.8017",
     (0.85, 7.7), (109.5, 119.3), "k"),
    # The centre line runs due east: PROJ's Swiss oblique Mercator is the same projection.
    ("HD72 / EOV", "homb-23700", 9815, 6378160.0, 298.247167427, 0.0,
     {8811: 47.144393722222, 8812: 19.048571777778, 8813: 90, 8814: 90, 8815: 0.99993, 8816: 650000, 8817: 200000},
     "+proj=somerc +lat_0=47.144393722222 +lon_0=19.048571777778 +k_0=0.99993 +x_0=650000 +y_0=200000 +a=6378160 +rf=298.247167427",
     (45.74, 48.58), (16.11, 22.90), "k"),
    ("SAD69 / Brazil Polyconic", "poly-29101", 9818, 6378160.0, 298.25, 0.0,
     {8801: 0, 8802: -54, 8806: 5000000, 8807: 10000000},
     "+proj=poly +lat_0=0 +lon_0=-54 +x_0=5000000 +y_0=10000000 +a=6378160 +rf=298.25", (-33.7, 5.2), (-74.0, -34.8), "h"),
    ("ETRS89-extended / LAEA Europe", "laea-3035", 9820, 6378137.0, 298.257222101, 0.0,
     {8801: 52, 8802: 10, 8806: 4321000, 8807: 3210000},
     "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80", (27.6, 71.2), (-16.1, 40.2), "k"),
    ("WGS 84 / North Pole LAEA Europe", "laean-3575", 9820, 6378137.0, 298.257223563, 0.0,
     {8801: 90, 8802: 10, 8806: 0, 8807: 0},
     "+proj=laea +lat_0=90 +lon_0=10 +x_0=0 +y_0=0 +ellps=WGS84", (45.0, 89.9), (-180.0, 180.0), "k"),
    ("WGS 84 / NSIDC EASE-Grid 2.0 South", "laeas-6932", 9820, 6378137.0, 298.257223563, 0.0,
     {8801: -90, 8802: 0, 8806: 0, 8807: 0},
     "+proj=laea +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84", (-89.9, -30.0), (-180.0, 180.0), "k"),
    ("NAD83 / Conus Albers", "aea-5070", 9822, 6378137.0, 298.257222101, 0.0,
     {8821: 23, 8822: -96, 8823: 29.5, 8824: 45.5, 8826: 0, 8827: 0},
     "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80", (24.4, 49.4), (-124.8, -66.9), "k"),
]

STEPS = 9


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def grid_points(lat_range, lon_range, centre=None):
    pts = []
    for i in range(STEPS):
        lat = lat_range[0] + (lat_range[1] - lat_range[0]) * i / (STEPS - 1)
        for j in range(STEPS):
            lon = lon_range[0] + (lon_range[1] - lon_range[0]) * j / (STEPS - 1)
            if centre is not None and abs(lon - centre) > 6.0:
                continue
            pts.append((round(lat, 9), round(lon, 9)))
    return pts


def tm_rows(a, invf, pm, p, pts, south):
    lon0 = p[8802] + pm
    args = ["TransverseMercatorProj", "-e", repr(a), "1/%r" % invf, "-l", repr(lon0), "-k", repr(p[8805]), "-p", "9"]
    origin = run(args, "%r %r\n" % (p[8801], lon0)).split()
    y0 = float(origin[1])
    out = run(args, "".join("%r %r\n" % pt for pt in pts)).splitlines()
    sign = -1.0 if south else 1.0
    rows = []
    for (lat, lon), line in zip(pts, out):
        x, y, gamma, k = (float(v) for v in line.split())
        rows.append((lat, lon, p[8806] + sign * x, p[8807] + sign * (y - y0), -gamma, k))
    return rows


def without_prime_meridian(projstr):
    # proj -V leaves +pm out of its convergence, so the factors come from the same grid with the
    # prime meridian folded into the central meridian.
    words = projstr.split()
    pm = [float(w[4:]) for w in words if w.startswith("+pm=")]
    if not pm:
        return words
    out = []
    for w in words:
        if w.startswith("+pm="):
            continue
        if w.startswith("+lon_0="):
            w = "+lon_0=%r" % (float(w[7:]) + pm[0])
        out.append(w)
    return out


def proj_rows(projstr, pts, scale_kind):
    args = ["proj", "-f", "%.6f"] + projstr.split()
    en = run(args, "".join("%r %r\n" % (lon, lat) for lat, lon in pts)).splitlines()
    verbose = run(["proj", "-V"] + without_prime_meridian(projstr), "".join("%r %r\n" % (lon, lat) for lat, lon in pts))
    factors = []
    for v in verbose.splitlines():
        if v.startswith("Longitude:"):
            factors.append({})
        elif v.startswith("Meridian scale (h)"):
            factors[-1]["h"] = float(v.split(":")[1].split()[0])
        elif v.startswith("Parallel scale (k)"):
            factors[-1]["k"] = float(v.split(":")[1].split()[0])
        elif v.startswith("Convergence"):
            factors[-1]["conv"] = float(v.split("[")[1].split("]")[0])
    assert len(factors) == len(pts)
    rows = []
    for (lat, lon), line, f in zip(pts, en, factors):
        e, n = (float(v) for v in line.split()[:2])
        rows.append((lat, lon, e, n, -f["conv"], f[scale_kind]))
    return rows


def polar_c_projstr(a, invf, p):
    # PROJ places the grid origin at the pole: its false northing is NF - rhoF (south).
    f = 1.0 / invf
    e2 = f * (2 - f)
    lat_f = math.radians(p[8832])
    m_f = math.cos(lat_f) / math.sqrt(1 - e2 * math.sin(lat_f) ** 2)
    rho_f = a * m_f
    y0 = p[8827] - rho_f if lat_f < 0 else p[8827] + rho_f
    return ("+proj=stere +lat_0=%s +lat_ts=%r +lon_0=%r +x_0=%r +y_0=%r +a=%r +rf=%r"
            % ("-90" if lat_f < 0 else "90", p[8832], p[8833], p[8826], y0, a, invf))


# Pairs for Vincenty's inverse: short and long lines, across the equator, the antimeridian and near
# the poles, on the WGS 84 ellipsoid; GeodSolve -i gives distance and azimuths.
GEODESIC_PAIRS = [
    (52.0, 5.0, 52.1, 5.2), (0.0, 0.0, 0.0, 1.0), (0.0, 10.0, 0.0, -20.0), (-33.9, 18.4, 51.5, -0.1),
    (40.0, -75.0, 35.7, 139.7), (60.0, 179.5, 61.0, -179.5), (89.0, 0.0, 89.0, 180.0), (-45.0, 30.0, -46.0, 30.0),
    (10.0, 20.0, -10.0, 20.0), (1.0, 2.0, 1.00001, 2.00001), (30.0, 0.0, -29.0, 150.0), (-80.0, -60.0, 75.0, 100.0),
]


def write_geodesic():
    a, invf = 6378137.0, 298.257223563
    args = ["GeodSolve", "-i", "-e", repr(a), "1/%r" % invf, "-p", "9"]
    out = run(args, "".join("%r %r %r %r\n" % pr for pr in GEODESIC_PAIRS)).splitlines()
    with open(os.path.join(OUT, "geodesic.csv"), "w") as f:
        f.write("# ellipsoid: %r %r\n# oracle: GeographicLib GeodSolve -i\n" % (a, invf))
        f.write("lat1,lon1,lat2,lon2,distance,azimuth1,azimuth2\n")
        for pr, line in zip(GEODESIC_PAIRS, out):
            azi1, azi2, s12 = (float(v) for v in line.split())
            f.write("%r,%r,%r,%r,%.9f,%.12f,%.12f\n" % (pr + (s12, azi1, azi2)))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_geodesic()
    for name, fname, method, a, invf, pm, params, projstr, lat_range, lon_range, scale_kind in CRSS:
        b = None
        if invf is None:  # defined by its axes
            b = float(projstr.split("+b=")[1].split()[0])
            invf = a / (a - b)
        tm = projstr is None or projstr == "south"
        centre = params[8802] + pm if tm else None
        pts = grid_points(lat_range, lon_range, centre)
        if tm:
            rows = tm_rows(a, invf, pm, params, pts, projstr == "south")
        else:
            if projstr == "psc":
                projstr = polar_c_projstr(a, invf, params)
            rows = proj_rows(projstr, pts, scale_kind)
        with open(os.path.join(OUT, fname + ".csv"), "w") as out:
            out.write("# crs: %s\n# method: %d\n# ellipsoid: %r %r\n# primemeridian: %r\n" % (name, method, a, invf, pm))
            out.write("# parameters: %s\n" % " ".join("%d=%r" % kv for kv in params.items()))
            out.write("# scale: %s\n# oracle: %s\n" % (scale_kind, "GeographicLib TransverseMercatorProj" if tm else "PROJ " + projstr))
            out.write("lat,lon,easting,northing,convergence,scale\n")
            for r in rows:
                out.write("%.9f,%.9f,%.6f,%.6f,%.9f,%.10f\n" % r)
        print(fname, len(rows), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Times libproj's proj_trans_generic on a file of points, for bench_projections' baseline rows.

usage: proj_trans_generic.py fwd|inv FILE +proj=... [+more=...]
       proj_trans_generic.py --check

FILE holds interleaved native doubles: longitude, latitude in radians (fwd) or easting, northing in
metres (inv). Prints the least processor time in seconds of three calls of proj_trans_generic over all
the points; only the call is timed. libproj is loaded through ctypes: nothing of PROJ is linked
into Velmor or its benchmarks.
"""
import ctypes
import ctypes.util
import os
import sys
import time


def load():
    name = ctypes.util.find_library("proj")
    if not name:
        sys.exit("libproj is not installed")
    lib = ctypes.CDLL(name)
    lib.proj_context_create.restype = ctypes.c_void_p
    lib.proj_create.restype = ctypes.c_void_p
    lib.proj_create.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.proj_trans_generic.restype = ctypes.c_size_t
    lib.proj_trans_generic.argtypes = [ctypes.c_void_p, ctypes.c_int] + [ctypes.c_void_p, ctypes.c_size_t,
                                                                         ctypes.c_size_t] * 4
    return lib


def main():
    if sys.argv[1:] == ["--check"]:
        load()
        return
    if len(sys.argv) < 4 or sys.argv[1] not in ("fwd", "inv"):
        sys.exit(__doc__)
    lib = load()
    direction = 1 if sys.argv[1] == "fwd" else -1
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    count = len(data) // 16
    ctx = lib.proj_context_create()
    pj = lib.proj_create(ctx, " ".join(sys.argv[3:]).encode())
    if not pj:
        sys.exit("PROJ cannot build: " + " ".join(sys.argv[3:]))
    best = None
    for _ in range(3):
        points = (ctypes.c_double * (2 * count)).from_buffer_copy(data)
        base = ctypes.addressof(points)
        start = time.process_time()
        done = lib.proj_trans_generic(pj, direction, base, 16, count, base + 8, 16, count, None, 0, 0, None, 0, 0)
        seconds = time.process_time() - start
        if done != count:
            sys.exit("proj_trans_generic converted %d of %d points" % (done, count))
        best = seconds if best is None else min(best, seconds)
    print("%.6f" % best)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Compares two PDF reports as a reader sees them: each page rendered at 100 dpi in grey (pdftoppm) and
its words where pdftotext -bbox places them. The clock in the footer is left out of both.

Usage: tools/compare_report_pages.py [--exact-glyphs] OLD.pdf NEW.pdf

Prints one line: the pages, whether the words and their boxes are the same, how many pixels differ,
the largest difference, and how many of those pixels lie outside every word's box. Exits 1 when the
pages differ anywhere outside the words' boxes or the words differ.

--exact-glyphs first gives OLD's embedded font subsets the report fonts' own glyph outlines (same
subset numbering): Qt's PDF engine embeds its re-encoding of each outline, which moves points by a
unit of the em here and there, so that the edges of its glyphs are a few grey levels off the font's.
With it, a report of the program's own PDF writer is expected to match Qt's to the pixel. It reads
the fonts in reports/fonts and needs qpdf and fix-qdf; OLD must come from Qt's engine.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(HERE, "..", "reports", "fonts")
CLOCK = re.compile(r"^\d{4}-\d\d-\d\d$|^\d\d:\d\d:\d\d$")


def render(pdf, folder):
    subprocess.run(["pdftoppm", "-r", "100", "-gray", pdf, os.path.join(folder, "p")], check=True)
    pages = []
    for name in sorted(f for f in os.listdir(folder) if f.endswith(".pgm")):
        data = open(os.path.join(folder, name), "rb").read()
        magic, size, depth, pixels = data.split(b"\n", 3)
        width, height = map(int, size.split())
        pages.append((width, height, pixels))
    return pages


def words(pdf):
    text = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True).stdout
    pages = []
    for line in text.splitlines():
        if "<page " in line:
            pages.append([])
        m = re.search(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>', line)
        if m and pages:
            pages[-1].append(tuple(float(m.group(i)) for i in range(1, 5)) + (m.group(5),))
    return pages


# --- TrueType tables, for --exact-glyphs ---

def tables(font):
    count = struct.unpack(">H", font[4:6])[0]
    result = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        result[tag.decode("latin-1")] = font[offset:offset + length]
    return result


def glyph(t, g):
    loca = t["loca"]
    if struct.unpack(">h", t["head"][50:52])[0]:
        a, b = struct.unpack(">II", loca[4 * g:4 * g + 8])
    else:
        a, b = (2 * x for x in struct.unpack(">HH", loca[2 * g:2 * g + 4]))
    data = t["glyf"][a:b]
    if len(data) >= 10 and struct.unpack(">h", data[:2])[0] >= 0:
        contours = struct.unpack(">h", data[:2])[0]
        at = 10 + 2 * contours
        instructions = struct.unpack(">H", data[at:at + 2])[0]
        data = data[:at] + b"\0\0" + data[at + 2 + instructions:]
    return data


def characters(t):
    cmap = t["cmap"]
    mapping = {}
    for i in range(struct.unpack(">H", cmap[2:4])[0]):
        _, _, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if struct.unpack(">H", cmap[offset:offset + 2])[0] == 6:
            first, count = struct.unpack(">HH", cmap[offset + 6:offset + 10])
            for k in range(count):
                g = struct.unpack(">H", cmap[offset + 10 + 2 * k:offset + 12 + 2 * k])[0]
                if g:
                    mapping[first + k] = g
    return mapping


def with_exact_glyphs(pdf, folder):
    qdf = os.path.join(folder, "old.qdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, qdf], check=True)
    d = open(qdf, "rb").read()
    starts = {int(m.group(1)): m.start() for m in re.finditer(rb"\n(\d+) 0 obj\n", d)}

    def body(n):
        s = starts[n]
        return s, d[s:d.find(b"\nendobj", s)]

    replacements = []
    for n in starts:
        _, b = body(n)
        if b"/Subtype /Type0" not in b:
            continue
        name = re.search(rb"/BaseFont /(\S+)", b).group(1).decode()
        path = os.path.join(FONTS, name + ".ttf")
        if not os.path.exists(path):
            continue
        _, unicode = body(int(re.search(rb"/ToUnicode (\d+) 0 R", b).group(1)))
        _, cid = body(int(re.search(rb"/DescendantFonts \[\s*(\d+) 0 R", b).group(1)))
        _, descriptor = body(int(re.search(rb"/FontDescriptor (\d+) 0 R", cid).group(1)))
        start, program = body(int(re.search(rb"/FontFile2 (\d+) 0 R", descriptor).group(1)))
        # Qt's subset: glyph i stands for the character its ToUnicode names (the space glyph for a tab).
        cids = {}
        for first, last, values in re.findall(rb"<([0-9A-F]{4})> <([0-9A-F]{4})> \[(.*?)\]", unicode, re.S):
            for i, u in enumerate(re.findall(rb"<([0-9A-F]{4})>", values)):
                cids[int(first, 16) + i] = int(u, 16)
        for first, last, u in re.findall(rb"<([0-9A-F]{4})> <([0-9A-F]{4})> <([0-9A-F]{4})>", unicode):
            for i in range(int(first, 16), int(last, 16) + 1):
                cids.setdefault(i, int(u, 16) + i - int(first, 16))
        own = tables(open(path, "rb").read())
        mapping = characters(own)
        s = program.find(b"stream\n") + 7
        e = program.rfind(b"endstream")
        qt = tables(program[s:e].rstrip(b"\n"))
        glyf, loca = b"", []
        for g in range(struct.unpack(">H", qt["maxp"][4:6])[0]):
            loca.append(len(glyf))
            u = 0x20 if cids.get(g) == 9 else cids.get(g, 0)
            glyf += glyph(own, 0 if g == 0 else mapping.get(u, 0)) if g == 0 or u in mapping else b""
            glyf += b"\0" * (-len(glyf) % 4)
        loca.append(len(glyf))
        new = dict(qt)
        new["glyf"] = glyf
        new["loca"] = b"".join(struct.pack(">I", x) for x in loca)
        new["head"] = qt["head"][:50] + b"\x00\x01" + qt["head"][52:]
        tags = sorted(new)
        offset = 12 + 16 * len(tags)
        directory, data = b"", b""
        for tag in tags:
            directory += struct.pack(">4sIII", tag.encode(), 0, offset + len(data), len(new[tag]))
            data += new[tag] + b"\0" * (-len(new[tag]) % 4)
        font = struct.pack(">IHHHH", 0x10000, len(tags), 0, 0, 0) + directory + data
        replacements.append((start + s, start + e, font + b"\n"))
    for a, b, new in sorted(replacements, reverse=True):
        d = d[:a] + new + d[b:]
    fixed = os.path.join(folder, "old-exact.qdf")
    open(fixed, "wb").write(d)
    out = os.path.join(folder, "old-exact.pdf")
    with open(out, "wb") as f:
        subprocess.run(["fix-qdf", fixed], stdout=f, check=True)
    return out


def main(argv):
    exact = "--exact-glyphs" in argv
    files = [a for a in argv if not a.startswith("--")]
    if len(files) != 2:
        print(__doc__)
        return 2
    old, new = files
    with tempfile.TemporaryDirectory() as work:
        if exact:
            old = with_exact_glyphs(old, work)
        os.makedirs(os.path.join(work, "a"))
        os.makedirs(os.path.join(work, "b"))
        pa, pb = render(old, os.path.join(work, "a")), render(new, os.path.join(work, "b"))
        wa, wb = words(old), words(new)
    keep = lambda pages: [[w for w in p if not CLOCK.match(w[4])] for p in pages]
    same_words = keep(wa) == keep(wb)
    differing = largest = outside = 0
    for k, ((w, h, a), (w2, h2, b)) in enumerate(zip(pa, pb)):
        if (w, h) != (w2, h2):
            outside += 1
            continue
        boxes = [(x0 * 100 / 72 - 2, y0 * 100 / 72 - 2, x1 * 100 / 72 + 2, y1 * 100 / 72 + 2, CLOCK.match(t))
                 for x0, y0, x1, y1, t in (wa[k] if k < len(wa) else [])]
        for i in range(len(a)):
            if a[i] == b[i]:
                continue
            x, y = i % w, i // w
            box = next((bx for bx in boxes if bx[0] <= x <= bx[2] and bx[1] <= y <= bx[3]), None)
            if box and box[4]:
                continue
            differing += 1
            largest = max(largest, abs(a[i] - b[i]))
            if not box:
                outside += 1
    print(f"pages {len(pa)}/{len(pb)}, words same {same_words}, pixels differing {differing}, "
          f"largest {largest}, outside the words {outside}")
    return 0 if same_words and outside == 0 and len(pa) == len(pb) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

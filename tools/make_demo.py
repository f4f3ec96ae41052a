#!/usr/bin/env python3
"""Writes the demo survey in examples/demo: SPS revision 2.1 source, receiver and relation files in
examples/demo/SPS and the project file examples/demo/Demo.prj that lists them by relative path.

The survey is small and synthetic (4 receiver lines of 40 stations, 3 source lines of 20 shots), with
three faults put in on purpose for Scan and QC to find:
  - receiver line 2002 lacks station 1017 (a missing point);
  - source line 5002 holds shot 110 twice (a duplicate);
  - on source line 5003 shot 115 is timed before shot 114 (a time reversal).

Run it from anywhere: python3 tools/make_demo.py. The output is the same on every run.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "demo")
SPS_DIR = "SPS"
NAMES = {"S": "Demo.s01", "R": "Demo.r01", "X": "Demo.x01"}

RECEIVER_LINES = [2001, 2002, 2003, 2004]
RECEIVER_POINTS = range(1001, 1041)
SOURCE_LINES = [5001, 5002, 5003]
SOURCE_POINTS = range(101, 121)
MISSING_RECEIVER = (2002, 1017)
DUPLICATE_SHOT = (5002, 110)
REVERSED_SHOTS = (5003, 114, 115)
DAY_OF_YEAR = 349
FIRST_SHOT_SECONDS = 8 * 3600
SHOT_INTERVAL = 12
DEPLOYMENT_DAY = DAY_OF_YEAR - 1  # receivers are laid out the day before the shooting
DEPLOYMENT_SECONDS = 12 * 3600
# The source lines' QC items, as the project file keeps them (21 fields an item) with their tests:
# point depth within -100..100 m, and no missed stations.
SOURCE_QC_ITEMS = [
    (["0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""] + [""] * 8,
     [[["0", "5", "", "-100", "100", "", "0"]]]),
    (["4", "1", "0_____________", "", "", "1", "0", "1", "0", "", "0", "", ""] + [""] * 8,
     [[["0", "5", "", "0", "0", "", "0"]]]),
]


def header(ident, description, value):
    line = ident.ljust(4) + description.ljust(28) + value
    assert len(line) <= 80, line
    return line.ljust(80)


def header_records(kind_text, sequence):
    h = [
        header("H00", "SPS format version num.", "SPS 2.1;"),
        header("H01", "Description of survey area", "Velmor demo, synthetic;"),
        header("H02", "Date of survey", "15.12.2026;"),
        header("H021", "Post-plot date of issue", "15.12.2026;"),
        header("H022", "Tape/disk identifier", "DEMO01;"),
        header("H023", "Line sequence number", "%d" % sequence),
        header("H03", "Client", "Demo client;"),
        header("H04", "Geophysical contractor", "Demo crew;"),
        header("H05", "Positioning contractor", "Demo positioning;"),
        header("H06", "Pos. proc. contractor", "Demo processing;"),
        header("H07", "Field computer system(s)", "None;"),
        header("H08", "Coordinate location", "Centre of source and receiver;"),
        header("H09", "Offset from coord. location", "0.0 m;"),
        header("H10", "Clock time w.r.t. GMT", "0;"),
        header("H11", "Spare", ";"),
        header("H12", "Geodetic datum,-spheroid", "WGS 84  WGS 84".ljust(24) + "%12.3f%12.7f" % (6378137.0, 298.2572236)),
        header("H13", "Spare", ";"),
        header("H14", "Geodetic datum parameters", "%8.3f%8.3f%8.3f%6.3f%6.3f%6.3f%6.3f" % (0, 0, 0, 0, 0, 0, 0)),
        header("H15", "Spare", ";"),
        header("H16", "Spare", ";"),
        header("H17", "Vertical datum description", "Mean sea level;"),
        header("H18", "Projection type", "Transverse Mercator;"),
        header("H19", "Projection zone", "UTM zone 31N;"),
        header("H20", "Description of grid units", "Metres"),
        header("H201", "Factor to metre", "%14.8f" % 1.0),
        ("H26 Synthetic %s file made by tools/make_demo.py" % kind_text).ljust(80),
    ]
    return h


def point_record(rec, line, point, code, depth, uphole, easting, northing, elevation, day, seconds):
    hh, rest = divmod(seconds, 3600)
    mm, ss = divmod(rest, 60)
    text = (rec + "%10.2f%10.2f" % (line, point) + "  1" + code + "%4d" % 0 + "%4.1f" % depth + "%4d" % 0
            + ("%2d" % uphole if uphole else "  ") + " " * 6 + "%9.1f%10.1f%6.1f" % (easting, northing, elevation)
            + "%3d%02d%02d%02d" % (day, hh, mm, ss))
    assert len(text) == 80, (len(text), text)
    return text


def relation_record(record, src_line, src_point, from_channel, rcv_line, from_rcv, to_rcv):
    to_channel = from_channel + int(to_rcv - from_rcv)
    text = ("X" + "%6d" % 1 + "%8d" % record + "1" + "1" + "%10.2f%10.2f" % (src_line, src_point) + "1"
            + "%5d%5d" % (from_channel, to_channel) + "1" + "%10.2f%10.2f%10.2f" % (rcv_line, from_rcv, to_rcv) + "1")
    assert len(text) == 80, (len(text), text)
    return text


def receiver_position(line, point):
    return 450000.0 + (point - 1001) * 25.0, 6200000.0 + (line - 2001) * 200.0


def source_position(line, point):
    return 450250.0 + (line - 5001) * 250.0 + 12.5, 6199825.0 + (point - 101) * 25.0


def receivers():
    records = header_records("receiver", 0)
    for line in RECEIVER_LINES:
        for point in RECEIVER_POINTS:
            if (line, point) == MISSING_RECEIVER:
                continue
            e, n = receiver_position(line, point)
            records.append(point_record("R", line, point, "G1", 0.0, 0, e, n, 12.0 + (point % 7) * 0.3,
                                        DEPLOYMENT_DAY, DEPLOYMENT_SECONDS))
    return records


def shots():
    """(line, point, seconds) in acquisition order, the duplicate and the reversal included."""
    result = []
    seconds = FIRST_SHOT_SECONDS
    for line in SOURCE_LINES:
        for point in SOURCE_POINTS:
            result.append([line, point, seconds])
            seconds += SHOT_INTERVAL
        seconds += 600  # line change
    line, first, second = REVERSED_SHOTS
    a = next(s for s in result if s[0] == line and s[1] == first)
    b = next(s for s in result if s[0] == line and s[1] == second)
    a[2], b[2] = b[2], a[2]
    return result


def sources():
    records = header_records("source", 1)
    for line, point, seconds in shots():
        e, n = source_position(line, point)
        record = point_record("S", line, point, "E1", 5.0, 12, e, n, 11.5, DAY_OF_YEAR, seconds)
        records.append(record)
        if (line, point) == DUPLICATE_SHOT:
            records.append(record)
    return records


def relations():
    records = header_records("relation", 1)
    field_record = 0
    for line, point, _ in shots():
        field_record += 1
        channel = 1
        for rcv_line in RECEIVER_LINES:
            records.append(relation_record(field_record, line, point, channel, rcv_line,
                                           RECEIVER_POINTS[0], RECEIVER_POINTS[-1]))
            channel += len(RECEIVER_POINTS)
    return records


def write_lines(path, lines):
    with open(path, "w", newline="") as f:
        for line in lines:
            f.write(line + "\r\n")


def ramp_colour(step):
    # Light cyan (entry 0) to pure blue (entry 19), 0x00BBGGRR.
    a, b = 0x00FFFF80, 0x00FF0000
    t = step / 19.0
    result = 0
    for shift in (0, 8, 16):
        ab = (a >> shift) & 0xFF
        bb = (b >> shift) & 0xFF
        result |= (int(ab + t * (bb - ab) + 0.5) & 0xFF) << shift
    return result


def project():
    sections = []

    def section(name, pairs):
        sections.append("[%s]" % name)
        sections.extend("%s=%s" % kv for kv in pairs)
        sections.append("")

    def flags(key, values):
        return [(key + "_Count", len(values))] + [("%s_%d" % (key, i), int(v)) for i, v in enumerate(values)]

    section("APPLICATION", [("Version", "8.70")])
    section("PROJECT", [("NAME", "Demo"), ("StartDate", "15/12/2026"), ("DIR", "."), ("ProjectCRSCode", "32631")])
    files = [("S_Folder", SPS_DIR), ("R_Folder", SPS_DIR), ("X_Folder", SPS_DIR), ("A_Folder", SPS_DIR),
             ("Graphics_File", "")]
    colours = {"S": "0x000000FF", "R": "0x0000FF00", "X": "0x00FFFFFF"}
    for kind in "SRXA":
        key = kind + "_Files"
        names = [NAMES[kind]] if kind in NAMES else []
        files.append((key + "_Count", len(names)))
        for i, name in enumerate(names):
            files += [("%d_%s_Filename" % (i, key), name), ("%d_%s_Colour" % (i, key), colours[kind]),
                      ("%d_%s_Visible" % (i, key), 1)]
    files.append(("Graphics_Files_Count", 0))
    section("FILES", files)
    section("STATIONS", [("Source_Colour", "0x000000FF"), ("Active_Source_Colour", "0x00FFFFFF"),
                         ("Receiver_Colour", "0x0000FF00"), ("Active_Receiver_Colour", "0x00FFFFFF"),
                         ("Aux_Pnt_Colour", "0x00C08000"), ("Use_Index_Colours", 0), ("Kl_Colour", "0x008000FF"),
                         ("Selected_Pnt_Colour", "0x00808080"), ("Abs_Current_Colour", "0x00FF0000"),
                         ("Cross_Current_Colour", "0x00FF00FF"), ("Background_Colour", "0x00000000")])
    section("KILLED_STATIONS", [("Killed_Codes_Count", 0), ("Killed_Indexes_Count", 0)])
    keys = [("Index_Colour_Count", 100)] + [("Index_Colour_%d" % i, "0x00FFFFFF") for i in range(100)]
    keys.append(("Active_Key_Num", 0))
    for k in range(14):
        for e in range(20):
            keys += [("%d_%d_Colour_Key_Values_Colour" % (k, e), "0x%08X" % ramp_colour(e)),
                     ("%d_%d_Colour_Key_Values_Value" % (k, e), "0.00")]
    keys += [("Num_Colour_Keys_Count", 14)] + [("Num_Colour_Keys_%d" % i, 20) for i in range(14)]
    keys.append(("Attribute_Plot_Exceptions", 0))
    section("COLOUR_KEYS", keys)
    scan = [("Check_Sources", 1), ("Check_Receivers", 1), ("Check_Relational", 1), ("Check_Integrity", 1),
            ("Check_Line_Increment", 1), ("Check_Point_Increment", 1), ("Check_Time_Increment", 1),
            ("List_Missing_Points", 1), ("Count_Valid_Killed_Points", 1), ("Check_First_Index", 1),
            ("Check_Index_Increment", 1), ("List_Index_Ranges", 1), ("Check_Instrument_Codes", 1),
            ("Check_Format", 1), ("Check_Header_Records", 1), ("Check_Data_Records", 1),
            ("Strict_Format_Check", 0), ("Semicolon_Check", 1), ("Microsecond_Time", 0), ("Line_Number_Format", 0)]
    scan += flags("Scan_Attributes_Selected", [1] * 9)
    scan += [("Count_Shot_Gathers", 1), ("Count_Rcvr_Gathers", 1), ("Relational_Stats", 1),
             ("Report_File", "Reports/DemoScan.txt")]
    section("SCAN", scan)
    section("FORMAT", [("Override_V2_Cols", 0), ("Two_Digit_Point_Index", 0), ("Keep linename", 0),
                       ("Sp_Inc", "1.00"), ("Sline_Col", 0), ("Sline_Len", 0), ("Seq_Col", 0), ("Seq_Len", 0),
                       ("Rline_Inc", "1.00"), ("Rx_Inc", "1.00"), ("Num_Components", 1), ("Rline_Col", 0),
                       ("Rline_Len", 0), ("Aline_Col", 0), ("Aline_Len", 0), ("Format_List_Count", 0)])
    window = [("Map_Window_Parms_Window_Top", 181), ("Map_Window_Parms_Window_Left", 866),
              ("Map_Window_Parms_Window_Height", 740), ("Map_Window_Parms_Window_Width", 848),
              ("Map_Window_Parms_Window_State", 0), ("Map_Window_Parms_Window_Visible", 1)]
    window += flags("Map_Window_Parms_ButtonDown", [1, 1, 1, 0, 0, 0, 1, 1, 1] + [0] * 8)
    window += [("Setup_Window_Top", 261), ("Setup_Window_Left", 982), ("Setup_Window_Height", 602),
               ("Setup_Window_Width", 841), ("Setup_Window_State", 0), ("Setup_Window_Visible", 1)]
    section("WINDOW", window)
    section("MAP", [("Map_Type", 0), ("Map_Attr", 0)] + flags("Map_Info_Selected", [0] * 17)
            + flags("Map_Compare_Series", [0] * 10) + flags("Map_Show_Attribute", [1] * 4)
            + [("Point_Num_Font_Size", -9)])
    qc = [("Current_Category", 0), ("Current_Category_QC", 0), ("Inc_SPS_Filename_In_Reportname", 0),
          ("Include_EN_In_Compare_Csv", 0), ("Write_Test_Results_To_Txt_File", 0)]
    for short in ("Src", "Rcvr", "xSrc", "xRcvr"):
        qc += [(short + "_Trend_Sort", 0), (short + "_Report_Folder", "Reports"), (short + "_Report_Prefix", ""),
               (short + "_Expanded_Count", 0), (short + "_Plots_Per_Page", 4), (short + "_Fail_Code_Precedence", ""),
               (short + "_Fail_Code_SPS_Folder", "")]
        items = SOURCE_QC_ITEMS if short == "Src" else []
        qc.append((short + "_Parms_Count", len(items)))
        for i, (fields, _) in enumerate(items):
            qc += [("%s_Parms_%d_Count" % (short, i), len(fields))]
            qc += [("%s_Parms_%d_%d" % (short, i, j), v) for j, v in enumerate(fields)]
        for i, (_, series) in enumerate(items):
            qc.append(("%s_Test_Parms_Count_%d" % (short, i), len(series)))
            for s, tests in enumerate(series):
                qc.append(("%s_Test_Parms_Count_%d_%d" % (short, i, s), len(tests)))
                for t, test in enumerate(tests):
                    key = "%s_Test_Parms_%d_%d_%d" % (short, i, s, t)
                    qc += [(key + "_Count", len(test))] + [("%s_%d" % (key, k), v) for k, v in enumerate(test)]
    section("QC", qc)
    section("Current", [("NumFiles", 0), ("FileFormat", 0), ("FileFirstRecord", 1), ("FileColLat", 1),
                        ("FileColLon", 1), ("FileColVel", 1), ("FileColDir", 1), ("Match", 0), ("Existing_Match", 0),
                        ("NumCells", 0), ("Cell", 0), ("OutputAll", 0), ("CrosslineCurrentThreshold", "1.0"),
                        ("OfflineThreshold", "1.0"), ("MinConsecSPs", 10), ("ArrowScale", 9), ("ArrowInterval", 3)])
    return sections


def main():
    sps = os.path.join(ROOT, SPS_DIR)
    os.makedirs(sps, exist_ok=True)
    write_lines(os.path.join(sps, NAMES["S"]), sources())
    write_lines(os.path.join(sps, NAMES["R"]), receivers())
    write_lines(os.path.join(sps, NAMES["X"]), relations())
    write_lines(os.path.join(ROOT, "Demo.prj"), project())


if __name__ == "__main__":
    main()

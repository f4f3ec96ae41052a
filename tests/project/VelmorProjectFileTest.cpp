/*
 * Checks saving and loading of a whole project record with real files in temporary folders. One
 * large table drives the round trip: each row changes a group of members, and after Save and Load
 * the same describing function must give the same text for both records. Other tests load project
 * text written by hand, to pin defaults, gaps, old key names and refused counts, or save under
 * trouble, such as killed processes or a folder in place of the file. A refused load must leave
 * the caller's record as it was.
 */
#include "project/VelmorProjectFile.h"

#include "app/IniSettings.h"
#include "project/VelmorDefinitions.h"
#include "support/TestSupport.h"
#include "tests/project/ProjectTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// Writes the text as hand.prj and loads it. The result is checked with EXPECT, so after a failed
// load the test goes on with a record at its initial values. A second call with the same folder
// replaces the first file.
proj_parms_struct LoadText(const TempDir& dir, const std::string& text) {
    const std::string path = dir.File("hand.prj");
    WriteFileBytes(path, text);
    proj_parms_struct parms;
    EXPECT_TRUE(VelmorProjectFile(path).Load(parms));
    return parms;
}

// The brackets keep the boundaries visible: "ab" gives [ab] while "a", "b" give [a][b], and an
// empty entry still shows as []. Without them, lists of different length could compare equal.
template <typename Container>
std::string Join(const Container& values) {
    std::ostringstream out;
    for (const auto& v : values) out << '[' << v << ']';
    return out.str();
}

// The stream prints reals with six significant digits. Two dates that differ further down would
// look the same, so values used in the round trip should need no more than six digits.
std::string Describe(const file_data_struct& f) {
    std::ostringstream out;
    out << f.FileName << '|' << f.Colour << '|' << f.Visible << '|' << f.FileDate << '|' << f.FileSize;
    return out.str();
}

std::string Describe(const std::vector<file_data_struct>& files) {
    std::string text;
    for (const auto& f : files) text += "{" + Describe(f) + "}";
    return text;
}

std::string Describe(const win_parms_struct& w) {
    std::ostringstream out;
    out << w.Top << ',' << w.Left << ',' << w.Height << ',' << w.Width << ',' << w.State << ',' << w.Visible;
    return out.str();
}

// Each level has its own marks: braces around one parameter list, round brackets around a series
// and angle brackets around a test item. An empty series prints as (), so a file that lost or
// moved one gives a different text.
std::string Describe(const qc_parms_struct& q) {
    std::ostringstream out;
    out << Join(q.Expanded) << q.Trend_Sort << '|' << q.Plots_Per_Page << '|' << q.Report_Folder << '|'
        << q.Report_Prefix << '|' << q.Fail_Code_Precedence << '|' << q.Fail_Code_SPS_Folder << '|';
    for (const auto& item : q.Parms) out << '{' << Join(item) << '}';
    for (const auto& item : q.Test_Parms) {
        out << '<';
        for (const auto& series : item) {
            out << '(';
            for (const auto& test : series) out << '{' << Join(test) << '}';
            out << ')';
        }
        out << '>';
    }
    return out.str();
}

// Gives a short list the length it has after loading. Entries are added until count is reached,
// empty except for a "1" when position onePosition is filled; an entry the list already has at
// that position stays. With 99, past the end of a test's list, no "1" is added.
std::vector<std::string> Padded(std::vector<std::string> list, std::size_t count, std::size_t onePosition) {
    while (list.size() < count) list.push_back(list.size() == onePosition ? "1" : "");
    return list;
}

// One row per member group: what to change in a default record, and the text that must come back.
struct RoundTripCase {
    const char* group;
    // Runs on a record that already holds the new-project defaults. A row should set values that
    // differ from those and from the defaults of a missing key; otherwise a lost key could pass
    // unseen.
    std::function<void(proj_parms_struct&)> change;
    // Must show each member that change sets. Both records go through this function, so a member
    // it leaves out is not compared and its loss would not fail the test.
    std::function<std::string(const proj_parms_struct&)> describe;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A new member of the record has to go into both functions of its row.
const std::vector<RoundTripCase>& RoundTripCases() {
    static const std::vector<RoundTripCase> cases = {
        {"project",
         [](proj_parms_struct& p) {
             p.Version = 8.70;
             p.NAME = "North Sea 3D";
             p.DIR = "/data/ns3d";
             p.StartDate = "01/02/2026";
         },
         [](const proj_parms_struct& p) { return std::to_string(p.Version) + p.NAME + "|" + p.DIR + "|" + p.StartDate; }},
        {"folders and file lists",
         [](proj_parms_struct& p) {
             p.S_Folder = "/sps/src";
             p.R_Folder = "C:\\Survey\\Rcv";
             p.X_Folder = "rel";
             p.A_Folder = "aux";
             p.Graphics_File = "/gfx";
             // Dates and sizes are 0 here because a save does not write them for these lists;
             // other values would not come back.
             p.S_Files = {{"a.s", 0, 0, 0x0000FF, true}, {"b.s", 0, 0, 0x00FF00, false}};
             p.R_Files = {{"a.r", 0, 0, 0, true}};
             p.X_Files = {{"a.x", 0, 0, 0xABCDEF, false}};
             p.A_Files = {{"a.a", 0, 0, 0x123456, true}};
             p.Graphics_Files = {{"/gfx/coast.shp", 0, 0, 0x808080, true}};
         },
         [](const proj_parms_struct& p) {
             return p.S_Folder + p.R_Folder + p.X_Folder + p.A_Folder + p.Graphics_File + Describe(p.S_Files) +
                    Describe(p.R_Files) + Describe(p.X_Files) + Describe(p.A_Files) + Describe(p.Graphics_Files);
         }},
        {"station colours",
         [](proj_parms_struct& p) {
             p.Source_Colour = 1;
             p.Active_Source_Colour = 2;
             p.Receiver_Colour = 3;
             p.Active_Receiver_Colour = 4;
             p.Aux_Pnt_Colour = 5;
             p.Kl_Colour = 6;
             p.Use_Index_Colours = true;
             // Zero must be written out: a missing background key would read as white.
             p.Background_Colour = 0;
             p.Selected_Pnt_Colour = 7;
             p.Abs_Current_Colour = 8;
             p.Cross_Current_Colour = 9;
         },
         [](const proj_parms_struct& p) {
             return Join(std::vector<std::uint32_t>{p.Source_Colour, p.Active_Source_Colour, p.Receiver_Colour,
                                                    p.Active_Receiver_Colour, p.Aux_Pnt_Colour, p.Kl_Colour,
                                                    p.Use_Index_Colours, p.Background_Colour, p.Selected_Pnt_Colour,
                                                    p.Abs_Current_Colour, p.Cross_Current_Colour});
         }},
        {"killed points, blanks at the ends kept",
         [](proj_parms_struct& p) {
             // The fourth code already carries << and >>, the marks the settings writer puts
             // around texts with blank ends, and must not lose them on the way. The negative index
             // likewise has to come back as it is.
             p.Killed_Codes = {"K ", " X", "  ", "<<q>>", "KL"};
             p.Killed_Indexes = {3, -1, 9};
         },
         [](const proj_parms_struct& p) { return Join(p.Killed_Codes) + Join(p.Killed_Indexes); }},
        {"colour keys",
         [](proj_parms_struct& p) {
             for (std::size_t i = 0; i < p.Index_Colour.size(); ++i) p.Index_Colour[i] = 0x010101u * i;
             p.Active_Key_Num = 5;
             // These values have at most two decimals because the file keeps no more: 2.5 comes
             // back exactly, 1.004 would not.
             p.Colour_Key_Values[0][0] = {0x00112233, 2.5};
             p.Colour_Key_Values[13][19] = {0x00445566, -12.25};
             p.Colour_Key_Values[7][3] = {0x00010203, 1000.75};
             p.Num_Colour_Keys = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
             p.Attribute_Plot_Exceptions = true;
         },
         [](const proj_parms_struct& p) {
             std::ostringstream out;
             out << Join(p.Index_Colour) << p.Active_Key_Num << Join(p.Num_Colour_Keys) << p.Attribute_Plot_Exceptions;
             for (const auto& key : p.Colour_Key_Values)
                 for (const auto& e : key) out << e.Colour << ':' << e.Value << ';';
             return out.str();
         }},
        {"scan flags",
         [](proj_parms_struct& p) {
             // Alternate against the defaults so that a swapped pair of keys shows.
             p.Check_Sources = false;
             p.Check_Relational = true;
             p.Check_Line_Increment = true;
             p.Check_Time_Increment = false;
             p.Strict_Format_Check = true;
             p.Microsecond_Time = true;
             p.Line_Number_Format = true;
             p.Scan_Attributes_Selected = {true, false, true, false, false, false, false, true, true};
             p.Count_Shot_Gathers = true;
             p.Relational_Stats = true;
             p.Report_File = "/tmp/scan report.txt";
         },
         [](const proj_parms_struct& p) {
             return Join(std::vector<bool>{p.Check_Sources, p.Check_Receivers, p.Check_Relational, p.Check_Integrity,
                                           p.Check_Line_Increment, p.Check_Point_Increment, p.Check_Time_Increment,
                                           p.List_Missing_Points, p.Count_Valid_Killed_Points, p.Check_First_Index,
                                           p.Check_Index_Increment, p.List_Index_Ranges, p.Check_Instrument_Codes,
                                           p.Check_Format, p.Check_Header_Records, p.Check_Data_Records,
                                           p.Strict_Format_Check, p.Semicolon_Check, p.Microsecond_Time,
                                           p.Line_Number_Format, p.Count_Shot_Gathers, p.Count_Rcvr_Gathers,
                                           p.Relational_Stats}) +
                    Join(p.Scan_Attributes_Selected) + p.Report_File;
         }},
        {"format columns",
         [](proj_parms_struct& p) {
             p.Override_V2_Cols = true;
             p.Keep_linename = true;
             p.Sp_Inc = 12.5;
             p.Sline_Col = 1;
             p.Sline_Len = 2;
             p.Seq_Col = 3;
             p.Seq_Len = 4;
             p.Rline_Inc = 37.5;
             p.Rx_Inc = -0.25;
             p.Num_Components = 3;
             p.Rline_Col = 5;
             p.Rline_Len = 6;
             p.Aline_Col = 7;
             p.Aline_Len = 8;
             p.Format_List = {"/sps\\a.s=2", "C:\\x\\b.r=1"};
         },
         [](const proj_parms_struct& p) {
             // Several whole numbers are run together without a mark between them, which is clear
             // while they have one digit each. A pair 1 and 23 would print the same as 12 and 3,
             // so larger values need a separator.
             std::ostringstream out;
             out << p.Override_V2_Cols << p.Two_Digit_Point_Index << p.Keep_linename << p.Sp_Inc << '|' << p.Sline_Col
                 << p.Sline_Len << p.Seq_Col << p.Seq_Len << '|' << p.Rline_Inc << '|' << p.Rx_Inc << '|'
                 << p.Num_Components << p.Rline_Col << p.Rline_Len << p.Aline_Col << p.Aline_Len
                 << Join(p.Format_List);
             return out.str();
         }},
        {"window placements and map",
         [](proj_parms_struct& p) {
             p.Map_Window_Parms.Window = {10, 20, 300, 400, 2, false};
             // The new-project defaults have buttons 0 and 2 down, so the array is cleared first
             // to leave 16 as the one button down.
             p.Map_Window_Parms.ButtonDown = {};
             p.Map_Window_Parms.ButtonDown[16] = true;
             // A position off the screen is stored and loaded as it is. Fitting a window to the
             // screen is no part of loading.
             p.Setup_Window = {-5, 1920, 1, 2, 1, false};
             p.Map_Type = 1;
             p.Map_Attr = 4;
             p.Map_Info_Selected[0] = p.Map_Info_Selected[16] = true;
             p.Map_Compare_Series[9] = true;
             p.Map_Show_Attribute = {false, true, false, true};
             p.Point_Num_Font_Size = 12;
         },
         [](const proj_parms_struct& p) {
             std::ostringstream out;
             out << Describe(p.Map_Window_Parms.Window) << Join(p.Map_Window_Parms.ButtonDown)
                 << Describe(p.Setup_Window) << p.Map_Type << p.Map_Attr << Join(p.Map_Info_Selected)
                 << Join(p.Map_Compare_Series) << Join(p.Map_Show_Attribute) << p.Point_Num_Font_Size;
             return out.str();
         }},
        {"QC category blocks",
         [](proj_parms_struct& p) {
             p.Current_Category = 2;
             p.Current_Category_QC = 3;
             p.Inc_SPS_Filename_In_Reportname = true;
             p.Write_Test_Results_To_Txt_File = true;
             p.QCParms.assign(4, qc_parms_struct{});
             for (std::size_t c = 0; c < 4; ++c) {
                 qc_parms_struct& q = p.QCParms[c];
                 q.Expanded = {true, false, c % 2 == 1};
                 // These values depend on c, so a category saved under another's keys is seen:
                 // record 2 has Trend_Sort 2 and 3 plots per page, record 3 has 3 and 4.
                 q.Trend_Sort = static_cast<std::int32_t>(c);
                 q.Plots_Per_Page = static_cast<std::int32_t>(c + 1);
                 q.Report_Folder = "/rep/" + App::QCCategoryShortNames[c];
                 q.Report_Prefix = "pre ";
                 q.Fail_Code_Precedence = "ABC";
                 q.Fail_Code_SPS_Folder = "/fail";
             }
             qc_parms_struct& src = p.QCParms[0];
             // The lists are given at full length with the "1" at position 19, the form a load
             // returns; shorter ones would come back longer than they were saved.
             src.Parms = {Padded({"Easting", "1"}, QC_ITEM_PARM_COUNT, 19),
                          Padded({"Northing", " 2 "}, QC_ITEM_PARM_COUNT, 19)};
             // The first item has two series, the second of them empty; the other item has one
             // series with two tests. The uneven shape shows whether the counts at each level are
             // saved, the zero included.
             src.Test_Parms = {{{Padded({"t", "a"}, QC_TEST_PARM_COUNT, 99)}, {}},
                               {{Padded({"u"}, QC_TEST_PARM_COUNT, 99), Padded({"v"}, QC_TEST_PARM_COUNT, 99)}}};
         },
         [](const proj_parms_struct& p) {
             std::string text = std::to_string(p.Current_Category) + std::to_string(p.Current_Category_QC) +
                                std::to_string(p.Inc_SPS_Filename_In_Reportname) +
                                std::to_string(p.Include_EN_In_Compare_Csv) +
                                std::to_string(p.Write_Test_Results_To_Txt_File);
             for (const auto& q : p.QCParms) text += "#" + Describe(q);
             return text;
         }},
        {"current settings and files",
         [](proj_parms_struct& p) {
             current_parms_struct& c = p.Current;
             c.FileFormat = 1;
             c.FileFirstRecord = 3;
             c.FileColLat = 4;
             c.FileColLon = 5;
             c.FileColVel = 6;
             c.FileColDir = 7;
             c.Match = 1;
             c.Existing_Match = 2;
             c.NumCells = 30;
             c.Cell = 4;
             c.OutputAll = true;
             c.CrosslineCurrentThreshold = 0.5;
             c.OfflineThreshold = 2.5;
             c.MinConsecSPs = 20;
             c.ArrowScale = 11;
             c.ArrowInterval = 5;
             Domain::current_file_struct big;
             big.path = "/cur/big.csv";
             big.name = "big.csv";
             big.size = 5'000'000'000LL;  // beyond 32 bits
             big.date_time = 46000.5;
             big.status = 1;
             Domain::current_file_struct small;
             small.path = "/cur/s.csv";
             small.name = "s.csv";
             small.size = 2'147'483'648LL;  // exactly 2 GiB
             small.status = 2;
             c.Files = {big, small};
         },
         [](const proj_parms_struct& p) {
             const current_parms_struct& c = p.Current;
             std::ostringstream out;
             out << c.FileFormat << c.FileFirstRecord << c.FileColLat << c.FileColLon << c.FileColVel << c.FileColDir
                 << c.Match << c.Existing_Match << c.NumCells << '|' << c.Cell << c.OutputAll << '|'
                 << c.CrosslineCurrentThreshold << '|' << c.OfflineThreshold << '|' << c.MinConsecSPs << '|'
                 << c.ArrowScale << c.ArrowInterval;
             for (const auto& f : c.Files)
                 out << '{' << f.path << '|' << f.name << '|' << f.size << '|' << f.date_time << '|' << f.status << '}';
             return out.str();
         }},
    };
    return cases;
}

// Each row gets its own folder and starting record, so rows do not affect each other. The loaded
// record is a new one, so a member that is not read shows an initial or default value and not the
// saved one.
TEST(VelmorProjectFile, SaveThenLoadGivesBackEveryMemberGroup) {
    for (const RoundTripCase& row : RoundTripCases()) {
        SCOPED_TRACE(row.group);
        TempDir dir;
        proj_parms_struct saved;
        VelmorProjectFile::SetDefaults(saved, 8.70, "Default", "15/12/2026");
        saved.QCParms.assign(4, qc_parms_struct{});
        for (auto& q : saved.QCParms) q.Plots_Per_Page = 4;
        row.change(saved);
        VelmorProjectFile file(dir.File("p.prj"));
        ASSERT_TRUE(file.Save(saved)) << file.GetErrorText();
        proj_parms_struct loaded;
        ASSERT_TRUE(file.Load(loaded));
        EXPECT_EQ(row.describe(loaded), row.describe(saved));
    }
}

// What a save leaves out by design: listed files' times and sizes (filled when the Setup window lists
// them), the current files' data, reals beyond their written decimals, and short QC lists (padded).
TEST(VelmorProjectFile, MembersNotSavedByDesign) {
    TempDir dir;
    proj_parms_struct saved;
    saved.S_Files = {{"a.s", 45000.25, 123456, 0xFF, true}};
    // The file keeps two decimals for the version and the increments, and one for the current
    // threshold below: 8.706 becomes 8.71, 2.126 becomes 2.13 and 0.56 becomes 0.6.
    saved.Version = 8.706;
    saved.Sp_Inc = 1.004;
    saved.Rline_Inc = 2.126;
    saved.Current.CrosslineCurrentThreshold = 0.56;
    saved.Colour_Key_Values[0][1].Value = 1.004;
    Domain::current_file_struct cur;
    cur.name = "c.csv";
    cur.id = 7;
    cur.num_cells = 3;
    cur.records.resize(2);
    saved.Current.Files = {cur};
    qc_parms_struct qc;
    qc.Parms = {{"x"}};
    qc.Test_Parms = {{{{"t"}}}};
    saved.QCParms = {qc};
    VelmorProjectFile file(dir.File("p.prj"));
    ASSERT_TRUE(file.Save(saved));
    proj_parms_struct loaded;
    ASSERT_TRUE(file.Load(loaded));

    EXPECT_EQ(loaded.S_Files.at(0).FileDate, 0.0);
    EXPECT_EQ(loaded.S_Files.at(0).FileSize, 0);
    EXPECT_DOUBLE_EQ(loaded.Version, 8.71);
    EXPECT_FLOAT_EQ(static_cast<float>(loaded.Sp_Inc), 1.0f);
    EXPECT_DOUBLE_EQ(loaded.Rline_Inc, 2.13);
    EXPECT_DOUBLE_EQ(loaded.Current.CrosslineCurrentThreshold, 0.6);
    EXPECT_FLOAT_EQ(static_cast<float>(loaded.Colour_Key_Values[0][1].Value), 1.0f);
    // The name is stored, but the id of 7, the 3 cells and the 2 records are not, so they return
    // to what a new current file has.
    const Domain::current_file_struct& back = loaded.Current.Files.at(0);
    EXPECT_EQ(back.name, "c.csv");
    EXPECT_EQ(back.id, 0);
    EXPECT_EQ(back.num_cells, 0);
    EXPECT_TRUE(back.records.empty());
    ASSERT_EQ(loaded.QCParms.size(), 4u);
    EXPECT_EQ(loaded.QCParms[0].Parms.at(0), Padded({"x"}, QC_ITEM_PARM_COUNT, 19));
    EXPECT_EQ(loaded.QCParms[0].Test_Parms.at(0).at(0).at(0), Padded({"t"}, QC_TEST_PARM_COUNT, 99));
}

// Loads a file with nothing but a version to pin the value each missing key gets. Changing one of
// these values changes how existing project files that lack the key will open.
TEST(VelmorProjectFile, HeaderOnlyFileGivesTheDocumentedDefaults) {
    TempDir dir;
    const proj_parms_struct p = LoadText(dir, "[APPLICATION]\nVersion=8.70\n");
    EXPECT_DOUBLE_EQ(p.Version, 8.70);
    EXPECT_TRUE(p.NAME.empty() && p.DIR.empty() && p.S_Folder.empty() && p.Report_File.empty());
    EXPECT_TRUE(p.S_Files.empty() && p.Graphics_Files.empty() && p.Killed_Codes.empty() && p.Format_List.empty());
    // A missing colour key reads as white, apart from the three colours checked after this loop,
    // which have defaults of their own.
    for (std::uint32_t c : {p.Source_Colour, p.Active_Source_Colour, p.Receiver_Colour, p.Active_Receiver_Colour,
                            p.Aux_Pnt_Colour, p.Kl_Colour, p.Background_Colour, p.Index_Colour[99]})
        EXPECT_EQ(c, 0x00FFFFFFu);
    EXPECT_EQ(p.Selected_Pnt_Colour, 0x00C0C0C0u);
    EXPECT_EQ(p.Abs_Current_Colour, 0x00FF0000u);
    EXPECT_EQ(p.Cross_Current_Colour, 0x00FF00FFu);
    ASSERT_EQ(p.QCParms.size(), 4u);
    for (const auto& q : p.QCParms) {
        EXPECT_EQ(q.Plots_Per_Page, 4);
        EXPECT_EQ(q.Trend_Sort, 0);
        EXPECT_TRUE(q.Parms.empty() && q.Test_Parms.empty() && q.Expanded.empty());
    }
    EXPECT_EQ(p.Point_Num_Font_Size, -9);
    for (const win_parms_struct* w : {&p.Map_Window_Parms.Window, &p.Setup_Window})
        EXPECT_EQ(Describe(*w), "0,0,600,800,0,1");
    EXPECT_EQ(p.Map_Window_Parms.ButtonDown[0], false);
    EXPECT_DOUBLE_EQ(p.Current.CrosslineCurrentThreshold, 1.0);
    EXPECT_DOUBLE_EQ(p.Current.OfflineThreshold, 1.0);
    EXPECT_EQ(p.Current.MinConsecSPs, 10);
    EXPECT_EQ(p.Current.ArrowScale, 9);
    EXPECT_EQ(p.Current.ArrowInterval, 3);
    // A missing column key gives 1. That differs from a stored 0, which a new project has for the
    // latitude column and which loads as 0.
    for (int col : {p.Current.FileFirstRecord, p.Current.FileColLat, p.Current.FileColLon, p.Current.FileColVel,
                    p.Current.FileColDir})
        EXPECT_EQ(col, 1);
}

// Below version 8.47 the QC keys carry the prefix QC_. The text holds both forms with different
// values to show which was read: 2 from the old key, 1 from the new one. A missing version counts
// as 0 and so as old.
TEST(VelmorProjectFile, OlderVersionsReadThePrefixedQCKeys) {
    struct Case {
        const char* version;  // the Version line, or none
        int trendSort;
        std::size_t items;
    };
    const Case cases[] = {
        {"Version=8.46\n", 2, 1},
        {"Version=8.47\n", 1, 1},
        {"Version=8.70\n", 1, 1},
        {"", 2, 1},  // no version reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        const proj_parms_struct p =
            LoadText(dir, std::string("[APPLICATION]\n") + c.version +
                              "[QC]\nQC_Src_Trend_Sort=2\nSrc_Trend_Sort=1\nQC_Src_Plots_Per_Page=7\n"
                              "QC_Src_Parms_Count=3\nSrc_Parms_Count=1\n");
        EXPECT_EQ(p.QCParms.at(0).Trend_Sort, c.trendSort);
        EXPECT_EQ(p.QCParms.at(0).Parms.size(), c.items) << "item counts never take the old prefix";
        // Plots per page is present under the old key alone. Where the old names apply it reads 7;
        // from 8.47 on that key is not used and the default 4 stands.
        EXPECT_EQ(p.QCParms.at(0).Plots_Per_Page, c.trendSort == 2 ? 7 : 4);
    }
}

TEST(VelmorProjectFile, ShortQCListsArePaddedTo21And7Entries) {
    TempDir dir;
    const proj_parms_struct p = LoadText(dir,
                                         "[APPLICATION]\nVersion=8.10\n[QC]\nSrc_Parms_Count=2\n"
                                         "Src_Parms_0_Count=2\nSrc_Parms_0_0=a\nSrc_Parms_0_1=b\n"
                                         "Src_Parms_1_Count=20\n"
                                         "Src_Test_Parms_Count_0=1\nSrc_Test_Parms_Count_0_0=2\n"
                                         "Src_Test_Parms_0_0_0_Count=1\nSrc_Test_Parms_0_0_0_0=x\n"
                                         "Src_Test_Parms_0_0_1_Count=0\n");
    const qc_parms_struct& src = p.QCParms.at(0);
    ASSERT_EQ(src.Parms.size(), 2u);
    std::vector<std::string> first(21);
    first[0] = "a";
    first[1] = "b";
    // The "1" is filled in at position 19 because the file's list ends before it; entries 0 and 1
    // come from the file and the rest stay empty.
    first[19] = "1";
    EXPECT_EQ(src.Parms[0], first);
    EXPECT_EQ(src.Parms[1], Padded({}, QC_ITEM_PARM_COUNT, 19)) << "a count without entries reads as an empty list";
    ASSERT_EQ(src.Test_Parms.size(), 2u);
    ASSERT_EQ(src.Test_Parms[0].size(), 1u);
    ASSERT_EQ(src.Test_Parms[0][0].size(), 2u);
    EXPECT_EQ(src.Test_Parms[0][0][0], (std::vector<std::string>{"x", "", "", "", "", "", ""}));
    // A test with a count of 0 still becomes seven empty entries, and test lists get no "1".
    EXPECT_EQ(src.Test_Parms[0][0][1], std::vector<std::string>(7));
    EXPECT_TRUE(src.Test_Parms[1].empty());
}

// Gaps are treated in two ways. A file list keeps its positions, so the missing entry 0 stays as
// an unnamed, white, visible file before b.s; killed codes close up, so entries 0 and 2 give A, C.
// The killed indexes are read even without a count, from the key numbered 5.
TEST(VelmorProjectFile, HandEditedListsKeepWhatIsThere) {
    TempDir dir;
    const proj_parms_struct p = LoadText(dir,
                                         "[FILES]\nS_Files_Count=2\n1_S_Files_Filename=b.s\n0_R_Files_Filename=r\n"
                                         "[KILLED_STATIONS]\nKilled_Codes_Count=3\nKilled_Codes_0=A\n"
                                         "Killed_Codes_2=C\nKilled_Indexes_5=4\n");
    ASSERT_EQ(p.S_Files.size(), 2u);
    EXPECT_EQ(Describe(p.S_Files[0]), "|16777215|1|0|0");
    EXPECT_EQ(p.S_Files[1].FileName, "b.s");
    EXPECT_TRUE(p.R_Files.empty()) << "no count, no list";
    EXPECT_EQ(p.Killed_Codes, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(p.Killed_Indexes, (std::vector<std::int32_t>{4}));
}

// The record's version stays 0 here, as it does when a tool loads an old file and writes it back:
// the unprefixed QC keys the writer uses must still be found.
TEST(VelmorProjectFile, TwoQCRecordsSavedReadBackAsFour) {
    TempDir dir;
    proj_parms_struct saved;
    saved.QCParms.assign(2, qc_parms_struct{});
    saved.QCParms[1].Trend_Sort = 2;
    saved.QCParms[1].Plots_Per_Page = 6;
    VelmorProjectFile file(dir.File("p.prj"));
    ASSERT_TRUE(file.Save(saved));
    const std::string text = ReadFileBytes(dir.File("p.prj"));
    // With version 0 the old prefixed names apply. The load below still finds Rcvr_Trend_Sort, so
    // where the prefixed key is absent the plain name has to be tried too.
    EXPECT_NE(text.find("Version=0.00"), std::string::npos);
    EXPECT_NE(text.find("Rcvr_Trend_Sort=2"), std::string::npos);
    EXPECT_EQ(text.find("xSrc_"), std::string::npos);
    proj_parms_struct loaded;
    ASSERT_TRUE(file.Load(loaded));
    ASSERT_EQ(loaded.QCParms.size(), 4u);
    EXPECT_EQ(loaded.QCParms[1].Plots_Per_Page, 6);
    EXPECT_EQ(loaded.QCParms[1].Trend_Sort, 2);
    EXPECT_EQ(loaded.QCParms[3].Plots_Per_Page, 4);
}

TEST(VelmorProjectFile, OldQCKeysAreUpgradedAndUnknownKeysDropOnSave) {
    TempDir dir;
    const std::string path = dir.File("old.prj");
    WriteFileBytes(path, "[APPLICATION]\nVersion=8.20\n[QC]\nQC_Src_Trend_Sort=2\n[HANDMADE]\nNote=x\n");
    VelmorProjectFile file(path);
    proj_parms_struct p;
    ASSERT_TRUE(file.Load(p));
    // The caller sets the version before saving. The file then says 8.70 and holds the plain keys,
    // so a later load does not depend on the old names.
    p.Version = 8.70;
    ASSERT_TRUE(file.Save(p));
    const std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("Src_Trend_Sort=2"), std::string::npos);
    // The search for Src_Trend_Sort=2 would also match inside QC_Src_Trend_Sort=2; this line shows
    // that the old key is gone.
    EXPECT_EQ(text.find("QC_Src"), std::string::npos);
    // A save writes the file from the record, so sections and keys the record has no place for are
    // lost.
    EXPECT_EQ(text.find("HANDMADE"), std::string::npos);
    EXPECT_EQ(text.find("Note"), std::string::npos);
}

TEST(VelmorProjectFile, LoadNeverWritesTheFile) {
    TempDir dir;
    const std::string path = dir.File("keep.prj");
    // Odd spacing and an unknown key: any rewrite would change the bytes.
    const std::string original = "[APPLICATION]\r\nVersion = 8.10\r\n\r\n[Extra]\r\nkey=  v  \r\n";
    WriteFileBytes(path, original);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    proj_parms_struct p;
    ASSERT_TRUE(VelmorProjectFile(path).Load(p));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadFileBytes(path), original);
    // A rewrite through a temporary file and a rename would give a new inode number even if the
    // bytes were equal.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// A count must be a plain decimal number. Hex, which colours may use, a minus sign, an empty value
// and an eleven-digit number all give the same message. A decimal count is then held against the
// entries the section has.
TEST(VelmorProjectFile, ListCountsTheFileCannotHoldAreRefusedNamingTheKey) {
    TempDir dir;
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[FILES]\nGraphics_Files_Count=1000000\n", "[FILES] Graphics_Files_Count=1000000: the section holds fewer entries"},
        {"[FILES]\nS_Files_Count=0x7fffffff\n0_S_Files_Filename=a\n", "[FILES] S_Files_Count=0x7fffffff: the count is not a decimal number"},
        {"[FILES]\nR_Files_Count=-3\n", "[FILES] R_Files_Count=-3: the count is not a decimal number"},
        {"[FILES]\nA_Files_Count=\n", "[FILES] A_Files_Count=: the count is not a decimal number"},
        {"[QC]\nSrc_Parms_Count=99999999\n", "[QC] Src_Parms_Count=99999999: the section holds fewer entries"},
        {"[QC]\nSrc_Parms_Count=1\nSrc_Test_Parms_Count_0=2000000000\n", "[QC] Src_Test_Parms_Count_0=2000000000: the section holds fewer entries"},
        {"[Current]\nNumFiles=12345678901\n", "[Current] NumFiles=12345678901: the count is not a decimal number"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("counts.prj");
        WriteFileBytes(path, std::string("[APPLICATION]\nVersion=8.70\n") + c.text);
        proj_parms_struct p;
        p.NAME = "kept";
        VelmorProjectFile file(path);
        // Building a list of 2000000000 entries before checking the count would take far longer
        // than the half second allowed, so the timing shows that the count is refused first.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(file.Load(p)) << c.text;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.text;
        EXPECT_EQ(file.GetErrorText(), path + ": " + c.message);
        EXPECT_EQ(p.NAME, "kept");
    }
}

// The directory gives its entries in no fixed order, hence the sort. Names beginning with a dot
// are included, which matters because the temporary files have such names.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VelmorProjectFile, KilledSavesLeaveNoTemporaryFileAfterTheNextSave) {
    TempDir dir;
    const std::string path = dir.File("p.prj");
    proj_parms_struct p;
    VelmorProjectFile::SetDefaults(p, 8.70, "Killed", "01/01/2026");
    ASSERT_TRUE(VelmorProjectFile(path).Save(p));
    // What older versions left: a temporary file of the project and one nested in it, of a process
    // that is gone.
    WriteFileBytes(dir.File(".p.prj.999999999-abcdef.tmp"), "x");
    WriteFileBytes(dir.File("..p.prj.999999999-abcdef.tmp.999999999-ghijkl.tmp"), "x");
    WriteFileBytes(dir.File(".other.prj.999999999-abcdef.tmp"), "kept: another file's");
    for (int round = 0; round < 30; ++round) {
        // The child saves in an endless loop until it is killed. The wait grows from 200 to 200 +
        // 150 * 29 = 4550 microseconds over the 30 rounds, so the kills can fall at different
        // points of a save.
        TestSupport::ChildProcess child = TestSupport::ChildProcess::Fork("saves of " + path + " until killed", [&] {
            for (;;) VelmorProjectFile(path).Save(p);
        });
        ASSERT_TRUE(child.Started());
        ::usleep(static_cast<useconds_t>(200 + 150 * round));
        child.Kill();
    }
    // This save runs to its end and has to come after the last kill, as it clears what the killed
    // ones left behind.
    ASSERT_TRUE(VelmorProjectFile(path).Save(p));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{".other.prj.999999999-abcdef.tmp", "p.prj"}));
    proj_parms_struct back;
    ASSERT_TRUE(VelmorProjectFile(path).Load(back));
    EXPECT_EQ(back.NAME, "Killed");
}

// A file of another kind is never taken for a project (a save would later replace it): refused,
// naming the file and why, with the record and the file as they were. A project file is read
// however little it holds or however an older version wrote it.
TEST(VelmorProjectFile, OnlyProjectFilesAreReadAsProjects) {
    TempDir dir;
    const std::string demo = ReadFileBytes((ProjectTest::DemoFolder() / "Demo.prj").string());
    std::vector<ProjectTest::NotAProject> refused = ProjectTest::FilesThatAreNoProjects();
    refused.push_back({"blank.prj", " \r\n\t\r\n", "it is empty"});
    refused.push_back({"other.prj", "; another program's\r\n[Settings]\r\nNAME=x\r\n",
                       "it holds none of the sections of a project file ([APPLICATION], [PROJECT], [FILES] and the "
                       "others)"});
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        WriteFileBytes(path, c.bytes);
        proj_parms_struct p;
        p.NAME = "kept";
        VelmorProjectFile file(path);
        EXPECT_FALSE(file.Load(p));
        EXPECT_EQ(file.GetErrorText(), path + ": not a project file: " + c.reason);
        EXPECT_EQ(VelmorProjectFile::NotAProjectReason(path), c.reason);
        EXPECT_EQ(p.NAME, "kept");
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
    const std::string versionLine = "[APPLICATION]\r\nVersion=8.70\r\n\r\n";
    // The second case below cuts versionLine.size() characters off the front, which removes the
    // version section only if the demo starts with exactly this text.
    ASSERT_EQ(demo.rfind(versionLine, 0), 0u);
    const struct {
        const char* what;
        std::string text;
        const char* name;
    } read[] = {
        {"the demo", demo, "Demo"},
        {"the demo without its version", demo.substr(versionLine.size()), "Demo"},
        {"an older version's, with a byte-order mark, lower-case sections and a note first",
         "\xEF\xBB\xBF; saved on site\r\n[project]\r\nNAME=Old\r\n[application]\r\nVersion=6.20\r\n", "Old"},
    };
    // One file name serves these cases, since each write replaces the last. The fresh record per
    // case keeps an earlier name from passing for the new one, which matters because the first two
    // cases expect the same name.
    for (const auto& c : read) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("read.prj");
        WriteFileBytes(path, c.text);
        proj_parms_struct p;
        VelmorProjectFile file(path);
        EXPECT_TRUE(file.Load(p)) << file.GetErrorText();
        EXPECT_EQ(p.NAME, c.name);
    }
}

TEST(VelmorProjectFile, MissingOrUnreadableFileLeavesTheRecordAlone) {
    TempDir dir;
    proj_parms_struct p;
    p.NAME = "kept";
    EXPECT_FALSE(VelmorProjectFile(dir.File("none.prj")).Load(p));
    EXPECT_FALSE(VelmorProjectFile(dir.Path().string()).Load(p)) << "a folder is no project file";
    EXPECT_EQ(p.NAME, "kept");
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.prj")));
}

TEST(VelmorProjectFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string blocker = dir.File("plain");
    WriteFileBytes(blocker, "not a folder");
    // A plain file stands where the path needs a folder, so the save cannot get as far as creating
    // the project. The error text has to name that path.
    VelmorProjectFile file(blocker + "/p.prj");
    proj_parms_struct p;
    EXPECT_FALSE(file.Save(p));
    EXPECT_NE(file.GetErrorText().find(blocker), std::string::npos) << file.GetErrorText();
    EXPECT_EQ(ReadFileBytes(blocker), "not a folder");

    // Over an existing project: the old content stays until the new one is whole, and no
    // temporary file is left behind either way.
    const std::string path = dir.File("p.prj");
    proj_parms_struct first;
    first.NAME = "first";
    ASSERT_TRUE(VelmorProjectFile(path).Save(first));
    // A folder already has the target's name, and a file cannot take the place of a folder, so
    // this save fails too and the folder must remain.
    std::filesystem::create_directory(dir.File("p.prj.d"));
    VelmorProjectFile intoFolder(dir.File("p.prj.d"));
    EXPECT_FALSE(intoFolder.Save(first));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("p.prj.d")));
    proj_parms_struct back;
    ASSERT_TRUE(VelmorProjectFile(path).Load(back));
    EXPECT_EQ(back.NAME, "first");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // The three are plain, p.prj and p.prj.d; a temporary file left by one of the saves would make
    // four.
    EXPECT_EQ(entries, 3u);
}

TEST(VelmorProjectFile, DefaultsOfANewProject) {
    TempDir dir;
    // Neither new nor new/folder exists yet, so creating the project has to make both.
    const std::string path = dir.File("new/folder/Default.prj");
    ASSERT_TRUE(VelmorProjectFile(path).CreateDefault(8.70, "Default", "15/12/2026"));
    proj_parms_struct p;
    ASSERT_TRUE(VelmorProjectFile(path).Load(p));
    EXPECT_DOUBLE_EQ(p.Version, 8.70);
    EXPECT_EQ(p.NAME, "Default");
    EXPECT_EQ(p.StartDate, "15/12/2026");
    EXPECT_TRUE(p.DIR.empty());
    EXPECT_EQ(p.Source_Colour, 0x000000FFu);
    EXPECT_EQ(p.Receiver_Colour, 0x0000FF00u);
    EXPECT_EQ(p.Selected_Pnt_Colour, 0x00808080u);
    EXPECT_EQ(p.Background_Colour, 0u);
    // A file without this key would give 0x00FF0000 instead, so the 0 shows that the key was
    // written.
    EXPECT_EQ(p.Abs_Current_Colour, 0u) << "left as the new record has it";
    for (int n : p.Num_Colour_Keys) EXPECT_EQ(n, 20);
    EXPECT_EQ(p.Colour_Key_Values[0][0].Colour, 0x00FFFF80u);
    EXPECT_EQ(p.Colour_Key_Values[13][19].Colour, 0x00FF0000u);
    ASSERT_EQ(p.QCParms.size(), 4u);
    for (const auto& q : p.QCParms) EXPECT_EQ(q.Plots_Per_Page, 4);
    EXPECT_EQ(Describe(p.Map_Window_Parms.Window), "181,866,740,848,0,1");
    EXPECT_EQ(Describe(p.Setup_Window), "261,982,602,841,0,1");
    EXPECT_EQ(p.Map_Window_Parms.ButtonDown[0] && p.Map_Window_Parms.ButtonDown[2], true);
    EXPECT_FALSE(p.Map_Window_Parms.ButtonDown[3]);
    EXPECT_TRUE(p.Check_Sources && p.Check_Integrity && p.Semicolon_Check);
    EXPECT_FALSE(p.Check_Relational || p.Strict_Format_Check || p.Microsecond_Time);
    EXPECT_EQ(p.Current.FileColLat, 0) << "the new record's zero is written";
}

// The lists are held by value, so a copy can be edited and dropped without touching the first
// record. One change is made in a direct list of the record and one three lists deep, where a
// shared inner list would show.
TEST(VelmorProjectFile, CopiesShareNothing) {
    proj_parms_struct a;
    a.S_Files = {{"a.s", 0, 0, 0xFF, true}};
    a.QCParms.assign(1, qc_parms_struct{});
    a.QCParms[0].Parms = {{"x"}};
    proj_parms_struct b = a;
    b.S_Files[0].Colour = 0;
    b.QCParms[0].Parms[0][0] = "y";
    EXPECT_EQ(a.S_Files[0].Colour, 0xFFu);
    EXPECT_EQ(a.QCParms[0].Parms[0][0], "x");
}

}  // namespace

#pragma once
// Every parameter of one project. One process-wide instance is the open project (see
// project/OpenProjectState.h); short-lived ones read, write and build project files. Members are named
// after their project-file keys. Plain values: copying shares nothing.
#include "app/Definitions.h"
#include "domain/CurrentRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int NUM_INDEX_COLOURS = 100;
inline constexpr int NUM_COLOUR_KEYS = 14;          // one per attribute, in the attribute order
inline constexpr int NUM_COLOUR_KEY_ENTRIES = 20;
inline constexpr int NUM_SCAN_ATTRIBUTES = 9;
inline constexpr int NUM_MAP_BUTTONS = 17;
inline constexpr int NUM_MAP_INFO_ITEMS = 17;
inline constexpr int NUM_MAP_COMPARE_SERIES = 10;
inline constexpr int NUM_MAP_SHOW_ATTRIBUTES = 4;
// Entries of one QC item's parameter list and of one statistical test's parameter list.
inline constexpr std::size_t QC_ITEM_PARM_COUNT = 21;
inline constexpr std::size_t QC_TEST_PARM_COUNT = 7;

struct colour_key_value_struct {
    std::uint32_t Colour = 0;  // 0x00BBGGRR
    double Value = 0.0;        // the attribute value from which the colour applies
};

using colour_key_table = std::array<std::array<colour_key_value_struct, NUM_COLOUR_KEY_ENTRIES>, NUM_COLOUR_KEYS>;

struct map_win_parms_struct {
    win_parms_struct Window;
    std::array<bool, NUM_MAP_BUTTONS> ButtonDown{};
    map_win_parms_struct();
};

struct qc_parms_struct {
    std::vector<bool> Expanded;
    // One list of QC_ITEM_PARM_COUNT texts per QC item; their meaning belongs to QC.
    std::vector<std::vector<std::string>> Parms;
    // Per QC item, per series, per test: QC_TEST_PARM_COUNT texts. As many items as Parms.
    std::vector<std::vector<std::vector<std::vector<std::string>>>> Test_Parms;
    std::int32_t Trend_Sort = 0;  // 0 sequence, 1 day/time of first shot, 2 line number
    std::int32_t Plots_Per_Page = 0;
    std::string Report_Folder;
    std::string Report_Prefix;
    std::string Fail_Code_Precedence;
    std::string Fail_Code_SPS_Folder;
};

struct current_parms_struct {
    std::int32_t FileFormat = 0;  // 0 "Nortek V1", 1 "Nortek RFC4180 csv"
    std::int32_t FileFirstRecord = 0;
    std::int32_t FileColLat = 0;
    std::int32_t FileColLon = 0;
    std::int32_t FileColVel = 0;
    std::int32_t FileColDir = 0;
    std::int32_t Match = 0;
    std::int32_t Existing_Match = 0;
    std::int32_t NumCells = 0;
    std::int32_t Cell = 0;
    bool OutputAll = false;
    double CrosslineCurrentThreshold = 0.0;
    double OfflineThreshold = 0.0;
    std::int32_t MinConsecSPs = 0;
    std::vector<Domain::current_file_struct> Files;
    std::int32_t ArrowScale = 0;
    std::int32_t ArrowInterval = 0;
};

struct proj_parms_struct {
    // [APPLICATION]
    double Version = 0.0;
    // [PROJECT]
    std::string NAME;
    std::string DIR;  // project folder, root of its "Database" folder
    std::string StartDate;
    // The project's CRS code, 0 for none; -1 when the file holds none (saved before it kept one), and
    // the application's last code stands in.
    std::int32_t ProjectCRSCode = -1;
    // [FILES]: S/R/X/A entries hold the name within their kind's folder, graphics entries the full path.
    std::string S_Folder, R_Folder, X_Folder, A_Folder;
    std::string Graphics_File;
    std::vector<file_data_struct> S_Files, R_Files, X_Files, A_Files;
    std::vector<file_data_struct> Graphics_Files;
    // [STATIONS] colours, 0x00BBGGRR; 0 is black, not "unset".
    std::uint32_t Source_Colour = 0;
    std::uint32_t Active_Source_Colour = 0;
    std::uint32_t Receiver_Colour = 0;
    std::uint32_t Active_Receiver_Colour = 0;
    std::uint32_t Aux_Pnt_Colour = 0;
    std::uint32_t Kl_Colour = 0;
    // [KILLED_STATIONS]
    std::vector<std::string> Killed_Codes;
    std::vector<std::int32_t> Killed_Indexes;
    // [COLOUR_KEYS]
    std::array<std::uint32_t, NUM_INDEX_COLOURS> Index_Colour{};
    bool Use_Index_Colours = false;
    std::uint32_t Background_Colour = 0;
    std::uint32_t Selected_Pnt_Colour = 0;
    std::uint32_t Abs_Current_Colour = 0;
    std::uint32_t Cross_Current_Colour = 0;
    std::int32_t Active_Key_Num = 0;
    colour_key_table Colour_Key_Values{};
    std::array<std::int32_t, NUM_COLOUR_KEYS> Num_Colour_Keys{};
    bool Attribute_Plot_Exceptions = false;
    // [SCAN]
    bool Check_Sources = false;
    bool Check_Receivers = false;
    bool Check_Relational = false;
    bool Check_Integrity = false;
    bool Check_Line_Increment = false;
    bool Check_Point_Increment = false;
    bool Check_Time_Increment = false;
    bool List_Missing_Points = false;
    bool Count_Valid_Killed_Points = false;
    bool Check_First_Index = false;
    bool Check_Index_Increment = false;
    bool List_Index_Ranges = false;
    bool Check_Instrument_Codes = false;
    bool Check_Format = false;
    bool Check_Header_Records = false;
    bool Check_Data_Records = false;
    bool Strict_Format_Check = false;
    bool Semicolon_Check = false;
    bool Microsecond_Time = false;
    bool Line_Number_Format = false;
    // Easting, Northing, the six SPS attributes, Day/Time.
    std::array<bool, NUM_SCAN_ATTRIBUTES> Scan_Attributes_Selected{};
    bool Count_Shot_Gathers = false;
    bool Count_Rcvr_Gathers = false;
    bool Relational_Stats = false;
    std::string Report_File;  // empty: the scan's default report
    // [FORMAT]
    bool Override_V2_Cols = false;
    bool Two_Digit_Point_Index = false;
    bool Keep_linename = false;  // the file key is "Keep linename", with a blank
    double Sp_Inc = 0.0;
    std::int32_t Sline_Col = 0, Sline_Len = 0, Seq_Col = 0, Seq_Len = 0;
    double Rline_Inc = 0.0;
    double Rx_Inc = 0.0;
    std::int32_t Num_Components = 0;
    std::int32_t Rline_Col = 0, Rline_Len = 0, Aline_Col = 0, Aline_Len = 0;
    // The persisted file revision map: "folder\name=code" per entry.
    std::vector<std::string> Format_List;
    // [WINDOW]
    map_win_parms_struct Map_Window_Parms;
    win_parms_struct Setup_Window;
    // [MAP]
    std::int32_t Map_Type = 0;  // 0 relational, 1 attribute
    std::int32_t Map_Attr = 0;
    std::array<bool, NUM_MAP_INFO_ITEMS> Map_Info_Selected{};
    // Radial, Crossline, Inline, Bearing, then the six SPS attributes.
    std::array<bool, NUM_MAP_COMPARE_SERIES> Map_Compare_Series{};
    // Source, receiver, auxiliary, intersection points.
    std::array<bool, NUM_MAP_SHOW_ATTRIBUTES> Map_Show_Attribute{};
    std::int32_t Point_Num_Font_Size = 0;
    // [QC]: category codes as in QCCategoryNames.
    std::int32_t Current_Category = 0;
    std::int32_t Current_Category_QC = 0;
    bool Inc_SPS_Filename_In_Reportname = false;
    bool Include_EN_In_Compare_Csv = false;
    bool Write_Test_Results_To_Txt_File = false;
    // One per QC category once a project file has been read.
    std::vector<qc_parms_struct> QCParms;
    // [Current]
    current_parms_struct Current;
};

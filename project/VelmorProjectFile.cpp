/*
 * Loads, saves and creates a project's settings as a sectioned ini file, moving values between a
 * proj_parms_struct and the settings store. Tables of key names and member pointers drive much of
 * both ReadAll and WriteAll, which keeps the two directions in step. Load first checks that the
 * path is a regular file with a known section, reads into a copy, and hands the copy over once the
 * list counts prove good. Save writes a fresh temporary file and commits it to the path as its
 * last step. CreateDefault fills a new record through SetDefaults and passes it to Save. The
 * object keeps its path and the text of the last error.
 */
#include "project/VelmorProjectFile.h"

#include "app/AtomicFileWriter.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "project/VelmorDefinitions.h"
#include "project/VelmorProjectFileIniSettings.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utility>

namespace {

using App::IniSettings;
using App::VelmorProjectFileIniSettings;

// The section names are shared by the reader, the writer and the check for a project file.
// Changing the spelling of one cuts off the values that existing files hold under it.
constexpr const char* S_APPLICATION = "APPLICATION";
constexpr const char* S_PROJECT = "PROJECT";
constexpr const char* S_FILES = "FILES";
constexpr const char* S_STATIONS = "STATIONS";
constexpr const char* S_KILLED = "KILLED_STATIONS";
constexpr const char* S_COLOUR_KEYS = "COLOUR_KEYS";
constexpr const char* S_SCAN = "SCAN";
constexpr const char* S_FORMAT = "FORMAT";
constexpr const char* S_WINDOW = "WINDOW";
constexpr const char* S_MAP = "MAP";
constexpr const char* S_QC = "QC";
constexpr const char* S_CURRENT = "Current";

// Colours are held as 0x00BBGGRR, with red in the lowest byte: 0x000000FF is red and 0x00FF0000 is
// blue.
constexpr std::uint32_t WHITE = 0x00FFFFFF;

// One of these sections is enough for a file to count as a project. A section that is added to
// ReadAll and WriteAll belongs here too, or a file holding nothing else would be refused.
constexpr const char* PROJECT_SECTIONS[] = {S_APPLICATION, S_PROJECT, S_FILES, S_STATIONS, S_KILLED, S_COLOUR_KEYS,
                                            S_SCAN,        S_FORMAT,  S_WINDOW, S_MAP,     S_QC,     S_CURRENT};

// The opening keywords of a coordinate reference system in well-known text, as a shapefile's
// ".prj" holds one.
constexpr std::string_view CRS_KEYWORDS[] = {"PROJCS",  "GEOGCS",  "GEOCCS",  "COMPD_CS",    "LOCAL_CS", "VERT_CS",
                                             "PROJCRS", "GEOGCRS", "GEODCRS", "COMPOUNDCRS", "BOUNDCRS", "VERTCRS",
                                             "ENGCRS"};

// Expects a line already trimmed at both ends. The length test comes first because front() and
// back() need a character and substr needs both brackets. "[ project ]" matches PROJECT; "[]"
// gives an empty name and matches nothing; "[PROJECT] x" fails because it does not end in a
// bracket.
bool IsProjectSectionLine(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    // The reader takes section names without regard to case.
    const std::string_view name = Utils::TrimView(line.substr(1, line.size() - 2));
    for (const char* section : PROJECT_SECTIONS)
        if (Utils::EqualsNoCase(name, section)) return true;
    return false;
}

// Compares just the word before the first bracket, so the text may be cut off after it.
// PROJCS["name", yields the keyword PROJCS and matches. Well-known text may use round brackets in
// place of square ones, hence the search for either; text with no bracket is rejected even if it
// starts with a keyword.
bool IsCoordinateSystemText(std::string_view text) {
    const std::size_t bracket = text.find_first_of("[(");
    if (bracket == std::string_view::npos) return false;
    const std::string_view keyword = Utils::TrimView(text.substr(0, bracket));
    for (std::string_view k : CRS_KEYWORDS)
        if (Utils::EqualsNoCase(keyword, k)) return true;
    return false;
}

// The scan flags in their file order, so the reader and the writer walk one list.
struct FlagKey {
    const char* key;
    // A pointer to member lets one loop reach each flag as p.*f.member. A flag added to the table
    // is thereby both read and written, with false as its value when the key is absent; its value
    // in a new project still has to be set in SetDefaults.
    bool proj_parms_struct::*member;
};
constexpr FlagKey SCAN_FLAGS[] = {
    {"Check_Sources", &proj_parms_struct::Check_Sources},
    {"Check_Receivers", &proj_parms_struct::Check_Receivers},
    {"Check_Relational", &proj_parms_struct::Check_Relational},
    {"Check_Integrity", &proj_parms_struct::Check_Integrity},
    {"Check_Line_Increment", &proj_parms_struct::Check_Line_Increment},
    {"Check_Point_Increment", &proj_parms_struct::Check_Point_Increment},
    {"Check_Time_Increment", &proj_parms_struct::Check_Time_Increment},
    {"List_Missing_Points", &proj_parms_struct::List_Missing_Points},
    {"Count_Valid_Killed_Points", &proj_parms_struct::Count_Valid_Killed_Points},
    {"Check_First_Index", &proj_parms_struct::Check_First_Index},
    {"Check_Index_Increment", &proj_parms_struct::Check_Index_Increment},
    {"List_Index_Ranges", &proj_parms_struct::List_Index_Ranges},
    {"Check_Instrument_Codes", &proj_parms_struct::Check_Instrument_Codes},
    {"Check_Format", &proj_parms_struct::Check_Format},
    {"Check_Header_Records", &proj_parms_struct::Check_Header_Records},
    {"Check_Data_Records", &proj_parms_struct::Check_Data_Records},
    {"Strict_Format_Check", &proj_parms_struct::Strict_Format_Check},
    {"Semicolon_Check", &proj_parms_struct::Semicolon_Check},
    {"Microsecond_Time", &proj_parms_struct::Microsecond_Time},
    {"Line_Number_Format", &proj_parms_struct::Line_Number_Format},
};

// Ties a key in the FILES section to the list of files it fills. The store spreads such a list
// over its own keys, so the name here serves as the base that ReadFileList and WriteFileList are
// given.
struct FileListKey {
    const char* key;
    std::vector<file_data_struct> proj_parms_struct::*member;
};
constexpr FileListKey FILE_LISTS[] = {
    {"S_Files", &proj_parms_struct::S_Files},
    {"R_Files", &proj_parms_struct::R_Files},
    {"X_Files", &proj_parms_struct::X_Files},
    {"A_Files", &proj_parms_struct::A_Files},
    {"Graphics_Files", &proj_parms_struct::Graphics_Files},
};

struct TextKey {
    const char* key;
    std::string proj_parms_struct::*member;
};
// Plain text values of the FILES section. Graphics_File is a single text and differs by one letter
// from Graphics_Files, the list in the table above; the two keys must stay distinct because they
// share the section.
constexpr TextKey FOLDERS[] = {
    {"S_Folder", &proj_parms_struct::S_Folder},
    {"R_Folder", &proj_parms_struct::R_Folder},
    {"X_Folder", &proj_parms_struct::X_Folder},
    {"A_Folder", &proj_parms_struct::A_Folder},
    {"Graphics_File", &proj_parms_struct::Graphics_File},
};

// The fallback is used when a file lacks the key. It is separate from the colour SetDefaults gives
// a new project, and the two can differ: Selected_Pnt_Colour falls back to 0x00C0C0C0 but starts
// as 0x00808080.
struct ColourKey {
    const char* key;
    std::uint32_t proj_parms_struct::*member;
    std::uint32_t fallback;
};

struct IntKey {
    const char* key;
    std::int32_t proj_parms_struct::*member;
};
// The integer columns are split into two tables because the writer places Rline_Inc and Rx_Inc
// between them. The split affects the order of writing alone, since values are read by key.
constexpr IntKey FORMAT_COLUMNS_1[] = {
    {"Sline_Col", &proj_parms_struct::Sline_Col},
    {"Sline_Len", &proj_parms_struct::Sline_Len},
    {"Seq_Col", &proj_parms_struct::Seq_Col},
    {"Seq_Len", &proj_parms_struct::Seq_Len},
};
constexpr IntKey FORMAT_COLUMNS_2[] = {
    {"Num_Components", &proj_parms_struct::Num_Components},
    {"Rline_Col", &proj_parms_struct::Rline_Col},
    {"Rline_Len", &proj_parms_struct::Rline_Len},
    {"Aline_Col", &proj_parms_struct::Aline_Col},
    {"Aline_Len", &proj_parms_struct::Aline_Len},
};

// Like IntKey but for members of the ocean-current record, and with a fallback per key: the column
// numbers and the first record fall back to 1, the others to 0.
struct CurrentIntKey {
    const char* key;
    std::int32_t current_parms_struct::*member;
    std::int32_t fallback;
};
constexpr CurrentIntKey CURRENT_INTS[] = {
    {"FileFormat", &current_parms_struct::FileFormat, 0},
    {"FileFirstRecord", &current_parms_struct::FileFirstRecord, 1},
    {"FileColLat", &current_parms_struct::FileColLat, 1},
    {"FileColLon", &current_parms_struct::FileColLon, 1},
    {"FileColVel", &current_parms_struct::FileColVel, 1},
    {"FileColDir", &current_parms_struct::FileColDir, 1},
    {"Match", &current_parms_struct::Match, 0},
    {"Existing_Match", &current_parms_struct::Existing_Match, 0},
    {"NumCells", &current_parms_struct::NumCells, 0},
    {"Cell", &current_parms_struct::Cell, 0},
};

std::string N(std::size_t n) { return std::to_string(n); }

// Sizes are kept in 64 bits. Older files hold the low 32 bits as a signed value; a negative one can
// only be a file of 2 to 4 GiB, so its unsigned reading is the true size.
std::int64_t ReadFileSize(const VelmorProjectFileIniSettings& ini, const std::string& key) {
    // Read as text because the value may not fit the 32-bit integers that ReadInteger delivers.
    const std::string text = ini.ReadString(S_CURRENT, key, "0");
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be one number. Empty text, trailing characters and a value beyond 64
    // bits all give 0.
    if (ec != std::errc() || ptr != end) return 0;
    // A file of 3 GiB has 3221225472 bytes, whose low 32 bits read as signed are -1073741824.
    // Adding 4294967296 gives 3221225472 again. Values below INT32_MIN cannot come from 32 bits
    // and are left as they are.
    if (value < 0 && value >= INT32_MIN) value += std::int64_t{1} << 32;
    return value;
}

// Grows a short list to count entries and never shortens a longer one. The comparison uses the
// size before the push, which is the index of the new entry: with onePosition 19, a list of 19
// entries gets "1" at index 19, while a list that already has 20 keeps its stored value. An
// onePosition equal to count is never reached, so the padding is then all empty.
void PadTo(std::vector<std::string>& list, std::size_t count, std::size_t onePosition) {
    while (list.size() < count) list.push_back(list.size() == onePosition ? "1" : std::string());
}

// Builds one QC category from keys that start with its short name. The general settings go through
// the key lambda, which chooses between the old and the plain spelling; the item and test lists
// further down use the plain spelling at every version.
qc_parms_struct ReadQCCategory(const VelmorProjectFileIniSettings& ini, const std::string& shortName,
                               bool oldPrefix) {
    const std::string p = shortName + "_";
    // Files of older versions carry "QC_" before these keys. The writer never does, so a file that was
    // loaded and saved again without its version being raised (the file-list update does this) has
    // the plain keys under an old version: they are taken when the prefixed key is absent.
    auto has = [&](const std::string& k) {
        // A marker passed as the default. If the read returns it unchanged, the key is taken as
        // missing.
        static const std::string absent("\x01");
        // A list such as Expanded may have no value under its bare name, so its count key is
        // looked up as well. Without this a stored list would seem absent and the wrong spelling
        // could be chosen.
        return ini.ReadString(S_QC, k, absent) != absent ||
               ini.ReadString(S_QC, IniSettings::CountKeyName(k), absent) != absent;
    };
    auto key = [&](const std::string& name) {
        // For an old file the prefixed key wins when it exists, even if the plain one exists too.
        // The plain key is used when it alone is present. With neither present the choice does not
        // matter, as the read gives its default.
        if (oldPrefix && (has("QC_" + p + name) || !has(p + name))) return "QC_" + p + name;
        return p + name;
    };
    qc_parms_struct qc;
    qc.Trend_Sort = ini.ReadInteger(S_QC, key("Trend_Sort"), 0);
    qc.Report_Folder = ini.ReadText(S_QC, key("Report_Folder"), "");
    qc.Report_Prefix = ini.ReadText(S_QC, key("Report_Prefix"), "");
    qc.Expanded = ini.ReadBoolList(S_QC, key("Expanded"));
    qc.Plots_Per_Page = ini.ReadInteger(S_QC, key("Plots_Per_Page"), 4);
    qc.Fail_Code_Precedence = ini.ReadText(S_QC, key("Fail_Code_Precedence"), "");
    qc.Fail_Code_SPS_Folder = ini.ReadText(S_QC, key("Fail_Code_SPS_Folder"), "");

    // This one count governs both the parameter lists and the test lists below, so after reading
    // Parms and Test_Parms have the same length and index i means the same item in both.
    const std::int32_t items = ini.ReadListCount(S_QC, p + "Parms_Count");
    for (std::int32_t i = 0; i < items; ++i) {
        std::vector<std::string> list = ini.ReadTextList(S_QC, p + "Parms_" + std::to_string(i));
        // Items written before the last parameters existed get them; position 19 defaults to "1".
        PadTo(list, QC_ITEM_PARM_COUNT, 19);
        qc.Parms.push_back(std::move(list));
    }
    // The tests are nested as item, series, test, with a count at each level. For item 2 the key
    // Test_Parms_Count_2 gives the number of series, Test_Parms_Count_2_0 the number of tests in
    // series 0, and Test_Parms_2_0_1 holds the parameters of its second test.
    for (std::int32_t i = 0; i < items; ++i) {
        const std::string item = std::to_string(i);
        std::vector<std::vector<std::vector<std::string>>> series;
        const std::int32_t seriesCount = ini.ReadListCount(S_QC, p + "Test_Parms_Count_" + item);
        for (std::int32_t s = 0; s < seriesCount; ++s) {
            const std::string itemSeries = item + "_" + std::to_string(s);
            std::vector<std::vector<std::string>> tests;
            const std::int32_t testCount = ini.ReadListCount(S_QC, p + "Test_Parms_Count_" + itemSeries);
            for (std::int32_t t = 0; t < testCount; ++t) {
                std::vector<std::string> list =
                    ini.ReadTextList(S_QC, p + "Test_Parms_" + itemSeries + "_" + std::to_string(t));
                // Passing the count as the position of the "1" means that no entry gets it;
                // missing test parameters become empty texts.
                PadTo(list, QC_TEST_PARM_COUNT, QC_TEST_PARM_COUNT);
                tests.push_back(std::move(list));
            }
            series.push_back(std::move(tests));
        }
        qc.Test_Parms.push_back(std::move(series));
    }
    return qc;
}

// The counterpart of ReadQCCategory, writing plain keys whatever the version of the record. The
// key names are spelled out in both functions, so a change to one must be made in the other.
void WriteQCCategory(VelmorProjectFileIniSettings& ini, const std::string& shortName, const qc_parms_struct& qc) {
    const std::string p = shortName + "_";
    ini.WriteInteger(S_QC, p + "Trend_Sort", qc.Trend_Sort);
    ini.WriteText(S_QC, p + "Report_Folder", qc.Report_Folder);
    ini.WriteText(S_QC, p + "Report_Prefix", qc.Report_Prefix);
    ini.WriteBoolList(S_QC, p + "Expanded", qc.Expanded);
    ini.WriteInteger(S_QC, p + "Plots_Per_Page", qc.Plots_Per_Page);
    ini.WriteText(S_QC, p + "Fail_Code_Precedence", qc.Fail_Code_Precedence);
    ini.WriteText(S_QC, p + "Fail_Code_SPS_Folder", qc.Fail_Code_SPS_Folder);
    ini.WriteInteger(S_QC, p + "Parms_Count", static_cast<std::int32_t>(qc.Parms.size()));
    for (std::size_t i = 0; i < qc.Parms.size(); ++i) ini.WriteTextList(S_QC, p + "Parms_" + N(i), qc.Parms[i]);
    // An item without test lists still gets its count, so the reader keeps items and tests aligned.
    for (std::size_t i = 0; i < qc.Parms.size(); ++i) {
        static const std::vector<std::vector<std::vector<std::string>>> none;
        // Test_Parms may be shorter than Parms, in which case the item is written with zero
        // series. Entries of Test_Parms beyond the last item are not written, since the reader
        // would have no item to attach them to.
        const auto& series = i < qc.Test_Parms.size() ? qc.Test_Parms[i] : none;
        ini.WriteInteger(S_QC, p + "Test_Parms_Count_" + N(i), static_cast<std::int32_t>(series.size()));
        for (std::size_t s = 0; s < series.size(); ++s) {
            const std::string itemSeries = N(i) + "_" + N(s);
            ini.WriteInteger(S_QC, p + "Test_Parms_Count_" + itemSeries, static_cast<std::int32_t>(series[s].size()));
            for (std::size_t t = 0; t < series[s].size(); ++t)
                ini.WriteTextList(S_QC, p + "Test_Parms_" + itemSeries + "_" + N(t), series[s][t]);
        }
    }
}

// The station colours come in two lists because the Use_Index_Colours flag is written between
// them. Reader and writer both call these functions, so a colour added to either list is stored
// and restored without further change.
std::vector<ColourKey> StationColours() {
    return {
        {"Source_Colour", &proj_parms_struct::Source_Colour, WHITE},
        {"Active_Source_Colour", &proj_parms_struct::Active_Source_Colour, WHITE},
        {"Receiver_Colour", &proj_parms_struct::Receiver_Colour, WHITE},
        {"Active_Receiver_Colour", &proj_parms_struct::Active_Receiver_Colour, WHITE},
        {"Aux_Pnt_Colour", &proj_parms_struct::Aux_Pnt_Colour, WHITE},
    };
}

std::vector<ColourKey> StationColoursAfterIndexFlag() {
    return {
        {"Kl_Colour", &proj_parms_struct::Kl_Colour, WHITE},
        {"Selected_Pnt_Colour", &proj_parms_struct::Selected_Pnt_Colour, 0x00C0C0C0},
        {"Abs_Current_Colour", &proj_parms_struct::Abs_Current_Colour, 0x00FF0000},
        {"Cross_Current_Colour", &proj_parms_struct::Cross_Current_Colour, 0x00FF00FF},
        {"Background_Colour", &proj_parms_struct::Background_Colour, WHITE},
    };
}

// Not const: the date-time read of the store is not, though a read-only store never writes.
void ReadAll(VelmorProjectFileIniSettings& ini, proj_parms_struct& p) {
    // The version has to be known before the QC section is read, because it decides how the keys
    // there are spelled. A file without the key counts as version 0.0.
    p.Version = ini.ReadDouble(S_APPLICATION, "Version", 0.0);

    p.NAME = ini.ReadText(S_PROJECT, "NAME", "");
    p.StartDate = ini.ReadText(S_PROJECT, "StartDate", "");
    p.DIR = ini.ReadText(S_PROJECT, "DIR", "");
    // -1 stands for no code. WriteAll leaves the key out for negative values, so the absence of
    // the key and this fallback together carry the unset state through a save and a load.
    p.ProjectCRSCode = ini.ReadInteger(S_PROJECT, "ProjectCRSCode", -1);

    for (const auto& f : FOLDERS) p.*f.member = ini.ReadText(S_FILES, f.key, "");
    for (const auto& f : FILE_LISTS) ini.ReadFileList(S_FILES, f.key, p.*f.member);

    for (const auto& c : StationColours()) p.*c.member = ini.ReadColour(S_STATIONS, c.key, c.fallback);
    p.Use_Index_Colours = ini.ReadBool(S_STATIONS, "Use_Index_Colours", false);
    for (const auto& c : StationColoursAfterIndexFlag()) p.*c.member = ini.ReadColour(S_STATIONS, c.key, c.fallback);

    p.Killed_Codes = ini.ReadTextList(S_KILLED, "Killed_Codes");
    p.Killed_Indexes = ini.ReadIntegerList(S_KILLED, "Killed_Indexes");

    ini.ReadColourArray(S_COLOUR_KEYS, "Index_Colour", p.Index_Colour, WHITE);
    p.Active_Key_Num = ini.ReadInteger(S_COLOUR_KEYS, "Active_Key_Num", 0);
    // The arrays are filled in place, and the record arrives holding the caller's values, so
    // entries that a file does not supply are not reset here.
    ini.ReadColourKeys(S_COLOUR_KEYS, "Colour_Key_Values", p.Colour_Key_Values);
    ini.ReadIntArray(S_COLOUR_KEYS, "Num_Colour_Keys", p.Num_Colour_Keys);
    p.Attribute_Plot_Exceptions = ini.ReadBool(S_COLOUR_KEYS, "Attribute_Plot_Exceptions", false);

    for (const auto& f : SCAN_FLAGS) p.*f.member = ini.ReadBool(S_SCAN, f.key, false);
    ini.ReadFlagArray(S_SCAN, "Scan_Attributes_Selected", p.Scan_Attributes_Selected);
    p.Count_Shot_Gathers = ini.ReadBool(S_SCAN, "Count_Shot_Gathers", false);
    p.Count_Rcvr_Gathers = ini.ReadBool(S_SCAN, "Count_Rcvr_Gathers", false);
    p.Relational_Stats = ini.ReadBool(S_SCAN, "Relational_Stats", false);
    p.Report_File = ini.ReadText(S_SCAN, "Report_File", "");

    p.Override_V2_Cols = ini.ReadBool(S_FORMAT, "Override_V2_Cols", false);
    p.Two_Digit_Point_Index = ini.ReadBool(S_FORMAT, "Two_Digit_Point_Index", false);
    // This key contains a space, unlike its neighbours. It must be spelled the same here and in
    // WriteAll, or the setting is lost on the next load.
    p.Keep_linename = ini.ReadBool(S_FORMAT, "Keep linename", false);
    p.Sp_Inc = ini.ReadFloat(S_FORMAT, "Sp_Inc", 0.0f);
    for (const auto& k : FORMAT_COLUMNS_1) p.*k.member = ini.ReadInteger(S_FORMAT, k.key, 0);
    p.Rline_Inc = ini.ReadDouble(S_FORMAT, "Rline_Inc", 0.0);
    p.Rx_Inc = ini.ReadDouble(S_FORMAT, "Rx_Inc", 0.0);
    for (const auto& k : FORMAT_COLUMNS_2) p.*k.member = ini.ReadInteger(S_FORMAT, k.key, 0);
    p.Format_List = ini.ReadTextList(S_FORMAT, "Format_List");

    ini.ReadMapWindow(S_WINDOW, "Map_Window_Parms", p.Map_Window_Parms);
    ini.ReadWindowPlacement(S_WINDOW, "Setup_Window", p.Setup_Window);

    p.Map_Type = ini.ReadInteger(S_MAP, "Map_Type", 0);
    p.Map_Attr = ini.ReadInteger(S_MAP, "Map_Attr", 0);
    ini.ReadFlagArray(S_MAP, "Map_Info_Selected", p.Map_Info_Selected);
    ini.ReadFlagArray(S_MAP, "Map_Compare_Series", p.Map_Compare_Series);
    ini.ReadFlagArray(S_MAP, "Map_Show_Attribute", p.Map_Show_Attribute);
    p.Point_Num_Font_Size = ini.ReadInteger(S_MAP, "Point_Num_Font_Size", -9);

    p.Current_Category = ini.ReadInteger(S_QC, "Current_Category", 0);
    p.Current_Category_QC = ini.ReadInteger(S_QC, "Current_Category_QC", 0);
    p.Inc_SPS_Filename_In_Reportname = ini.ReadBool(S_QC, "Inc_SPS_Filename_In_Reportname", false);
    p.Include_EN_In_Compare_Csv = ini.ReadBool(S_QC, "Include_EN_In_Compare_Csv", false);
    p.Write_Test_Results_To_Txt_File = ini.ReadBool(S_QC, "Write_Test_Results_To_Txt_File", false);
    const bool oldPrefix = p.Version < VelmorProjectFile::QC_PREFIX_VERSION;
    // The record starts as a copy of the caller's, so the list must be emptied before the
    // push_back calls, or the categories of the file would follow those already there. The loop
    // then adds one entry per short name, even if the file holds no keys for it.
    p.QCParms.clear();
    for (const std::string& shortName : App::QCCategoryShortNames)
        p.QCParms.push_back(ReadQCCategory(ini, shortName, oldPrefix));

    current_parms_struct& c = p.Current;
    // Emptied for the same reason as the QC categories: loading twice into one record would
    // otherwise double the list.
    c.Files.clear();
    const std::int32_t files = ini.ReadListCount(S_CURRENT, "NumFiles");
    for (std::int32_t n = 0; n < files; ++n) {
        const std::string i = std::to_string(n);
        Domain::current_file_struct file;
        file.path = ini.ReadText(S_CURRENT, "Path_" + i, "");
        file.name = ini.ReadText(S_CURRENT, "Name_" + i, "");
        file.size = ReadFileSize(ini, "Size_" + i);
        file.date_time = ini.ReadDateTime(S_CURRENT, "DateTime_" + i, 0.0);
        file.status = ini.ReadInteger(S_CURRENT, "Status_" + i, 0);
        c.Files.push_back(std::move(file));
    }
    for (const auto& k : CURRENT_INTS) c.*k.member = ini.ReadInteger(S_CURRENT, k.key, k.fallback);
    c.OutputAll = ini.ReadBool(S_CURRENT, "OutputAll", false);
    // These fallbacks equal the values that SetDefaults gives a new project, so a missing key and
    // a new project behave alike. Keep the two places in step.
    c.CrosslineCurrentThreshold = ini.ReadDouble(S_CURRENT, "CrosslineCurrentThreshold", 1.0);
    c.OfflineThreshold = ini.ReadDouble(S_CURRENT, "OfflineThreshold", 1.0);
    c.MinConsecSPs = ini.ReadInteger(S_CURRENT, "MinConsecSPs", 10);
    c.ArrowScale = ini.ReadInteger(S_CURRENT, "ArrowScale", 9);
    c.ArrowInterval = ini.ReadInteger(S_CURRENT, "ArrowInterval", 3);
}

// Writes the record section by section in the order ReadAll reads it. Nothing is merged with
// earlier content, so a member that ReadAll fetches but this function omits would return as its
// fallback after a save.
void WriteAll(VelmorProjectFileIniSettings& ini, const proj_parms_struct& p) {
    ini.WriteDouble(S_APPLICATION, "Version", p.Version, 2);

    ini.WriteText(S_PROJECT, "NAME", p.NAME);
    ini.WriteText(S_PROJECT, "StartDate", p.StartDate);
    ini.WriteText(S_PROJECT, "DIR", p.DIR);
    // An unset code leaves no key behind; 0 counts as a code and is written.
    if (p.ProjectCRSCode >= 0) ini.WriteInteger(S_PROJECT, "ProjectCRSCode", p.ProjectCRSCode);

    for (const auto& f : FOLDERS) ini.WriteText(S_FILES, f.key, p.*f.member);
    for (const auto& f : FILE_LISTS) ini.WriteFileList(S_FILES, f.key, p.*f.member);

    for (const auto& c : StationColours()) ini.WriteColour(S_STATIONS, c.key, p.*c.member);
    ini.WriteBool(S_STATIONS, "Use_Index_Colours", p.Use_Index_Colours);
    for (const auto& c : StationColoursAfterIndexFlag()) ini.WriteColour(S_STATIONS, c.key, p.*c.member);

    ini.WriteTextList(S_KILLED, "Killed_Codes", p.Killed_Codes);
    ini.WriteIntegerList(S_KILLED, "Killed_Indexes", p.Killed_Indexes);

    ini.WriteColourArray(S_COLOUR_KEYS, "Index_Colour", p.Index_Colour);
    ini.WriteInteger(S_COLOUR_KEYS, "Active_Key_Num", p.Active_Key_Num);
    ini.WriteColourKeys(S_COLOUR_KEYS, "Colour_Key_Values", p.Colour_Key_Values);
    ini.WriteIntArray(S_COLOUR_KEYS, "Num_Colour_Keys", p.Num_Colour_Keys);
    ini.WriteBool(S_COLOUR_KEYS, "Attribute_Plot_Exceptions", p.Attribute_Plot_Exceptions);

    for (const auto& f : SCAN_FLAGS) ini.WriteBool(S_SCAN, f.key, p.*f.member);
    ini.WriteFlagArray(S_SCAN, "Scan_Attributes_Selected", p.Scan_Attributes_Selected);
    ini.WriteBool(S_SCAN, "Count_Shot_Gathers", p.Count_Shot_Gathers);
    ini.WriteBool(S_SCAN, "Count_Rcvr_Gathers", p.Count_Rcvr_Gathers);
    ini.WriteBool(S_SCAN, "Relational_Stats", p.Relational_Stats);
    ini.WriteText(S_SCAN, "Report_File", p.Report_File);

    ini.WriteBool(S_FORMAT, "Override_V2_Cols", p.Override_V2_Cols);
    ini.WriteBool(S_FORMAT, "Two_Digit_Point_Index", p.Two_Digit_Point_Index);
    ini.WriteBool(S_FORMAT, "Keep linename", p.Keep_linename);
    ini.WriteFloat(S_FORMAT, "Sp_Inc", static_cast<float>(p.Sp_Inc), 2);
    for (const auto& k : FORMAT_COLUMNS_1) ini.WriteInteger(S_FORMAT, k.key, p.*k.member);
    ini.WriteDouble(S_FORMAT, "Rline_Inc", p.Rline_Inc, 2);
    ini.WriteDouble(S_FORMAT, "Rx_Inc", p.Rx_Inc, 2);
    for (const auto& k : FORMAT_COLUMNS_2) ini.WriteInteger(S_FORMAT, k.key, p.*k.member);
    ini.WriteTextList(S_FORMAT, "Format_List", p.Format_List);

    ini.WriteMapWindow(S_WINDOW, "Map_Window_Parms", p.Map_Window_Parms);
    ini.WriteWindowPlacement(S_WINDOW, "Setup_Window", p.Setup_Window);

    ini.WriteInteger(S_MAP, "Map_Type", p.Map_Type);
    ini.WriteInteger(S_MAP, "Map_Attr", p.Map_Attr);
    ini.WriteFlagArray(S_MAP, "Map_Info_Selected", p.Map_Info_Selected);
    ini.WriteFlagArray(S_MAP, "Map_Compare_Series", p.Map_Compare_Series);
    ini.WriteFlagArray(S_MAP, "Map_Show_Attribute", p.Map_Show_Attribute);
    ini.WriteInteger(S_MAP, "Point_Num_Font_Size", p.Point_Num_Font_Size);

    ini.WriteInteger(S_QC, "Current_Category", p.Current_Category);
    ini.WriteInteger(S_QC, "Current_Category_QC", p.Current_Category_QC);
    ini.WriteBool(S_QC, "Inc_SPS_Filename_In_Reportname", p.Inc_SPS_Filename_In_Reportname);
    ini.WriteBool(S_QC, "Include_EN_In_Compare_Csv", p.Include_EN_In_Compare_Csv);
    ini.WriteBool(S_QC, "Write_Test_Results_To_Txt_File", p.Write_Test_Results_To_Txt_File);
    // The position in QCParms is the category code and selects the short name. Both bounds are
    // needed: a new project has no categories yet and writes none, and entries past the last short
    // name have no prefix to be stored under.
    for (std::size_t c = 0; c < p.QCParms.size() && c < App::QCCategoryShortNames.size(); ++c)
        WriteQCCategory(ini, App::QCCategoryShortNames[c], p.QCParms[c]);

    const current_parms_struct& c = p.Current;
    // The reader rebuilds the keys from this count, so the entries must be numbered from 0 without
    // gaps: two files give Path_0 and Path_1.
    ini.WriteInteger(S_CURRENT, "NumFiles", static_cast<std::int32_t>(c.Files.size()));
    for (std::size_t n = 0; n < c.Files.size(); ++n) {
        const Domain::current_file_struct& file = c.Files[n];
        ini.WriteText(S_CURRENT, "Path_" + N(n), file.path);
        ini.WriteText(S_CURRENT, "Name_" + N(n), file.name);
        // Written as decimal text to keep all 64 bits. A size of 3221225472 is stored as such and
        // read back unchanged, without the correction for negative values.
        ini.WriteString(S_CURRENT, "Size_" + N(n), std::to_string(file.size));
        ini.WriteDateTime(S_CURRENT, "DateTime_" + N(n), file.date_time);
        ini.WriteInteger(S_CURRENT, "Status_" + N(n), file.status);
    }
    for (const auto& k : CURRENT_INTS) ini.WriteInteger(S_CURRENT, k.key, c.*k.member);
    ini.WriteBool(S_CURRENT, "OutputAll", c.OutputAll);
    ini.WriteDouble(S_CURRENT, "CrosslineCurrentThreshold", c.CrosslineCurrentThreshold, 1);
    ini.WriteDouble(S_CURRENT, "OfflineThreshold", c.OfflineThreshold, 1);
    ini.WriteInteger(S_CURRENT, "MinConsecSPs", c.MinConsecSPs);
    ini.WriteInteger(S_CURRENT, "ArrowScale", c.ArrowScale);
    ini.WriteInteger(S_CURRENT, "ArrowInterval", c.ArrowInterval);
}

// Light cyan at entry 0 to pure blue at entry 19, as the window kit's colour ramp draws it; the
// logic tier cannot reach that kit.
std::uint32_t RampColour(int step) {
    const std::uint32_t a = 0x00FFFF80;
    const std::uint32_t b = 0x00FF0000;
    // The ramp has 20 steps, so the divisor is 19: step 0 gives 0 and step 19 gives exactly 1.
    // Steps outside that range take the nearer end colour through the two tests below.
    const float t = static_cast<float>(step) / 19.0f;
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    std::uint32_t result = 0;
    // Red, green and blue are blended separately, from the lowest byte up. At step 10 the fraction
    // is about 0.526: red goes from 128 to 61, green from 255 to 121 and blue stays 255, which
    // makes 0x00FF793D.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ab = static_cast<int>((a >> shift) & 0xFF);
        const int bb = static_cast<int>((b >> shift) & 0xFF);
        // The blend is never negative, so adding 0.5 before the cast rounds it to the nearest
        // whole number instead of always down.
        const int v = static_cast<int>(static_cast<float>(ab) + t * static_cast<float>(bb - ab) + 0.5f);
        result |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    return result;
}

}  // namespace

VelmorProjectFile::VelmorProjectFile(std::string path) : path_(std::move(path)) {}

// Returns an empty text when the file is a project, otherwise a phrase that Load puts after the
// path. A single section line is enough, wherever it stands, so comments or stray lines before it
// do no harm.
std::string VelmorProjectFile::NotAProjectReason(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The reason is taken at once, since later library calls may change errno.
    if (!in) return std::string("it cannot be read: ") + std::strerror(errno);
    std::string line;
    std::string firstText;
    bool first = true;
    // Read line by line up to the first section of a project, so that a large file of another
    // kind is never held whole.
    while (std::getline(in, line)) {
        std::string_view text(line);
        // A UTF-8 byte order mark can stand just at the start of the file. Left in place it would
        // hide the opening bracket of a section on the first line.
        if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        first = false;
        text = Utils::TrimView(text);
        if (text.empty()) continue;
        if (IsProjectSectionLine(text)) return {};
        // The first line with text is kept, at most 64 bytes of it, to tell what kind of file this
        // is if no section turns up. That is ample for the keyword of a coordinate system.
        if (firstText.empty()) firstText = std::string(text.substr(0, 64));
    }
    // The loop ends both at the end of the file and on a read error. The error has to be ruled out
    // first, or a file that failed early would be reported as empty.
    if (in.bad()) return std::string("it cannot be read: ") + std::strerror(errno);
    if (firstText.empty()) return "it is empty";
    if (IsCoordinateSystemText(firstText))
        return "it holds a coordinate reference system, as the .prj file of a shapefile does";
    return "it holds none of the sections of a project file ([APPLICATION], [PROJECT], [FILES] and the others)";
}

// On failure parms is left untouched. The error text is cleared first, so it never describes an
// earlier call.
bool VelmorProjectFile::Load(proj_parms_struct& parms) {
    errorText_.clear();
    struct stat st {};
    // A missing file, an empty path or something other than a regular file, such as a folder,
    // returns false without an error text. This lets a caller tell an absent project from one that
    // was refused with a reason.
    if (path_.empty() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Another program's file is never taken for a project, which a later save would write over.
    if (const std::string why = NotAProjectReason(path_); !why.empty()) {
        errorText_ = path_ + ": not a project file: " + why;
        return false;
    }
    VelmorProjectFileIniSettings ini(path_, true);
    if (!ini.IsOk()) return false;
    // Read into a copy so that a record is replaced whole; members the file leaves alone (colour-key
    // counts beyond the stored list) keep the caller's values.
    proj_parms_struct read = parms;
    ReadAll(ini, read);
    // Checked after the full read because the counts are met throughout ReadAll. One bad count
    // rejects the whole file, since the lists it governs cannot be relied on; the first error is
    // the one reported.
    if (!ini.CountErrors().empty()) {
        errorText_ = path_ + ": " + ini.CountErrors().front();
        return false;
    }
    parms = std::move(read);
    return true;
}

bool VelmorProjectFile::Save(const proj_parms_struct& parms) {
    errorText_.clear();
    const std::string folder = Utils::ExtractDirectory(path_);
    // An empty folder means that the path is a bare file name in the current directory, so there
    // is nothing to create.
    if (!folder.empty() && !Utils::ForceDirectory(folder)) {
        std::error_code why;
        // The second attempt serves to obtain the system's reason for the message. The save fails
        // whatever its outcome.
        std::filesystem::create_directories(folder, why);
        errorText_ = "Cannot create folder " + folder + " for " + path_ + (why ? ": " + why.message() : std::string());
        return false;
    }
    // The new content goes to a fresh file, so nothing of the old file (keys of other versions or
    // made by hand) survives, and the old file stays whole until the new one is complete.
    App::AtomicFileWriter writer(path_);
    if (!writer.Create()) {
        errorText_ = "Cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    {
        // The store works on the temporary path and lives in its own block, so it is destroyed
        // before Commit puts that file in place.
        VelmorProjectFileIniSettings ini(writer.TempPath());
        WriteAll(ini, parms);
        // The content must be flushed before IsOk is asked, so that a failure in writing it out,
        // such as a full disk, is caught here and the commit is not reached.
        ini.UpdateFile();
        if (!ini.IsOk()) {
            errorText_ = "Cannot write " + path_ + ": " + ini.GetErrorText();
            return false;
        }
    }
    if (!writer.Commit()) {
        errorText_ = "Cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Sets the members named below and leaves the rest as they are: DIR, the file lists and the killed
// codes, for example, keep what p already holds. CreateDefault therefore passes a newly made
// record.
void VelmorProjectFile::SetDefaults(proj_parms_struct& p, double version, const std::string& name,
                                    const std::string& startDate) {
    p.Version = version;
    p.NAME = name;
    p.StartDate = startDate;
    p.S_Folder.clear();
    p.R_Folder.clear();
    p.X_Folder.clear();
    p.A_Folder.clear();
    p.Graphics_File.clear();
    p.Source_Colour = 0x000000FF;
    p.Active_Source_Colour = 0x00FFFFFF;
    p.Receiver_Colour = 0x0000FF00;
    p.Active_Receiver_Colour = 0x00FFFFFF;
    p.Aux_Pnt_Colour = 0x00C08000;
    p.Kl_Colour = 0x008000FF;
    // The index colours start white and unused, as the flag on the next line is off.
    p.Index_Colour.fill(0x00FFFFFF);
    p.Use_Index_Colours = false;
    p.Background_Colour = 0;
    p.Selected_Pnt_Colour = 0x00808080;
    p.Active_Key_Num = 0;
    // Each colour key gets the same ramp from light cyan to blue, with its values at 0.0 until
    // real limits are set.
    for (auto& key : p.Colour_Key_Values)
        for (std::size_t e = 0; e < key.size(); ++e) key[e] = {RampColour(static_cast<int>(e)), 0.0};
    // Marks the full number of entries as in use for each key, to match the ramp just filled in.
    p.Num_Colour_Keys.fill(NUM_COLOUR_KEY_ENTRIES);
    p.Attribute_Plot_Exceptions = false;

    // Most scan checks start switched on. Relational, line increment and strict format checks
    // start off, as do the microsecond time and line number format options.
    p.Check_Sources = true;
    p.Check_Receivers = true;
    p.Check_Relational = false;
    p.Check_Integrity = true;
    p.Check_Line_Increment = false;
    p.Check_Point_Increment = true;
    p.Check_Time_Increment = true;
    p.List_Missing_Points = true;
    p.Count_Valid_Killed_Points = true;
    p.Check_First_Index = true;
    p.Check_Index_Increment = true;
    p.List_Index_Ranges = true;
    p.Check_Instrument_Codes = true;
    p.Check_Format = true;
    p.Check_Header_Records = true;
    p.Check_Data_Records = true;
    p.Strict_Format_Check = false;
    p.Semicolon_Check = true;
    p.Microsecond_Time = false;
    p.Line_Number_Format = false;
    p.Scan_Attributes_Selected.fill(false);
    p.Count_Shot_Gathers = p.Count_Rcvr_Gathers = p.Relational_Stats = false;
    p.Report_File.clear();

    p.Override_V2_Cols = p.Two_Digit_Point_Index = p.Keep_linename = false;
    p.Sp_Inc = p.Rline_Inc = p.Rx_Inc = 0.0;
    p.Sline_Col = p.Sline_Len = p.Seq_Col = p.Seq_Len = p.Num_Components = 0;
    p.Rline_Col = p.Rline_Len = p.Aline_Col = p.Aline_Len = 0;

    win_parms_struct& map = p.Map_Window_Parms.Window;
    map.Top = 181;
    map.Left = 866;
    map.Height = 740;
    map.Width = 848;
    p.Setup_Window.Top = 261;
    p.Setup_Window.Left = 982;
    p.Setup_Window.Height = 602;
    p.Setup_Window.Width = 841;

    p.Map_Type = p.Map_Attr = 0;
    p.Map_Info_Selected.fill(false);
    p.Map_Show_Attribute.fill(true);
    p.Point_Num_Font_Size = -9;
    p.Current_Category = p.Current_Category_QC = 0;
    p.Inc_SPS_Filename_In_Reportname = p.Include_EN_In_Compare_Csv = false;
    // No categories are stored for a new project. The next Load creates one per short name from
    // the fallbacks in ReadQCCategory, for instance 4 plots per page.
    p.QCParms.clear();

    current_parms_struct& c = p.Current;
    c.Match = c.Cell = 0;
    c.OutputAll = false;
    c.CrosslineCurrentThreshold = c.OfflineThreshold = 1.0;
    c.MinConsecSPs = 10;
    c.Files.clear();
    c.ArrowScale = 9;
    c.ArrowInterval = 3;
}

// Writes the defaults to the object's path and does not hand the record back; call Load to obtain
// it. A file already at that path is replaced, and a failure leaves its reason in the error text
// as with Save.
bool VelmorProjectFile::CreateDefault(double version, const std::string& name, const std::string& startDate) {
    proj_parms_struct parms;
    SetDefaults(parms, version, name, startDate);
    return Save(parms);
}

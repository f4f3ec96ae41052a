/*
 * Turns configured QC items and tests, held as lists of texts, into names, report lines and empty
 * records, and decides which lines and points an item concerns. The lists are read by fixed
 * position through Parm, so a list that is too short acts as if its missing entries were empty.
 * MakeQCResults and MakeQCSeries build records whose wording comes from QCItemName and
 * QCSeriesName, and the title and label functions work on such records. The filters towards the
 * end take an empty list as no restriction. Nothing is kept between calls.
 */
#include "domain/QCVocabulary.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"

#include <cstdarg>
#include <cstdio>

namespace Domain {

namespace {

// The series names of an Attributes item, by attribute type.
constexpr std::array<const char*, 14> AttributeNames = {
    "Static Correction",    "Point Depth",          "Seismic Datum",       "Uphole Time", "Water Depth",
    "Surface Elevation",    "Dist Interval Radial", "Dist Interval Across", "Dist Interval Along",
    "Time Interval",        "Speed",                "Compare Radial",      "Compare Across", "Compare Along"};

// A character's position is the series type it stands for: '0' to '9' give 0 to 9, 'A' gives 10
// and 'a' gives 36. Reordering the text would change the meaning of configured series codes.
constexpr char PointIndexChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int FindPointIndexOfChar(char c) {
    // The bound of 62 leaves out the terminating null, so a null character is not found and gives
    // -1 like any other unknown one.
    for (int i = 0; i < 62; ++i)
        if (PointIndexChars[i] == c) return i;
    return -1;
}

// Hands out a reference, either into the list or to one shared empty text, so the result must not
// outlive the list it came from.
const std::string& Parm(const QCParmList& list, std::size_t position) {
    static const std::string empty;
    return position < list.size() ? list[position] : empty;
}

template <std::size_t N>
std::string Entry(const std::array<const char*, N>& table, std::int32_t index) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= N) return {};
    return table[static_cast<std::size_t>(index)];
}

// Large values widen the text instead of being cut.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, taken beforehand.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        text = small;
    } else if (n >= 0) {
        // n does not include the terminating null. A text of 300 characters gets a buffer of 301
        // for the second pass and is then cut back to 300. A negative n, a formatting error,
        // leaves the text empty.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

// The whole-number elements of a comma-separated list.
std::vector<std::int32_t> IndexesOf(const std::string& list) {
    std::vector<std::int32_t> indexes;
    for (const std::string& element : Utils::SplitText(list, ',', true)) {
        std::int32_t value = 0;
        if (Utils::TryParseInt(element, value)) indexes.push_back(value);
    }
    return indexes;
}

bool Contains(const std::vector<std::int32_t>& list, std::int32_t value) {
    for (std::int32_t v : list)
        if (v == value) return true;
    return false;
}

bool IsBlank(const std::string& text) { return Utils::Trim(text).empty(); }

}  // namespace

// Reads position 0 as the type, 3 as the codes, 4 as the second code of a source separation and 9
// as the point indexes. Type 0 with codes "V1" and indexes "2" gives "Attributes - Instr. V1 -
// Index 2"; labels of empty parts are dropped. A type outside 0 to 4 gives an empty name.
std::string QCItemName(const QCParmList& item) {
    const std::string& codes = Parm(item, 3);
    const std::string& indexes = Parm(item, 9);
    const std::string codeLabel = codes.empty() ? "" : " - Instr. ";
    const std::string indexLabel = indexes.empty() ? "" : " - Index ";
    switch (Utils::ToInt(Parm(item, 0), -1)) {
    case 0:
        return "Attributes" + codeLabel + codes + indexLabel + indexes;
    case 1:
        return "Comparison" + codeLabel + codes + indexLabel + indexes;
    case 2:
        return "Source Separation" + codeLabel + codes + " - " + Parm(item, 4) + indexLabel + indexes;
    case 3:
        return "Killed Stations" + codeLabel + codes;
    case 4:
        return "Missed Stations";
    default:
        return {};
    }
}

std::string QCSeriesName(std::int32_t itemType, std::int32_t seriesType, bool separateCodes) {
    switch (itemType) {
    case 0: {
        std::string name = Entry(AttributeNames, seriesType);
        // Only the three distance intervals and the time interval, types 6 to 9, carry the suffix.
        if (separateCodes && seriesType >= 6 && seriesType <= 9) name += " (by code)";
        return name;
    }
    case 1:
        return Entry(QCCompareSeriesNames, seriesType);
    case 2:
        return Entry(QCSourceSeparationSeriesNames, seriesType);
    case 3:
        return "Killed Stns.";
    case 4:
        return "Missed Stns.";
    default:
        return {};
    }
}

std::string QCResultSeriesName(const qc_results_struct& result, std::int32_t seriesType) {
    return QCSeriesName(result.qc_type, seriesType, result.separate_codes);
}

std::string QCSeriesLabel(const qc_series_struct& series) {
    return series.unit_name.empty() ? series.name : series.name + " (" + series.unit_name + ")";
}

std::string QCLineItemTitle(const qc_results_struct& result, const qc_line_struct& line) {
    return "Line " + line.name + " - " + result.item_name;
}

std::string QCSeriesPlotTitle(const qc_results_struct& result, const qc_line_struct& line,
                              const qc_series_struct& series) {
    // The name is worked out again from the type, so the title does not depend on series.name
    // having been filled.
    const std::string seriesName = QCSeriesName(result.qc_type, series.type, result.separate_codes);
    std::string title = "Line " + line.name + " - " + result.item_name;
    if (result.qc_type == 1) title += " - vs. " + result.compare_name;
    title += " - " + seriesName;
    if (!series.unit_name.empty()) title += " (" + series.unit_name + ")";
    return title;
}

std::string QCTestDescription(const QCParmList& test, std::int32_t itemType) {
    const std::int32_t type = Utils::ToInt(Parm(test, 0), 0);
    // The role of parm1 depends on the test type: it is the limit in types 0 to 4, where parm2
    // gives the window of types 3 and 4, but it is the window itself in types 5 and 6.
    const double parm1 = Utils::ToDouble(Parm(test, 1), 0.0);
    const double parm2 = Utils::ToDouble(Parm(test, 2), 0.0);
    const double minimum = Utils::ToDouble(Parm(test, 3), 0.0);
    const double maximum = Utils::ToDouble(Parm(test, 4), 0.0);
    std::string spec;
    const char* word = "out of spec";
    if (itemType == 3 || itemType == 4) {
        // Station counts have no minimum and maximum. The 30 blanks match the width of the "Spec:"
        // text below, 11 + 6 + 7 + 6 characters, so that the descriptions of all item types line
        // up.
        spec.assign(30, ' ');
        word = itemType == 3 ? "killed stns" : "missed stns";
    } else {
        spec = Format("Spec: Min: %6.1f  Max: %6.1f", minimum, maximum);
    }
    switch (type) {
    case 0:
        return spec + Format("  Total %s for whole dataset must be <=    %6.0f  ", word, parm1);
    case 1:
        return spec + Format("  Percent %s for whole dataset must be <=  %6.1f", word, parm1);
    case 2:
        return spec + Format("  No. of consecutive %s must be <=         %6.0f  ", word, parm1);
    case 3:
        return spec + Format("  No. %s in %5.0f points must be <=        %6.0f ", word, parm2, parm1);
    case 4:
        return spec + Format("  No. %s over %5.0fgu must be <=           %6.0f ", word, parm2, parm1);
    case 5:
        return spec + Format("  Abs. average in %5.0f points must be within spec.  ", parm1);
    case 6:
        return spec + Format("  Abs. average over %5.0fgu must be within spec.  ", parm1);
    case 7:
        return spec + "  Abs. average for whole dataset must be within spec.  ";
    default:
        return spec;
    }
}

std::string QCTestResultText(const qc_test_result_struct& test) {
    // An outcome code outside the table gives an empty word. The text must stay alive in this
    // variable because w points into it.
    const std::string word = Entry(QCTestOutcomeWords, test.result);
    const char* name = test.name.c_str();
    const char* w = word.c_str();
    const double failures = test.num_failures;
    switch (test.type) {
    case 0:
        return Format("%-40s        Failures: %5.0f  Result: %s", name, failures, w);
    case 1:
        return Format("%-40s          Failures: %5.1f%c Result: %s", name, failures, '%', w);
    case 2:
        return Format("%-40s Consec failures: %5.0f  Result: %s", name, failures, w);
    case 3:
    case 4:
        return Format("%-40s  Window Failures: %5.0f  Result: %s", name, failures, w);
    case 5:
        return Format("%-40s        Window Failures: %5.0f  Result: %s", name, failures, w);
    case 6:
        return Format("%-40s           Window Failures: %5.0f  Result: %s", name, failures, w);
    case 7:
        return Format("%-40s                              Result: %s", name, w);
    default:
        return {};
    }
}

qc_results_struct MakeQCResults(const QCParmList& item) {
    qc_results_struct result;
    result.Reset();
    result.qc_type = Utils::ToInt(Parm(item, 0), -1);
    // Reset leaves idx alone, so it is set here from position 7.
    result.idx = Utils::ToInt(Parm(item, 7), 0);
    switch (result.qc_type) {
    case 4:
        break;
    // The two codes are joined, "V1" and "V2" becoming "V1-V2". The point indexes go only into the
    // item name here, not into point_index.
    case 2:
        result.code = Parm(item, 3) + "-" + Parm(item, 4);
        break;
    default:
        result.code = Parm(item, 3);
        result.point_index = Parm(item, 9);
        break;
    }
    result.item_name = QCItemName(item);
    return result;
}

qc_series_struct MakeQCSeries(const QCParmList& item, std::int32_t slot, double metricFactor) {
    qc_series_struct series;
    const std::int32_t itemType = Utils::ToInt(Parm(item, 0), -1);
    // Set before the early return below, so an empty slot still knows its result.
    series.result_idx = Utils::ToInt(Parm(item, 7), -1);
    if (itemType == 3 || itemType == 4) {
        series.type = 0;
    } else {
        const std::string& codes = Parm(item, 2);
        // Each character of the codes text is one series. With "06A", slot 2 holds 'A', type 10,
        // which for an Attributes item is "Speed" in knots. A slot past the end or an unknown
        // character gives -1.
        series.type = slot >= 0 && static_cast<std::size_t>(slot) < codes.size()
                          ? FindPointIndexOfChar(codes[static_cast<std::size_t>(slot)])
                          : -1;
    }
    // An empty slot keeps its blank name and unit; the unit choices below rely on s not being
    // negative.
    if (series.type == -1) return series;
    series.name = QCSeriesName(itemType, series.type, Parm(item, 10) == "1");

    // Stays empty when neither test holds, and the distance series then show no unit.
    std::string distance;
    if (metricFactor == 1.0)
        distance = "m";
    else if (Utils::RoundTo(metricFactor, 1) == 3.0)
        distance = "ft";
    const std::int32_t s = series.type;
    switch (itemType) {
    case 0:
        if (s == 0 || s == 3)
            series.unit_name = "ms";
        else if (s == 1 || s == 2 || s == 4 || s == 5)
            series.unit_name = "m";
        else if (s >= 6 && s <= 8)
            series.unit_name = distance;
        else if (s == 9)
            series.unit_name = "s";
        else if (s == 10)
            series.unit_name = "knots";
        break;
    case 1:
        if (s <= 2)
            series.unit_name = distance;
        else if (s == 3)
            series.unit_name = "\xC2\xB0";
        else if (s == 4 || s == 7)
            series.unit_name = "ms";
        else if (s == 5 || s == 6 || s == 8 || s == 9)
            series.unit_name = "m";
        break;
    case 2:
        series.unit_name = distance;
        break;
    default:
        break;
    }
    return series;
}

bool LineHasInstrumentCodes(std::string& codes, const std::vector<sps_qc_point_struct>& points) {
    if (codes.empty()) return true;
    // Five characters are taken as two codes of two with a separator between. Each is checked by a
    // call of its own, which does not split again because its text has only two characters.
    if (codes.size() == 5) {
        for (std::string one : {codes.substr(0, 2), codes.substr(3, 2)})
            if (!LineHasInstrumentCodes(one, points)) {
                codes = one;
                return false;
            }
    }
    int count = 0;
    // The point's code is searched for within codes, not the other way round, and the second hit
    // ends the search.
    for (const sps_qc_point_struct& point : points)
        // An empty code would be found in any text.
        if (!point.code.empty() && codes.find(point.code) != std::string::npos && ++count > 1) return true;
    return false;
}

bool LineHasIndexes(const std::string& indexes, const std::vector<sps_qc_point_struct>& points) {
    if (IsBlank(indexes)) return true;
    // A list that is not blank but holds no number leaves nothing wanted, so no line matches it.
    const std::vector<std::int32_t> wanted = IndexesOf(indexes);
    int count = 0;
    for (const sps_qc_point_struct& point : points)
        if (Contains(wanted, point.point_index) && ++count > 1) return true;
    return false;
}

bool CodeInList(const std::string& code, const std::string& list) {
    return IsBlank(list) || list.find(code) != std::string::npos;
}

bool PointCodeCharInList(const std::string& pointCode, const std::string& list) {
    if (IsBlank(list)) return true;
    // Only the second character of the point's code is compared: "V1" matches a list containing
    // '1'. A shorter code matches nothing but a blank list.
    return pointCode.size() >= 2 && list.find(pointCode[1]) != std::string::npos;
}

bool IndexInList(std::int32_t index, const std::string& list) {
    return IsBlank(list) || Contains(IndexesOf(list), index);
}

bool FailCodesInUse(const QCTestParms& tests) {
    // Position 6 of a test's list switches fail codes on with "1"; one such test anywhere is
    // enough.
    for (const auto& item : tests)
        for (const auto& series : item)
            for (const QCParmList& test : series)
                if (Parm(test, 6) == "1") return true;
    return false;
}

void ShiftTimeAcrossYearEnd(double t, double& reference) {
    // With t at 31535900 and the reference at 100, the gap exceeds a day, so the reference becomes
    // 31536100 and lies 200 seconds after t. A reference already later than t is left alone.
    if (t - reference > 86400) reference += 31536000;
    if (t - reference > 86400) reference += 86400;
}

}  // namespace Domain

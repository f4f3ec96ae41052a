/*
 * Rewrites the source and receiver records of SPS files with new surface elevations and water
 * depths. CorrectSPSFiles first has the parameters checked, then builds one tide index and one set
 * of comment records that serve the whole run. Each file is read twice: once to copy its header
 * lines, once to correct its records through CorrectRecord. The tides must be loaded beforehand,
 * for which ReadTides is there, and BathyRunMessage turns the collected result into the closing
 * text.
 */
#include "main/UtilBathymetry.h"

#include "app/AppInfo.h"
#include "app/DataSource.h"
#include "app/DateUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "database/ExternalProcess.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>

namespace MainUtil {

namespace {

// The files carry a year beyond column 80.
constexpr int BATHY_LINE_WIDTH = 110;

// Columns count from 1 and both ends belong to the field: 66 to 71 is substr(65, 6). A record that
// ends inside the field gives what is there, and one that ends before it gives an empty view,
// since substr would throw on a start beyond the end.
std::string_view ColumnsThrough(std::string_view record, std::size_t first, std::size_t last) {
    if (record.size() < first) return {};
    return record.substr(first - 1, last - first + 1);
}

// The fallback of 0 makes a blank field look the same as a written 0; the year lookup in
// CorrectRecord relies on that.
int IntField(std::string_view record, std::size_t first, std::size_t last) {
    return Utils::ToInt(Utils::Trim(ColumnsThrough(record, first, last)), 0);
}

double RealField(std::string_view record, std::size_t first, std::size_t last) {
    return Utils::ToDouble(ColumnsThrough(record, first, last), 0.0);
}

// Puts the text into columns first..last, padding a short record with blanks; false when the text
// is wider than the field.
bool PutField(std::string& record, std::size_t first, std::size_t last, const char* text) {
    const std::size_t width = last - first + 1;
    const std::size_t length = std::strlen(text);
    if (length > width) return false;
    // The record must reach the last column before replace, which would throw on a start beyond
    // the end. The text is set to the right: "3.5" in columns 66-71 becomes three blanks and
    // "3.5".
    if (record.size() < last) record.resize(last, ' ');
    record.replace(first - 1, width, std::string(width - length, ' ') + text);
    return true;
}

// Nearest tide records by time: the first in the list wins on equal differences.
class TideIndex {
public:
    // Sorts positions instead of the records, so the list keeps its order and its positions can
    // settle ties. Only a reference to the list is held: it must outlive the index and stay
    // unchanged.
    explicit TideIndex(const std::vector<TideRecord>& tides) : tides_(tides), order_(tides.size()) {
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return tides_[a].DateTime < tides_[b].DateTime; });
    }
    // Takes a position in the original list, as Nearest returns it, not a place in the sorted
    // order.
    double Value(std::size_t i) const { return tides_[i].Value; }
    // -1 when there is no tide record.
    long Nearest(double time, double& difference) const {
        // Without tides, difference is left as the caller set it, so the result must be checked
        // before it is used.
        if (order_.empty()) return -1;
        // This finds the first tide not earlier than the time. The nearest one is either that or
        // its predecessor, so two candidates are enough.
        const auto at = std::lower_bound(order_.begin(), order_.end(), time,
                                         [&](std::size_t i, double t) { return tides_[i].DateTime < t; });
        long best = -1;
        double bestDiff = 0.0;
        const auto consider = [&](std::vector<std::size_t>::const_iterator it) {
            // The first of a run of equal times is the earliest in the list.
            const double t = tides_[*it].DateTime;
            while (it != order_.begin() && tides_[*(it - 1)].DateTime == t) --it;
            const double d = std::fabs(t - time);
            const auto index = static_cast<long>(*it);
            // The position in the list settles a tie: for time 11.0, with tides at 10.0 in
            // position 3 and at 12.0 in position 1, both differ by 1.0 and position 1 wins,
            // although the other is earlier in time.
            if (best < 0 || d < bestDiff || (d == bestDiff && index < best)) {
                best = index;
                bestDiff = d;
            }
        };
        if (at != order_.end()) consider(at);
        if (at != order_.begin()) consider(at - 1);
        difference = bestDiff;
        return best;
    }

private:
    const std::vector<TideRecord>& tides_;
    std::vector<std::size_t> order_;
};

// Builds a line for the program version and further lines only for the corrections switched on, so
// the head of the output tells which values were removed and applied.
std::vector<std::string> CommentRecords(const BathyParms& parms) {
    std::vector<std::string> texts;
    char text[256];
    std::snprintf(text, sizeof text, "Bathymetric correcions applied by Nolt Velmor %s", Utils::GetVersionText().c_str());
    texts.emplace_back(text);
    if (parms.ApplyTide) texts.emplace_back("Tidal corrections applied from external data source");
    if (parms.ApplyDatum) {
        std::snprintf(text, sizeof text, "Existing datum value removed:       %.3f", parms.ExistingDatum);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "New datum value applied:            %.3f", parms.NewDatum);
        texts.emplace_back(text);
    }
    if (parms.ApplyVelocity) {
        std::snprintf(text, sizeof text, "Existing velocity value removed: %.3f", parms.ExistingVelocity);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "New velocity value applied:      %.3f", parms.NewVelocity);
        texts.emplace_back(text);
    }
    std::vector<std::string> records;
    for (std::string& t : texts) {
        char record[82];
        Domain::SPS::MakeCommentRecord(t.data(), record);
        std::string r(record);
        if (!r.empty() && r.back() == '\n') r.pop_back();
        records.push_back(r);
    }
    return records;
}

// The tallies of one file, kept apart from the run's result until the file is finished, so a
// rejected file adds nothing to them. Worst is in days and covers only records whose nearest tide
// was over the limit.
struct FileOutcome {
    bool Ok = true;
    int WithoutTide = 0;
    double Worst = 0.0;
};

// Corrects one record in place; an error text when a value does not fit its field.
std::string CorrectRecord(std::string& record, int revision, const BathyParms& parms, const TideIndex& tides,
                          int currentYear, FileOutcome& outcome) {
    char text[64];
    if (parms.ApplyTide) {
        // Starts from the value in the record, so a record without a tide near enough keeps its
        // elevation, written again with one decimal.
        double elevation = RealField(record, 66, 71);
        const int day = IntField(record, 72, 74);
        const int hours = IntField(record, 75, 76);
        const int minutes = IntField(record, 77, 78);
        const int seconds = IntField(record, 79, 80);
        int yearField = IntField(record, 96, 98);
        // Columns 99-101 are consulted only when 96-98 give 0; if both do, RecordYear falls back
        // to the current year.
        if (yearField == 0) yearField = IntField(record, 99, 101);
        const int year = RecordYear(yearField, currentYear);
        double start = 0.0;
        Utils::TryEncodeDate(year, 1, 1, start);
        // The day field counts from 1 January as day 1, hence the day - 1: day 32 at 12:00:00 is
        // the start of the year plus 31.5, which is noon on 1 February.
        const double time = start + (day - 1) + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
        // Day-based times carry rounding of about 1e-11 s; a tide exactly at the limit is within it.
        const double limit = (parms.TideLimitSeconds + 1e-6) / 86400.0;
        double difference = 0.0;
        const long nearest = tides.Nearest(time, difference);
        if (nearest >= 0 && difference <= limit) {
            elevation = tides.Value(static_cast<std::size_t>(nearest));
        } else {
            ++outcome.WithoutTide;
            // Remembers the largest miss, from which BathyRunMessage works out the time difference
            // it suggests.
            if (nearest >= 0 && difference > outcome.Worst) outcome.Worst = difference;
        }
        // The width in the format is a minimum, not a limit: -999.9 fills the six columns, while
        // 12345.6 takes seven characters and is refused by PutField.
        std::snprintf(text, sizeof text, "%6.1f", elevation);
        if (!PutField(record, 66, 71, text)) return std::string("surface elevation ") + text + " does not fit columns 66-71";
    }
    if (parms.ApplyDatum || parms.ApplyVelocity) {
        const bool rev1 = revision == Domain::SPS::Revision10;
        // Revision 1.0 leaves four columns for the depth, 43-46; otherwise it has six, 41-46.
        const std::size_t first = rev1 ? 43 : 41;
        double depth = RealField(record, first, 46);
        // The order matters: the old datum must come off before the velocity ratio scales the
        // depth, and the new one goes on unscaled. Depth 100.0 with datum 2 to 1 and velocity 1500
        // to 1530 gives 98 / 1500 * 1530 = 99.96, then 100.96. CheckBathyParms has ruled out a
        // division by zero.
        if (parms.ApplyDatum) depth -= parms.ExistingDatum;
        if (parms.ApplyVelocity) depth = depth / parms.ExistingVelocity * parms.NewVelocity;
        if (parms.ApplyDatum) depth += parms.NewDatum;
        // Without this test "inf" or "nan" would be short enough to fit the field and would be
        // written as a depth.
        if (!std::isfinite(depth)) return "water depth is not a number after correction";
        // Four columns hold one decimal up to 99.9; from 99.95 on, rounding would give "100.0",
        // which is five wide. Larger depths therefore lose their decimals by truncation: 100.96 is
        // written as " 100".
        if (rev1 && depth > 99.94)
            std::snprintf(text, sizeof text, "%4lld", static_cast<long long>(std::trunc(depth)));
        else
            std::snprintf(text, sizeof text, rev1 ? "%4.1f" : "%6.1f", depth);
        // Negative depths meet the limit sooner: -9.9 fits the four columns of revision 1.0, but
        // -12.3 does not and rejects the file.
        if (!PutField(record, first, 46, text))
            return std::string("water depth ") + Utils::Trim(text) + " does not fit columns " + std::to_string(first) +
                   "-46";
    }
    return {};
}

}  // namespace

// Only the values of a correction that is switched on are tested, so a velocity of 0 does no harm
// while ApplyVelocity is off.
std::string CheckBathyParms(const BathyParms& parms) {
    if (parms.ApplyVelocity) {
        if (!std::isfinite(parms.ExistingVelocity) || parms.ExistingVelocity == 0.0)
            return "The existing velocity must not be 0";
        if (!std::isfinite(parms.NewVelocity) || parms.NewVelocity == 0.0) return "The new velocity must not be 0";
    }
    if (parms.ApplyDatum && (!std::isfinite(parms.ExistingDatum) || !std::isfinite(parms.NewDatum)))
        return "The datum values must be numbers";
    if (parms.ApplyTide && parms.TideLimitSeconds < 0) return "The maximum time difference must not be negative";
    return {};
}

// Negative values also give the current year. A field of "024" is read as 24 and gives 2024, while
// 87 gives 1987.
int RecordYear(int value, int currentYear) {
    if (value < 1) return currentYear;
    if (value < 100) return value >= 69 ? 1900 + value : 2000 + value;
    return value;
}

// The folder comes from the input and the name from the display name, which differ for a zip
// member: line1.s01 becomes line1_corrected.s01 in the folder of the input's path.
std::string CorrectedOutputName(const std::string& input, const std::string& displayName) {
    const std::string folder = Utils::ExtractDirectory(input);
    const std::string extension = Utils::GetFileExtension(displayName);
    const std::string name =
        Utils::ExtractFileBaseName(displayName) + "_corrected" + (extension.empty() ? "" : "." + extension);
    return folder.empty() ? name : Utils::CombinePath(folder, name);
}

bool ReadTides(const Domain::ExdatParms& file, std::vector<TideRecord>& tides, std::vector<std::string>& errors) {
    tides.clear();
    // Works on a copy, so the type set here does not reach the caller's parameters.
    Domain::ExdatParms parms = file;
    parms.Type = Domain::TimeOrSP;
    const Domain::ExternalDataFormat format(parms);
    bool hasTime = false;
    // The range test needs the time codes from Year to Second to stay next to each other in their
    // enumeration. One time field is enough to pass.
    for (const Domain::ExdatField& f : format.Fields())
        hasTime = hasTime || (f.Code >= Domain::Year && f.Code <= Domain::Second);
    if (!hasTime) {
        errors.push_back("The tide file " + parms.DataFilePath + " needs a time in its format: tides are found by time");
        return false;
    }
    Domain::ExternalDataReader reader(parms);
    std::vector<Domain::ExdatData> records;
    const bool read = reader.Read(records);
    // Warnings are added to the same list as errors, so a filled list does not mean failure; the
    // return value tells that.
    for (const std::string& message : reader.GetErrors()) errors.push_back(message);
    for (const std::string& message : reader.GetWarnings()) errors.push_back(message);
    if (!read) return false;
    for (const Domain::ExdatData& r : records) tides.push_back({r.Time, r.Value});
    if (tides.empty()) {
        errors.push_back("No tide was read from " + parms.DataFilePath);
        return false;
    }
    return true;
}

// CurrentYear is not set here and stays 0, which makes CorrectSPSFiles take the year from the
// clock.
BathyParms BathyParmsFrom(const Domain::ExprocParms& p) {
    BathyParms parms;
    parms.ApplyTide = p.ApplyTideCorrection;
    parms.TideLimitSeconds = p.TideInterpLimit;
    parms.ApplyVelocity = p.ApplyVelocityCorrection;
    parms.ExistingVelocity = p.ExistingVelocity;
    parms.NewVelocity = p.NewVelocity;
    parms.ApplyDatum = p.ApplyDatumCorrection;
    parms.ExistingDatum = p.ExistingDatum;
    parms.NewDatum = p.NewDatum;
    return parms;
}

BathyRunResult CorrectSPSFiles(const std::vector<std::string>& files, const BathyParms& parms,
                               const std::vector<TideRecord>& tides, const RevisionAsker& ask,
                               const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress) {
    BathyRunResult result;
    // Unusable parameters stop the run before a file is opened, and all files count as not
    // processed.
    const std::string problem = CheckBathyParms(parms);
    if (!problem.empty()) {
        result.Errors.push_back(problem);
        result.NotProcessed = static_cast<int>(files.size());
        return result;
    }
    int currentYear = parms.CurrentYear;
    if (currentYear <= 0) {
        int month = 0, day = 0;
        Utils::DecodeDate(Utils::LocalNow(), currentYear, month, day);
    }
    // Sorted once for the run; the index refers to the caller's list, which must stay unchanged
    // until this function returns.
    const TideIndex index(tides);
    const std::vector<std::string> comments = CommentRecords(parms);
    // Lives outside the loop body and is captured by reference, so an answer given for one file
    // can serve the files after it. -1 stands for no answer yet.
    int remembered = -1;
    const auto total = static_cast<std::int64_t>(files.size());
    // The body returns true to go on with the next file, also after a file was refused, and false
    // to end the run.
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const std::string& input = files[i];
        FileRewrite rewrite(input, BATHY_LINE_WIDTH, result, {progress, static_cast<std::int64_t>(i), total});
        if (!rewrite.HasSource()) return true;
        App::TDataSource& source = rewrite.Source();
        const std::string display = source.IsZipMember() ? std::string(source.GetMemberName()) : input;
        const int revision = SettleRevisionRememberedFirst(input, display, remembered, ask);
        if (revision == Domain::SPS::RevisionUnknown) {
            result.Cancelled = true;
            return false;
        }
        const std::string output = CorrectedOutputName(input, display);
        // The test against the input comes first: when it refuses, Create is not called and no
        // output is begun.
        if (RefuseOwnInput(input, output, result) || !rewrite.Create(output, mayReplace)) return true;
        std::FILE* out = rewrite.Out();
        std::string_view line;
        // First pass: copies the lines ahead of the first source or receiver record, without the
        // empty ones, so that the comment records land between the header and the data.
        while (source.ReadLine(line) > 0) {
            if (!line.empty() && (line.front() == 'S' || line.front() == 'R')) break;
            if (!line.empty()) WriteLine(out, line);
        }
        for (const std::string& c : comments) WriteLine(out, c);
        // The first pass has already consumed the first data record, so reading starts again at
        // the top. The header lines are skipped this time but still counted, which keeps the
        // number in an error message equal to the line in the input.
        source.Rewind();
        FileOutcome outcome;
        std::string error;
        std::int64_t number = 0;
        std::string record;
        while (rewrite.ReadLine(line)) {
            ++number;
            // An empty line is passed over; the records after it are corrected too.
            if (line.empty() || (line.front() != 'S' && line.front() != 'R')) continue;
            // The view cannot be edited, and PutField may have to lengthen the record, so the
            // correction is made on a copy.
            record.assign(line);
            error = CorrectRecord(record, revision, parms, index, currentYear, outcome);
            if (!error.empty()) {
                error = "Not corrected: " + display + " line " + std::to_string(number) + ": " + error;
                break;
            }
            WriteLine(out, record);
        }
        // The error goes to Finish, which decides the file's fate; outputs and tallies are added
        // only for a file it accepts.
        if (!rewrite.Finish(error)) return true;
        result.Outputs.push_back(output);
        result.RecordsWithoutTide += outcome.WithoutTide;
        result.WorstDifferenceDays = std::max(result.WorstDifferenceDays, outcome.Worst);
        return true;
    });
    return result;
}

std::string BathyRunMessage(const BathyRunResult& result, bool& warning) {
    std::string text =
        result.Cancelled ? StoppedText("The corrections", result) + "." : std::to_string(result.Processed) + " files processed.";
    warning = result.RecordsWithoutTide > 0;
    if (warning) {
        text += "\n\nA new tidal value was not found for " + Utils::CountText(result.RecordsWithoutTide, "record", "records") +
                ".";
        // Rounded up so that the suggested limit covers the worst miss: 75.2 seconds gives 76. The
        // small deduction keeps a difference of 90 seconds, stored as slightly more, from becoming
        // 91; CorrectRecord allows the same margin on its limit.
        const auto seconds = static_cast<long long>(std::ceil(result.WorstDifferenceDays * 86400.0 - 1e-6));
        text += "\n\nTry increasing the maximum time difference to " + std::to_string(seconds) + ".";
    }
    return text;
}

}  // namespace MainUtil

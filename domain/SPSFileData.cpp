/*
 * Opens, creates, reloads and summarises one SPS file held in memory as header lines and survey
 * lines. Open settles the path and the record type, then either reads the file through the point
 * or relation reader or creates an empty one. Reload reads the same path again and finds the type
 * anew if it was cleared. SummariseLine completes a line and widens the file's ranges of days,
 * times, line numbers and sequences, which ResetContent must have put in their starting state.
 * Failures to open for reading are kept in openProblem_ until they are reported.
 */
#include "domain/SPSFileData.h"

#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/PathUtils.h"
#include "domain/SPSFileReading.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSRecordEdits.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <type_traits>

namespace Domain::SPS {

// Lines and points move, never copy, when their vectors grow.
static_assert(std::is_nothrow_move_constructible_v<point_struct>);
static_assert(std::is_nothrow_move_constructible_v<TLineData>);

namespace {

// Atomic, so objects constructed on different threads still get different serials.
std::atomic<std::int32_t> serialCounter{0};

// "archive.zip > member": the folder is that of the archive, whatever the member's name holds.
void SplitFileText(std::string text, std::string& folder, std::string& name) {
    // For "/data/a.zip > x/y.sps" only "/data/a.zip" is split, so a slash in the member never
    // reaches the folder; the name becomes "a.zip > x/y.sps".
    const std::size_t member = text.find(" > ");
    const std::string file = member == std::string::npos ? text : text.substr(0, member);
    folder = Utils::ExtractDirectory(file);
    name = Utils::ExtractFileName(file) + (member == std::string::npos ? "" : text.substr(member));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

TFileData::TFileData() : serial(serialCounter++) {}

// Minima start high and maxima low, so the first line summarised sets both ends of each range.
// Lines and headers are left alone; callers clear those themselves.
void TFileData::ResetContent() {
    maxEasting = maxNorthing = -1e300;
    minEasting = minNorthing = 1e300;
    gridUnitFactor = sourceDepthFactor = depthTideFactor = 1.0;
    hundredthsCoords = false;
    firstTime = 1e300;
    lastTime = -1e300;
    firstDay = 99999;
    lastDay = 0;
    minSequence = 99999;
    maxSequence = 0;
    minLineNumber = 1e300;
    maxLineNumber = -1e300;
    linesSorted = false;
    skippedRecords = 0;
    firstSkippedLine = 0;
}

// fullPath survives, which is what lets Reload fill the object again after detecting the record
// type.
void TFileData::Clear() {
    NoteRecordEdit();
    headerLines.clear();
    lines.clear();
    name.clear();
    loaded = false;
    firstTime = 1e300;
    recType = NoRecordType;
}

std::unique_ptr<App::TDataSource> TFileData::OpenSource(bool report) {
    openProblem_.clear();
    // The handler is replaced only for this one open, so the reason lands in openProblem_ instead
    // of going to the previous handler. It captures this object and is put back before anything is
    // reported.
    App::FileAccessErrorHandler previous = App::SetFileAccessErrorHandler(
        [this](const std::string&, const std::string& message) { openProblem_ = message; });
    std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(fullPath, SPSLineWidth);
    App::SetFileAccessErrorHandler(std::move(previous));
    if (!source && report)
        ReportCannotOpen();
    return source;
}

void TFileData::ReportCannotOpen() const {
    GetMessageSink().ShowError("Cannot open " + fullPath + (openProblem_.empty() ? "" : "\n\n" + openProblem_));
}

// True means the file could be opened, not that a type was found: recType is then 0 if no line
// begins with R, S or X. When the file cannot be opened, recType keeps its old value.
bool TFileData::DetectRecordType() {
    std::unique_ptr<App::TDataSource> source = OpenSource(false);
    if (!source)
        return false;
    recType = 0;
    std::string_view line;
    // Every line counts, a short last record too.
    while (source->ReadLine(line) > 0) {
        if (!line.empty() && (line[0] == 'R' || line[0] == 'S' || line[0] == 'X')) {
            recType = line[0];
            break;
        }
    }
    return true;
}

// Joins the forms of all header texts, then of names, codes and relation texts line by line. The
// scan ends after the first line that leaves the result at Latin1; a file without text is Ascii.
Utils::TextForm TextFormOf(const TFileData& file) {
    using Utils::TextForm;
    TextForm form = TextForm::Ascii;
    // A pooled text that the records of a line repeat is looked at once a run.
    const auto add = [&form](std::string_view& last, std::string_view text) {
        // Compares address and length, not characters: equal text stored elsewhere is merely
        // looked at again.
        if (text.data() == last.data() && text.size() == last.size())
            return;
        last = text;
        form = Utils::Joined(form, Utils::TextFormOf(text));
    };
    std::string_view header, name, tape, receiver;
    for (const std::string& record : file.headerLines)
        add(header, record);
    for (const TLineData& line : file.lines) {
        add(name, line.name);
        for (const point_struct& point : line.points)
            form = Utils::Joined(form, Utils::TextFormOf(point.pointCode.view()));
        for (const relation_struct& relation : line.relations) {
            add(tape, relation.tapeNumber.view());
            add(receiver, relation.rcvLineName.view());
        }
        if (form == TextForm::Latin1)
            break;
    }
    return form;
}

// Day decides before time. A file whose firstDay is still the 99999 of ResetContent comes after
// those with real days.
std::int32_t CompareFilesByFirstShot(const TFileData& a, const TFileData& b) {
    if (a.firstDay != b.firstDay)
        return a.firstDay - b.firstDay;
    return a.firstTime < b.firstTime ? -1 : (a.firstTime > b.firstTime ? 1 : 0);
}

// Takes in only the last line, so it has to be called after each line is completed, before the
// next is appended.
void TFileData::SummariseLines() {
    if (!lines.empty())
        SummariseLine(lines.back());
}

// The order matters: missing times are replaced before UpdateSummary sees them, and points are
// sorted before the bearings are computed. Spare capacity is given back only when large: 1000
// points keep a capacity of up to 1000 + 125 + 16 = 1141.
void TFileData::SummariseLine(TLineData& line, const std::vector<TLineData::CodeSpan>* readSpans) {
    // A first time of 1e300 marks a line without times; it enters the file's ranges as day 0, time
    // 0.
    if (line.firstTime == 1e300) {
        line.firstDay = line.lastDay = 0;
        line.firstTime = line.lastTime = 0.0;
    }
    // Noted before SortPoints, because spans collected while reading fit the points only if they
    // have not been moved.
    const bool inReadOrder = line.sorted;
    if (!line.sorted)
        line.SortPoints();
    UpdateSummary(line);
    line.ComputeWaypointBearing(headerLines);
    if (readSpans && inReadOrder)
        line.ComputeCodeBearings(*readSpans);
    else
        line.ComputeCodeBearings();
    line.ResetQCRange();
    // Records skipped for their time leave a reserve worth giving back on a large line.
    if (line.points.capacity() > line.points.size() + line.points.size() / 8 + 16)
        line.points.shrink_to_fit();
}

void TFileData::UpdateSummary(const TLineData& line) {
    // A time has meaning only with its day, so an earlier day replaces the time even by a larger
    // one: day 120, time 100 followed by day 119, time 80000 gives 119 and 80000. Lines of the
    // same day then lower it through the minimum below. The last day and time mirror this.
    if (line.firstDay < firstDay) {
        firstDay = line.firstDay;
        firstTime = line.firstTime;
    }
    if (line.lastDay > lastDay) {
        lastDay = line.lastDay;
        lastTime = line.lastTime;
    }
    if (line.firstDay == firstDay)
        firstTime = std::min(firstTime, line.firstTime);
    if (line.lastDay == lastDay)
        lastTime = std::max(lastTime, line.lastTime);
    // These ranges only widen; after a line is removed they are right again only if reset and
    // built up from the remaining lines.
    minLineNumber = std::min(minLineNumber, line.lineNumber);
    maxLineNumber = std::max(maxLineNumber, line.lineNumber);
    minSequence = std::min(minSequence, line.sequence);
    maxSequence = std::max(maxSequence, line.sequence);
}

// Mode 1 sorts the lines, 2 the points within each line, 3 both; any other value does nothing.
// Receiver files go by line number, the others by first time, and lines that compare equal may
// change places.
void TFileData::SortLines(int mode) {
    if (mode == 1 || mode == 3) {
        if (recType == 'R')
            std::sort(lines.begin(), lines.end(), LineNumberLess);
        else
            std::sort(lines.begin(), lines.end(), FirstTimeLess);
        linesSorted = true;
    }
    if (mode == 2 || mode == 3)
        for (TLineData& line : lines)
            line.SortPoints();
}

// Mode 1 reads the file and mode 2 creates it; any other mode returns false, but only after the
// path, type and display settings are taken over and the lines cleared.
bool TFileData::Open(SPSFileData_parms_struct openParms, const std::map<std::string, int>& revisions, int* forAll) {
    parms = std::move(openParms);
    // The caller may pass this object's own map, which then needs no copy.
    if (&revisions != &revisionMap)
        revisionMap = revisions;
    // Only the pointer is kept, so the integer must outlive its use through this object.
    revisionForAll = forAll;
    recType = parms.recordType;
    // The folder of an earlier use of the object never leaks into this one.
    dirName = parms.folder;
    // An empty file name keeps the name the object already has.
    if (!parms.fileName.empty())
        name = parms.fileName;
    // name can be both source and target here because SplitFileText takes its text by value.
    if (dirName.empty())
        SplitFileText(name, dirName, name);
    fullPath = JoinPath(dirName, name);

    // Applies to mode 2 as well: creating a file without a valid type given needs an existing file
    // to detect it from.
    if (recType != 'S' && recType != 'R' && recType != 'X') {
        if (!DetectRecordType()) {
            ReportCannotOpen();
            return false;
        }
        if (recType == 0) {
            GetMessageSink().ShowError("file " + fullPath + "\n\ndoes not contain valid record type (S, R or X)");
            return false;
        }
    }
    fileType = Reading::FileTypeOf(recType);
    searchRec = Utils::GetFileAttr(fullPath);
    kind = parms.fileKind;
    fileCategory = parms.category;
    isShown = parms.shown;
    drawColour = parms.colour;
    lines.clear();
    unsaved = false;

    if (parms.openMode == 1) {
        loaded = readOk = recType == 'X' ? ReadRelationFile(parms.progress) : ReadPointFile(parms.progress);
        return readOk;
    }
    if (parms.openMode != 2)
        return false;

    // A new file in a reused object starts without the old file's headers and ranges.
    headerLines.clear();
    ResetContent();
    // Each try starts from the given name, so suffixes do not pile up: "a.sps", "a.sps_1",
    // "a.sps_2". If the existence test itself fails, it counts as absent and fopen decides.
    const std::string givenName = name;
    std::error_code error;
    for (int counter = 1; !parms.overwrite && std::filesystem::exists(fullPath, error); ++counter) {
        name = givenName + "_" + std::to_string(counter);
        fullPath = JoinPath(dirName, name);
    }
    // "x" keeps a file that appears meanwhile.
    std::FILE* file = std::fopen(fullPath.c_str(), parms.overwrite ? "w" : "wx");
    if (!file) {
        Utils::ShowFileAccessError(fullPath);
        return false;
    }
    std::fclose(file);
    // Read again, since the attributes taken above date from before the file was created.
    searchRec = Utils::GetFileAttr(fullPath);
    revision = -1;
    readOk = true;
    return true;
}

// Works from the stored fullPath and type; the path is not rebuilt and the settings from Open stay
// as they are.
bool TFileData::Reload(IReadProgress* progress) {
    if (recType != 'S' && recType != 'R' && recType != 'X') {
        // A cleared object keeps its path but not its record type.
        const bool opened = DetectRecordType();
        // Two different failures: the file did not open, or it opened and no line had a known
        // type.
        if (!opened || recType == 0) {
            if (opened)
                GetMessageSink().ShowError("file " + fullPath + "\n\ndoes not contain valid record type (S, R or X)");
            else
                ReportCannotOpen();
            loaded = readOk = false;
            return false;
        }
        fileType = Reading::FileTypeOf(recType);
    }
    loaded = readOk = recType == 'X' ? ReadRelationFile(progress) : ReadPointFile(progress);
    unsaved = false;
    return readOk;
}

}  // namespace Domain::SPS

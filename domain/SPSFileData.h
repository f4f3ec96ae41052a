#pragma once
// One SPS file in memory: a source, receiver, relation or auxiliary file of revision 1.0 or 2.1 with
// its lines, its header records, the columns its records are read with and summaries of its content.
#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "domain/SPSDefinitions.h"
#include "domain/SPSFields.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace App {
class TDataSource;
}

namespace Domain::SPS {

class IReadProgress;

// The factors with which header records make the reader scale values: the writer divides by the
// factors of the headers it writes, so that reading the written file gives the values back.
struct ReadingFactors {
    double gridUnitFactor = 1.0;
    bool hundredthsCoords = false;
    double sourceDepthFactor = 1.0;
    double depthTideFactor = 1.0;
    // Takes over what an "H201" or "H26 ... units" record states; other records change nothing.
    void Interpret(std::string_view record);
};

// recType of a file whose record type is not known.
constexpr char NoRecordType = '\xff';

class TFileData {
public:
    TFileData();

    // Reads the file (openMode 1) or creates it empty (openMode 2). The revision map is copied; the
    // revision-for-all variable is observed and must outlive the reads.
    bool Open(SPSFileData_parms_struct openParms, const std::map<std::string, int>& revisions, int* forAll);
    // Reads the file again from fullPath; a cleared object finds its record type anew.
    bool Reload(IReadProgress* progress);
    // Empties the object so that it counts as free.
    void Clear();
    // recType from the first data record; false when the file cannot be opened, recType 0 when it
    // holds no data record.
    bool DetectRecordType();

    bool ReadPointFile(IReadProgress* progress);
    bool ReadRelationFile(IReadProgress* progress);
    // Summarises the last line of the list.
    void SummariseLines();
    // Empty time range to 0, points sorted, the file's summaries widened, bearings, QC range. A reader
    // that noted the code spans of the points in read order gives them: unless the points had to be
    // sorted, the code bearings come from them instead of a pass over the points.
    void SummariseLine(TLineData& line, const std::vector<TLineData::CodeSpan>* readSpans = nullptr);
    void UpdateSummary(const TLineData& line);
    // 1 sorts the lines (receiver files by line number, others by first time), 2 the points of every
    // line, 3 both.
    void SortLines(int mode);

    // Fills a freshly constructed point; timeOfDay gets the record's time as a day fraction. False
    // (time 0) when the time of day is impossible. With `numbers`, the record is first made sure of:
    // *numbers becomes false, and nothing else is read, unless its point number and coordinates
    // hold numbers.
    bool ParsePointRecord(point_struct& point, std::string_view record, double& timeOfDay, bool microseconds,
                          bool* numbers = nullptr);
    // The last texts and fields of a reader's relation records, which the next records mostly repeat.
    struct RelationTexts {
        TextPool::LastText tape, receiverLine;
        Fields::FieldMemory fields;
    };
    // With `numbers`: false unless its point number, receiver line and receivers hold numbers.
    void ParseRelationRecord(relation_struct& relation, std::string_view record, bool* numbers = nullptr,
                             RelationTexts* last = nullptr);
    // The effective line-number, sequence and relation line columns from parms, kind, category,
    // record type and revision.
    void UpdateColumns();

    // Writes the header lines (with keepHeaders; taken from the file on disk when the list is empty)
    // and every record to fileName, or to fullPath when it is empty, through a temporary file that
    // replaces the target only when everything was written. False, with the error shown, when the
    // headers cannot be read, the target cannot be written or a value does not fit its columns.
    // Written to fullPath, the file and its lines hold no unsaved edits any more. With a progress,
    // asked every few thousand records with the records written and the records to write: once it
    // says stop nothing more is written, the target keeps what it held and the result is false with
    // nothing shown and `stopped` (when given) set.
    bool Write(const std::string& fileName, bool keepHeaders, std::vector<std::string>& headerLines,
               IReadProgress* progress = nullptr, bool* stopped = nullptr);
    // The lines a Write takes instead of `lines`, one at a time: a line handed out may be built for
    // the call and needs to stay good only until the next.
    class LineFeed {
    public:
        virtual ~LineFeed() = default;
        virtual std::size_t Count() const = 0;
        virtual const TLineData& At(std::size_t i) = 0;
    };
    // As Write, with the feed's lines; the lines written are not marked as saved. Before a revision
    // 2.1 file's records are written without "Keep linename", every line of the feed is asked for once
    // to find the line texts that numbers alone would give to more than one line.
    // With a progress, every line of the feed is asked for once more first, for the records to write.
    bool Write(const std::string& fileName, bool keepHeaders, std::vector<std::string>& headerLines, LineFeed& feed,
               IReadProgress* progress = nullptr, bool* stopped = nullptr);
    // The revision Write gives the records when these header lines go first (keepHeaders).
    std::int32_t WrittenRevision(const std::vector<std::string>& headerLines) const;
    // The file with its settings, columns and header lines but none of its lines or their summaries,
    // for a file written or read with the same columns: the lines are what grows with the records.
    TFileData EmptyCopy() const;
    bool Save(const std::string& fileName, bool keepHeaders);
    // A copy of the line, or its records appended to the first line of the same name.
    void AddLine(const TLineData& line, bool asNew);
    // AddLine of each line in turn, not as new; the file's lines are its own after.
    void AddLines(const std::vector<const TLineData*>& added);
    void DeleteMarkedLines();
    void SetHeaderLines(const std::vector<std::string>& strings);
    void GetHeaderLines(std::vector<std::string>& strings) const;
    // Takes over the line-number column settings and derives the line numbers anew.
    void ApplyColumnParms(const SPSFileData_parms_struct& newParms);
    void DeriveLineNumbers();
    // A relation line's number from its name, as DeriveLineNumbers finds it: the source line's, or
    // with `receiver` the receiver line's.
    double RelationLineNumber(std::string_view name, bool receiver) const;
    // Changes in memory that the file on disk lacks, of the file or of any of its lines.
    bool HoldsUnsavedEdits() const {
        return unsaved || std::any_of(lines.begin(), lines.end(), [](const TLineData& l) { return !l.saved; });
    }

    SPSFileData_parms_struct parms;
    std::int32_t lineNumCol = 0, lineNumLen = 0;
    std::int32_t xSrcLineCol = 0, xSrcLineLen = 0;
    std::int32_t xRcvLineCol = 0, xRcvLineLen = 0;
    std::int32_t seqNumCol = 0, seqNumLen = 0;
    std::int32_t serial = 0;
    double maxEasting = -1e300, minEasting = 1e300;
    double maxNorthing = -1e300, minNorthing = 1e300;
    double gridUnitFactor = 1.0;
    bool hundredthsCoords = false;
    double sourceDepthFactor = 1.0;
    double depthTideFactor = 1.0;
    std::map<std::string, int> revisionMap;
    int* revisionForAll = nullptr;
    std::string dirName;
    std::string fullPath;
    Utils::FileAttr searchRec;
    std::int32_t revision = -1;
    // The revision the project forces for this file (1 or 2), -1 to detect it.
    std::int32_t revisionOverride = -1;
    char recType = NoRecordType;
    std::int32_t fileType = 0;
    std::int32_t fileCategory = 0;
    std::int32_t kind = 0;
    std::string name;
    std::vector<TLineData> lines;
    double firstTime = 1e300, lastTime = -1e300;
    std::int32_t firstDay = 99999, lastDay = 0;
    std::int32_t minSequence = 99999, maxSequence = 0;
    double minLineNumber = 1e300, maxLineNumber = -1e300;
    bool loaded = false;
    // The last read or creation of the file succeeded.
    bool readOk = false;
    // The lines hold changes that the file on disk does not: set by every edit, cleared by a read
    // of the file and by a write of the lines to the file's own path.
    bool unsaved = false;
    bool linesSorted = false;
    bool isShown = false;
    std::int32_t drawColour = 0;
    std::vector<std::string> headerLines;
    // Point records of the last read skipped for an impossible time of day, and the text line of
    // the first of them.
    std::int32_t skippedRecords = 0;
    std::int32_t firstSkippedLine = 0;

private:
    // Extents, unit factors and summaries as after construction.
    void ResetContent();
    // Hands every data record, cut to the record width, with its line number in the file to
    // onRecord; header records go to headerLines. False when the progress cancelled the read.
    template <class OnRecord>
    bool ReadRecords(App::TDataSource& source, IReadProgress* progress, bool interpretHeaders, OnRecord&& onRecord);
    // A new line of this file at the end of lines, with the file's settings.
    TLineData& StartLine(const std::string& lineName);
    void SettleRevision(App::TDataSource& source, int& sequence);
    void InterpretHeader(std::string_view record);
    // Opens fullPath; on failure keeps the reason and, with report, shows "Cannot open <path>" with it.
    std::unique_ptr<App::TDataSource> OpenSource(bool report);
    void ReportCannotOpen() const;
    // The file opened for a read, its revision settled (the sequence from its headers) and the
    // lines and headers of an earlier read gone; null, with the error shown, when it cannot be opened.
    std::unique_ptr<App::TDataSource> BeginRead(int& sequence);
    bool FinishRead(App::TDataSource& source, bool cancelled);

    // Why the last OpenSource failed, as the line reader reported it.
    std::string openProblem_;
};

// The 1-based characters of a line name that hold its line number, as a reader cuts them.
struct NumberColumns {
    int from = 1;
    int length = 10;
};

// The texts of the 10-column line fields of a file's revision 2.1 records (point lines, and the source
// and receiver lines of relations). With "Keep linename" each name as read; else the line number in
// the 10-column form when the name is that number written some way, and the name as read otherwise:
// a text name ("L1001") holds no number to write, and lines of different names whose numbers give
// one text keep their names, so that a reader parts them again ("5001" and "5001.00"). A text that
// would be read back as another name, or as another number, is refused.
class LineLabels {
public:
    // ofNames: where a name as read holds its number; readBack: where a reader of the written file
    // finds it.
    explicit LineLabels(bool keepNames, NumberColumns ofNames = {}, NumberColumns readBack = {})
        : keepNames_(keepNames), ofNames_(ofNames), readBack_(readBack) {}
    // The point or relation source lines of the file, with its columns; with `receivers`, the
    // receiver lines of its relations.
    LineLabels(const TFileData& file, bool receivers);
    // Every line of the file, before the first Of.
    void Add(std::string_view name, double number);
    void Add(const TLineData& line) { Add(line.name, line.lineNumber); }
    // Throws std::runtime_error, naming the field, when neither the number nor the name fits its
    // columns, or the name would be read back with another number. `field` names the line in it.
    std::string Of(std::string_view name, double number, const char* field = "line") const;
    std::string Of(const TLineData& line) const { return Of(line.name, line.lineNumber); }
    // A number's text, trimmed, that lines of different names share and none is named: one that Of
    // never gives.
    bool IsShared(std::string_view trimmedLabel) const;

private:
    bool keepNames_;
    NumberColumns ofNames_;
    NumberColumns readBack_;
    // The name as written of the first line of each number text.
    std::map<std::string, std::string, std::less<>> firstNames_;
    std::set<std::string, std::less<>> shared_;
    // Number texts that are also the name of a line ("12.00").
    std::set<std::string, std::less<>> named_;
};

// What the file's texts are written in: its header records, line names, point codes, tape numbers
// and receiver line names. A text typed into the file is held in the same form.
Utils::TextForm TextFormOf(const TFileData& file);

// Files by their first shot: the difference of the first days, else the sign of the difference of
// the first times.
std::int32_t CompareFilesByFirstShot(const TFileData& a, const TFileData& b);

}  // namespace Domain::SPS

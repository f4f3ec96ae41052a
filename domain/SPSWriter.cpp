// Writing an SPS file back to disk, and the operations that change a file's line list as a whole.
#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Domain::SPS {

namespace {

// A value that would widen its field and shift every later column.
class FieldOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shortest text that reads back as the value, so that a point is named as it is held.
std::string NumberText(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// One record built field by field; every field must take exactly its columns.
class RecordBuilder {
public:
    void Reset() { size_ = 0; }
    // The field as snprintf produced it: n characters, of which the scratch holds at most 47.
    void Put(const char* text, int n, int width, const char* field) {
        if (n != width)
            throw FieldOverflow(std::string(field) + " \"" +
                                std::string(text, static_cast<std::size_t>(std::clamp(n, 0, 47))) +
                                "\" does not fit its " + std::to_string(width) + " columns");
        std::copy_n(text, n, buffer_ + size_);
        size_ += static_cast<std::size_t>(n);
    }
    // An identifying number (a point, a line, a receiver) in a fixed-point field: refused when the
    // field would round it, since the file would then name another point.
    void Number(const char* format, double value, int width, const char* field) {
        char text[48];
        const int n = std::snprintf(text, sizeof text, format, value);
        Put(text, n, width, field);
        const double written = Fields::ToReal(std::string_view(text, static_cast<std::size_t>(n)));
        if (std::abs(written - value) > 1e-6 + 1e-12 * std::abs(value))
            throw FieldOverflow(std::string(field) + " " + NumberText(value) + " would be written as " +
                                Utils::Trim(std::string_view(text, static_cast<std::size_t>(n))));
    }
    void Char(char c) { buffer_[size_++] = c ? c : ' '; }
    void Blanks(int n) {
        std::fill_n(buffer_ + size_, n, ' ');
        size_ += static_cast<std::size_t>(n);
    }
    void Text(std::string_view text, int width, bool leftAligned, const char* field) {
        if (text.size() > static_cast<std::size_t>(width))
            throw FieldOverflow(std::string(field) + " \"" + std::string(text) + "\" does not fit its " +
                                std::to_string(width) + " columns");
        const int pad = width - static_cast<int>(text.size());
        if (!leftAligned)
            Blanks(pad);
        std::copy(text.begin(), text.end(), buffer_ + size_);
        size_ += text.size();
        if (leftAligned)
            Blanks(pad);
    }
    void EndLine() {
        buffer_[size_++] = '\r';
        buffer_[size_++] = '\n';
    }
    std::string_view View() const { return {buffer_, size_}; }

private:
    // 80 columns, microsecond seconds and the line end, with room for any single field.
    char buffer_[256] = {};
    std::size_t size_ = 0;
};

// snprintf a numeric field into the builder, checked against its width.
#define VELMOR_PUT(builder, width, field, ...)                                \
    do {                                                                      \
        char scratch_[48];                                                    \
        const int n_ = std::snprintf(scratch_, sizeof scratch_, __VA_ARGS__); \
        (builder).Put(scratch_, n_, width, field);                            \
    } while (false)

// The 10-column line number of revision 2.1 records; a number that needs more columns is refused
// rather than cut into another number.
std::string LineLabel(double lineNumber) {
    RecordBuilder label;
    label.Number(LineNumberFormat(lineNumber), lineNumber, 10, "line number");
    return std::string(label.View());
}

std::string_view TimePart(const TimeText& time, std::size_t from, std::size_t count) {
    const std::string_view text = time.view();
    return from < text.size() ? text.substr(from, count) : std::string_view();
}

class RecordWriter {
public:
    RecordWriter(const TFileData& file, const ReadingFactors& factors) : file_(file), factors_(factors) {}

    std::string_view Point(const TLineData& line, const std::string& label, const point_struct& p) {
        RecordBuilder& b = builder_;
        b.Reset();
        const bool rev1 = file_.revision == Revision10;
        const auto attribute = [&p](std::size_t i) { return i < p.attributes.size() ? p.attributes[i] : 0.0; };
        // A source file may hold receiver records too: each is written with the letter it was read
        // with. Points made in the program carry none and take their line's.
        b.Char(p.recordType == 'S' || p.recordType == 'R' ? p.recordType : line.recordType);
        if (rev1) {
            b.Text(line.name, 16, true, "line name");
            b.Number("%8.0f", p.pointNumber, 8, "point number");
            b.Char(PointIndexCharOrBlank(p.pointIndex));
        } else if (file_.parms.twoDigitPointIndex) {
            b.Text(label, 10, false, "line name");
            b.Number("%9.1f", p.pointNumber, 9, "point number");
            b.Blanks(2);
            VELMOR_PUT(b, 2, "point index", "%2d", p.pointIndex);
        } else {
            b.Text(label, 10, false, "line name");
            b.Number("%10.2f", p.pointNumber, 10, "point number");
            b.Blanks(2);
            b.Char(PointIndexCharOrBlank(p.pointIndex));
        }
        b.Text(p.pointCode.view(), 2, false, "point code");

        const double statics = attribute(0);
        if (statics == 0.0)
            b.Blanks(4);
        else
            VELMOR_PUT(b, 4, "static correction", "%4.0f", statics);
        const double depth = attribute(1) / factors_.sourceDepthFactor;
        if (depth > 99.9)
            VELMOR_PUT(b, 4, "point depth", "%4.0f", depth);
        else
            VELMOR_PUT(b, 4, "point depth", "%4.1f", depth);
        VELMOR_PUT(b, 4, "seismic datum", "%4.0f", attribute(2));
        const double uphole = attribute(3);
        if (uphole == 0.0)
            b.Blanks(2);
        else
            VELMOR_PUT(b, 2, "uphole time", "%2.0f", uphole);
        const double water = attribute(4) / factors_.depthTideFactor;
        const int waterWidth = rev1 ? 4 : 6;
        if (water == 0.0)
            b.Blanks(waterWidth);
        else if (rev1 && water > 99.9)
            VELMOR_PUT(b, 4, "water depth", "%4.0f", water);
        else if (rev1)
            VELMOR_PUT(b, 4, "water depth", "%4.1f", water);
        else if (water > 9999.9)
            VELMOR_PUT(b, 6, "water depth", "%6.0f", water);
        else
            VELMOR_PUT(b, 6, "water depth", "%6.1f", water);

        if (factors_.hundredthsCoords) {
            // The file states hundredths: whole hundredths, as they were read.
            VELMOR_PUT(b, 9, "easting", "%9.0f", std::round(p.easting * 100.0));
            VELMOR_PUT(b, 10, "northing", "%10.0f", std::round(p.northing * 100.0));
        } else {
            VELMOR_PUT(b, 9, "easting", "%9.1f", p.easting);
            VELMOR_PUT(b, 10, "northing", "%10.1f", p.northing);
        }
        VELMOR_PUT(b, 6, "surface elevation", "%6.1f", attribute(5) / factors_.depthTideFactor);
        VELMOR_PUT(b, 3, "day of year", "%03d", p.dayOfYear);
        const TimeText time = p.timeText();
        b.Text(TimePart(time, 0, 2), 2, false, "hours");
        b.Text(TimePart(time, 3, 2), 2, false, "minutes");
        if (line.preciseSeconds)
            b.Text(TimePart(time, 6, 9), 9, false, "seconds");
        else
            b.Text(TimePart(time, 6, 2), 2, false, "seconds");
        b.EndLine();
        return b.View();
    }

    // label and receiver: the texts of the source and receiver line fields in revision 2.1.
    std::string_view Relation(const TLineData& line, const std::string& label, const std::string& receiver,
                              const relation_struct& r) {
        RecordBuilder& b = builder_;
        b.Reset();
        const bool rev1 = file_.revision == Revision10;
        const bool twoDigit = !rev1 && file_.parms.twoDigitPointIndex;
        b.Char('X');
        b.Text(r.tapeNumber.view(), 6, true, "tape number");
        if (rev1) {
            VELMOR_PUT(b, 4, "field record", "%4d", r.fieldRecord);
            VELMOR_PUT(b, 1, "record increment", "%1d", r.recordIncrement);
            b.Char(r.instrumentCode);
            b.Text(line.name, 16, true, "source line name");
            b.Number("%8.0f", r.srcPointNumber, 8, "source point");
            VELMOR_PUT(b, 1, "source point index", "%1d", r.srcPointIndex);
            VELMOR_PUT(b, 4, "from channel", "%4d", r.fromChannel);
            VELMOR_PUT(b, 4, "to channel", "%4d", r.toChannel);
            VELMOR_PUT(b, 1, "channel increment", "%1d", r.channelIncrement);
            b.Text(r.rcvLineName.view(), 16, true, "receiver line name");
            b.Number("%8.0f", r.fromReceiver, 8, "from receiver");
            b.Number("%8.0f", r.toReceiver, 8, "to receiver");
            VELMOR_PUT(b, 1, "receiver index", "%1d", r.rcvIndex);
        } else {
            VELMOR_PUT(b, 8, "field record", "%8d", r.fieldRecord);
            VELMOR_PUT(b, 1, "record increment", "%1d", r.recordIncrement);
            b.Char(r.instrumentCode);
            b.Text(label, 10, false, "source line");
            if (twoDigit) {
                b.Number("%9.1f", r.srcPointNumber, 9, "source point");
                VELMOR_PUT(b, 2, "source point index", "%2d", r.srcPointIndex);
            } else {
                b.Number("%10.2f", r.srcPointNumber, 10, "source point");
                VELMOR_PUT(b, 1, "source point index", "%1d", r.srcPointIndex);
            }
            VELMOR_PUT(b, 5, "from channel", "%5d", r.fromChannel);
            VELMOR_PUT(b, 5, "to channel", "%5d", r.toChannel);
            VELMOR_PUT(b, 1, "channel increment", "%1d", r.channelIncrement);
            b.Text(receiver, 10, false, "receiver line");
            if (twoDigit) {
                b.Number("% 9.1f", r.fromReceiver, 9, "from receiver");
                b.Blanks(1);
                b.Number("%9.1f", r.toReceiver, 9, "to receiver");
                VELMOR_PUT(b, 2, "receiver index", "%2d", r.rcvIndex);
            } else {
                b.Number("%10.2f", r.fromReceiver, 10, "from receiver");
                b.Number("%10.2f", r.toReceiver, 10, "to receiver");
                VELMOR_PUT(b, 1, "receiver index", "%1d", r.rcvIndex);
            }
        }
        b.EndLine();
        return b.View();
    }

private:
    const TFileData& file_;
    const ReadingFactors& factors_;
    RecordBuilder builder_;
};

#undef VELMOR_PUT

// The receiver line fields of a relation file's revision 2.1 records: its receiver lines are few and
// its records many, so each receiver line's text is found once.
class ReceiverLabels {
public:
    explicit ReceiverLabels(const TFileData& file) : labels_(file, true) {}
    void Add(const relation_struct& relation) {
        const auto [at, fresh] = seen_.emplace(relation.rcvLineName.view().data(), relation.rcvLineNumber);
        if (fresh || at->second != relation.rcvLineNumber)
            labels_.Add(relation.rcvLineName.view(), relation.rcvLineNumber);
    }
    // After every Add.
    const std::string& Of(const relation_struct& relation) {
        const auto found = texts_.find(relation.rcvLineName.view().data());
        if (found != texts_.end() && found->second.first == relation.rcvLineNumber)
            return found->second.second;
        std::string text = labels_.Of(relation.rcvLineName.view(), relation.rcvLineNumber, "receiver line");
        return (texts_[relation.rcvLineName.view().data()] = {relation.rcvLineNumber, std::move(text)}).second;
    }

private:
    LineLabels labels_;
    // By the pooled text of the name, which is one for each name.
    std::unordered_map<const char*, double> seen_;
    std::unordered_map<const char*, std::pair<double, std::string>> texts_;
};

// What the revision rule finds in header records alone: only an "H00" first record states one.
int RevisionOfHeaders(const std::vector<std::string>& headerLines) {
    if (headerLines.empty() || !headerLines.front().starts_with("H00"))
        return RevisionUnknown;
    return RevisionOfH00Record(headerLines.front());
}

bool WriteAll(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// A relation line's number from its name; record column c of the name's field is name character
// c - offset, and a cut outside the name reads nothing.
double NumberFromName(std::string_view name, int column, int length, int offset) {
    return Utils::ToDouble(Fields::Cut(name, column - offset, length), 0.0);
}

}  // namespace

namespace {

bool SameNumber(double a, double b) { return std::abs(a - b) <= 1e-6 + 1e-12 * std::abs(b); }

std::string_view NumberField(std::string_view name, NumberColumns columns) {
    return Fields::Cut(name, columns.from, columns.length);
}

// The name in 10 columns: blanks past them, which a name typed or read in 16 columns keeps, are
// dropped; anything else past them is refused, as the name would be read back cut.
std::string_view TenColumns(std::string_view name, const char* field) {
    if (name.size() <= 10)
        return name;
    if (name.find_first_not_of(' ', 10) == std::string_view::npos)
        return name.substr(0, 10);
    throw FieldOverflow(std::string(field) + " name \"" + std::string(name) + "\" does not fit its 10 columns");
}

}  // namespace

LineLabels::LineLabels(const TFileData& file, bool receivers) : keepNames_(file.parms.keepLinename) {
    // A relation's source line name starts at record column 14 (1.0) or 18 (2.1), its receiver line
    // name at 48 or 50, a point line's name at column 2.
    const bool rev1 = file.revision == Revision10;
    NumberColumns own;
    if (file.recType == 'X')
        own = receivers ? NumberColumns{file.xRcvLineCol - (rev1 ? 47 : 49), file.xRcvLineLen}
                        : NumberColumns{file.xSrcLineCol - (rev1 ? 13 : 17), file.xSrcLineLen};
    else
        own = {std::max(file.lineNumCol - 1, 1), file.lineNumLen};
    // A file given no columns (made in the program and never read) reads the whole name.
    if (own.length <= 0)
        own = {};
    ofNames_ = own;
    readBack_ = file.parms.overrideV2Cols ? own : NumberColumns{};
}

void LineLabels::Add(std::string_view name, double number) {
    if (keepNames_)
        return;
    std::string label;
    try {
        label = Utils::Trim(LineLabel(number));
    } catch (const FieldOverflow&) {
        // Such a line keeps its name.
        return;
    }
    if (Utils::TrimView(name) == label)
        named_.insert(label);
    // Lines are told apart by their names as written: "        Q7" and "Q7        " are two lines.
    const auto first = firstNames_.find(label);
    if (first == firstNames_.end())
        firstNames_.emplace(std::move(label), std::string(name));
    else if (first->second != name)
        shared_.insert(first->first);
}

std::string LineLabels::Of(std::string_view name, double number, const char* field) const {
    if (keepNames_)
        return std::string(TenColumns(name, field));
    // The number form when the name is its number and nothing else, as a reader finds it again.
    if (Fields::HoldsNumber(NumberField(name, ofNames_))) {
        try {
            std::string label = LineLabel(number);
            if (shared_.count(Utils::Trim(label)) == 0 && SameNumber(Fields::ToReal(NumberField(label, readBack_)), number))
                return label;
        } catch (const FieldOverflow&) {
            // Written as read, below.
        }
    }
    const std::string_view text = TenColumns(name, field);
    const double readBack = Fields::ToReal(NumberField(text, readBack_));
    if (!SameNumber(readBack, number))
        throw FieldOverflow(std::string(field) + " name \"" + std::string(text) + "\" would be read as " + field +
                            " number " + NumberText(readBack) + ", not " + NumberText(number));
    return std::string(text);
}

bool LineLabels::IsShared(std::string_view trimmedLabel) const {
    return shared_.find(trimmedLabel) != shared_.end() && named_.find(trimmedLabel) == named_.end();
}

std::int32_t TFileData::WrittenRevision(const std::vector<std::string>& headerLines) const {
    // Headers that state no revision keep the one the records were read in.
    const int stated = RevisionOfHeaders(headerLines);
    const int written = stated != RevisionUnknown ? stated : revision;
    return written == RevisionUnknown ? Revision10 : written;
}

TFileData TFileData::EmptyCopy() const {
    TFileData copy;
    copy.parms = parms;
    copy.lineNumCol = lineNumCol;
    copy.lineNumLen = lineNumLen;
    copy.xSrcLineCol = xSrcLineCol;
    copy.xSrcLineLen = xSrcLineLen;
    copy.xRcvLineCol = xRcvLineCol;
    copy.xRcvLineLen = xRcvLineLen;
    copy.seqNumCol = seqNumCol;
    copy.seqNumLen = seqNumLen;
    copy.gridUnitFactor = gridUnitFactor;
    copy.hundredthsCoords = hundredthsCoords;
    copy.sourceDepthFactor = sourceDepthFactor;
    copy.depthTideFactor = depthTideFactor;
    copy.revisionMap = revisionMap;
    copy.revisionForAll = revisionForAll;
    copy.dirName = dirName;
    copy.fullPath = fullPath;
    copy.name = name;
    copy.revision = revision;
    copy.revisionOverride = revisionOverride;
    copy.recType = recType;
    copy.fileType = fileType;
    copy.fileCategory = fileCategory;
    copy.kind = kind;
    copy.drawColour = drawColour;
    copy.headerLines = headerLines;
    return copy;
}

namespace {

class OwnLines final : public TFileData::LineFeed {
public:
    explicit OwnLines(const std::vector<TLineData>& lines) : lines_(lines) {}
    std::size_t Count() const override { return lines_.size(); }
    const TLineData& At(std::size_t i) override { return lines_[i]; }

private:
    const std::vector<TLineData>& lines_;
};

}  // namespace

bool TFileData::Write(const std::string& fileName, bool keepHeaders, std::vector<std::string>& headerLines,
                      IReadProgress* progress, bool* stopped) {
    OwnLines own(lines);
    if (!Write(fileName, keepHeaders, headerLines, own, progress, stopped))
        return false;
    // A copy under another name leaves the file itself as far from its lines as before.
    if (!fileName.empty() && fileName != fullPath)
        return true;
    for (TLineData& line : lines)
        line.saved = true;
    unsaved = false;
    return true;
}

bool TFileData::Write(const std::string& fileName, bool keepHeaders, std::vector<std::string>& headerLines,
                      LineFeed& feed, IReadProgress* progress, bool* stopped) {
    if (stopped)
        *stopped = false;
    const std::string target = fileName.empty() ? fullPath : fileName;
    if (keepHeaders && headerLines.empty()) {
        std::unique_ptr<App::TDataSource> source = OpenSource(true);
        if (!source)
            return false;
        std::string_view line;
        while (source->ReadLine(line) > 0 && !line.empty() && line[0] == 'H')
            headerLines.emplace_back(line);
    }

    App::AtomicFileWriter writer(target);
    std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
    if (!out) {
        App::ReportFileAccessError(target, errno);
        return false;
    }
    bool ok = true;
    ReadingFactors factors;
    int newRevision = revision;
    if (keepHeaders) {
        for (const std::string& header : headerLines) {
            ok = ok && WriteAll(out, header) && WriteAll(out, "\r\n");
            factors.Interpret(header);
        }
        newRevision = WrittenRevision(headerLines);
    }
    if (newRevision == RevisionUnknown)
        newRevision = Revision10;
    // The line fields of revision 2.1 records, with the columns the lines were read with.
    LineLabels labels(*this, false);
    ReceiverLabels receivers(*this);
    const int keptRevision = revision;
    revision = newRevision;
    if (revision != Revision10 && !parms.keepLinename)
        for (std::size_t i = 0; i < feed.Count(); ++i) {
            const TLineData& line = feed.At(i);
            labels.Add(line);
            if (line.recordType == 'X')
                for (const relation_struct& relation : line.relations)
                    receivers.Add(relation);
        }

    // The stop is looked at every few thousand records, never per record, and before the first.
    constexpr std::int64_t RecordsBetweenLooks = 4096;
    std::int64_t total = 0;
    if (progress)
        for (std::size_t i = 0; i < feed.Count(); ++i)
            total += feed.At(i).RecordCount();
    std::int64_t done = 0;
    std::int64_t nextLook = 0;
    bool stop = false;

    RecordWriter records(*this, factors);
    // Every value that cannot be written is named, up to a screenful; once there is one, nothing
    // more is written, and the target keeps what it held.
    constexpr std::size_t ShownProblems = 10;
    std::vector<std::string> problems;
    std::size_t problemCount = 0;
    const auto note = [&](std::string problem) {
        if (problems.size() < ShownProblems)
            problems.push_back(std::move(problem));
        ++problemCount;
    };
    for (std::size_t i = 0; ok && !stop && i < feed.Count(); ++i) {
        const TLineData& line = feed.At(i);
        const std::string lineText = "line " + Utils::Trim(line.name);
        std::string label;
        try {
            label = revision == Revision10 ? std::string() : labels.Of(line);
        } catch (const FieldOverflow& error) {
            note(lineText + ": " + error.what());
            continue;
        }
        const std::size_t count = static_cast<std::size_t>(line.RecordCount());
        for (std::size_t j = 0; ok && j < count; ++j, ++done) {
            if (progress && done == nextLook) {
                nextLook = done + RecordsBetweenLooks;
                if (!progress->Progress(done, total)) {
                    stop = true;
                    break;
                }
            }
            try {
                const std::string_view text =
                    line.recordType != 'X' ? records.Point(line, label, line.points[j])
                    : revision == Revision10
                        ? records.Relation(line, label, label, line.relations[j])
                        : records.Relation(line, label, receivers.Of(line.relations[j]), line.relations[j]);
                if (problemCount == 0)
                    ok = WriteAll(out, text);
            } catch (const FieldOverflow& error) {
                const std::string what = line.recordType == 'X'
                                             ? "shot point " + NumberText(line.relations[j].srcPointNumber)
                                             : "point " + NumberText(line.points[j].pointNumber);
                note(lineText + ", " + what + ": " + error.what());
            }
        }
    }
    // The temporary file goes with the writer; the target is as it was.
    if (stop) {
        revision = keptRevision;
        if (stopped)
            *stopped = true;
        return false;
    }
    if (problemCount > 0) {
        revision = keptRevision;
        std::string failure;
        for (const std::string& problem : problems)
            failure += (failure.empty() ? "" : "\n") + problem;
        if (problemCount > problems.size())
            failure += "\nand " + Utils::CountText(static_cast<int>(problemCount - problems.size()), "more value", "more values") +
                       " that cannot be written";
        GetMessageSink().ShowError("Cannot write " + target + "\n\n" + failure);
        return false;
    }
    ok = ok && std::ferror(out) == 0;
    if (!ok || !writer.Commit()) {
        revision = keptRevision;
        App::ReportFileAccessError(target, errno);
        return false;
    }
    return true;
}

bool TFileData::Save(const std::string& fileName, bool keepHeaders) {
    std::vector<std::string> headers;
    return Write(fileName, keepHeaders, headers);
}

namespace {

// The line's records after those of the line of the same name: relations in a relation file,
// points in the others.
void AppendRecords(TLineData& to, const TLineData& line, char recType) {
    const std::size_t count = static_cast<std::size_t>(line.RecordCount());
    if (recType == 'X')
        to.relations.insert(to.relations.end(), line.relations.begin(),
                            line.relations.begin() + static_cast<std::ptrdiff_t>(std::min(count, line.relations.size())));
    else
        to.points.insert(to.points.end(), line.points.begin(),
                         line.points.begin() + static_cast<std::ptrdiff_t>(std::min(count, line.points.size())));
}

}  // namespace

void TFileData::AddLine(const TLineData& line, bool asNew) {
    auto found = lines.end();
    if (!asNew)
        found = std::find_if(lines.begin(), lines.end(), [&line](const TLineData& l) { return l.name == line.name; });
    if (found == lines.end())
        lines.emplace_back(line).owner = this;
    else
        AppendRecords(*found, line, recType);
    unsaved = true;
}

void TFileData::AddLines(const std::vector<const TLineData*>& added) {
    if (added.empty())
        return;
    // The first line of each name, as AddLine finds it: one look-up a line, not a search through
    // the file's lines for each.
    std::unordered_map<std::string, std::size_t> firstOfName;
    for (std::size_t i = 0; i < lines.size(); ++i)
        firstOfName.emplace(lines[i].name, i);
    for (const TLineData* line : added) {
        const auto [at, isNew] = firstOfName.emplace(line->name, lines.size());
        if (isNew)
            lines.push_back(*line);
        else
            AppendRecords(lines[at->second], *line, recType);
    }
    for (TLineData& l : lines)
        l.owner = this;
    unsaved = true;
}

void TFileData::DeleteMarkedLines() {
    // In one pass: an erase for each marked line would move every line after it again.
    const auto kept = std::remove_if(lines.begin(), lines.end(), [](const TLineData& line) { return line.deleteMark; });
    if (kept == lines.end())
        return;
    lines.erase(kept, lines.end());
    unsaved = true;
}

void TFileData::SetHeaderLines(const std::vector<std::string>& strings) { headerLines = strings; }

void TFileData::GetHeaderLines(std::vector<std::string>& strings) const { strings = headerLines; }

void TFileData::ApplyColumnParms(const SPSFileData_parms_struct& newParms) {
    parms.kind1LineCol = newParms.kind1LineCol;
    parms.kind1LineLen = newParms.kind1LineLen;
    parms.kind2LineCol = newParms.kind2LineCol;
    parms.kind2LineLen = newParms.kind2LineLen;
    parms.alineCol = newParms.alineCol;
    parms.alineLen = newParms.alineLen;
    parms.seqCol = newParms.seqCol;
    parms.seqLen = newParms.seqLen;
    parms.slineCol = newParms.slineCol;
    parms.slineLen = newParms.slineLen;
    parms.rlineCol = newParms.rlineCol;
    parms.rlineLen = newParms.rlineLen;
    parms.overrideV2Cols = newParms.overrideV2Cols;
    parms.keepLinename = newParms.keepLinename;
    DeriveLineNumbers();
}

void TFileData::DeriveLineNumbers() {
    UpdateColumns();
    if (recType != 'X') {
        for (TLineData& line : lines) {
            line.SetLineNumber(lineNumCol, lineNumLen, parms.overrideV2Cols);
            if (recType == 'S')
                line.SetSequence(seqNumCol, seqNumLen);
        }
        return;
    }
    for (TLineData& line : lines) {
        line.lineNumber = RelationLineNumber(line.name, false);
        for (relation_struct& relation : line.relations)
            relation.rcvLineNumber = RelationLineNumber(relation.rcvLineName, true);
    }
}

double TFileData::RelationLineNumber(std::string_view name, bool receiver) const {
    // The source line name of a relation record starts at column 14 or 18, its receiver line name
    // at column 48 or 50.
    const bool rev1 = revision == Revision10;
    return receiver ? NumberFromName(name, xRcvLineCol, xRcvLineLen, rev1 ? 47 : 49)
                    : NumberFromName(name, xSrcLineCol, xSrcLineLen, rev1 ? 13 : 17);
}

}  // namespace Domain::SPS

/*
 * Rewrites survey point and relation records from one fixed-column text layout into another,
 * column by column. A converter opens its input, then loops: read a record, skip what has no place
 * in the target layout, build the new line and hand it to OutputFile. Write errors are remembered
 * rather than returned, so success is known only once CloseOutputs has synced and closed. Read
 * errors have to be checked before that call, because it puts new files under their names. The
 * caller's ConversionIO runs through all these steps and carries the error text, the replace
 * question and the stop.
 */
#include "domain/SPSConversions.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"
#include "domain/UkooaFormatCheck.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string_view>

namespace Domain::SPS {

namespace {

namespace P190 = Domain::P190;
using Fields::Cut;

constexpr std::string_view H00Record = "H00 SPS format version num.     SPS 2.1;";

// One output text file, lines ended by CR LF. A new file is written under a temporary name and
// renamed over the target on Close; an appended one is written in place. A failure is told in the
// caller's error, naming the file and the reason.
class OutputFile {
public:
    explicit OutputFile(ConversionIO& io) : io_(io) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (plain_)
            std::fclose(plain_);
    }
    bool Open(const std::string& path, bool append) {
        path_ = path;
        if (append) {
            plain_ = std::fopen(path.c_str(), "ab");
            stream_ = plain_;
            empty_ = plain_ && std::ftell(plain_) == 0;
        } else {
            std::error_code error;
            // symlink_status does not follow links, so a link whose target is gone still counts as
            // existing. The question comes before the writer is created; a refusal sets Kept and
            // leaves Error alone, which lets the caller tell it from a failure.
            if (io_.MayReplace && std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
                !io_.MayReplace(path)) {
                io_.Kept = path;
                return false;
            }
            atomic_ = std::make_unique<App::AtomicFileWriter>(path);
            stream_ = atomic_->Create() ? atomic_->Stream() : nullptr;
            empty_ = true;
        }
        if (!stream_)
            Fail("Cannot create ", errno);
        return stream_ != nullptr;
    }
    // Flushes and syncs a new output under its temporary name (an appended one is flushed by Close).
    bool Sync() {
        // An output that was never opened counts as synced, so CloseOutputs can be given files
        // that no record called for.
        if (!stream_ || plain_ || (std::ferror(stream_) == 0 && atomic_->Sync()))
            return true;
        Fail("Cannot write ", writeErrno_ ? writeErrno_ : errno);
        return false;
    }
    bool IsOpen() const { return stream_ != nullptr; }
    bool IsEmpty() const { return empty_; }
    void Line(std::string_view text) {
        // Needs an open stream. A failure is not returned here: the first errno is kept, and Sync
        // or Close reports it later.
        if ((std::fwrite(text.data(), 1, text.size(), stream_) != text.size() ||
             std::fwrite("\r\n", 1, 2, stream_) != 2) &&
            !writeErrno_)
            writeErrno_ = errno;
        empty_ = false;
    }
    // True when every line reached the file.
    bool Close() {
        if (!stream_)
            return true;
        bool ok = std::ferror(stream_) == 0;
        int reason = writeErrno_;
        if (plain_) {
            // fclose flushes the last buffered lines, so its result counts too. It stands first so
            // that it runs even after an earlier error.
            ok = std::fclose(plain_) == 0 && ok;
            plain_ = nullptr;
        } else {
            ok = ok && atomic_->Commit();
        }
        if (!ok && !reason)
            reason = errno;
        stream_ = nullptr;
        if (!ok)
            Fail("Cannot write ", reason);
        return ok;
    }

private:
    void Fail(const char* what, int reason) {
        // The first failure wins, so a second output's error does not hide the first. Error
        // therefore has to be empty when a conversion starts.
        if (io_.Error.empty())
            io_.Error = what + path_ + ": " + (reason ? std::strerror(reason) : "unknown error");
    }

    ConversionIO& io_;
    std::string path_;
    std::unique_ptr<App::AtomicFileWriter> atomic_;
    std::FILE* plain_ = nullptr;
    std::FILE* stream_ = nullptr;
    bool empty_ = true;
    int writeErrno_ = 0;
};

struct InputFile {
    InputFile(const std::string& path, ConversionIO& io) : file(std::fopen(path.c_str(), "rb")) {
        if (!file)
            io.Error = "Cannot open " + path + ": " + std::strerror(errno);
    }
    ~InputFile() {
        if (file)
            std::fclose(file);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::FILE* file;
};

// The stop a conversion looks at: the caller's, unless the conversion appends, whose lines are in
// place as they are written; null when there is none.
StopLook* StopOf(ConversionIO& io, bool append) { return append ? nullptr : io.Stop; }

// One record more; false once stopped.
bool Going(StopLook* stop) { return !stop || stop->Record(); }

// Syncs the outputs, looks at the stop once more and only then puts them under their names, so that
// a stop asked for while they were written or synced leaves every target as it was.
bool CloseOutputs(StopLook* stop, std::initializer_list<OutputFile*> outputs) {
    // All outputs are synced before the first is renamed, so a failed sync of the second new file
    // leaves the first target alone too.
    for (OutputFile* output : outputs)
        if (!output->Sync())
            return false;
    if (stop && !stop->Now())
        return false;
    bool ok = true;
    for (OutputFile* output : outputs)
        ok = output->Close() && ok;
    return ok;
}

// Copies record columns [from, from + width) into the output at column `to`.
void Put(std::string& out, int to, std::string_view record, int from, int width) {
    // Columns count from 1, string positions from 0. The replaced stretch is as long as the field,
    // so the line keeps its length while the field ends within it.
    const std::string_view field = Cut(record, from, width);
    out.replace(static_cast<std::size_t>(to - 1), field.size(), field);
}

void PutText(std::string& out, int to, std::string_view text) { out.replace(static_cast<std::size_t>(to - 1), text.size(), text); }

void WarnUnrepresentable(const std::string& output, const std::vector<std::string>& points) {
    if (points.empty())
        return;
    std::string message = output + ": " + Utils::CountText(static_cast<int>(points.size()), "point", "points") +
                          " whose number the P1/90 point field cannot hold, written with a number another point "
                          "may also have:";
    const std::size_t shown = std::min<std::size_t>(points.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        message += "\n" + points[i];
    if (shown < points.size())
        message += "\n...";
    GetMessageSink().ShowWarning(message);
}

// The input's read failure, naming it; true when there was none.
bool InputRead(std::FILE* file, const std::string& input, ConversionIO& io) {
    if (!std::ferror(file))
        return true;
    io.Error = "Cannot read " + input + ": " + std::strerror(errno ? errno : EIO);
    return false;
}

// Both SPS revisions go through here; rev1 selects the columns where they differ. The input is
// opened first, so a missing one neither raises the replace question nor touches the target.
bool ConvertSPSToP190(const std::string& input, const std::string& output, bool append, bool rev1, ConversionIO& io) {
    InputFile in(input, io);
    if (!in.file)
        return false;
    OutputFile out(io);
    if (!out.Open(output, append))
        return false;
    StopLook* const stop = StopOf(io, append);
    std::vector<std::string> lost;
    char buffer[256];
    while (!std::feof(in.file)) {
        if (!Going(stop))
            return false;
        const int n = ReadRecord80(buffer, in.file);
        if (n < 80)
            continue;
        const std::string_view record(buffer, 80);
        // Relation and other records hold no position.
        if (record[0] != 'S' && record[0] != 'R')
            continue;
        std::string p(80, ' ');
        p[0] = record[0] == 'S' ? 'S' : 'G';
        p[16] = '1';
        const char code = record[rev1 ? 27 : 25];
        p[17] = Fields::IsDigit(code) ? code : '1';
        bool representable = true;
        if (rev1) {
            Put(p, 2, record, 2, 12);
            // The number field is columns 18-25, but only 20-25 fit the target. For 12345678 the
            // output gets 345678, and the 12 left in columns 18-19 marks the point as not
            // representable.
            Put(p, 20, record, 20, 6);
            representable = Utils::Trim(Cut(record, 18, 2)).empty();
        } else {
            Put(p, 2, record, 2, 10);
            long number = Fields::Integer(record, 12, 10);
            const double exact = Fields::Real(record, 12, 10);
            // Six characters hold -99999 to 999999 and leave no place for a fraction. Reading the
            // field as a real as well is what reveals one, as in 1001.5.
            representable = exact == std::floor(exact) && number <= 999999 && number >= -99999;
            // Too large a number loses digits at its right end: 12345678 is divided to 1234567,
            // then cut to 123456 by substr.
            if (number > 999999)
                number /= 10;
            char text[32];
            std::snprintf(text, sizeof text, "%6ld", number);
            PutText(p, 20, std::string_view(text).substr(0, 6));
        }
        if (!representable)
            lost.push_back("line " + Utils::Trim(Cut(record, 2, rev1 ? 16 : 10)) + " point " +
                           Utils::Trim(Cut(record, rev1 ? 18 : 12, rev1 ? 8 : 10)));
        Put(p, 47, record, 47, 9);
        // The input northing has ten columns, the output nine. With column 56 blank, the nine
        // characters from 57 are the whole value; otherwise the leading digit is kept and the last
        // character dropped, so 12345678.9 loses its final 9.
        Put(p, 56, record, record[55] == ' ' ? 57 : 56, 9);
        if (rev1)
            Put(p, 67, record, 43, 4);
        else
            Put(p, 65, record, 41, 6);
        Put(p, 71, record, 72, 9);
        out.Line(p);
    }
    if (!InputRead(in.file, input, io) || !CloseOutputs(stop, {&out}))
        return false;
    WarnUnrepresentable(output, lost);
    io.Unrepresentable = std::move(lost);
    return true;
}

std::string Formatted(const char* format, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double RealAt(std::string_view line, int column, int width) { return Fields::Real(line, column, width); }
int IntAt(std::string_view line, int column, int width) { return Fields::Integer(line, column, width); }

// Reformats one S or R record. start counts from 1 within the line name, which begins at column 2,
// so start 3 with length 4 reads columns 4-7.
std::string ConvertPoint1(std::string_view line, int start, int length) {
    const double lineNumber = RealAt(line, start + 1, length);
    // A depth of 100 or more takes its four columns without decimals.
    std::string depth = Formatted("%4.1f", RealAt(line, 33, 4));
    // The test is on the printed text, so rounding counts: 99.96 prints as 100.0, five characters,
    // and is printed again as 100 after a blank.
    if (depth.size() > 4)
        depth = Formatted("%4.0f", RealAt(line, 33, 4));
    char text[512];
    const std::string code(Cut(line, 27, 2));
    // With a ten-character line number these fields fill columns 1-71, which lets the rest of the
    // input follow from column 72 unchanged. Changing a width here would shift it.
    std::snprintf(text, sizeof text, "%c%s%10.2f  %c%2s%4d%s%4d%2d%6.1f%9.1f%10.1f%6.1f", line[0],
                  Formatted(LineNumberFormat(lineNumber), lineNumber).c_str(), RealAt(line, 18, 8),
                  Fields::At(line, 26), code.c_str(), IntAt(line, 29, 4), depth.c_str(), IntAt(line, 37, 4),
                  IntAt(line, 41, 2), RealAt(line, 43, 4), RealAt(line, 47, 9), RealAt(line, 56, 10),
                  RealAt(line, 66, 6));
    return std::string(text) + std::string(line.size() > 71 ? line.substr(71) : std::string_view());
}

std::string ConvertRelation1(std::string_view line, int sourceStart, int sourceLength, int receiverStart,
                             int receiverLength) {
    // The source name begins at column 14 and the receiver name at 48, so a start of 1 reads from
    // those columns. LineNumberTally::See is given the same two columns and must stay in step.
    const double source = RealAt(line, sourceStart + 13, sourceLength);
    const double receiver = RealAt(line, receiverStart + 47, receiverLength);
    const std::string tape(Cut(line, 2, 6));
    char text[512];
    // The widths add up to 80 when both line numbers print as ten characters. Several fields are
    // wider than in the input, such as the number read from columns 8-11, which gets eight.
    std::snprintf(text, sizeof text, "X%s%8d%1d%c%s%10.2f%c%5d%5d%1d%s%10.2f%10.2f%c", tape.c_str(), IntAt(line, 8, 4),
                  IntAt(line, 12, 1), Fields::At(line, 13), Formatted(LineNumberFormat(source), source).c_str(),
                  RealAt(line, 30, 8), Fields::At(line, 38), IntAt(line, 39, 4), IntAt(line, 43, 4), IntAt(line, 47, 1),
                  Formatted(LineNumberFormat(receiver), receiver).c_str(), RealAt(line, 64, 8), RealAt(line, 72, 8),
                  Fields::At(line, 80));
    return text;
}

std::string Padded80(std::string_view text) {
    std::string line(text);
    if (line.size() < 80)
        line.resize(80, ' ');
    return line;
}

}  // namespace

bool ConvertSPS1ToP190(const std::string& input, const std::string& output, bool append, ConversionIO* io) {
    // Takes the errors and lists when the caller passes no io. Its empty MayReplace and null Stop
    // mean that an existing target is replaced without a question.
    ConversionIO local;
    return ConvertSPSToP190(input, output, append, true, io ? *io : local);
}

bool ConvertSPS21ToP190(const std::string& input, const std::string& output, bool append, ConversionIO* io) {
    ConversionIO local;
    return ConvertSPSToP190(input, output, append, false, io ? *io : local);
}

namespace {

// The lines a line-number position was applied to, and those in which it found no number.
class LineNumberTally {
public:
    // unread and lines belong to the caller and are added to, not reset, so they must be cleared
    // beforehand and outlive the tally.
    LineNumberTally(int start, int length, std::vector<std::string>& unread, int& lines)
        : start_(start), length_(length), unread_(unread), lines_(lines) {}
    // The 16-character name at nameColumn; the number is read where the conversion reads it.
    void See(std::string_view record, int nameColumn) {
        std::string name = Utils::Trim(Cut(record, nameColumn, 16));
        // A name counts once, however many records repeat it; S and X records naming the same
        // source line share one tally.
        if (!seen_.insert(name).second)
            return;
        ++lines_;
        if (!StartsWithNumber(Cut(record, nameColumn + start_ - 1, length_)))
            unread_.push_back(std::move(name));
    }

private:
    // Blanks, a sign, then a digit (or a point and a digit): what the number reading takes.
    static bool StartsWithNumber(std::string_view field) {
        std::size_t i = 0;
        while (i < field.size() && field[i] == ' ')
            ++i;
        if (i < field.size() && (field[i] == '-' || field[i] == '+'))
            ++i;
        if (i < field.size() && field[i] == '.')
            ++i;
        // Only the first digit matters: 12A passes, A12 does not, and neither does a sign or point
        // with nothing after it.
        return i < field.size() && Fields::IsDigit(field[i]);
    }

    int start_, length_;
    std::vector<std::string>& unread_;
    int& lines_;
    std::set<std::string> seen_;
};

}  // namespace

bool ConvertSPS1ToSPS21(const std::string& input, const std::string& output, bool append, int sourceStart,
                        int sourceLength, int receiverStart, int receiverLength, ConversionIO* given) {
    ConversionIO local;
    ConversionIO& io = given ? *given : local;
    std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(input, SPSLineWidth);
    if (!source) {
        io.Error = "Cannot open " + input + ": " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    OutputFile out(io);
    if (!out.Open(output, append))
        return false;
    if (!append)
        out.Line(Padded80(H00Record));
    io.UnreadSourceLines.clear();
    io.UnreadReceiverLines.clear();
    io.SourceLines = io.ReceiverLines = 0;
    LineNumberTally sources(sourceStart, sourceLength, io.UnreadSourceLines, io.SourceLines);
    LineNumberTally receivers(receiverStart, receiverLength, io.UnreadReceiverLines, io.ReceiverLines);
    StopLook* const stop = StopOf(io, append);
    std::string_view line;  // whole, so that columns past the reader's width are kept
    while (!source->EndOfFile) {
        if (!Going(stop))
            return false;
        const std::int64_t taken = source->ReadLine(line);
        if (taken < 80)
            continue;
        const char type = line.empty() ? '\0' : line[0];
        if (type == 'H' || type == 'C') {
            // Headers and comments are copied unchanged, except H00, which a new file already has,
            // and H031. When appending, none are written, as they would land after the records
            // already there.
            if (!append && !line.starts_with("H00") && !line.starts_with("H031"))
                out.Line(line);
        } else if (type == 'S') {
            sources.See(line, 2);
            out.Line(ConvertPoint1(line, sourceStart, sourceLength));
        } else if (type == 'R') {
            receivers.See(line, 2);
            out.Line(ConvertPoint1(line, receiverStart, receiverLength));
        } else if (type == 'X') {
            sources.See(line, 14);
            receivers.See(line, 48);
            out.Line(ConvertRelation1(line, sourceStart, sourceLength, receiverStart, receiverLength));
        }
    }
    if (source->HasError()) {
        io.Error = source->GetErrorText();
        return false;
    }
    // Every line numbered 0.00 is no conversion: the old file, if any, stays.
    const auto none = [&](const std::vector<std::string>& unread, int lines, const char* kind, int start, int length) {
        // Fails only when all distinct names lack a number: 3 unread of 3 fails, 2 of 3 goes
        // through with those two listed. Having no lines at all is no failure.
        if (lines == 0 || static_cast<int>(unread.size()) < lines)
            return false;
        io.Error = input + ": no line number at characters " + std::to_string(start) + "-" +
                   std::to_string(start + length - 1) + " of any " + kind + " line name";
        return true;
    };
    if (none(io.UnreadSourceLines, io.SourceLines, "source", sourceStart, sourceLength) ||
        none(io.UnreadReceiverLines, io.ReceiverLines, "receiver", receiverStart, receiverLength))
        return false;
    return CloseOutputs(stop, {&out});
}

bool ConvertP190ToSPS(const std::string& input, std::string& outputBase, std::string& recordTypes, bool append,
                      ConversionIO* given) {
    ConversionIO local;
    ConversionIO& io = given ? *given : local;
    InputFile in(input, io);
    if (!in.file)
        return false;
    // Changes the caller's string. The cast is needed because toupper is undefined for most
    // negative values, which a plain char may hold.
    for (char& c : recordTypes)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A copy, since open writes its path into outputBase while the other output still has to be
    // named from the original base.
    const std::string base = outputBase;
    // Opened at the first record that needs them, so an input without such records creates no file
    // and still succeeds.
    OutputFile positions(io), receivers(io);
    std::string positionPath;
    auto open = [&](OutputFile& file, const std::string& extension) {
        const std::string path = Utils::ChangeFileExtension(base, extension);
        // Positions give their water depth; receiver groups their depth, and the water depth of
        // the position before them.
        constexpr int pointDepth = 1, waterDepth = 4;
        // Set before Open, because MayReplace is asked there and may look at them.
        io.OutputAttributes =
            &file == &positions ? std::vector<int>{waterDepth} : std::vector<int>{pointDepth, waterDepth};
        if (!file.Open(path, append))
            return false;
        outputBase = path;
        if (file.IsEmpty())
            file.Line(Padded80(H00Record));
        return true;
    };
    // Settled by the first position record and kept for the whole input, together with offset, so
    // that later names are read the same way.
    enum class Mode { Undecided, Numeric, Text } mode = Mode::Undecided;
    std::size_t offset = 0;
    StopLook* const stop = StopOf(io, append);
    // One line buffer serves all records and is not cleared between them: receiver groups take
    // their line name, water depth and columns 72-80 from the last position written. Clearing it
    // per record would lose these.
    std::string out(80, ' ');
    char buffer[256];
    while (!std::feof(in.file)) {
        if (!Going(stop))
            return false;
        const int n = ReadRecord80Piecewise(buffer, in.file);
        if (n < 80)
            continue;
        const std::string_view record(buffer, 80);
        if (record[0] == 'H' || recordTypes.find(record[0]) == std::string::npos)
            continue;
        if (P190::IsEndOfFile(record))
            break;
        const bool position = P190::IsPositionRecord(record);
        if (!position && record[0] != 'R')
            continue;
        if (position && !positions.IsOpen()) {
            // The first position record decides the extension; later ones go to the same file
            // whatever their type.
            positionPath = Utils::ChangeFileExtension(base, record[0] == 'G' ? "r01" : "s01");
            if (!open(positions, record[0] == 'G' ? "r01" : "s01"))
                return false;
        }
        if (!position && !receivers.IsOpen()) {
            // Positions of receiver groups may already own ".r01": the groups go to a file of their own.
            const bool taken = positionPath == Utils::ChangeFileExtension(base, "r01");
            if (!open(receivers, taken ? "r02" : "r01"))
                return false;
        }
        out[0] = !position || record[0] == 'G' ? 'R' : 'S';
        if (position) {
            std::string name = Utils::Trim(Cut(record, P190::LineNameColumn, P190::LineNameWidth));
            // The target field has ten columns, so the end of a longer name is kept: ABLINE001005
            // becomes LINE001005.
            if (name.size() > 10)
                name = name.substr(name.size() - 10);
            if (mode == Mode::Undecided) {
                const std::size_t digit = name.find_first_of("0123456789");
                mode = digit == std::string::npos ? Mode::Text : Mode::Numeric;
                // Index of the first digit in the shortened name: LINE001005 gives 4, and the text
                // from there, 001005, is written as 1005.00. A later name no longer than offset
                // gives 0.00.
                offset = digit == std::string::npos ? 0 : digit;
            }
            char text[400];
            if (mode == Mode::Numeric)
                std::snprintf(text, sizeof text, "%10.2f",
                              name.size() > offset ? Fields::ToReal(std::string_view(name).substr(offset)) : 0.0);
            else
                std::snprintf(text, sizeof text, "%10s", name.c_str());
            PutText(out, 2, std::string_view(text).substr(0, 10));
            Put(out, 72, record, P190::DayOfYearColumn, 9);
            Put(out, 41, record, P190::DepthColumn, P190::DepthWidth);
        }
        out[23] = '1';
        char number[400];
        if (position) {
            std::snprintf(number, sizeof number, "%10.2f", Fields::Real(record, P190::PointNumberColumn, P190::PointNumberWidth));
            PutText(out, 12, std::string_view(number).substr(0, 10));
            out[24] = 'A';
            out[25] = record[record[0] == 'S' ? P190::SourceIdColumn - 1 : P190::OtherIdColumn - 1];
            Put(out, 47, record, P190::EastingColumn, P190::CoordinateWidth);
            Put(out, 57, record, P190::NorthingColumn, P190::CoordinateWidth);
            // Blanks what an earlier receiver group left in columns 31-34, which would otherwise
            // appear as this position's depth.
            PutText(out, 31, "    ");
            positions.Line(out);
            continue;
        }
        out[24] = 'H';
        out[25] = '1';
        // Each group spans 26 columns: number 4, easting 9, northing 9, depth 4. It gives a line
        // of its own, and the first blank number ends the record.
        for (const int g : P190::ReceiverGroupColumns) {
            if (Cut(record, g, 4) == "    ")
                break;
            std::snprintf(number, sizeof number, "%10.2f", Fields::Real(record, g, 4));
            PutText(out, 12, std::string_view(number).substr(0, 10));
            Put(out, 47, record, g + 4, 9);
            Put(out, 57, record, g + 13, 9);
            Put(out, 31, record, g + 22, 4);
            receivers.Line(out);
        }
    }
    return InputRead(in.file, input, io) && CloseOutputs(stop, {&positions, &receivers});
}

}  // namespace Domain::SPS

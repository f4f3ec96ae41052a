/*
 * Converts lists of files one at a time through the domain's converters and sorts each outcome
 * into the run's RunResult. ConvertFiles and ConvertSPS10Batch share one pattern: ForEachFile
 * calls a step that gives the converter a StopLook, then checks for a stop before it judges the
 * file converted, kept or failed. A step returns true to go on to the next file, even after a
 * failure, and false to end the run. ConvertSPS10Batch asks no revision, so SettleRev2Files has to
 * have succeeded first.
 */
#include "main/UtilConvert.h"

#include "app/DataSource.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/QCVocabulary.h"
#include "domain/SPSConversions.h"
#include "domain/SPSShapeExport.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace MainUtil {

std::string ShapefileOutputName(const std::string& input) { return input + ".shp"; }

std::string P190OutputName(const std::string& input) { return Utils::StripFileExtension(input) + ".P190"; }

// The converter puts its own extensions in place of the input's.
std::string P190ToSPSOutputBase(const std::string& input) { return input; }

// ConvertFiles compares these names with the input, so they must match what the converter writes.
// LINE.P190 gives LINE.s01, LINE.r01 and LINE.r02.
std::vector<std::string> P190ToSPSOutputs(const std::string& input) {
    return {Utils::ChangeFileExtension(input, "s01"), Utils::ChangeFileExtension(input, "r01"),
            Utils::ChangeFileExtension(input, "r02")};
}

std::string ShapefilesWrittenText(const std::vector<std::string>& written, bool withPrj) {
    const bool one = written.size() == 1;
    std::string text = one ? "Shape file written:\n\n" : "Shape files written:\n\n";
    for (const std::string& path : written) text += path + "\n";
    text += one ? "\nwith its " : "\neach with its ";
    text += withPrj ? ".shx, .dbf, .cpg and .prj files." : ".shx, .dbf and .cpg files; no .prj, since the project has no CRS.";
    return text;
}

std::string P190LossText(const std::vector<int>& given, const std::vector<int>& kept) {
    std::vector<std::string> lost;
    // The result keeps the order of `given`. With given {1, 2, 3} and kept {2}, the names of 1 and
    // 3 are lost.
    for (int a : given)
        if (std::find(kept.begin(), kept.end(), a) == kept.end())
            lost.push_back(Utils::LowerAscii(Domain::QCSeriesName(0, a, false)));
    if (lost.empty()) return {};
    std::string names;
    // The last name is joined by "and", those between by a comma: two names read "a and b", three
    // "a, b and c".
    for (std::size_t i = 0; i < lost.size(); ++i)
        names += (i == 0 ? "" : i + 1 == lost.size() ? " and " : ", ") + lost[i];
    return "Its " + names + (lost.size() == 1 ? " is" : " are") + " lost: the P1/90 file holds no " +
           (lost.size() == 1 ? "such field" : "such fields");
}

const char* ConversionWarning(int kind) {
    switch (kind) {
        case CONVERT_TO_SHAPEFILE: return "There were errors writing to shape file\n\nCheck SPS file";
        case CONVERT_SPS_TO_P190: return "There were errors converting to P1/90 file\n\nCheck SPS file";
        default: return "There were errors converting to SPS file\n\nCheck P1/90 file";
    }
}

RunResult ConvertFiles(int kind, const std::vector<std::string>& files, const std::string& recordCodes,
                       const RevisionAsker& ask, const ReplaceAsker& mayReplace, Domain::SPS::IReadProgress* progress,
                       const Domain::ProjectionSummary* projection) {
    RunResult result;
    // Lives for the whole run, so an answer the asker stores here serves the later files whose
    // revision cannot be detected.
    int remembered = -1;
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const std::string& input = files[i];
        bool ok = false;
        Domain::SPS::StopLook stop(progress, static_cast<std::int64_t>(i), static_cast<std::int64_t>(files.size()));
        Domain::SPS::ConversionIO io;
        io.MayReplace = ConverterAsker(mayReplace);
        io.Stop = &stop;
        if (kind == CONVERT_P190_TO_SPS) {
            // A file there loses what a P1/90 file cannot carry.
            if (mayReplace)
                io.MayReplace = [&](const std::string& path) {
                    // The lambda refers to `io` itself, so OutputAttributes is read when the
                    // question is put, not when the lambda is made. What the file at `path` would
                    // lose is worked out only then.
                    return mayReplace(path, P190LossText(Domain::SPS::PointAttributesGiven(path), io.OutputAttributes));
                };
            // The loop goes on after a clash, so each clashing output gets its own error while the
            // file is counted once. An input LINE.s01 clashes with the LINE.s01 it would produce.
            bool clash = false;
            for (const std::string& output : P190ToSPSOutputs(input))
                if (Utils::IsSameFile(output, input)) {
                    result.Errors.push_back("Not converted: " + input + " would be written over by its own output " +
                                            output);
                    clash = true;
                }
            if (clash) {
                ++result.NotProcessed;
                return true;
            }
            std::string base = P190ToSPSOutputBase(input);
            std::string codes = recordCodes;
            ok = Domain::SPS::ConvertP190ToSPS(input, base, codes, false, &io);
        } else {
            int sequence = 0;
            char firstType = 0;
            const int detected = Domain::SPS::DetectFileRevision(input, sequence, firstType);
            const int revision = SettleRevision(detected, input, remembered, ask);
            if (revision == Domain::SPS::RevisionUnknown) {
                // A revision that stays unknown ends the run, not just this file, and adds nothing
                // to NotProcessed.
                result.Cancelled = true;
                result.Errors.push_back("No SPS revision given for " + input);
                return false;
            }
            if (kind == CONVERT_TO_SHAPEFILE) {
                // The set is asked about by the first of its files that is there.
                const std::string shp = ShapefileOutputName(input);
                // The first file found decides what the question names: if only line.s01.shx
                // exists, that path is asked about and, when refused, listed as kept. With none
                // there, `shp` itself is passed on.
                std::string there = shp;
                for (const char* extension : {"shp", "shx", "dbf"}) {
                    std::error_code error;
                    if (std::filesystem::exists(Utils::ChangeFileExtension(shp, extension), error)) {
                        there = Utils::ChangeFileExtension(shp, extension);
                        break;
                    }
                }
                // MayWriteOutput has already listed and counted a kept file, so the step ends here
                // rather than reach the counting below.
                if (!MayWriteOutput(there, mayReplace, result)) return true;
                Domain::SPS::SPSConverter converter;
                converter.Stop = &stop;
                if (projection) converter.Projection = *projection;
                ok = converter.ExportShapefile(revision, input, shp, 0, 0);
                if (ok) result.Written.push_back(shp);
                // The exporter is not given `io`, so its errors are fetched here and prefixed with
                // the input's name; a failed export also gets the general message below.
                for (const std::string& e : converter.GetErrors()) result.Errors.push_back(input + ": " + e);
            } else if (revision == Domain::SPS::Revision10) {
                ok = Domain::SPS::ConvertSPS1ToP190(input, P190OutputName(input), false, &io);
            } else {
                ok = Domain::SPS::ConvertSPS21ToP190(input, P190OutputName(input), false, &io);
            }
        }
        // Stopped: the file is not finished, and its targets are as they were.
        if (stop.Stopped()) {
            // Neither counter moves for a stopped file. This comes ahead of `ok`, or the file
            // would be counted as converted or failed.
            result.Cancelled = true;
            return false;
        }
        if (ok) {
            ++result.Processed;
        } else if (!io.Kept.empty()) {
            // A refused replacement is a choice, not a failure: it counts as not processed but
            // adds no error.
            result.Kept.push_back(io.Kept);
            ++result.NotProcessed;
        } else {
            ++result.NotProcessed;
            result.Errors.push_back(io.Error.empty() ? "Conversion failed: " + input : io.Error);
        }
        return true;
    });
    return result;
}

// ---- SPS 1.0 to 2.1 ---------------------------------------------------------------------------

std::string Rev2OutputName(const std::string& input) {
    const std::string extension = Utils::GetFileExtension(input);
    return Utils::StripFileExtension(input) + "_Rev2." + (extension.empty() ? std::string() : "." + extension);
}

// Only the first comma splits, and whatever follows the digits is ignored: "2, 4x" gives 2 and 4,
// "1,2,3" gives 1 and 2. Without a comma both outputs are left untouched.
bool ParseLineNumberPosition(const std::string& text, int& start, int& length) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const auto leadingInt = [](std::string_view part) {
        std::size_t i = 0;
        while (i < part.size() && part[i] == ' ') ++i;
        std::size_t j = i;
        if (j < part.size() && (part[j] == '-' || part[j] == '+')) ++j;
        while (j < part.size() && part[j] >= '0' && part[j] <= '9') ++j;
        return Utils::ToInt(part.substr(i, j - i), 0);
    };
    start = leadingInt(std::string_view(text).substr(0, comma));
    length = leadingInt(std::string_view(text).substr(comma + 1));
    return true;
}

// The files are scanned in a first pass and the questions put in a second, so no question
// interrupts the reading. After a cancelled question `out` holds an entry for each file, but those
// after the cancelled one are not settled.
bool SettleRev2Files(const std::vector<std::string>& files, const RevisionAsker& ask, std::vector<Rev2File>& out) {
    out.clear();
    for (const std::string& path : files) {
        Rev2File file;
        file.Path = path;
        int sequence = 0;
        file.Revision = Domain::SPS::DetectFileRevision(path, sequence, file.FirstType);
        if (auto source = App::OpenDataSourceFromText(path, Domain::SPS::SPSLineWidth)) {
            std::string_view line;
            // Reading ends early once S, R and X have all been met. Lines starting with H, S, S
            // and X give "SX".
            while (file.Types.size() < 3 && source->ReadLine(line) > 0)
                if (!line.empty() && (line[0] == 'S' || line[0] == 'R' || line[0] == 'X') &&
                    file.Types.find(line[0]) == std::string::npos)
                    file.Types += line[0];
        }
        out.push_back(file);
    }
    int remembered = -1;
    for (Rev2File& file : out) {
        file.Revision = SettleRevision(file.Revision, file.Path, remembered, ask);
        if (file.Revision == Domain::SPS::RevisionUnknown) return false;
    }
    return true;
}

void NeededPositions(const std::vector<Rev2File>& files, bool& source, bool& receiver) {
    source = receiver = false;
    for (const Rev2File& file : files) {
        // A FirstType of 0 adds a zero character that matches neither set. Types "S" with
        // FirstType 'S' needs the source position only, while an X anywhere sets both.
        const std::string types = file.Types + file.FirstType;
        if (types.find_first_of("SX") != std::string::npos) source = true;
        if (types.find_first_of("RX") != std::string::npos) receiver = true;
    }
}

namespace {

// "A12, B7": the names, at most ten of them.
std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    // Twelve names show as the first ten and " and 2 more".
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 10) text += " and " + std::to_string(names.size() - 10) + " more";
    return text;
}

// What the report says of lines of one position that got no number.
std::string Unread(const std::vector<std::string>& names, const char* kind, int start, int length) {
    // Empty text means nothing to report, which the caller uses to tell OK from INCOMPLETE.
    if (names.empty()) return {};
    // The range is inclusive: start 2 and length 4 read "2-5".
    return std::string("no line number at characters ") + std::to_string(start) + "-" +
           std::to_string(start + length - 1) + " of the " + kind + " line names " + NameList(names);
}

}  // namespace

RunResult ConvertSPS10Batch(const std::vector<Rev2File>& files, const Rev2Positions& positions,
                            std::vector<std::string>& report, const ReplaceAsker& mayReplace,
                            Domain::SPS::IReadProgress* progress) {
    RunResult result;
    ForEachFile(files.size(), progress, result, [&](std::size_t i) {
        const Rev2File& file = files[i];
        // Stands for a file whose Revision is not Revision10; it gets a report line but moves
        // neither counter.
        std::string outcome = "NOT PROCESSED (format rev. 2.1)";
        if (file.Revision == Domain::SPS::Revision10) {
            Domain::SPS::StopLook stop(progress, static_cast<std::int64_t>(i), static_cast<std::int64_t>(files.size()));
            Domain::SPS::ConversionIO io;
            io.MayReplace = ConverterAsker(mayReplace);
            io.Stop = &stop;
            const bool ok = Domain::SPS::ConvertSPS1ToSPS21(file.Path, Rev2OutputName(file.Path), false,
                                                             positions.SourceStart, positions.SourceLength,
                                                             positions.ReceiverStart, positions.ReceiverLength, &io);
            // A stopped file leaves before the report is extended, so `report` can gain fewer
            // lines than there are files.
            if (stop.Stopped()) {
                result.Cancelled = true;
                return false;
            }
            std::string unread = Unread(io.UnreadSourceLines, "source", positions.SourceStart, positions.SourceLength);
            const std::string receivers =
                Unread(io.UnreadReceiverLines, "receiver", positions.ReceiverStart, positions.ReceiverLength);
            unread += (unread.empty() || receivers.empty() ? "" : "; ") + receivers;
            if (ok && unread.empty()) {
                outcome = "OK";
                ++result.Processed;
            } else if (ok) {
                // Missing numbers are no failure: the output is written and the file counts as
                // processed, with the affected lines named.
                outcome = "INCOMPLETE: " + unread + " (written as 0.00)";
                ++result.Processed;
            } else if (!io.Kept.empty()) {
                outcome = "NOT PROCESSED (" + io.Kept + " kept)";
                result.Kept.push_back(io.Kept);
                ++result.NotProcessed;
            } else {
                outcome = "ERROR: " + (io.Error.empty() ? "conversion failed" : io.Error);
                ++result.NotProcessed;
                result.Errors.push_back(io.Error.empty() ? "Conversion failed: " + file.Path : io.Error);
            }
        }
        char line[1024];
        // The name is padded to 48 columns, not cut to them. snprintf keeps the text within the
        // buffer, so a very long line is shortened.
        std::snprintf(line, sizeof line, "%-48s %s", Utils::ExtractFileBaseName(file.Path).c_str(), outcome.c_str());
        report.emplace_back(line);
        return true;
    });
    return result;
}

}  // namespace MainUtil
